// A count of the statistics page opens its detail window on the web host's detail page.
#include "session/session_data.h"
#include "core/stats/statistics_worker.h"
#include "signed_in_garden.h"
#include "ui/controls/quelm_header_ctrl.h"
#include "ui/controls/quelm_msg_list_ctrl.h"
#include "ui/controls/skin_button.h"
#include "ui/manage/master_manage_dlg.h"
#include "ui/manage/operlist_item_date.h"
#include "ui/manage/web_dlg.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

class StatisticsDetailTest : public QObject {
    Q_OBJECT

    SignedInGarden garden_;

private slots:
    // Starts the demo service and signs in, reporting the garden's error text on failure.
    void initTestCase() { QVERIFY2(garden_.start(), qPrintable(garden_.error())); }

    void photoCountOpensTheDetailPage()
    {
        // Points the web host at the demo service so the detail URL can be checked against it at
        // the end.
        garden_.session.update([this](session::SessionData& d) { d.WebHost = garden_.service.host(); });
        CMasterManageDlg page(garden_.session, nullptr, QRect(0, 0, 1100, 560));
        page.show();
        // Waits for the first fetch to fill the garden table and finish.
        QTRY_VERIFY_WITH_TIMEOUT(page.list()->GetItemCount() > 1 && !page.worker()->busy(), 20000);
        QTest::mouseClick(page.teachersButton(), Qt::LeftButton);
        int row = -1;
        // Column 3 of the teachers garden table is photos (checked below); the scan skips the
        // total row and takes the first nonzero class.
        for (int r = 1; r < page.list()->GetItemCount() && row < 0; ++r)
            if (page.list()->GetItemData(r)->cells[3].text != QStringLiteral("0"))
                row = r;
        QVERIFY(row > 0);
        QCOMPARE(page.list()->GetHeaderCtrl()->GetItemText(3), QStringLiteral("照片"));
        const int classId = static_cast<OPERLIST_ITEM_DATE*>(page.list()->GetItemData(row))->id;

        QUrl shown;
        // The zero-delay timer fires only once the click below has entered the detail window's
        // modal loop; it records the address and rejects the dialog so the click returns.
        QTimer::singleShot(0, this, [&shown] {
            // runs inside the modal loop of the detail window
            QTRY_VERIFY(qobject_cast<CWebDlg*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<CWebDlg*>(QApplication::activeModalWidget());
            shown = dialog->address();
            dialog->reject();
        });
        QTest::mouseClick(page.list()->viewport(), Qt::LeftButton, {}, page.list()->GetSubItemRect(row, 3).center());
        QCOMPARE(shown.path(), QStringLiteral("/notice/History.aspx"));
        const QUrlQuery query(shown);
        QCOMPARE(query.queryItemValue("id"), QString::number(classId));
        // t = 1 is the class row kind and ct = 2 the photo detail type, the same numbers as the
        // page's detail request.
        QCOMPARE(query.queryItemValue("t"), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue("ct"), QStringLiteral("2"));
        // begin and end are the worker's range strings passed through unchanged.
        QCOMPARE(query.queryItemValue("begin"), page.worker()->range().start);
        QCOMPARE(query.queryItemValue("end"), page.worker()->range().end);
        QCOMPARE(shown.authority(), garden_.service.host());
    }
};

QTEST_MAIN(StatisticsDetailTest)
#include "test_statistics_detail.moc"
