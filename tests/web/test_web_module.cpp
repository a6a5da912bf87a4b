// The windows without their view modules (none lies beside this test program): the notice page,
// the detail window and the chart say why they show nothing, the page operations answer as for a page
// that is not there, and the windows close cleanly.
#include "ui/manage/notice_dlg.h"
#include "ui/manage/usage_chart_view.h"
#include "ui/manage/web_dlg.h"
#include "ui/web/web_module.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

namespace {

const QString kNoBrowser = QStringLiteral("组件 libPondmere_web.so 未能载入，此处无法显示。");
const QString kNoChart = QStringLiteral("组件 libPondmere_charts.so 未能载入，此处无法显示。");

QString shownText(QWidget* widget)
{
    auto* label = qobject_cast<QLabel*>(widget);
    return label ? label->text() : QString();
}

}  // namespace

class WebModuleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!web::factory());
        QVERIFY(web::loadProblem().contains(QStringLiteral("libPondmere_web.so")));
        QVERIFY(!web::chartFactory());
        QVERIFY(web::chartLoadProblem().contains(QStringLiteral("libPondmere_charts.so")));
    }

    void pagesSayWhy()
    {
        QDialog host;
        host.resize(720, 480);
        auto* notice = new CNoticeDlg(QStringLiteral("127.0.0.1:1"), &host, QRect(0, 0, 720, 480));
        host.show();
        QWidget* shown = notice->view()->widget();
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->geometry(), QRect(0, 0, 720, 480));
        QVERIFY(shownText(shown).startsWith(kNoBrowser));
        QVERIFY(shownText(shown).contains(web::loadProblem()));

        CWebDlg detail(QString(), QStringLiteral("127.0.0.1:1"), &host);
        detail.setDetail(1001, 1, 4, QStringLiteral("2024-05-01T00:00:00"), QStringLiteral("2024-05-31T00:00:00"));
        detail.show();
        QVERIFY(shownText(detail.view()->widget()).startsWith(kNoBrowser));
        QCOMPARE(detail.view()->widget()->geometry(), detail.contentsRect());
    }

    // What a window waiting for a page gets: no document, every operation answered at once.
    void operationsAnswerAsWithoutAPage()
    {
        QWidget host;
        auto* placeholder = new QWidget(&host);
        placeholder->setGeometry(10, 20, 300, 200);
        web::HtmlView* view = web::createHtmlView();
        int completed = 0;
        view->onDocumentComplete(&host, [&](bool) { ++completed; });
        view->CreateInPlace(placeholder);
        QCOMPARE(view->widget()->parentWidget(), &host);
        QCOMPARE(view->widget()->geometry(), QRect(10, 20, 300, 200));
        view->Navigate(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        QVERIFY(!view->hasDocument());

        int answers = 0;
        view->SetElementHtml(QStringLiteral("his_content"), QStringLiteral("<p>x</p>"), [&](bool ok) {
            QVERIFY(!ok);
            ++answers;
        });
        view->HideElement(QStringLiteral("loaddiv"), [&](bool ok) {
            QVERIFY(!ok);
            ++answers;
        });
        view->CallPageScript(QStringLiteral("f"), {}, [&](const QVariant& result) {
            QVERIFY(!result.isValid());
            ++answers;
        });
        QCOMPARE(answers, 3);
        QTest::qWait(50);
        QCOMPARE(completed, 0);
    }

    // The measure picker and the lagging text stay; the drawing says why it is missing.
    void chartSaysWhy()
    {
        CUsageChartView chart;
        chart.resize(400, 300);
        chart.show();
        QVERIFY(shownText(chart.chartView()).startsWith(kNoChart));
        QVERIFY(shownText(chart.chartView()).contains(web::chartLoadProblem()));
        QCOMPARE(chart.laggingText(), QStringLiteral("暂无数据"));
        chart.showChart({QStringLiteral("家长登录"), {{QStringLiteral("大一班"), 3, false}, {QStringLiteral("小二班"), 1, true}}});
        chart.setOrientation(Qt::Vertical);
        QCOMPARE(chart.laggingText(), QStringLiteral("最少：小二班（1）"));
    }
};

QTEST_MAIN(WebModuleTest)
#include "test_web_module.moc"
