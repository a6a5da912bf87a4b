// Sign-in, password change and the proxy test's method against the demo service's sample garden.
#include "service_client.h"

#include <QTest>

// Every test shares one demo service, started once with a three-class sample and a fixed server
// version. The password test restores the original password before it ends, so later sign-ins
// still work.
class ServiceAccountsTest : public QObject {
    Q_OBJECT

    DemoService service_;

    // Signs in through NewMasterLogin. lastUpdate is the time of the client's copy of the garden
    // and decides whether the garden element G is sent.
    ServiceCall login(const QString& user, const QString& password, const QString& lastUpdate)
    {
        return callService(service_, QStringLiteral("NewMasterLogin"),
                           {QStringLiteral("uname"), user, QStringLiteral("spass"), password,
                            QStringLiteral("lastupdatetime"), lastUpdate});
    }

private slots:
    void initTestCase()
    {
        // 3 classes, 4 children each and 20 messages; the server version given here is checked
        // under V/region in the reply.
        QVERIFY2(service_.start({}, sampleArguments(3, 4, 20) + QStringList{"--server-version", "2.3.4.5"}),
                 qPrintable(service_.error()));
    }

    void loginSendsAccountThenGardenInReadingOrder()
    {
        const ServiceCall call = login(kPrincipal, kPrincipalPassword, QStringLiteral("2009-10-10T10:10:10"));
        QVERIFY2(call.ok, qPrintable(call.error));
        CXmlDocument doc = replyDocument(call);
        QVERIFY2(doc.WellFormed(), qPrintable(doc.Message()));
        QVERIFY(doc.FindElement("T"));
        // the client reads these children forward from each match: the order matters
        const QStringList order = {QStringLiteral("L"), QStringLiteral("F"),  QStringLiteral("C"),
                                   QStringLiteral("N"), QStringLiteral("MS"), QStringLiteral("S"),
                                   QStringLiteral("GID"), QStringLiteral("V"), QStringLiteral("UID"),
                                   QStringLiteral("Flag"), QStringLiteral("G")};
        QStringList texts;
        // Each name is searched for after the previous match, so a child that is out of this order
        // fails its FindChild and the loop reports its name.
        for (const QString& name : order) {
            QVERIFY2(doc.FindChild(name), qPrintable(name));
            texts.append(doc.ChildText());
        }
        // Indexes follow order: 0 is L (1 when accepted), 1 is F (the host), 3 is N, 6 is GID and
        // 8 is UID; MS must be at least S.
        QCOMPARE(texts[0], QStringLiteral("1"));
        QCOMPARE(texts[1], service_.host());
        QCOMPARE(texts[3], QStringLiteral("林园长"));
        QCOMPARE(texts[6], QString::number(kGardenId));
        QCOMPARE(texts[8], QString::number(kPrincipalId));
        QVERIFY(texts[4].toInt() >= texts[5].toInt());

        // RestartChildren rewinds the search, so V is found wherever it sits.
        doc.RestartChildren();
        QVERIFY(doc.FindChild("V"));
        QVERIFY(doc.EnterChild());
        QVERIFY(doc.FindChild("region"));
        QCOMPARE(doc.ChildAttribute("v"), QStringLiteral("2.3.4.5"));
        QVERIFY(doc.LeaveToParent());

        doc.RestartChildren();
        QVERIFY(doc.FindChild("G"));
        QCOMPARE(doc.ChildAttribute("ID"), QString::number(kGardenId));
        // Each of these garden attributes must be present and non-empty.
        for (const char* name : {"N", "W", "UT", "CN", "S", "MS", "SS", "Tel", "LUT", "Bold", "SN"})
            QVERIFY2(!doc.ChildAttribute(name).isEmpty(), name);
        QCOMPARE(doc.ChildAttribute("HH"), service_.host());
        QVERIFY(doc.EnterChild());

        QStringList classIds;
        // Each class needs a name and an SN of exactly four characters; the ids are collected to
        // check the group order later.
        while (doc.FindChild("C")) {
            classIds.append(doc.ChildAttribute("Id"));
            QVERIFY(!doc.ChildAttribute("N").isEmpty());
            QCOMPARE(doc.ChildAttribute("SN").size(), 4);
        }
        // Three classes, matching the sample argument.
        QCOMPARE(classIds.size(), 3);

        doc.RestartChildren();
        QStringList teacherClasses;
        // Each teacher group CT names its class by GCId and holds two teachers with an M of 11
        // characters; the groups must follow the same class order as C.
        while (doc.FindChild("CT")) {
            teacherClasses.append(doc.ChildAttribute("GCId"));
            QVERIFY(doc.EnterChild());
            int teachers = 0;
            while (doc.FindChild("T")) {
                ++teachers;
                QVERIFY(doc.ChildAttribute("Id").toInt() > 0);
                QVERIFY(!doc.ChildAttribute("UN").isEmpty());
                QVERIFY(!doc.ChildAttribute("N").isEmpty());
                QCOMPARE(doc.ChildAttribute("M").size(), 11);
            }
            QCOMPARE(teachers, 2);
            QVERIFY(doc.LeaveToParent());
        }
        QCOMPARE(teacherClasses, classIds);

        doc.RestartChildren();
        QStringList childClasses;
        // Each child group CB must list seats SN 1 to 4, one per sample child, with an ISO date in
        // B.
        while (doc.FindChild("CB")) {
            childClasses.append(doc.ChildAttribute("GCId"));
            QVERIFY(doc.EnterChild());
            QStringList seats;
            while (doc.FindChild("B")) {
                seats.append(doc.ChildAttribute("SN"));
                QVERIFY(!doc.ChildAttribute("BN").isEmpty());
                QVERIFY(QDate::fromString(doc.ChildAttribute("B"), Qt::ISODate).isValid());
                for (const char* name : {"Id", "S", "UF", "M", "Fee"})
                    QVERIFY2(!doc.ChildAttribute(name).isEmpty(), name);
            }
            QCOMPARE(seats, QStringList({"1", "2", "3", "4"}));
            QVERIFY(doc.LeaveToParent());
        }
        QCOMPARE(childClasses, classIds);
    }

    void gardenOnlyWhenChangedSinceTheClientsCopy()
    {
        // LUT is the garden's last-update time; sending it back as lastupdatetime marks the
        // client's copy as current.
        CXmlDocument first = replyDocument(login(kPrincipal, kPrincipalPassword, QStringLiteral("2009-10-10T10:10:10")));
        QVERIFY(first.FindElement("T"));
        QVERIFY(first.FindChild("G"));
        const QString lut = first.ChildAttribute("LUT");

        // The ISO form and the space-separated form both count as current, so the service must
        // accept either separator; UID is still sent while G is left out.
        for (const QString& since : {lut, QString(lut).replace(u'T', u' ')}) {
            CXmlDocument again = replyDocument(login(kPrincipal, kPrincipalPassword, since));
            QVERIFY(again.FindElement("T"));
            QVERIFY(again.FindChild("UID"));
            QVERIFY2(!again.FindChild("G"), qPrintable(since));
        }
        // One second before LUT makes the copy stale, so G comes back.
        const QDateTime before = QDateTime::fromString(lut, Qt::ISODate).addSecs(-1);
        CXmlDocument older = replyDocument(login(kPrincipal, kPrincipalPassword, before.toString(Qt::ISODate)));
        QVERIFY(older.FindElement("T"));
        QVERIFY(older.FindChild("G"));
    }

    void refusedLoginSaysWhy_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Each row must be refused with L 0 and the fixed message M, and with no garden; the
        // quoted name checks that a quote in the user name does not change the lookup.
        QTest::newRow("wrong password") << kPrincipal << "qh12345";
        QTest::newRow("unknown user") << "nobody" << kPrincipalPassword;
        QTest::newRow("empty") << "" << "";
        QTest::newRow("quote in the name") << "qinghe' OR '1'='1" << "x";
    }
    void refusedLoginSaysWhy()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        // An empty lastUpdate fetches the garden on an accepted sign-in, so a missing G shows the
        // refusal.
        CXmlDocument doc = replyDocument(login(user, password, {}));
        QVERIFY(doc.FindElement("T"));
        QVERIFY(doc.FindChild("L"));
        QCOMPARE(doc.ChildText(), QStringLiteral("0"));
        QVERIFY(doc.FindChild("M"));
        QCOMPARE(doc.ChildText(), QStringLiteral("用户名或密码错误"));
        QVERIFY(!doc.FindChild("G"));
    }

    void sampleIsTheSameForTheSameSeed()
    {
        // classes, teachers and children by id and name, as the sign-in reply lists them
        const auto people = [](const DemoService& service) {
            CXmlDocument doc = replyDocument(callService(service, QStringLiteral("NewMasterLogin"),
                                                         {"uname", kPrincipal, "spass", kPrincipalPassword,
                                                          "lastupdatetime", ""}));
            QStringList names;
            if (!doc.FindElement("T") || !doc.FindChild("G") || !doc.EnterChild())
                return names;
            while (doc.FindChild()) {
                names.append(doc.ChildAttribute("Id") + doc.ChildAttribute("N") + doc.ChildAttribute("SN"));
                CXmlDocument inner = doc;
                inner.EnterChild();
                while (inner.FindChild())
                    names.append(inner.ChildAttribute("Id") + inner.ChildAttribute("N") + inner.ChildAttribute("BN") +
                                 inner.ChildAttribute("M") + inner.ChildAttribute("SN"));
            }
            return names;
        };
        DemoService same;
        QVERIFY2(same.start({}, sampleArguments(3, 4, 20)), qPrintable(same.error()));
        const QStringList mine = people(service_);
        // 27 entries: 9 direct children of G (3 C, 3 CT, 3 CB) plus 6 teachers and 12 children
        // inside the groups.
        QCOMPARE(mine.size(), 3 + 3 * 2 + 3 * 4 + 6);  // classes, teachers, children, their groups
        // A second service with the same arguments must generate the identical sample, and
        // --sample-seed 7 must change it.
        QCOMPARE(people(same), mine);
        DemoService other;
        QVERIFY2(other.start({}, sampleArguments(3, 4, 20) + QStringList{"--sample-seed", "7"}), qPrintable(other.error()));
        QVERIFY(people(other) != mine);
    }

    void passwordChangeNeedsTheOldPassword()
    {
        // Returns the raw reply text, 0 or 1, or a text with a failed: prefix, so a transport
        // failure never compares equal.
        const auto change = [this](const QString& old, const QString& fresh) {
            const ServiceCall call = callService(service_, QStringLiteral("EditMsPass2"),
                                                 {QStringLiteral("uname"), kPrincipal, QStringLiteral("spass"), old,
                                                  QStringLiteral("newspass"), fresh},
                                                 false);
            return call.ok ? call.result : QStringLiteral("failed: ") + call.error;
        };
        const auto accepted = [this](const QString& password) {
            CXmlDocument doc = replyDocument(login(kPrincipal, password, {}));
            return doc.FindElement("T") && doc.FindChild("L") && doc.ChildText() == u"1";
        };
        // A wrong old password and an empty new one are both refused, and the old password keeps
        // working.
        QCOMPARE(change(QStringLiteral("wrong"), QStringLiteral("abcdef")), QStringLiteral("0"));
        QCOMPARE(change(kPrincipalPassword, QString()), QStringLiteral("0"));
        QVERIFY(accepted(kPrincipalPassword));
        QCOMPARE(change(kPrincipalPassword, QStringLiteral("新密码123456")), QStringLiteral("1"));
        QVERIFY(!accepted(kPrincipalPassword));
        QVERIFY(accepted(QStringLiteral("新密码123456")));
        // Changed back, so other tests on the shared service can still sign in with
        // kPrincipalPassword.
        QCOMPARE(change(QStringLiteral("新密码123456"), kPrincipalPassword), QStringLiteral("1"));
        QVERIFY(accepted(kPrincipalPassword));
    }

    void studentLoginChecksTheFamilyAccount_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // StudentLogin on the student service path answers a plain 1 or 0; a principal's account
        // is refused there.
        QTest::newRow("the proxy test's account") << "岚舟" << "428" << "1";
        QTest::newRow("wrong password") << "岚舟" << "429" << "0";
        QTest::newRow("a principal is no family") << kPrincipal << kPrincipalPassword << "0";
    }
    void studentLoginChecksTheFamilyAccount()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        const ServiceCall call = callService(service_, QStringLiteral("StudentLogin"),
                                             {QStringLiteral("uname"), user, QStringLiteral("pass"), password}, false,
                                             QStringLiteral("/StudentService.asmx"));
        QVERIFY2(call.ok, qPrintable(call.error));
        QCOMPARE(call.result, expected);
    }
};

QTEST_GUILESS_MAIN(ServiceAccountsTest)
#include "test_service_accounts.moc"
