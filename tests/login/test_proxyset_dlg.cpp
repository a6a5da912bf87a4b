// The proxy settings dialog in process: the kind list, the saved values, the live test through
// a real SOCKS5 proxy and the save.
#include "config_reader.h"
#include "db/db_connection.h"
#include "demo_service.h"
#include "dialog_fixture.h"
#include "proxy_server.h"
#include "ui/login/proxyset_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThreadPool>

namespace {

// Recorded messages are compared as this prefix, which already holds the separating tab, followed
// by the message text.
const QString kTestCaption = QStringLiteral("Lumaqi\t");

// Stores a saved proxy of the given kind in the session before the dialog is built, so each slot
// starts from known values. The quote in the password and the non-ASCII user name carry through to
// the later comparisons unchanged.
void saveKind(session::Session& session, int kind)
{
    session.update([kind](session::SessionData& s) {
        s.UseProxy = kind;
        s.ProxyAdd = QStringLiteral("10.1.2.3");
        s.ProxyPort = QStringLiteral("3128");
        s.ProxyUser = QStringLiteral("园丁");
        s.ProxyPassword = QStringLiteral("pw'1");
    });
}

}  // namespace

// Each slot builds its own dialog on the fixture's session. The demo service and the SOCKS5 proxy
// start once for the whole case in initTestCase, while init and cleanup set the fixture up and
// tear it down around every slot.
class TestProxysetDlg : public QObject {
    Q_OBJECT

    DemoService service_;
    // testReportsWhetherTheProxyWorks_data reads this proxy's port when it builds its rows, so the
    // proxy must already be running by then.
    ProxyServer socks_;
    DialogFixture fixture_;

    // The list and the edits are found by their numeric ids turned into object names.
    static QComboBox* kinds(CProxysetdlg& d) { return d.findChild<QComboBox*>(QString::number(CProxysetdlg::IdKind)); }
    static QLineEdit* edit(CProxysetdlg& d, int id) { return d.findChild<QLineEdit*>(QString::number(id)); }
    // The test button is the one named IDOK, not a numbered control like Save.
    static QPushButton* testButton(CProxysetdlg& d) { return d.findChild<QPushButton*>(QStringLiteral("IDOK")); }
    // Reads the edits in the order address, port, user, password. This is the order saveKind fills
    // and fill takes, so the lists compare directly.
    static QStringList edits(CProxysetdlg& d)
    {
        QStringList texts;
        for (int id : {CProxysetdlg::IdAddress, CProxysetdlg::IdPort, CProxysetdlg::IdUser, CProxysetdlg::IdPassword})
            texts << edit(d, id)->text();
        return texts;
    }
    // The kind is changed first because changing it replaces the edits; setting the texts
    // afterwards keeps them. values.value(i) gives an empty string past the end of the list, so a
    // two-entry list such as {address, port} clears the user and the password.
    static void fill(CProxysetdlg& d, int position, const QStringList& values)
    {
        kinds(d)->setCurrentIndex(position);
        const int ids[] = {CProxysetdlg::IdAddress, CProxysetdlg::IdPort, CProxysetdlg::IdUser, CProxysetdlg::IdPassword};
        for (int i = 0; i < 4; ++i)
            edit(d, ids[i])->setText(values.value(i));
    }

private slots:
    // QVERIFY2 prints the server's own error text when a start does not succeed.
    void initTestCase()
    {
        QVERIFY2(service_.start({}, {QStringLiteral("--sample")}), qPrintable(service_.error()));
        QVERIFY2(socks_.start(ProxyServer::Microsocks), qPrintable(socks_.error()));
    }
    // Every slot gets a fresh fixture pointed at the demo service's MasterService.asmx. cleanup
    // tears it down, so no saved values or recorded messages carry into the next slot.
    void init() { QVERIFY(fixture_.setUp(service_.url(QStringLiteral("/MasterService.asmx")))); }
    void cleanup() { fixture_.tearDown(); }

    // The list shows its entries sorted by text, so position and kind differ: positions 0 to 3
    // hold kinds 1, 2, 3 and 0. Kinds outside 0 to 3, such as -1 or 4, map to position 3, the
    // no-proxy entry.
    void listIsSortedAndMapsBothWays()
    {
        saveKind(fixture_.session(), 0);
        CProxysetdlg d(fixture_.session());
        QComboBox* list = kinds(d);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        QCOMPARE(shown, (QStringList{"http(CONNET)", "http(GET)", "socks5", "不使用代理"}));
        // kindAt[p] is the kind at position p. For example, socks5 sits at position 2 with kind 3,
        // and positionOfKind(3) must give 2 back.
        const int kindAt[] = {1, 2, 3, 0};
        for (int position = 0; position < 4; ++position) {
            QCOMPARE(CProxysetdlg::kindOfPosition(position), kindAt[position]);
            QCOMPARE(CProxysetdlg::positionOfKind(kindAt[position]), position);
        }
        QCOMPARE(CProxysetdlg::positionOfKind(-1), 3);
        QCOMPARE(CProxysetdlg::positionOfKind(4), 3);
    }

    void savedValuesShowOnlyForTheSavedKind_data()
    {
        QTest::addColumn<int>("savedKind");
        QTest::addColumn<QString>("shownKind");
        QTest::newRow("none") << 0 << "不使用代理";
        QTest::newRow("tunnel") << 1 << "http(CONNET)";
        QTest::newRow("forward") << 2 << "http(GET)";
        QTest::newRow("socks5") << 3 << "socks5";
        // Kind 7 has no entry of its own, so it shows as the no-proxy entry.
        QTest::newRow("unknown kind") << 7 << "不使用代理";
    }
    void savedValuesShowOnlyForTheSavedKind()
    {
        QFETCH(int, savedKind);
        QFETCH(QString, shownKind);
        saveKind(fixture_.session(), savedKind);
        const QStringList saved{"10.1.2.3", "3128", "园丁", "pw'1"};
        const QStringList empty{"", "", "", ""};
        CProxysetdlg d(fixture_.session());
        QCOMPARE(kinds(d)->currentText(), shownKind);
        // On opening, the edits hold the saved values for every saved kind but 0, including the
        // unknown kind 7 shown as no proxy.
        QCOMPARE(edits(d), savedKind != 0 ? saved : empty);
        const int savedPosition = kinds(d)->currentIndex();
        for (int other = 0; other < 4; ++other) {
            if (other == savedPosition)
                continue;
            // Text typed before each switch shows that switching replaces the edits rather than
            // keeping what was typed.
            edit(d, CProxysetdlg::IdAddress)->setText(QStringLiteral("typed"));
            kinds(d)->setCurrentIndex(other);
            // an unknown saved kind shows as 不使用代理 but matches no position
            QCOMPARE(edits(d), CProxysetdlg::kindOfPosition(other) == savedKind ? saved : empty);
            kinds(d)->setCurrentIndex(savedPosition);
            // Going back to the saved position restores the saved values only when that position's
            // kind equals the saved kind. For saved kind 7 that position holds kind 0, so the
            // edits come back empty although they held the saved values on opening.
            QCOMPARE(edits(d), savedKind == CProxysetdlg::kindOfPosition(savedPosition) ? saved : empty);
        }
    }

    // The frame picture carries no words; the dialog writes its own title into the caption.
    void theCaptionCarriesTheDialogsOwnTitle()
    {
        // The skin pictures are copied from the built program's skin folder, named by the
        // environment variable, into the fixture's directory. This lets the dialog draw its frame
        // from them.
        QDir skin(qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/skin"));
        QVERIFY(QDir().mkpath(fixture_.directory() + QStringLiteral("skin")));
        for (const QString& picture : {QStringLiteral("bk.png"), QStringLiteral("system_button.png")})
            QVERIFY(QFile::copy(skin.filePath(picture), fixture_.directory() + QStringLiteral("skin/") + picture));
        CProxysetdlg d(fixture_.session());
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("代理设置"));
        // Counts caption pixels with a gray level below 110. More than 20 such pixels shows text
        // was drawn, and zero after clearing the title shows the dark pixels came from the title,
        // not the frame picture.
        const auto writtenPixels = [&d] {
            const QImage caption = d.grab(d.captionTextRect()).toImage();
            int dark = 0;
            for (int y = 0; y < caption.height(); ++y)
                for (int x = 0; x < caption.width(); ++x)
                    dark += qGray(caption.pixel(x, y)) < 110;
            return dark;
        };
        QVERIFY(writtenPixels() > 20);
        d.setWindowTitle(QString());
        QCOMPARE(writtenPixels(), 0);
    }

    // With the no-proxy entry chosen, the test button only asks for a kind. One message is
    // recorded and no test starts, although a reachable port is filled in and kind 2 was saved.
    void testWithoutKindAsksForOne()
    {
        saveKind(fixture_.session(), 2);
        CProxysetdlg d(fixture_.session());
        fill(d, CProxysetdlg::positionOfKind(0), {"127.0.0.1", QString::number(socks_.port())});
        testButton(d)->click();
        QCOMPARE(fixture_.messages(), QStringList{kTestCaption + "请选择一个代理种类"});
        QVERIFY(!d.testRunning());
    }

    void testReportsWhetherTheProxyWorks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        const QString port = QString::number(socks_.port());
        // the test takes the port's first 7 characters: the padding behind them is cut off
        const QString padded = QStringLiteral("%1").arg(socks_.port(), 7, 10, QLatin1Char('0'));
        QTest::newRow("socks5") << 3 << port << "可以使用代理服务器";
        // For a proxy on port 1080, padding gives 0001080, and appending 99 gives 000108099.
        // Keeping the first 7 characters leaves 0001080, which still reaches port 1080.
        QTest::newRow("port cut to 7") << 3 << padded + "99" << "可以使用代理服务器";
        // freePort gives a port nothing listens on, so the connection is refused.
        QTest::newRow("nothing listening") << 3 << QString::number(ProxyServer::freePort()) << "无法使用代理服务器";
        // Kind 2, http(GET), spoken to the SOCKS5 proxy gets no usable answer.
        QTest::newRow("http on a socks proxy") << 2 << port << "无法使用代理服务器";
        QTest::newRow("no port") << 3 << "" << "无法使用代理服务器";
    }
    // The click starts the test in the background, so testRunning is true at once. The slot waits
    // up to 30 seconds for it to end, then expects exactly one message.
    void testReportsWhetherTheProxyWorks()
    {
        QFETCH(int, kind);
        QFETCH(QString, port);
        QFETCH(QString, message);
        saveKind(fixture_.session(), 0);
        CProxysetdlg d(fixture_.session());
        fill(d, CProxysetdlg::positionOfKind(kind), {"127.0.0.1", port});
        testButton(d)->click();
        QVERIFY(d.testRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!d.testRunning(), 30000);
        QCOMPARE(fixture_.messages(), QStringList{kTestCaption + message});
        // the test changes nothing that is saved
        QCOMPARE(fixture_.session().data().UseProxy, 0);
        QCOMPARE(configRows(fixture_.directory(), "select UseProxy||ProxyAdd as r from Login"), QStringList{"0"});
    }

    // Closing the dialog cuts a test still waiting on its proxy, or not yet connected to it,
    // many times in a row: nothing of it outlives the dialog (the program ends libcurl after
    // its windows) and nothing is shown.
    void closingTheDialogEndsARunningTest_data()
    {
        QTest::addColumn<bool>("waitForTheCall");
        QTest::newRow("before the call connects") << false;
        QTest::newRow("while the proxy is silent") << true;
    }
    // The silent server accepts the connection and never answers, so the test keeps running. With
    // waitForTheCall the slot waits until request bytes arrive; otherwise the dialog may be
    // destroyed before the connection is even made.
    void closingTheDialogEndsARunningTest()
    {
        QFETCH(bool, waitForTheCall);
        saveKind(fixture_.session(), 0);
        QTcpServer silent;  // takes the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        for (int round = 0; round < 10; ++round) {
            auto d = std::make_unique<CProxysetdlg>(fixture_.session());
            fill(*d, CProxysetdlg::positionOfKind(2), {"127.0.0.1", QString::number(silent.serverPort())});
            testButton(*d)->click();
            QVERIFY(d->testRunning());
            QTcpSocket* connection = nullptr;
            if (waitForTheCall) {
                QVERIFY(silent.waitForNewConnection(10000));
                connection = silent.nextPendingConnection();
                QVERIFY(connection->waitForReadyRead(10000));
            }
            // Odd rounds reject before destroying and even rounds destroy directly, so both ways
            // of closing are exercised.
            if (round % 2)
                d->reject();
            d.reset();
            // Destroying the dialog must drop the accepted connection within 3 seconds, if it is
            // not already gone.
            if (connection)
                QVERIFY(connection->state() == QAbstractSocket::UnconnectedState || connection->waitForDisconnected(3000));
        }
        // The short wait lets any queued result be delivered; none of them may show a message.
        QTest::qWait(50);
        QVERIFY(fixture_.messages().isEmpty());
        // No pooled task may still be running once all ten dialogs are gone.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QCOMPARE(fixture_.session().data().UseProxy, 0);
    }

    void saveStoresTheEntries_data()
    {
        // position is the list row filled in, and kind is the kind expected to be stored for it.
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("kind");
        QTest::newRow("socks5") << 2 << QStringList{"proxy.example", "1080", "园丁", "密码'; drop table Login;--"} << 3;
        QTest::newRow("tunnel, no credentials") << 0 << QStringList{"10.0.0.1", "8080", "", ""} << 1;
        // Position 3 is no proxy, kind 0, yet the four entries are still stored.
        QTest::newRow("none keeps the edits") << 3 << QStringList{"o'neil", "81", "u", "p"} << 0;
    }
    // Save accepts the dialog without a message and writes the kind and all four entries to the
    // session. The Login row gets the kind and three entries, and the credential store gets the
    // password under "proxy", replacing the "old" one. An empty password leaves no stored entry,
    // so the read reports NotFound.
    void saveStoresTheEntries()
    {
        QFETCH(int, position);
        QFETCH(QStringList, values);
        QFETCH(int, kind);
        saveKind(fixture_.session(), 2);
        fixture_.store().write(QStringLiteral("proxy"), QStringLiteral("old"));
        CProxysetdlg d(fixture_.session());
        fill(d, position, values);
        d.findChild<QPushButton*>(QString::number(CProxysetdlg::IdSave))->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(fixture_.messages().isEmpty());
        const session::SessionData& s = fixture_.session().data();
        QCOMPARE(s.UseProxy, kind);
        // The session keeps the password too. In the Login row checked next, the empty field after
        // the last separator is the password column.
        QCOMPARE((QStringList{s.ProxyAdd, s.ProxyPort, s.ProxyUser, s.ProxyPassword}), values);
        // the password goes to the credential store, never into the database
        QCOMPARE(configRows(fixture_.directory(),
                            "select UseProxy||'|'||ProxyAdd||'|'||ProxyPort||'|'||ProxyUser||'|'||ProxyPassword as r from Login"),
                 QStringList{QStringLiteral("%1|%2|%3|%4|").arg(kind).arg(values[0], values[1], values[2])});
        QString secret;
        const auto stored = fixture_.store().read(QStringLiteral("proxy"), secret);
        if (values[3].isEmpty()) {
            QCOMPARE(stored, platform::CredentialStore::Result::NotFound);
        } else {
            QCOMPARE(stored, platform::CredentialStore::Result::Ok);
            QCOMPARE(secret, values[3]);
        }
    }

    // A save that fails changes nothing: Cancel afterwards leaves the saved proxy in force.
    void aFailedSaveThenCancelKeepsTheSavedValues()
    {
        saveKind(fixture_.session(), 3);
        fixture_.store().write(QStringLiteral("proxy"), QStringLiteral("old"));
        // Opens the config database directly so the Login table can be renamed away during the
        // save and back afterwards.
        const auto sql = [this](const char* statement) {
            CDbConnection db;
            db.open(fixture_.directory() + QStringLiteral("config"));
            db.runStatement(QLatin1String(statement));
        };
        sql("alter table Login rename to LoginAside");  // the update has no table to write
        CProxysetdlg d(fixture_.session());
        // Position 0 is kind 1, http(CONNET). The new password "new" must not replace "old" in the
        // store.
        fill(d, 0, {"changed", "1", "x", "new"});
        d.findChild<QPushButton*>(QString::number(CProxysetdlg::IdSave))->click();
        // The failed save is reported under its own caption, not kTestCaption.
        QCOMPARE(fixture_.messages(), QStringList{"Lumaqi-园长端\t保存代理设置失败"});
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The table is renamed back before the row is read, so the check sees the original row.
        sql("alter table LoginAside rename to Login");
        const session::SessionData& s = fixture_.session().data();
        // Session, credential store and Login row all still hold what was there before the failed
        // save.
        QCOMPARE((QStringList{QString::number(s.UseProxy), s.ProxyAdd, s.ProxyPort, s.ProxyUser, s.ProxyPassword}),
                 (QStringList{"3", "10.1.2.3", "3128", "园丁", "pw'1"}));
        QString secret;
        QCOMPARE(fixture_.store().read(QStringLiteral("proxy"), secret), platform::CredentialStore::Result::Ok);
        QCOMPARE(secret, QStringLiteral("old"));
        QCOMPARE(configRows(fixture_.directory(), "select UseProxy||ProxyAdd as r from Login"), QStringList{"0"});
    }

    // Escape after editing rejects the dialog. The session keeps saveKind's values, and the row
    // still joins to "0".
    void cancelKeepsTheSavedValues()
    {
        saveKind(fixture_.session(), 3);
        CProxysetdlg d(fixture_.session());
        fill(d, 0, {"changed", "1", "x", "y"});
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(fixture_.session().data().UseProxy, 3);
        QCOMPARE(fixture_.session().data().ProxyAdd, QStringLiteral("10.1.2.3"));
        QCOMPARE(configRows(fixture_.directory(), "select UseProxy||ProxyAdd as r from Login"), QStringList{"0"});
    }
};

// The dialogs need widgets, so the case runs with a full application.
QTEST_MAIN(TestProxysetDlg)
#include "test_proxyset_dlg.moc"
