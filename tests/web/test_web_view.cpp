// The browser view against the demo service's pages: the notice page with its menus, script
// messages, dropped files and keys; page operations; the detail window.
#include "session/session_data.h"
#include "demo_service.h"
#include "ui/manage/demo_view.h"
#include "ui/manage/notice_dlg.h"
#include "ui/manage/web_addresses.h"
#include "ui/manage/web_dlg.h"
#include "web_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

namespace {

// Texts of the menu's actions in menu order, so a test can compare a whole menu against one
// expected list.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << a->text();
    return texts;
}

}  // namespace

// The slots run in declaration order against the one notice page built in initTestCase, so they
// share its state: a slot that changes the dialog size or the menu mode sets it back, and later
// slots count on the page still being the notice page with its table.
class WebViewTest : public QObject {
    Q_OBJECT

    DemoService service_;
    QDialog* host_ = nullptr;  // stands for the main window the notice page lives in
    CNoticeDlg* notice_ = nullptr;

    // The cast is unchecked, so the notice dialog's view must be a CDemoView.
    CDemoView* view() const { return static_cast<CDemoView*>(notice_->view()); }
    QWebEnginePage* page() const { return view()->page(); }
    // Blocks in evaluate's nested event loop until the page answers; after evaluate's ten-second
    // default time-out the result is an invalid QVariant.
    QVariant js(const QString& script) const { return evaluate(page(), script); }

    // The spy exists only from this call on, so a documentComplete emitted earlier is missed, the
    // wait runs to timeoutMs and false comes back.
    bool waitForLoad(int timeoutMs = 20000)
    {
        QSignalSpy loaded(view(), &COrvelHtmlView::documentComplete);
        return loaded.wait(timeoutMs);
    }

    // The centre of the first element matching selector, in the view's coordinates.
    QPoint centreOf(const QString& selector) const
    {
        // getBoundingClientRect gives viewport coordinates, taken here as the view's own: a box at
        // left 100, width 50, top 20, height 10 gives (125, 25). The selector is pasted inside a
        // single-quoted script string, so it must not contain a single quote.
        const QVariantList r = js(QStringLiteral("(function(){var b=document.querySelector('%1').getBoundingClientRect();"
                                                 "return [b.left+b.width/2, b.top+b.height/2];})()")
                                      .arg(selector))
                                   .toList();
        // When nothing matches, the script throws, no two-item list comes back and the result is
        // the null point (0, 0).
        return r.size() == 2 ? QPoint(r[0].toInt(), r[1].toInt()) : QPoint();
    }

    // Right-clicks at point and returns the context menu that becomes visible within timeoutMs, or
    // nullptr.
    QMenu* rightClickAt(QPoint point, int timeoutMs = 10000)
    {
        // Menus left over from earlier clicks go first, otherwise findChild below could return an
        // old menu instead of the one this click opens.
        for (QMenu* old : view()->findChildren<QMenu*>())
            delete old;
        // Mouse events go to the focus proxy, the widget that takes the web view's input, not to
        // the view itself.
        QWidget* target = view()->focusProxy();
        QTest::mouseMove(target, point);
        QTest::mousePress(target, Qt::RightButton, {}, point);
        QTest::mouseRelease(target, Qt::RightButton, {}, point);
        QMenu* menu = nullptr;
        // The wait ends only when a menu child exists and is visible; menu is filled in by the
        // lambda as it checks.
        const bool shown = QTest::qWaitFor(
            [&] { return (menu = view()->findChild<QMenu*>()) != nullptr && menu->isVisible(); }, timeoutMs);
        return shown ? menu : nullptr;
    }

private slots:
    // Starts the demo service with --sample and builds the notice dialog in a 720×480 host; the
    // loaded page, address and title checked here are what every later slot works on.
    void initTestCase()
    {
        QVERIFY2(service_.start({}, {QStringLiteral("--sample")}), qPrintable(service_.error()));
        host_ = new QDialog;
        host_->resize(720, 480);
        notice_ = new CNoticeDlg(service_.host(), host_, QRect(0, 0, 720, 480));
        host_->show();
        QVERIFY(waitForLoad());
        QCOMPARE(view()->url(), QUrl(service_.url("/notice/gardenmaster.aspx")));
        QTRY_COMPARE(js(QStringLiteral("document.title")).toString(), QStringLiteral("公告管理"));
    }

    void cleanupTestCase()
    {
        delete host_;
    }

    // The view follows the dialog's size; 720×480 is restored because later slots click at (600,
    // 440), which must stay inside the view.
    void noticePageFillsItsArea()
    {
        QCOMPARE(view()->geometry(), QRect(0, 0, 720, 480));
        notice_->resize(500, 300);
        QCOMPARE(view()->geometry(), QRect(0, 0, 500, 300));
        notice_->resize(720, 480);
        // every column of the notice table inside what shows
        QTRY_VERIFY(js(QStringLiteral("document.getElementById('notices') !== null")).toBool());
        // The table's right edge must lie within the viewport, and the viewport be no wider than
        // the 720-pixel view, so no column is cut off.
        QTRY_VERIFY(js(QStringLiteral("document.getElementById('notices').getBoundingClientRect().right <= "
                                      "window.innerWidth && window.innerWidth <= 720")).toBool());
        QCOMPARE(view()->messageCaption(), QStringLiteral("Lumaqi-园长端"));
        QCOMPARE(view()->contextMenuMode(), int(COrvelHtmlView::OwnContextMenu));
        QTest::qWait(300);
        const QString shot = saveScreenshot(host_, QStringLiteral("notice_page"));
        // saveScreenshot returns an empty path when PONDMERE_SCREENSHOTS is unset or saving fails,
        // and then nothing is logged.
        if (!shot.isEmpty())
            qInfo("screenshot: %s", qPrintable(shot));
    }

    void externalObjectIsTheViews()
    {
        // Retried until window.external exists and its caption equals the view's messageCaption.
        QTRY_COMPARE(js(QStringLiteral("window.external && window.external.caption")).toString(),
                     QStringLiteral("Lumaqi-园长端"));
    }

    void menuOverSelectionCopiesOrDeletes()
    {
        // Selects the whole h1 with a DOM range so the right click below lands on selected text.
        js(QStringLiteral("var s=window.getSelection();s.removeAllRanges();var r=document.createRange();"
                          "r.selectNodeContents(document.querySelector('h1'));s.addRange(r);"));
        QMenu* menu = rightClickAt(centreOf(QStringLiteral("h1")));
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), (QStringList{QStringLiteral("复制"), QStringLiteral("删除")}));
        // Clearing first proves the text read afterwards came from the copy action.
        QApplication::clipboard()->clear();
        menu->actions().first()->trigger();
        menu->close();
        QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("公告管理"));
    }

    void menuElsewhereOffersDeleteThatDoesNothing()
    {
        // With the selection gone the menu must offer only delete; the body HTML saved next shows
        // whether triggering it changed anything.
        js(QStringLiteral("window.getSelection().removeAllRanges()"));
        const QString before = js(QStringLiteral("document.body.innerHTML")).toString();
        // (600, 440) lies in the bottom-right corner of the 720×480 view, away from the h1.
        QMenu* menu = rightClickAt(QPoint(600, 440));
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), QStringList{QStringLiteral("删除")});
        menu->actions().first()->trigger();
        menu->close();
        // Time for any effect of the action to reach the page before the comparison.
        QTest::qWait(200);
        QCOMPARE(js(QStringLiteral("document.body.innerHTML")).toString(), before);
    }

    void noMenuInModeZero()
    {
        // The mode is set back before checking, since a failed QVERIFY returns at once and would
        // leave later slots without menus; 1500 ms suffices because success means no menu ever
        // appears.
        view()->setContextMenuMode(COrvelHtmlView::NoContextMenu);
        QMenu* menu = rightClickAt(QPoint(600, 440), 1500);
        view()->setContextMenuMode(COrvelHtmlView::OwnContextMenu);
        QVERIFY(!menu);
    }

    void alertWithTheBrowsersCaptionGetsTheProgramsCaption()
    {
        // While recorded exists, message boxes are recorded and answered instead of shown.
        RecordedBoxes recorded;
        // Submitting the add form with a title goes to the service, so the message that follows is
        // awaited for up to 20 seconds.
        js(QStringLiteral("document.querySelector('#add input[name=title]').value='六一儿童节';"
                          "document.getElementById('add').submit();"));
        QTRY_COMPARE_WITH_TIMEOUT(recorded.boxes.size(), 1, 20000);
        QCOMPARE(recorded.boxes[0].caption, QStringLiteral("Lumaqi-园长端"));
        QCOMPARE(recorded.boxes[0].text, QStringLiteral("公告发布成功"));
        // Only the low four bits of type are compared, so other flags set along with the buttons
        // do not matter.
        QCOMPARE(recorded.boxes[0].type & 0xF, unsigned(platform::MB_OK));
        // A caption other than the browser's passes through captionFor unchanged.
        QCOMPARE(view()->captionFor(QStringLiteral("别的标题")), QStringLiteral("别的标题"));
    }

    void confirmAnsweredCancelKeepsTheNotice()
    {
        RecordedBoxes recorded;
        // The recorded handler answers the page's confirm with IDCANCEL, so the notice must stay.
        recorded.answer = platform::IDCANCEL;
        const int rows = js(QStringLiteral("document.querySelectorAll('tr.notice').length")).toInt();
        QVERIFY(rows > 0);
        js(QStringLiteral("document.querySelector('tr.notice button').click()"));
        QTRY_COMPARE(recorded.boxes.size(), 1);
        QCOMPARE(recorded.boxes[0].caption, QStringLiteral("Lumaqi-园长端"));
        QCOMPARE(recorded.boxes[0].text, QStringLiteral("确定要删除这条公告吗？"));
        QCOMPARE(recorded.boxes[0].type & 0xF, unsigned(platform::MB_OKCANCEL));
        // Half a second for any removal to reach the table before the row count is compared with
        // the one taken before the click.
        QTest::qWait(500);
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('tr.notice').length")).toInt(), rows);
    }

    void droppedFileOpensNothing()
    {
        // A real HTML file titled "dropped" makes any navigation to it visible through both the
        // URL and the title.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("dropped.html"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("<html><title>dropped</title></html>");
        out.close();
        const QUrl before = view()->url();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QWidget* target = view()->focusProxy();
        const QPoint at(300, 200);
        // The drag offers copy or move; the view must accept the enter, pick MoveAction for enter
        // and move, then accept the drop without loading the file.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::MoveAction);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QCOMPARE(move.dropAction(), Qt::MoveAction);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QTest::qWait(1000);
        QCOMPARE(view()->url(), before);
        QCOMPARE(js(QStringLiteral("document.title")).toString(), QStringLiteral("公告管理"));
    }

    void staysOnTheWebHost()
    {
        const QUrl before = view()->url();
        // Neither a local file nor another loopback address may be loaded; both attempts must
        // leave the URL where it was.
        js(QStringLiteral("location.href='file:///etc/hostname'"));
        QTest::qWait(300);
        js(QStringLiteral("location.href='http://127.0.0.2:9/elsewhere'"));
        QTest::qWait(700);
        QCOMPARE(view()->url(), before);
        QVERIFY(IsOnWebHost(service_.host(), before));
        // The same host over https is not on the web host, so the scheme counts as well as the
        // host name.
        QVERIFY(!IsOnWebHost(service_.host(), QUrl(QStringLiteral("https://") + service_.host() + QStringLiteral("/"))));
    }

    void keysGoToThePage()
    {
        js(QStringLiteral("window.keys=[];document.addEventListener('keydown',function(e){window.keys.push(e.key);});"));
        view()->setFocus();
        QWidget* target = view()->focusProxy();
        // A dialog would normally take Escape, Return and Tab for itself; here they must reach the
        // page, named Escape, Enter and Tab.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab})
            QTest::keyClick(target, key);
        QTRY_COMPARE(js(QStringLiteral("window.keys.join(',')")).toString(), QStringLiteral("Escape,Enter,Tab"));
        QVERIFY(host_->isVisible());
    }

    // Each row gives a script defining the function (or none), its name, the value CallPageScript
    // must pass back, and text one message box must contain, empty for no box.
    void callPageScript_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("boxText");
        // The test passes two arguments holding quotes, a backslash, a closing script tag and a
        // newline; the result equal to both joined by '|' shows they arrived unaltered.
        QTest::newRow("arguments as strings") << QStringLiteral("window.join=function(a,b){return a+'|'+b;}")
                                              << QStringLiteral("join")
                                              << QVariant(QStringLiteral("it's \"q\"\\|</script><b>\n"))
                                              << QString();
        // A function the page lacks yields no value and a box naming it.
        QTest::newRow("missing") << QString() << QStringLiteral("noSuchFunction") << QVariant() << QStringLiteral("noSuchFunction");
        QTest::newRow("throws an error") << QStringLiteral("window.boom=function(){throw new Error('坏了');}")
                                         << QStringLiteral("boom") << QVariant() << QStringLiteral("坏了");
        // Throwing a value that is not an Error gives no message, so the box carries a fixed text.
        QTest::newRow("throws without a message") << QStringLiteral("window.bare=function(){throw 1;}")
                                                  << QStringLiteral("bare") << QVariant()
                                                  << QStringLiteral("FormatMessage Netive Error");
    }
    void callPageScript()
    {
        QFETCH(QString, definition);
        QFETCH(QString, function);
        QFETCH(QVariant, expected);
        QFETCH(QString, boxText);
        if (!definition.isEmpty())
            js(definition);
        RecordedBoxes recorded;
        bool answered = false;
        QVariant result;
        // The callback may run after this call returns, which is why answered is polled with
        // QTRY_VERIFY.
        view()->CallPageScript(function, {QStringLiteral("it's \"q\"\\"), QStringLiteral("</script><b>\n")},
                               [&](const QVariant& value) {
                                   answered = true;
                                   result = value;
                               });
        QTRY_VERIFY(answered);
        QCOMPARE(result, expected);
        // No expected box text means no box at all; otherwise exactly one box, which must contain
        // it.
        if (boxText.isEmpty()) {
            QVERIFY(recorded.boxes.isEmpty());
        } else {
            QCOMPARE(recorded.boxes.size(), 1);
            QVERIFY2(recorded.boxes[0].text.contains(boxText), qPrintable(recorded.boxes[0].text));
        }
    }

    void setElementHtml()
    {
        const QString before = js(QStringLiteral("document.body.innerHTML")).toString();
        // An int so that -1 stands for no answer yet, apart from the callback's false (0) and true
        // (1).
        int answer = -1;
        // Nothing on the page has id or name his_content, so the call reports false and the body
        // stays as it was.
        view()->SetElementHtml(QStringLiteral("his_content"), QStringLiteral("<p>x</p>"), [&](bool ok) { answer = ok; });
        QTRY_VERIFY(answer != -1);
        QCOMPARE(answer, 0);
        QCOMPARE(js(QStringLiteral("document.body.innerHTML")).toString(), before);

        answer = -1;
        // With the id notices, the table's content becomes the new row, whose cell is then found
        // by its own id.
        view()->SetElementHtml(QStringLiteral("notices"), QStringLiteral("<tr><td id=\"put\">新的</td></tr>"),
                               [&](bool ok) { answer = ok; });
        QTRY_VERIFY(answer != -1);
        QCOMPARE(answer, 1);
        QCOMPARE(js(QStringLiteral("document.getElementById('put').textContent")).toString(), QStringLiteral("新的"));
        // by name, when no element has that id
        answer = -1;
        // The named element here is a form field, so the text is read back as its value.
        view()->SetElementHtml(QStringLiteral("body"), QStringLiteral("按名字"), [&](bool ok) { answer = ok; });
        QTRY_VERIFY(answer != -1);
        QCOMPARE(answer, 1);
        QCOMPARE(js(QStringLiteral("document.getElementsByName('body')[0].value")).toString(), QStringLiteral("按名字"));
    }

    void detailWindow()
    {
        // The dialog is given the PONDMERE_BIN folder, ending in a slash, and the service host.
        CWebDlg dlg(qEnvironmentVariable("PONDMERE_BIN") + QLatin1Char('/'), service_.host());
        // The five values land in the History.aspx query in order as id, t, ct, begin and end.
        dlg.setDetail(1001, 1, 4, QStringLiteral("2024-05-01T00:00:00"), QStringLiteral("2024-05-31T00:00:00"));
        QCOMPARE(dlg.address(),
                 QUrl(service_.url(QStringLiteral("/notice/History.aspx?id=1001&t=1&ct=4&begin=2024-05-01T00:00:00&end=2024-05-31T00:00:00"))));
        auto* view = static_cast<COrvelHtmlView*>(dlg.view());
        // The spy is made before show so the load that showing starts is caught.
        QSignalSpy loaded(view, &COrvelHtmlView::documentComplete);
        dlg.show();
        QCOMPARE(dlg.size(), QSize(640, 400));
        QCOMPARE(view->geometry(), dlg.contentsRect());
        QVERIFY(loaded.wait(20000));
        QCOMPARE(view->url(), dlg.address());
        // the caption band moves the window
        const QPoint start = dlg.pos();
        // A press at (200, 12) lies in the caption band; dragging by (30, 20) must move the window
        // by the same amount.
        QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(200, 12));
        QTest::mouseMove(&dlg, QPoint(230, 32));
        QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(230, 32));
        QCOMPARE(dlg.pos(), start + QPoint(30, 20));
        dlg.reject();
        QVERIFY(!dlg.isVisible());
    }
};

// WEBENGINE_TEST_MAIN runs prepareWebEngine before the QApplication is built, which these settings
// need.
WEBENGINE_TEST_MAIN(WebViewTest)
#include "test_web_view.moc"
