// The main window's frame rules and pages: start-up per user type, lazy pages, the page buttons,
// minimum size, caption dragging, caption buttons (press, move, release), keys and the exit.
#include "main_window_fixture.h"
#include "main_window_parts.h"
#include "ui/main/pondmere_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace main_frame;
using namespace main_window_parts;

namespace {

// A page that says when it is closed and deleted, and what the main window asks of it.
class RecordingPage : public QWidget, public MainPage {
    Q_OBJECT
public:
    // The log is held by reference and must outlive the page, since the destructor still writes to
    // it.
    RecordingPage(QWidget* parent, QStringList& log, QString name) : QWidget(parent), log_(log), name_(std::move(name)) {}
    // Lets the tests see when the dialog frees a page, as distinct from asking it to close.
    ~RecordingPage() override { log_ << QStringLiteral("delete ") + name_; }
    // The dialog places and shows the widget returned here, which is the page itself.
    QWidget* pageWidget() override { return this; }
    void closePage() override { log_ << QStringLiteral("close ") + name_; }
    void showInbox() override { log_ << QStringLiteral("inbox on ") + name_; }

signals:
    // Has the same signature as the status line's showText, so a test can emit it and check that
    // the dialog routes a page's progress text to its status line.
    void statusText(const QString& text, int displayMs);

private:
    QStringList& log_;
    QString name_;
};

// Each factory writes "create <name>" when the dialog calls it, which shows which pages are built
// lazily and when. The names are string literals, so holding the pointer is fine. The log is
// captured by reference, so the factories must not outlive it.
MainPageFactories recordingPages(QStringList& log)
{
    auto factory = [&log](const char* name) {
        return [&log, name](session::Session&, QWidget* parent) {
            log << QStringLiteral("create ") + QLatin1String(name);
            return std::make_unique<RecordingPage>(parent, log, QLatin1String(name));
        };
    };
    return {factory("messaging"), factory("statistics"), factory("notices")};
}

// Sends the event straight to the widget instead of going through the window system. Move events
// carry no button of their own, only the held ones. A null global point is mapped from the local
// one; any other value lets a drag test choose screen positions. Because of this, a global point
// of (0,0) cannot be given.
void mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons held, QPoint global = {},
           Qt::MouseButton button = Qt::LeftButton)
{
    if (type == QEvent::MouseMove)
        button = Qt::NoButton;
    QMouseEvent e(type, QPointF(local), QPointF(global.isNull() ? w->mapToGlobal(local) : global), button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QPoint centre(const CPondmereDlg& dlg, CaptionButton b)
{
    return captionButtonCentre(dlg, b);
}

// Reads the caption buttons' states from what was drawn, passing the fixture's folder and garden
// name that the drawing needs. The tests expect an all-zero array when no button is lit.
std::array<int, kCaptionButtons> states(CPondmereDlg& dlg, const MainWindowFixture& fixture)
{
    return drawnCaptionStates(dlg, fixture.dir.path(), fixture.data.CurrentGarden.GName);
}

// Loops over right and bottom inclusively, so every pixel of the rectangle is checked. Any grey
// value under 90 counts as ink, and the first hit returns.
bool hasDarkPixels(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 90)
                return true;
    return false;
}

}  // namespace

// Registers PageId so it can serve as a QTest data column.
Q_DECLARE_METATYPE(CPondmereDlg::PageId)

class TestPondmereDlg : public QObject {
    Q_OBJECT
private slots:
    void startsPerUserType_data()
    {
        QTest::addColumn<int>("userType");
        QTest::addColumn<CPondmereDlg::PageId>("firstPage");
        // Flags by page index: 0 is messaging, 1 statistics, 2 notices. The button of the page on
        // show is disabled, so the principal row has statistics off.
        QTest::addColumn<QList<bool>>("visible");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("principal") << 4 << CPondmereDlg::StatisticsPage << QList<bool>{true, true, true}
                                   << QList<bool>{true, false, true};
        QTest::newRow("notices only") << 32 << CPondmereDlg::NoticePage << QList<bool>{false, false, true}
                                      << QList<bool>{false, false, false};
    }
    void startsPerUserType()
    {
        QFETCH(int, userType);
        QFETCH(CPondmereDlg::PageId, firstPage);
        QFETCH(QList<bool>, visible);
        QFETCH(QList<bool>, enabled);
        MainWindowFixture fixture(QStringLiteral("1.0.0.0"), userType);
        QStringList log;
        CPondmereDlg dlg(fixture.session(), recordingPages(log));
        // Initialisation has to run before show; the other tests call it first as well.
        QCOMPARE(dlg.OnInitDialog(), CPondmereDlg::InitResult::Continue);
        dlg.show();

        QCOMPARE(dlg.windowTitle(), QStringLiteral("Lumaqi-园长端"));
        // Start-up stores the installed version in the session data.
        QCOMPARE(fixture.session_.data().LocalVersion, QStringLiteral("1.0.0.0"));
        QCOMPARE(dlg.size(), QSize(800, 530));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Builds a rectangle of the dialog's size centred on the screen and compares centres, so
        // the window opens centred.
        QCOMPARE(dlg.geometry().center(), QRect(QPoint(), dlg.size()).translated(screen.center() - QRect(QPoint(), dlg.size()).center()).center());
        // Only the first page is built at start-up; the others wait until they are shown.
        QCOMPARE(log, QStringList{QStringLiteral("create ") + (firstPage == CPondmereDlg::NoticePage ? "notices" : "statistics")});
        // The page fills the client area inside the frame. In 800×530 it starts 6 px in and 90 px
        // down, with 800−12 = 788 wide and 530−90−20 = 420 high.
        QCOMPARE(page(dlg, firstPage)->geometry(), QRect(6, 90, 788, 420));
        QVERIFY(page(dlg, firstPage)->isVisible());
        for (int i = 0; i < CPondmereDlg::kPageCount; ++i) {
            CSkinButton* button = pageButton(dlg, CPondmereDlg::PageId(i));
            QCOMPARE(button->isVisible(), visible[i]);
            QCOMPARE(button->isEnabled(), enabled[i]);
            // The page buttons carry no text; they are known only by tooltip.
            QVERIFY(button->text().isEmpty());
            if (visible[i])
                QCOMPARE(button->geometry().top(), 60);
        }
        QCOMPARE(pageButton(dlg, CPondmereDlg::MessagingPage)->toolTip(), QStringLiteral("消息管理"));
        QCOMPARE(pageButton(dlg, CPondmereDlg::StatisticsPage)->toolTip(), QStringLiteral("应用情况"));
        QCOMPARE(pageButton(dlg, CPondmereDlg::NoticePage)->toolTip(), QStringLiteral("公告管理"));
        // The status line exists from the start but stays hidden until a text arrives.
        QVERIFY(statusLine(dlg) && !statusLine(dlg)->isVisible());
        // the page's progress texts show in the status line
        emit static_cast<RecordingPage*>(page(dlg, firstPage))->statusText(QStringLiteral("正在向服务器获取信息中..."), 0);
        QCOMPARE(statusLine(dlg)->text(), QStringLiteral("正在向服务器获取信息中..."));
        QVERIFY(statusLine(dlg)->isVisible());

        // switching pages never brings the hidden buttons back
        dlg.ShowPage(CPondmereDlg::NoticePage);
        for (int i = 0; i < CPondmereDlg::kPageCount; ++i)
            QCOMPARE(pageButton(dlg, CPondmereDlg::PageId(i))->isVisible(), visible[i]);
        // Messaging is enabled only for the user type that can see it; notices is disabled because
        // it is now current.
        QCOMPARE(pageButton(dlg, CPondmereDlg::MessagingPage)->isEnabled(), userType != 32);
        QVERIFY(!pageButton(dlg, CPondmereDlg::NoticePage)->isEnabled());
    }

    void pagesAreMadeOnceAndSwitched()
    {
        MainWindowFixture fixture;
        QStringList log;
        CPondmereDlg dlg(fixture.session(), recordingPages(log));
        dlg.OnInitDialog();
        dlg.show();
        // No messaging page exists until its button is first clicked.
        QVERIFY(!page(dlg, CPondmereDlg::MessagingPage));
        QTest::mouseClick(pageButton(dlg, CPondmereDlg::MessagingPage), Qt::LeftButton);
        QWidget* messaging = page(dlg, CPondmereDlg::MessagingPage);
        QVERIFY(messaging && messaging->isVisible());
        QCOMPARE(messaging->geometry(), QRect(6, 90, 788, 420));
        QWidget* statistics = page(dlg, CPondmereDlg::StatisticsPage);
        QVERIFY(!statistics->isVisible());
        // A page that is not on show is both hidden and shrunk to 1×1 at the origin.
        QCOMPARE(statistics->geometry(), QRect(0, 0, 1, 1));
        QVERIFY(!pageButton(dlg, CPondmereDlg::MessagingPage)->isEnabled());
        QVERIFY(pageButton(dlg, CPondmereDlg::StatisticsPage)->isEnabled());

        QTest::mouseClick(pageButton(dlg, CPondmereDlg::StatisticsPage), Qt::LeftButton);
        QCOMPARE(page(dlg, CPondmereDlg::StatisticsPage), statistics);
        QVERIFY(statistics->isVisible() && !messaging->isVisible());
        // Each page was built once, in the order first shown; switching back reused the statistics
        // page.
        QCOMPARE(log, (QStringList{"create statistics", "create messaging"}));

        // the new-message popup's request: the messaging page comes up and is told to show its inbox
        QTest::mouseClick(pageButton(dlg, CPondmereDlg::StatisticsPage), Qt::LeftButton);
        dlg.showInbox();
        // Waited for with a retry, since the inbox request may be handled later in the event loop.
        QTRY_COMPARE(log.last(), QStringLiteral("inbox on messaging"));
        QVERIFY(messaging->isVisible() && !statistics->isVisible());
    }

    void pagesWithoutFactoriesAreEmptyAreas()
    {
        MainWindowFixture fixture;
        // Without factories, showing a page creates a bare area with no children.
        CPondmereDlg dlg(fixture.session());
        dlg.OnInitDialog();
        dlg.show();
        for (auto id : {CPondmereDlg::MessagingPage, CPondmereDlg::NoticePage, CPondmereDlg::StatisticsPage}) {
            dlg.ShowPage(id);
            QVERIFY(page(dlg, id)->isVisible());
            QVERIFY(page(dlg, id)->children().isEmpty());
        }
    }

    void minimumSizeAndPagesFollow()
    {
        MainWindowFixture fixture;
        CPondmereDlg dlg(fixture.session());
        dlg.OnInitDialog();
        dlg.show();
        dlg.resize(500, 400);
        // The minimum is 600×480. The page is then 600−12 = 588 wide and 480−90−20 = 370 high.
        QCOMPARE(dlg.size(), QSize(600, 480));
        QCOMPARE(page(dlg, CPondmereDlg::StatisticsPage)->geometry(), QRect(6, 90, 588, 370));
        dlg.resize(700, 470);
        // Each axis is clamped separately: the width of 700 is kept, the height of 470 is raised
        // to 480.
        QCOMPARE(dlg.size(), QSize(700, 480));
        dlg.resize(900, 700);
        QCOMPARE(page(dlg, CPondmereDlg::StatisticsPage)->geometry(), QRect(6, 90, 888, 590));
        // The close button follows the right edge, ending 2 px in from x 899 of a 900 wide window.
        QCOMPARE(captionButtonRects(dlg)[Close], QRect(QPoint(873, 2), QPoint(898, 25)));
        QCOMPARE(states(dlg, fixture), (std::array<int, kCaptionButtons>{}));  // drawn there
        // The mask cuts the corner pixels, while a point two pixels along the top edge is inside.
        QVERIFY(!dlg.mask().contains(QPoint(0, 0)));
        QVERIFY(!dlg.mask().contains(QPoint(899, 699)));
        QVERIFY(dlg.mask().contains(QPoint(2, 0)));
        QVERIFY(dlg.mask().contains(QPoint(450, 350)));
    }

    void tempFolderIsEmptiedAndKept()
    {
        MainWindowFixture fixture;
        const QString temp = fixture.dir.file("temp");
        QVERIFY(QDir().mkpath(temp + "/deep/er"));
        fixture.dir.writeFile("temp/deep/er/old.txt", "old");
        // A read-only file in a folder that can be entered but not written, so emptying temp has
        // to get past both.
        QFile::setPermissions(temp + "/deep/er/old.txt", QFileDevice::ReadOwner);
        QFile::setPermissions(temp + "/deep/er", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        fixture.dir.writeFile("outside.txt", "must stay");
        // A link in temp to a file outside it. The outside file is made read-only, so any change
        // to it through the link would show at the end.
        QVERIFY(QFile::link(fixture.dir.file("outside.txt"), temp + "/link.txt"));
        QFile::setPermissions(fixture.dir.file("outside.txt"), QFileDevice::ReadOwner);

        CPondmereDlg dlg(fixture.session());
        dlg.OnInitDialog();
        // Start-up empties the temp folder but keeps the folder itself.
        QVERIFY(QFileInfo(temp).isDir());
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(fixture.dir.readFile("outside.txt"), QByteArray("must stay"));
        // The link was removed without following it: the outside file keeps its text and stays
        // read-only.
        QCOMPARE(QFile::permissions(fixture.dir.file("outside.txt")) & QFileDevice::WriteOwner, QFileDevice::Permissions());
    }

    void frameIsPainted_data()
    {
        QTest::addColumn<QString>("garden");
        QTest::newRow("garden name") << QStringLiteral("阳光幼儿园");
        QTest::newRow("no garden name") << QString();
    }
    void frameIsPainted()
    {
        QFETCH(QString, garden);
        MainWindowFixture fixture(QStringLiteral("3.1.4.1"));
        fixture.data.CurrentGarden.GName = garden;
        CPondmereDlg dlg(fixture.session());
        dlg.OnInitDialog();
        dlg.show();
        const QImage image = dlg.grab().toImage();
        // Setting MAINWIN_SHOT saves the grabbed frame for inspection.
        if (!qEnvironmentVariableIsEmpty("MAINWIN_SHOT"))
            image.save(qEnvironmentVariable("MAINWIN_SHOT"));
        // The caption and left border have the frame colour; the client area has its own lighter
        // colour.
        QCOMPARE(image.pixelColor(400, 0), QColor(0, 100, 120));
        QCOMPARE(image.pixelColor(0, 300), QColor(0, 100, 120));
        QCOMPARE(image.pixelColor(400, 300), QColor(242, 252, 251));  // the client continues the frame
        // The caption area where the garden name goes has ink only when a name is set.
        QCOMPARE(hasDarkPixels(image, QRect(130, 12, 150, 36)), !garden.isEmpty());
        // The bottom-left line holds the version text, and nothing is drawn to its right.
        QVERIFY(hasDarkPixels(image, QRect(5, 511, 115, 17)));  // the version line
        QVERIFY(!hasDarkPixels(image, QRect(130, 511, 300, 17)));
    }

    void captionButtonsPressMoveRelease_data()
    {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("released");  // -1: on the caption, away from the buttons
        QTest::addColumn<bool>("leaveAndComeBack");
        QTest::addColumn<QString>("effect");
        // A button acts only when released on the same button it was pressed on, even after
        // leaving and coming back. Releasing elsewhere does nothing.
        QTest::newRow("close") << int(Close) << int(Close) << false << "question";
        QTest::newRow("close, off and back") << int(Close) << int(Close) << true << "question";
        QTest::newRow("close, released away") << int(Close) << -1 << false << "";
        QTest::newRow("close, released on maximise") << int(Close) << int(Maximise) << false << "";
        QTest::newRow("minimise") << int(Minimise) << int(Minimise) << false << "minimised";
        QTest::newRow("minimise, released on close") << int(Minimise) << int(Close) << false << "";
        QTest::newRow("maximise") << int(Maximise) << int(Maximise) << false << "maximised";
        QTest::newRow("maximise, released away") << int(Maximise) << -1 << true << "";
    }
    void captionButtonsPressMoveRelease()
    {
        QFETCH(int, pressed);
        QFETCH(int, released);
        QFETCH(bool, leaveAndComeBack);
        QFETCH(QString, effect);
        MainWindowFixture fixture;
        CPondmereDlg dlg(fixture.session());
        dlg.OnInitDialog();
        dlg.show();
        // A caption point away from all buttons, below the top and above the pages.
        const QPoint away(400, 30);
        const QPoint on = centre(dlg, CaptionButton(pressed));

        mouse(&dlg, QEvent::MouseMove, on, Qt::NoButton);
        std::array<int, kCaptionButtons> expected{};
        expected[pressed] = Hover;
        QCOMPARE(states(dlg, fixture), expected);

        mouse(&dlg, QEvent::MouseButtonPress, on, Qt::LeftButton);
        expected[pressed] = Pressed;
        QCOMPARE(states(dlg, fixture), expected);
        if (leaveAndComeBack) {
            // While the button stays held off it, no button shows as pressed or lit.
            mouse(&dlg, QEvent::MouseMove, away, Qt::LeftButton);
            QCOMPARE(states(dlg, fixture), (std::array<int, kCaptionButtons>{}));
            mouse(&dlg, QEvent::MouseMove, on, Qt::LeftButton);
            QCOMPARE(states(dlg, fixture), expected);
        }
        const QPoint target = released < 0 ? away : centre(dlg, CaptionButton(released));
        mouse(&dlg, QEvent::MouseMove, target, Qt::LeftButton);
        if (released >= 0 && released != pressed) {
            std::array<int, kCaptionButtons> hover{};
            hover[released] = Hover;  // a button pressed elsewhere only lights up
            QCOMPARE(states(dlg, fixture), hover);
        }
        // Kept to check that a press on a button does not drag the window.
        const QPoint before = dlg.pos();
        mouse(&dlg, QEvent::MouseButtonRelease, target, Qt::NoButton);
        // Lets the action the release triggered run before the checks.
        QTest::qWait(50);

        // The fixture records each message box as "title|text". The close row asks the exit
        // question exactly once.
        QCOMPARE(fixture.boxes, effect == "question" ? QStringList{"Lumaqi-园长端|真的要退出吗？"} : QStringList());
        QCOMPARE(dlg.isMinimized(), effect == "minimised");
        QCOMPARE(dlg.isMaximized(), effect == "maximised");
        QVERIFY(dlg.isVisible());  // the question was answered No
        if (effect.isEmpty()) {
            QCOMPARE(dlg.pos(), before);
            QCOMPARE(states(dlg, fixture), (std::array<int, kCaptionButtons>{}));
        }
        if (effect == "maximised") {
            // Maximising fills the screen's work area, not the whole screen.
            QCOMPARE(dlg.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
            for (int state : states(dlg, fixture))  // drawn at their maximised places
                QVERIFY(state >= 0);
            // a second press restores
            mouse(&dlg, QEvent::MouseButtonPress, centre(dlg, Maximise), Qt::LeftButton);
            mouse(&dlg, QEvent::MouseButtonRelease, centre(dlg, Maximise), Qt::NoButton);
            QTRY_VERIFY(!dlg.isMaximized());
        }
    }

    void hoverEndsWhenThePointerLeaves()
    {
        MainWindowFixture fixture;
        CPondmereDlg dlg(fixture.session());
        dlg.OnInitDialog();
        dlg.show();
        mouse(&dlg, QEvent::MouseMove, centre(dlg, Minimise), Qt::NoButton);
        // Index 0 is minimise; only it is lit while the pointer is over it.
        QCOMPARE(states(dlg, fixture), (std::array<int, kCaptionButtons>{Hover, Normal, Normal}));
        const QRect minimise = captionButtonRects(dlg)[Minimise];
        const QImage lit = dlg.grab().toImage().copy(minimise);
        mouse(&dlg, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton);  // into the client area
        QCOMPARE(states(dlg, fixture), (std::array<int, kCaptionButtons>{}));
        // The button's drawn pixels change as well, so the repaint happened along with the state
        // change.
        QVERIFY(dlg.grab().toImage().copy(minimise) != lit);
        mouse(&dlg, QEvent::MouseMove, centre(dlg, Close), Qt::NoButton);
        // A leave event alone clears the hover on close without any move into the client area.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&dlg, &leave);
        QCOMPARE(states(dlg, fixture), (std::array<int, kCaptionButtons>{}));
    }

    void captionDragStaysInTheWorkArea()
    {
        MainWindowFixture fixture;
        CPondmereDlg dlg(fixture.session());
        dlg.OnInitDialog();
        dlg.resize(600, 480);
        dlg.move(20, 20);
        dlg.show();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(area.contains(QPoint(380, 90)));
        const QPoint grip(300, 30);
        // The window is at (20,20) and the press comes at screen (320,50). A move to (360,70)
        // shifts it by (40,20) to (60,40).
        mouse(&dlg, QEvent::MouseButtonPress, grip, Qt::LeftButton, QPoint(320, 50));
        mouse(&dlg, QEvent::MouseMove, grip, Qt::LeftButton, QPoint(360, 70));
        QCOMPARE(dlg.pos(), QPoint(60, 40));
        // outside the work area the window stays where it last was
        mouse(&dlg, QEvent::MouseMove, grip, Qt::LeftButton, QPoint(360, area.bottom() + 400));
        QCOMPARE(dlg.pos(), QPoint(60, 40));
        mouse(&dlg, QEvent::MouseMove, grip, Qt::LeftButton, QPoint(area.right() + 50, 70));
        QCOMPARE(dlg.pos(), QPoint(60, 40));
        // Back inside the work area the offset counts from the press again: (380,90)−(320,50) =
        // (60,40), so the window goes to (80,60).
        mouse(&dlg, QEvent::MouseMove, grip, Qt::LeftButton, QPoint(380, 90));
        QCOMPARE(dlg.pos(), QPoint(80, 60));
        // The release position also moves the window, by 5 more px, to (85,60).
        mouse(&dlg, QEvent::MouseButtonRelease, grip, Qt::NoButton, QPoint(385, 90));
        QCOMPARE(dlg.pos(), QPoint(85, 60));
        // the drag has ended
        mouse(&dlg, QEvent::MouseMove, grip, Qt::LeftButton, QPoint(200, 200));
        QCOMPARE(dlg.pos(), QPoint(85, 60));

        // the client area and a maximised window do not drag
        mouse(&dlg, QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton, QPoint(385, 360));
        mouse(&dlg, QEvent::MouseMove, QPoint(300, 300), Qt::LeftButton, QPoint(300, 300));
        mouse(&dlg, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::NoButton, QPoint(300, 300));
        QCOMPARE(dlg.pos(), QPoint(85, 60));
        dlg.showMaximized();
        const QPoint maximisedAt = dlg.pos();
        // A maximised window ignores a caption drag.
        mouse(&dlg, QEvent::MouseButtonPress, grip, Qt::LeftButton, maximisedAt + grip);
        mouse(&dlg, QEvent::MouseMove, grip, Qt::LeftButton, maximisedAt + grip + QPoint(30, 30));
        mouse(&dlg, QEvent::MouseButtonRelease, grip, Qt::NoButton, maximisedAt + grip + QPoint(30, 30));
        QCOMPARE(dlg.pos(), maximisedAt);
    }

    void doubleClickOnTheCaptionToggles()
    {
        MainWindowFixture fixture;
        CPondmereDlg dlg(fixture.session());
        dlg.OnInitDialog();
        dlg.show();
        mouse(&dlg, QEvent::MouseButtonDblClick, QPoint(300, 30), Qt::LeftButton);
        QVERIFY(dlg.isMaximized());
        // When maximised, the pages take the size computed for the maximised frame with the system
        // frame.
        QCOMPARE(page(dlg, CPondmereDlg::StatisticsPage)->geometry().size(),
                 pageRect(dlg.contentsRect().size(), true, systemFrame()).size());
        mouse(&dlg, QEvent::MouseButtonDblClick, QPoint(300, 30), Qt::LeftButton);
        QVERIFY(!dlg.isMaximized());
        mouse(&dlg, QEvent::MouseButtonDblClick, QPoint(300, 300), Qt::LeftButton);  // client area
        QVERIFY(!dlg.isMaximized());
    }

    void enterAndEscapeAreIgnored()
    {
        MainWindowFixture fixture;
        CPondmereDlg dlg(fixture.session());
        dlg.OnInitDialog();
        dlg.show();
        pageButton(dlg, CPondmereDlg::MessagingPage)->setFocus();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(&dlg, key);
        QTest::keyClick(pageButton(dlg, CPondmereDlg::MessagingPage), Qt::Key_Return);
        dlg.accept();
        QVERIFY(dlg.isVisible());
        QVERIFY(fixture.boxes.isEmpty());
        // The Return on the focused button did not click it, so the page was never built.
        QVERIFY(!page(dlg, CPondmereDlg::MessagingPage));
    }

    void exitAsksAndShutsPagesDownInOrder_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(platform::IDYES);
        QTest::newRow("no") << int(platform::IDNO);
    }
    void exitAsksAndShutsPagesDownInOrder()
    {
        QFETCH(int, answer);
        MainWindowFixture fixture;
        fixture.answer = answer;
        QStringList log;
        {
            CPondmereDlg dlg(fixture.session(), recordingPages(log));
            dlg.OnInitDialog();
            dlg.show();
            dlg.ShowPage(CPondmereDlg::MessagingPage);
            dlg.ShowPage(CPondmereDlg::NoticePage);
            // Cleared so the log shows only what the exit does.
            log.clear();
            dlg.close();  // the system close arrives as the cancel command
            QCOMPARE(fixture.boxes, QStringList{"Lumaqi-园长端|真的要退出吗？"});
            // When the answer is no, the window stays open, no page is closed or deleted, and the
            // status line remains.
            if (answer == platform::IDNO) {
                QVERIFY(dlg.isVisible());
                QVERIFY(log.isEmpty());
                QVERIFY(statusLine(dlg));
                return;
            }
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            // The page on show is deleted outright, messaging is closed and then deleted, and
            // statistics is only closed here. The status line is gone after the exit.
            QCOMPARE(log, (QStringList{"delete notices", "close messaging", "delete messaging", "close statistics"}));
            QVERIFY(!statusLine(dlg));
        }
        // The statistics page is freed only with the dialog itself.
        QCOMPARE(log.last(), QStringLiteral("delete statistics"));
    }

    // A click that goes through the window system, as a person's does, reaches a parentless
    // window (the new-message popup) while the main window runs; the exit still ends the run.
    void windowsBesideTheRunningMainWindowTakeInput()
    {
        MainWindowFixture fixture;
        fixture.answer = platform::IDYES;
        QStringList log;
        CPondmereDlg dlg(fixture.session(), recordingPages(log));
        QPushButton beside(QStringLiteral("确定"));
        beside.resize(120, 40);
        bool clicked = false;
        // Starts true, so the check fails if the timer never ran inside DoModal.
        bool modalSeen = true;
        connect(&beside, &QPushButton::clicked, [&] { clicked = true; });
        // Runs inside DoModal's event loop once the main window has started.
        QTimer::singleShot(0, [&] {
            // No active modal widget while the main window runs, which is what lets other windows
            // take input.
            modalSeen = QApplication::activeModalWidget() != nullptr;
            beside.show();
            QVERIFY(QTest::qWaitForWindowExposed(&beside));
            // Clicks through the window handle, so the click goes the way the window system
            // delivers it.
            QTest::mouseClick(beside.windowHandle(), Qt::LeftButton, {}, QPoint(60, 20));
            dlg.close();
        });
        // Closing with a yes answer ends DoModal with Rejected.
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
        QVERIFY(!modalSeen);
        QVERIFY(clicked);
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(TestPondmereDlg)
#include "test_pondmere_dlg.moc"
