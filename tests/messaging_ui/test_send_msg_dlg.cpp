// The compose and upload windows against the demo service: the recipient tree, the counter and
// the checks before sending, attachments and their upload, both requests and their outcomes,
// reply and forward, and what the outbox then lists.
#include "session/session_data.h"
#include "demo_service.h"
#include "messaging_fixture.h"
#include "messaging_ui_fixture.h"
#include "ui/controls/quelm_msg_list_ctrl.h"
#include "ui/controls/quelm_tree_ctrl.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/tip_combo_box.h"
#include "ui/messaging/messaging_widgets.h"
#include "ui/messaging/msg_list_row.h"
#include "ui/messaging/send_box_dlg.h"
#include "ui/messaging/send_msg_dlg.h"
#include "ui/messaging/upload_dlg.h"

#include "ui/messaging/recipient_tree.h"

#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QThreadPool>
#include <QTimer>

namespace {

using Item = CQuelm_TreeCtrl::HTREEITEM;

// Walks the top-level rows through the sibling chain until it returns a null item, so the texts
// come in tree order and an empty tree gives an empty list.
QStringList rootTexts(const CQuelm_TreeCtrl& tree)
{
    QStringList texts;
    for (Item i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
        texts << tree.GetItemText(i);
    return texts;
}

// Lists only the direct children of parent, in tree order; the rows under those children are not
// included.
QStringList childTexts(const CQuelm_TreeCtrl& tree, Item parent)
{
    QStringList texts;
    for (Item i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i))
        texts << tree.GetItemText(i);
    return texts;
}

// A press on the row's check box, as the user does it.
void clickCheckBox(CQuelm_TreeCtrl& tree, Item item)
{
    // Expands every ancestor, nearest first, so the row is shown before its rectangle is taken and
    // pressed.
    for (Item above = tree.GetParentItem(item); above; above = tree.GetParentItem(above))
        tree.Expand(above, CQuelm_TreeCtrl::TVE_EXPAND);
    const QRect row = tree.GetItemRect(item);
    // The x offset grows by 20 for each level of depth. For example, a level 1 row is pressed at 1
    // * 20 + 19 + 7 = 46 pixels from the viewport's left edge, at the vertical middle of its row.
    const int left = tree.GetItemData(item)->level * 20 + 19;
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(left + 7, row.center().y()));
}

// Picks the given files in turn and counts how often the dialog was asked for.
struct Picker {
    // Each pick hands out the first remaining entry. Once the list is empty, the hook returns an
    // empty path.
    QStringList files;
    // Counts every call to the hook, including calls made after the list has run out. This lets a
    // test prove that a refusal came before the dialog was asked for.
    int asked = 0;
    // The hook that was installed before this one. The destructor puts it back, so the replacement
    // lasts only for the Picker's scope.
    AttachmentFilePicker previous;
    Picker()
    {
        previous = SetAttachmentFilePicker([this](QWidget*) {
            ++asked;
            // takeFirst removes the entry, so each file is handed out exactly once and in list
            // order.
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    ~Picker() { SetAttachmentFilePicker(previous); }
};

}  // namespace

// One demo service is started for the whole class. Each test function gets a freshly signed-in
// messaging dir and a new probe, and any faults the previous test injected are cleared first.
class SendMsgDlgTest : public QObject {
    Q_OBJECT

    DemoService service_;
    // Made again in init and released in cleanup. It holds the signed-in state that TestSession
    // reads.
    std::unique_ptr<MessagingDir> dir_;
    // Collects the message boxes and status lines raised by the dialogs that adopt it. Because it
    // is recreated for each test, earlier tests' messages never count.
    std::unique_ptr<WindowsProbe> probe_;
    // Holds the files made by makeFile. It stays valid for the whole run, and initTestCase checks
    // that.
    QTemporaryDir files_;

    // Creates or truncates the named file in the temporary folder and sets its length with resize.
    // It returns an empty path if either step fails, so callers can check the result.
    QString makeFile(const QString& name, qint64 size)
    {
        const QString path = files_.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            return {};
        return path;
    }

    // Sends and waits for the worker's outcome.
    bool send(CSendMsgDlg& dlg)
    {
        // The spy is attached before the click, so an outcome that arrives quickly is still
        // recorded.
        QSignalSpy finished(&dlg, &CSendMsgDlg::sendFinished);
        QTest::mouseClick(dlg.sendButton(), Qt::LeftButton);
        // Waits up to 20 seconds. A timeout is reported as false, the same as a failed send.
        if (!finished.wait(20000))
            return false;
        // The first argument of the first emission is the success flag of the send.
        return finished.first().first().toBool();
    }

    // Steps root times along the top-level siblings, then takes the first child depth times. For
    // example, (1, 2) gives the second root, its first class, and then that class's first child.
    Item firstChild(CQuelm_TreeCtrl& tree, int root, int depth)
    {
        Item item = tree.GetRootItem();
        for (int i = 0; i < root; ++i)
            item = tree.GetNextSiblingItem(item);
        for (int i = 0; i < depth; ++i)
            item = tree.GetChildItem(item);
        return item;
    }

private slots:
    // The sample data has two classes with three children each. Later tests index ClassList[0] and
    // ClassList[1], and their first two children.
    void initTestCase()
    {
        QVERIFY(files_.isValid());
        QVERIFY2(service_.start({}, {"--sample", "--sample-classes", "2", "--sample-children", "3",
                                     "--sample-teachers", "1", "--sample-messages", "10"}),
                 qPrintable(service_.error()));
    }

    void init()
    {
        // Removes faults left by an earlier test, so every test starts against a service that
        // answers normally.
        QVERIFY(service_.clearFaults());
        QString failure;
        dir_ = SignedInMessagingDir(service_, failure);
        QVERIFY2(dir_, qPrintable(failure));
        // Guards the indexes the tests use: TeacherList[0] and [1], and exactly two classes.
        QVERIFY(TestSession().data().TeacherList.size() >= 2 && TestSession().data().ClassList.size() == 2);
        probe_ = std::make_unique<WindowsProbe>();
    }

    void cleanup()
    {
        // The probe goes first, before the signed-in dir it was created after.
        probe_.reset();
        dir_.reset();
    }

    void recipientTreeInBothListTypes()
    {
        // A message id of -1 opens an empty compose window. The reply test instead passes a stored
        // id with 0 for reply or 1 for forward.
        CSendMsgDlg dlg(TestSession(), -1, 0);
        // Routes the dialog's boxes and status lines into the probe, so they can be checked as
        // text.
        probe_->adoptSends(dlg);
        // The window is shown so the tree has row rectangles for clickCheckBox to press.
        dlg.show();
        CQuelm_TreeCtrl& tree = *dlg.tree();
        const session::SessionData& s = TestSession().data();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("发送消息"));
        QCOMPARE(rootTexts(tree), (QStringList{"老师名单", "学生名单"}));
        QCOMPARE(childTexts(tree, tree.GetRootItem()).size(), s.TeacherList.size());
        Item children = tree.GetNextSiblingItem(tree.GetRootItem());
        // Under the children's root there is one row per class, in ClassList order.
        QCOMPARE(childTexts(tree, children), (QStringList{s.ClassList[0].ClassName, s.ClassList[1].ClassName}));

        // one class checked: the box names the class; the select-all box stays clear
        Item firstClass = tree.GetChildItem(children);
        clickCheckBox(tree, firstClass);
        // After one of the two classes is checked, the root reads 1. This differs from the 2 that
        // a fully checked row reads in the reply test.
        QCOMPARE(tree.GetItemData(children)->checkState, 1);
        // Each name in the box is followed by ';'. A fully checked class is named once instead of
        // each of its children.
        QCOMPARE(dlg.recipientsBox()->text(), s.ClassList[0].ClassName + ";");
        QVERIFY(!dlg.selectAll()->isChecked());
        // one child of the other class: partly checked rows are descended into
        clickCheckBox(tree, tree.GetChildItem(tree.GetNextSiblingItem(firstClass)));
        // Names follow tree order: the checked class first, then the single child found inside the
        // partly checked class.
        QCOMPARE(dlg.recipientsBox()->text(),
                 s.ClassList[0].ClassName + ";" + s.ClassList[1].babies[0].BabyName + ";");
        SaveScreenshot(&dlg, "compose");

        // The first press checks both roots, so only their two names appear. The second press
        // clears every row and the box.
        dlg.selectAll()->click();
        QCOMPARE(dlg.recipientsBox()->text(), QStringLiteral("老师名单;学生名单;"));
        dlg.selectAll()->click();
        QCOMPARE(dlg.recipientsBox()->text(), QString());

        // The second list type rebuilds the tree with a single root whose children are the two
        // classes.
        dlg.listType()->setCurrentIndex(1);
        QCOMPARE(rootTexts(tree), QStringList{"全部班级"});
        QCOMPARE(childTexts(tree, tree.GetRootItem()).size(), 2);
        // Checking that only root fully sets the select-all box, so the box follows the tree as
        // well as driving it.
        clickCheckBox(tree, tree.GetRootItem());
        QVERIFY(dlg.selectAll()->isChecked());
        QCOMPARE(dlg.recipientsBox()->text(), QStringLiteral("全部班级;"));
    }

    void checksBeforeSending_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("recipient");
        QTest::addColumn<bool>("sms");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("blank content") << "  \n " << true << false << "请输入要发送的内容";
        QTest::newRow("nobody chosen") << "你好" << false << false << "请选择至少一个名单";
        QTest::newRow("120 Chinese characters as SMS") << QString(120, QChar(0x4F60)) << true << true
                                                      << "同时发送短信,请控制在120字以内";
    }
    void checksBeforeSending()
    {
        QFETCH(QString, content);
        QFETCH(bool, recipient);
        QFETCH(bool, sms);
        QFETCH(QString, refusal);
        CSendMsgDlg dlg(TestSession(), -1, 0);
        probe_->adoptSends(dlg);
        dlg.show();
        dlg.contentBox()->setPlainText(content);
        dlg.smsBox()->setChecked(sms);
        // The recipient is the first teacher: root 0, one level down.
        if (recipient)
            clickCheckBox(*dlg.tree(), firstChild(*dlg.tree(), 0, 1));
        QTest::mouseClick(dlg.sendButton(), Qt::LeftButton);
        // Exactly one box appears, with the caption, a tab, then the refusal.
        QCOMPARE(probe_->boxes(), QStringList{"Lumaqi-园长端\t" + refusal});
        // After a refusal the button stays enabled and the content is kept unchanged, so the user
        // can correct it and send again.
        QVERIFY(dlg.sendButton()->isEnabled());
        QCOMPARE(dlg.contentBox()->toPlainText(), content);
    }

    void counterFollowsContentAndSms()
    {
        CSendMsgDlg dlg(TestSession(), -1, 0);
        probe_->adoptSends(dlg);
        // The counter can be read without showing the window.
        QCOMPARE(dlg.counterText(), QStringLiteral("0/500(最多500字)"));
        // Spaces at both ends are not counted: 122 characters typed give 120.
        dlg.contentBox()->setPlainText(" " + QString(120, QChar(0x4F60)) + " ");
        QCOMPARE(dlg.counterText(), QStringLiteral("120/500(最多500字)"));
        dlg.smsBox()->setChecked(true);
        // Checking SMS lowers the maximum from 500 to 120, and the counter shows both numbers at
        // the new limit.
        QCOMPARE(dlg.counterText(), QStringLiteral("120/120(最多120字)"));
        // Text set in code is also cut to 500: 600 characters become 500.
        dlg.contentBox()->setPlainText(QString(600, QLatin1Char('x')));
        QCOMPARE(dlg.contentBox()->toPlainText().size(), 500);
    }

    // At the limit, typing in the middle is refused and a paste takes what fits; the text's end,
    // the cursor and the undo history stay.
    void contentLimitRefusesInputInPlace()
    {
        CSendMsgDlg dlg(TestSession(), -1, 0);
        probe_->adoptSends(dlg);
        dlg.show();
        QTextEdit* box = dlg.contentBox();
        // 246 + 250 = 496 characters, leaving room for four more. The cursor is placed between the
        // two runs.
        const QString start = QString(246, QLatin1Char('a')) + QString(250, QLatin1Char('z'));
        box->setPlainText(start);
        box->setFocus();
        QTextCursor at = box->textCursor();
        at.setPosition(246);
        box->setTextCursor(at);

        QTest::keyClicks(box, QStringLiteral("bc"));
        QApplication::clipboard()->setText(QStringLiteral("12345"));
        box->paste();  // room for two more
        // "bc" brings the length to 498, so the paste of five keeps only "12" and fills the box to
        // 500. The cursor is then at 246 + 4 = 250.
        QCOMPARE(box->toPlainText(), QString(246, QLatin1Char('a')) + "bc12" + QString(250, QLatin1Char('z')));
        QCOMPARE(box->textCursor().position(), 250);
        QTest::keyClicks(box, QStringLiteral("d"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->toPlainText().size(), 500);
        QVERIFY(box->toPlainText().endsWith(QString(250, QLatin1Char('z'))));
        // Both the extra letter and the Return are refused without moving the cursor or touching
        // the trailing run of z.
        QCOMPARE(box->textCursor().position(), 250);
        QCOMPARE(dlg.counterText(), QStringLiteral("500/500(最多500字)"));

        // a selection makes room for what replaces it
        at.setPosition(0);
        at.setPosition(3, QTextCursor::KeepAnchor);
        box->setTextCursor(at);
        QTest::keyClicks(box, QStringLiteral("xyz!"));
        QVERIFY(box->toPlainText().startsWith(QStringLiteral("xyza")));
        QCOMPARE(box->toPlainText().size(), 500);

        const QString full = box->toPlainText();
        // The refused keystrokes leave a working undo history. One undo changes the text but keeps
        // the tail intact.
        QVERIFY(box->document()->isUndoAvailable());
        box->undo();
        QVERIFY(box->toPlainText() != full);
        QVERIFY(box->toPlainText().endsWith(QString(250, QLatin1Char('z'))));
    }

    void attachmentsUpToFiveAndTwentyMegabytes()
    {
        CSendMsgDlg dlg(TestSession(), -1, 0);
        probe_->adoptSends(dlg);
        Picker picker;
        // 20971520 bytes is exactly 20 × 1024 × 1024 and must be accepted. The first pick,
        // over.bin, is one byte larger and must be refused.
        const QString exact = makeFile("exact.bin", 20971520);
        picker.files = {makeFile("over.bin", 20971521), exact, files_.path() + "/noextension"};
        QVERIFY(!exact.isEmpty());
        // Creates the extension-less file, so its refusal comes from the name rather than from a
        // missing file.
        QFile(files_.path() + "/noextension").open(QIODevice::WriteOnly);

        dlg.AddAttachment();
        QCOMPARE(probe_->boxes(), QStringList{"Lumaqi-园长端\t附件大小不能超过20M"});

        QList<int> progress;
        QString shownDuringUpload;
        // The zero timer fires only once events are processed, which happens during the second
        // AddAttachment while the upload window is open. The callback then finds that window among
        // the dialog's children.
        QTimer::singleShot(0, &dlg, [&] {
            auto* upload = dlg.findChild<CUploadDlg*>();
            QVERIFY(upload);
            shownDuringUpload = upload->statusText();
            // Every progress value is recorded. Only values strictly between 0 and 10000 update
            // the remembered status text, and the first value also triggers a screenshot.
            connect(upload, &CUploadDlg::progressChanged, [&progress, upload, &shownDuringUpload](int p) {
                progress << p;
                if (p > 0 && p < 10000)
                    shownDuringUpload = upload->statusText();
                if (progress.size() == 1)
                    SaveScreenshot(upload, "upload");
            });
        });
        dlg.AddAttachment();
        QCOMPARE(dlg.attachments().size(), 1);
        // An entry is the shown file name, '|', then the name the service stored. The stored file
        // under the service's Attachments folder must have the full size.
        const QString entry = dlg.attachments().first();
        QVERIFY(entry.startsWith("exact.bin|"));
        QVERIFY(entry.endsWith(".bin"));
        QCOMPARE(QFileInfo(service_.dataDir() + "/Attachments/" + entry.section('|', 1)).size(), 20971520);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 10000);
        // If no intermediate progress value arrived, the text captured when the window opened is
        // the only one left.
        QVERIFY(shownDuringUpload.startsWith("上传速度:") || shownDuringUpload == "准备上传....");
        QCOMPARE(dlg.attachmentBox()->currentText(), QStringLiteral("附件(exact.bin)"));
        QVERIFY(!dlg.attachmentBox()->isHidden() && !dlg.removeAttachmentButton()->isHidden());

        // The third pick is the extension-less file. It is refused and the list stays at one.
        dlg.AddAttachment();
        QCOMPARE(probe_->boxes().last(), QStringLiteral("Lumaqi-园长端\t不能上传未知扩展名的文件"));

        // Four small files bring the list to five.
        for (int i = 0; i < 4; ++i)
            picker.files << makeFile(QStringLiteral("small%1.txt").arg(i), 10);
        for (int i = 0; i < 4; ++i)
            dlg.AddAttachment();
        QCOMPARE(dlg.attachments().size(), 5);
        // The count of dialog requests is kept, to prove that the sixth attempt is refused before
        // any file is asked for.
        const int asked = picker.asked;
        probe_->clear();
        dlg.AddAttachment();
        QCOMPARE(probe_->boxes(), QStringList{"Lumaqi-园长端\t一次最多只能上传5个附件"});
        QCOMPARE(picker.asked, asked);  // refused before the dialog

        // Removing the first row drops exact.bin, leaving the four small files.
        dlg.attachmentBox()->setCurrentIndex(0);
        dlg.RemoveAttachment();
        QCOMPARE(dlg.attachments().size(), 4);
        QVERIFY(!dlg.attachments().first().startsWith("exact.bin"));
    }

    void aFailedOrStoppedUploadAddsNothing()
    {
        CSendMsgDlg dlg(TestSession(), -1, 0);
        probe_->adoptSends(dlg);
        Picker picker;
        picker.files = {makeFile("a.txt", 100), makeFile("b.txt", 100)};
        // The upload answers with a server error. Exactly one box reports the failure, and nothing
        // is added.
        QVERIFY(service_.setFault("upload", "http500"));
        dlg.AddAttachment();
        QVERIFY(dlg.attachments().isEmpty());
        QCOMPARE(probe_->boxes().size(), 1);
        QVERIFY(probe_->boxes().first().startsWith("Lumaqi园长端\t上传附件失败  错误信息:"));

        // a slow host: the close button asks, then stops the upload
        QVERIFY(service_.setFault("upload", "delay", 20000));
        probe_->clear();
        QTimer::singleShot(300, &dlg, [&] {
            if (auto* upload = dlg.findChild<CUploadDlg*>())
                upload->reject();
        });
        QElapsedTimer clock;
        clock.start();
        dlg.AddAttachment();
        QVERIFY(clock.elapsed() < 15000);
        QVERIFY(dlg.attachments().isEmpty());
        QCOMPARE(probe_->boxes().first(), QStringLiteral("Lumaqi园长端\t上传附件停止"));
    }

    void sendsBothRequestsAndTheOutboxListsOneMessage()
    {
        const session::SessionData& s = TestSession().data();
        CSendMsgDlg dlg(TestSession(), -1, 0);
        probe_->adoptSends(dlg);
        dlg.show();
        CQuelm_TreeCtrl& tree = *dlg.tree();
        // Two teachers are checked under the first root, then the first child of each class under
        // the second root.
        clickCheckBox(tree, firstChild(tree, 0, 1));                            // a teacher
        clickCheckBox(tree, tree.GetNextSiblingItem(firstChild(tree, 0, 1)));  // another teacher
        clickCheckBox(tree, firstChild(tree, 1, 2));                            // a child of the first class
        clickCheckBox(tree, tree.GetChildItem(tree.GetNextSiblingItem(firstChild(tree, 1, 1))));  // of the second
        // The timestamp makes the text unique, so the outbox search finds only this send and none
        // from earlier runs.
        const QString text = QStringLiteral("明天春游，请带水壶 %1").arg(QDateTime::currentMSecsSinceEpoch());
        dlg.contentBox()->setPlainText(text);
        QVERIFY(send(dlg));
        QVERIFY(probe_->boxes().isEmpty());
        // Two requests go out, one for the children and one for the teachers, and each reports its
        // own status.
        QVERIFY(probe_->statuses().contains("发送学生消息成功/3000"));
        QVERIFY(probe_->statuses().contains("发送老师消息成功/3000"));
        // A successful send clears the content and recipients and enables the button again.
        QCOMPARE(dlg.contentBox()->toPlainText(), QString());
        QCOMPARE(dlg.recipientsBox()->text(), QString());
        QVERIFY(dlg.sendButton()->isEnabled());

        CSendBoxDlg outbox(TestSession(), nullptr);
        outbox.resize(600, 400);
        // The spy is attached before OnInitDialog starts the load, so the reload signal cannot be
        // missed.
        QSignalSpy reloaded(&outbox, &CMsgListPage::reloaded);
        outbox.OnInitDialog();
        QVERIFY(reloaded.wait(20000));
        QStringList receivers;
        // Collects the name column of every row whose text matches this send.
        for (int i = 0; i < outbox.list()->GetItemCount(); ++i) {
            if (outbox.row(i)->message.text == text)
                receivers << outbox.row(i)->cells[MSG_LISTCTRL_DATE::NameColumn].text;
        }
        // one message: the service joins the teachers' request to the children's one
        const QString children = s.ClassList[0].babies[0].BabyName + ";" + s.ClassList[1].babies[0].BabyName + ";";
        const QString teachers = s.TeacherList[0].Name + ";" + s.TeacherList[1].Name + ";";
        // Exactly one row matches, listing the children before the teachers, each name followed by
        // ';'.
        QCOMPARE(receivers, QStringList{children + teachers});
    }

    void teachersOnlySendsOneRequest()
    {
        CSendMsgDlg dlg(TestSession(), -1, 0);
        probe_->adoptSends(dlg);
        dlg.show();
        clickCheckBox(*dlg.tree(), firstChild(*dlg.tree(), 0, 1));
        dlg.contentBox()->setPlainText("hello");
        QVERIFY(send(dlg));
        // With only a teacher checked, no status line mentions the children's request.
        for (const QString& status : probe_->statuses())
            QVERIFY2(!status.contains("学生"), qPrintable(status));
        QVERIFY(probe_->statuses().contains("发送老师消息成功/3000"));
    }

    // Closing the window while the service is still answering: the send, adopted by whoever
    // opened the window, goes on to its end and nothing is lost.
    void closingWhileSendingLosesNothing()
    {
        // The send request is delayed by 800 ms, so the window can be closed while the request is
        // still pending.
        QVERIFY(service_.setFault("NewMasterSendMsg", "delay", 800, 1));
        {
            CSendMsgDlg dlg(TestSession(), -1, 0);
            probe_->adoptSends(dlg);
            dlg.show();
            clickCheckBox(*dlg.tree(), firstChild(*dlg.tree(), 0, 1));
            dlg.contentBox()->setPlainText("closed while sending");
            QTest::mouseClick(dlg.sendButton(), Qt::LeftButton);
            // The button is disabled while the request is pending.
            QVERIFY(!dlg.sendButton()->isEnabled());
            // Rejecting the window and leaving the block destroys the dialog before the answer
            // comes.
            dlg.reject();
        }
        // the task still tells the status line: wait with the events running
        QTRY_VERIFY_WITH_TIMEOUT(probe_->statuses().contains("发送老师消息成功/3000"), 20000);
        // Waits until the pool's threads are idle, so the send has finished before the next test
        // changes faults.
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 20000);
        QVERIFY(probe_->boxes().isEmpty());
    }

    void failedSendsTellAndKeepTheMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("status");
        // A server error and a dropped connection both give the same box and the same status line.
        QTest::newRow("server error") << "http500" << "发送失败" << "发送失败.../3000";
        QTest::newRow("dead connection") << "reset" << "发送失败" << "发送失败.../3000";
    }
    void failedSendsTellAndKeepTheMessage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, box);
        QFETCH(QString, status);
        QVERIFY(service_.setFault("NewMasterSendMsg", fault));
        CSendMsgDlg dlg(TestSession(), -1, 0);
        probe_->adoptSends(dlg);
        dlg.show();
        // The recipient is the first child of the first class.
        clickCheckBox(*dlg.tree(), firstChild(*dlg.tree(), 1, 2));
        dlg.contentBox()->setPlainText("hello");
        QVERIFY(!send(dlg));
        QCOMPARE(probe_->boxes(), QStringList{"Lumaqi-园长端\t" + box});
        QVERIFY(probe_->statuses().contains(status));
        // After a failure the text is kept and the button is enabled again, so the same message
        // can be retried.
        QCOMPARE(dlg.contentBox()->toPlainText(), QStringLiteral("hello"));
        QVERIFY(dlg.sendButton()->isEnabled());
    }

    void replyChecksTheSenderAndForwardTakesTextAndAttachments()
    {
        // The sender is the second child of the second class.
        const BabyInfo child = TestSession().data().ClassList[1].babies[1];
        ReplyRow row;
        row.MsgId = "4711";
        row.InTime = "2024-05-06T07:08:09";
        row.MsgInfo = "请假一天";
        // Entries are separated by ':', and each is a shown name, '|', then a stored name. Two
        // entries are expected even without a trailing ':'.
        row.Att = "a.doc|X.doc:b.jpg|Y.jpg";  // no final ":"
        row.SendId = QString::number(child.BabyId);
        row.SendName = child.BabyName;
        row.RvId = QString::number(TestSession().data().CurrentUser.userid);
        row.RvName = "园长";
        // Stored under the current garden's id, so the dialogs below can find message 4711.
        QVERIFY(dir_->store({row}, TestSession().data().CurrentGarden.GardenId));

        // Mode 0 is a reply. The box names the sender, the content is empty, and the sender's tree
        // row is fully checked (2).
        CSendMsgDlg reply(TestSession(), 4711, 0);
        probe_->adoptSends(reply);
        QCOMPARE(reply.recipientsBox()->text(), child.BabyName + ";");
        QCOMPARE(reply.contentBox()->toPlainText(), QString());
        Item sender = recipients::FindById(*reply.tree(), child.BabyId);
        QVERIFY(sender);
        QCOMPARE(reply.tree()->GetItemData(sender)->checkState, 2);

        // Mode 1 is a forward. The text and both attachments are copied, the box shows the first
        // shown name, and no recipient is chosen.
        CSendMsgDlg forward(TestSession(), 4711, 1);
        probe_->adoptSends(forward);
        QCOMPARE(forward.contentBox()->toPlainText(), QStringLiteral("请假一天"));
        QCOMPARE(forward.attachments(), (QStringList{"a.doc|X.doc", "b.jpg|Y.jpg"}));
        QCOMPARE(forward.attachmentBox()->itemText(0), QStringLiteral("附件(a.doc)"));
        QVERIFY(!forward.attachmentBox()->isHidden());
        QCOMPARE(forward.recipientsBox()->text(), QString());
    }
};

QTEST_MAIN(SendMsgDlgTest)
#include "test_send_msg_dlg.moc"
