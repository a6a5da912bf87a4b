// Compose rules: the counter, the SMS length, attachments and their names, the request
// documents, the checks before sending, and the reply and forward sources.
#include "core/messaging/attachment_upload.h"
#include "core/messaging/attachments.h"
#include "core/messaging/compose_source.h"
#include "core/messaging/compose_text.h"
#include "core/messaging/message_send.h"
#include "messaging_fixture.h"
#include "net/xml/xml_document.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace messaging;

namespace {
// Each copy of this character takes two bytes in code page 936, so n characters count as n for the
// counter but 2n for the SMS byte check.
QString chinese(int n)
{
    return QString(n, QChar(u'园'));
}

// resize makes a file of exactly the given size without writing any data. The function returns
// false if either the open or the resize fails.
bool makeFile(const QString& path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}

// The content has blanks at both ends and characters that XML must escape. requestDocuments
// expects them back trimmed and unescaped in the msg attribute.
ComposeDraft draft()
{
    ComposeDraft d;
    d.gardenId = 7;
    d.userId = 42;
    d.content = QStringLiteral("  明天<放假> & \"休息\"  ");
    d.children = {{101, 11}, {102, 12}};
    d.teachers = {{201, 0}};
    d.attachments = {QStringLiteral("a.doc|X.doc"), QStringLiteral("b.jpg|Y.jpg")};
    return d;
}
}  // namespace

class ComposeTest : public QObject {
    Q_OBJECT

private slots:
    // The counter counts trimmed characters against a limit of 120 with SMS and 500 without. fits
    // compares code page 936 bytes against 120: 60 Chinese characters are 120 bytes and fit, while
    // 61 are 122 bytes and do not.
    void counterAndSmsLength_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("sms");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("fits");
        // The counter sits exactly at its limit here, but the 240 bytes are too many to fit in an
        // SMS.
        QTest::newRow("120 Chinese characters") << chinese(120) << true << "120/120(最多120字)" << false;
        QTest::newRow("60 Chinese characters") << chinese(60) << true << "60/120(最多120字)" << true;
        QTest::newRow("61 Chinese characters") << chinese(61) << true << "61/120(最多120字)" << false;
        QTest::newRow("120 letters") << QString(120, QLatin1Char('a')) << true << "120/120(最多120字)" << true;
        QTest::newRow("blanks do not count") << "  ab  " << false << "2/500(最多500字)" << true;
        // One letter, 59 two-byte characters and another letter make 1+118+1 = 120 bytes, so this
        // row fits. With 60 characters the total is 122 bytes, and it does not.
        QTest::newRow("mixed, 120 bytes") << QString("a") + chinese(59) + "b" << false << "61/500(最多500字)" << true;
        QTest::newRow("mixed, 122 bytes") << QString("a") + chinese(60) + "b" << true << "62/120(最多120字)" << false;
    }
    void counterAndSmsLength()
    {
        QFETCH(QString, content);
        QFETCH(bool, sms);
        QFETCH(QString, counter);
        QFETCH(bool, fits);
        QCOMPARE(ContentCounterText(content, sms), counter);
        QCOMPARE(FitsSms(content), fits);
    }

    void codePage936Bytes()
    {
        QCOMPARE(CodePage936Length(QStringLiteral("abc")), 3);
        // The four full-width characters take two bytes each, giving 8.
        QCOMPARE(CodePage936Length(QStringLiteral("幼儿园，")), 8);
        QCOMPARE(CodePage936Length(QString()), 0);
    }

    void attachmentCountAndSize()
    {
        // Four passes and five is refused.
        QCOMPARE(CheckAttachmentCount(4), QString());
        QCOMPARE(CheckAttachmentCount(5), QStringLiteral("一次最多只能上传5个附件"));

        QTemporaryDir dir;
        const QString exact = dir.filePath("exact.bin");
        const QString over = dir.filePath("over.bin");
        // exact sits on the size bound and passes, while over is one byte larger and is refused,
        // so the bound is inclusive.
        QVERIFY(makeFile(exact, 20971520));
        QVERIFY(makeFile(over, 20971521));
        QString extension;
        QCOMPARE(CheckAttachmentFile(exact, extension), QString());
        // The extension is handed back through the reference, with its leading dot.
        QCOMPARE(extension, QStringLiteral(".bin"));
        QCOMPARE(CheckAttachmentFile(over, extension), QStringLiteral("附件大小不能超过20M"));
        // a size that cannot be read passes
        QCOMPARE(CheckAttachmentFile(dir.filePath("gone.txt"), extension), QString());
    }

    void attachmentExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "/home/u/报告.docx" << "" << ".docx";
        // Only the part from the last dot onwards is kept.
        QTest::newRow("two dots") << "/tmp/a.tar.gz" << "" << ".gz";
        // With no dot the file is refused and the extension comes back empty.
        QTest::newRow("no dot anywhere") << "/home/u/README" << "不能上传未知扩展名的文件" << "";
        QTest::newRow("dot in a folder name") << "/home/u/my.docs/README" << "" << ".docs/README";
    }
    void attachmentExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, refusal);
        QFETCH(QString, extension);
        QString found;
        QCOMPARE(CheckAttachmentFile(path, found), refusal);
        QCOMPARE(found, extension);
    }

    void storedNameIsTheGuidAndExtension()
    {
        // The expected text puts the third group in lower case and every other group in upper
        // case. The regular expression below checks the same mix on a freshly drawn guid.
        const QUuid guid(0x0a1b2c3d, 0x4e5f, 0xabcd, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef);
        QCOMPARE(StoredAttachmentName(".jpg", guid), QStringLiteral("0A1B2C3D-4E5F-abcd-0123-456789ABCDEF.jpg"));
        // A null guid leaves only the extension.
        QCOMPARE(StoredAttachmentName(".jpg", QUuid()), QStringLiteral(".jpg"));
        const QString fresh = StoredAttachmentName(".png");
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$").match(fresh).hasMatch());
        // Each call without a guid draws a new one, so two calls differ.
        QVERIFY(fresh != StoredAttachmentName(".png"));
    }

    void attachmentListText()
    {
        // An entry is the file name without its folder, a bar, then the stored name.
        const QString entry = AttachmentEntry("/home/u/照片 1.jpg", "G.jpg");
        QCOMPARE(entry, QStringLiteral("照片 1.jpg|G.jpg"));
        QCOMPARE(AttachmentComboText(entry), QStringLiteral("附件(照片 1.jpg)"));
        // Joining puts a colon after every entry, including the last one. An empty list joins to a
        // null string.
        QCOMPARE(JoinAttachmentList({entry, "b|c"}), QStringLiteral("照片 1.jpg|G.jpg:b|c:"));
        QCOMPARE(JoinAttachmentList({}), QString());
        QCOMPARE(SplitAttachmentList("a.doc|X.doc:b.jpg|Y.jpg"), (QStringList{"a.doc|X.doc", "b.jpg|Y.jpg"}));
        // A trailing colon adds no empty entry.
        QCOMPARE(SplitAttachmentList("a.doc|X.doc:b.jpg|Y.jpg:"), (QStringList{"a.doc|X.doc", "b.jpg|Y.jpg"}));
        QCOMPARE(SplitAttachmentList(""), QStringList());
    }

    void messageViewAttachments()
    {
        const QList<AttachmentLink> links = AttachmentLinks("a.doc|X.doc:b.jpg|Y.jpg:", "files.example:8080", QString());
        QCOMPARE(links.size(), 2);
        QCOMPARE(links[0].name, QStringLiteral("a.doc"));
        QCOMPARE(links[1].name, QStringLiteral("b.jpg"));
        QCOMPARE(links[0].url, QStringLiteral("http://files.example:8080/Attachments/X.doc"));
        QCOMPARE(links[1].url, QStringLiteral("http://files.example:8080/Attachments/Y.jpg"));
        QCOMPARE(AttachmentCountText(links.size()), QStringLiteral("2个"));
        QVERIFY(AttachmentLinks("", "h", QString()).isEmpty());
        // Two entries give one link here, because "no-bar" has no bar.
        QCOMPARE(AttachmentLinks("no-bar:c|d", "h", QString()).size(), 1);
    }

    void uploadTexts()
    {
        QCOMPARE(UploadAddress("files.example"), QStringLiteral("http://files.example/LB_UpAttachment.aspx?&target=001"));
        // The progress value is in hundredths of a percent: 4567 becomes "45.67%". A trailing
        // blank follows it.
        QCOMPARE(UploadProgressText(12, 4567), QStringLiteral("上传速度:12kb/s  进度:45.67% "));
    }

    // One draft yields two request documents: children with rtype 1 and teachers with rtype 2.
    // Each pair becomes "id,second|", so {101,11},{102,12} gives "101,11|102,12|".
    void requestDocuments()
    {
        SendJob job;
        QCOMPARE(PrepareSend(draft(), job), QString());
        for (const auto& [text, rtype, rids] :
             {std::tuple{job.childrenRequest, "1", "101,11|102,12|"}, std::tuple{job.teachersRequest, "2", "201,0|"}}) {
            CXmlDocument doc(text);
            QVERIFY(doc.WellFormed());
            QVERIFY(doc.FindElement("region"));
            QCOMPARE(doc.Attribute("gid"), QStringLiteral("7"));
            QCOMPARE(doc.Attribute("tid"), QStringLiteral("42"));
            QCOMPARE(doc.Attribute("rtype"), QString::fromLatin1(rtype));
            QCOMPARE(doc.Attribute("rids"), QString::fromLatin1(rids));
            QCOMPARE(doc.Attribute("msg"), QStringLiteral("明天<放假> & \"休息\""));
            QCOMPARE(doc.Attribute("isSms"), QStringLiteral("0"));
            QCOMPARE(doc.Attribute("sendTime"), QString());
            QCOMPARE(doc.Attribute("att"), QStringLiteral("a.doc|X.doc:b.jpg|Y.jpg:"));
            // The attributes must also appear in this order in the raw text. Each name is searched
            // from the previous match and must be found strictly later, so no name may come first
            // at position 0.
            const QStringList order = {"gid=", "tid=", "rtype=", "rids=", "msg=", "isSms=", "sendTime=", "att="};
            qsizetype at = 0;
            for (const QString& name : order) {
                const qsizetype next = text.indexOf(name, at);
                QVERIFY2(next > at, qPrintable(name));
                at = next;
            }
        }
    }

    // The checks run in a fixed order. Blank content is refused before an empty list, and an empty
    // list before an SMS that is too long. The SMS length only matters when SMS is on, and a
    // teachers-only list is enough.
    void checksBeforeSending_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("children");
        QTest::addColumn<bool>("teachers");
        QTest::addColumn<bool>("sms");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("blank content, nobody") << " \t " << false << false << true << "请输入要发送的内容";
        QTest::newRow("nobody, long SMS") << chinese(120) << false << false << true << "请选择至少一个名单";
        QTest::newRow("120 Chinese as SMS") << chinese(120) << true << false << true << "同时发送短信,请控制在120字以内";
        QTest::newRow("120 Chinese without SMS") << chinese(120) << true << false << false << "";
        QTest::newRow("only teachers") << "x" << false << true << true << "";
    }
    void checksBeforeSending()
    {
        QFETCH(QString, content);
        QFETCH(bool, children);
        QFETCH(bool, teachers);
        QFETCH(bool, sms);
        QFETCH(QString, refusal);
        ComposeDraft d = draft();
        d.content = content;
        d.sms = sms;
        if (!children)
            d.children.clear();
        if (!teachers)
            d.teachers.clear();
        SendJob job;
        QCOMPARE(PrepareSend(d, job), refusal);
        // A refused draft builds no request. Otherwise a request is built only for a list that is
        // not empty.
        QCOMPARE(job.childrenRequest.isEmpty(), !refusal.isEmpty() || !children);
        QCOMPARE(job.teachersRequest.isEmpty(), !refusal.isEmpty() || !teachers);
        if (!job.teachersRequest.isEmpty())
            QVERIFY(job.teachersRequest.contains(sms ? "isSms=\"1\"" : "isSms=\"0\""));
    }

    // One stored reply is loaded back as both sources. The forward source keeps the text and
    // splits the attachment list. The reply source parses the sender id to an int and lists only
    // the sender's name, followed by ';'.
    void replyAndForwardSources()
    {
        MessagingDir dir;
        ReplyRow r;
        r.MsgId = "5";
        r.InTime = "2024-05-02 08:00:00";
        r.MsgInfo = "原文 'quoted'";
        r.Att = "a.doc|X.doc:b.jpg|Y.jpg";
        r.SendId = "77";
        r.SendName = "小明妈妈";
        r.RvId = "1,2";
        r.RvName = "园长;老师";
        QVERIFY(dir.store({r}));

        const ForwardSource forward = LoadForwardSource(dir.path(), 5);
        QVERIFY(forward.found);
        QCOMPARE(forward.content, r.MsgInfo);
        QCOMPARE(forward.attachments, (QStringList{"a.doc|X.doc", "b.jpg|Y.jpg"}));
        const ReplySource reply = LoadReplySource(dir.path(), 5);
        QCOMPARE(reply.sendId, 77);
        QCOMPARE(reply.recipientsText(), QStringLiteral("小明妈妈;"));

        // An id that is not stored gives a forward source that is not found and a reply with no
        // recipients.
        QVERIFY(!LoadForwardSource(dir.path(), -1).found);
        QCOMPARE(LoadReplySource(dir.path(), -1).recipientsText(), QString());
    }
};

// The tests run without a GUI application.
QTEST_GUILESS_MAIN(ComposeTest)
#include "test_compose.moc"
