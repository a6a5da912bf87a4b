/*
 * Carries out the compose-window steps of the messaging tests. It finds the visible compose window
 * under the main window and acts on its tree, text box, SMS box, attachment picker and buttons the
 * way a user would. Actions that open modal windows are queued with zero-delay timers, so each
 * step returns before they run. Picks and upload texts are counted and kept across steps so a
 * later composereport can list them, and idle lets the caller wait while uploads or a send run.
 */
#include "automation/compose_steps.h"

#include "ui/controls/quelm_tree_ctrl.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/tree_item_data.h"
#include "ui/messaging/messaging_widgets.h"
#include "ui/messaging/msg_list_page.h"
#include "ui/messaging/send_msg_dlg.h"
#include "ui/messaging/upload_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

namespace automation {
namespace {

constexpr int kTreeKindTeacher = 2;
constexpr int kTreeKindChild = 4;

CSendMsgDlg* openCompose(QWidget* window)
{
    // Returns the first visible compose window among all descendants, or null when none is open.
    for (CSendMsgDlg* dlg : window->findChildren<CSendMsgDlg*>()) {
        if (dlg->isVisible())
            return dlg;
    }
    return nullptr;
}

// Depth-first: an item is tested before its subtree, and the subtree before the next sibling, so
// the first match in display order wins.
CQuelm_TreeCtrl::HTREEITEM firstOfKind(const CQuelm_TreeCtrl& tree, CQuelm_TreeCtrl::HTREEITEM from, int kind)
{
    for (CQuelm_TreeCtrl::HTREEITEM i = from; i; i = tree.GetNextSiblingItem(i)) {
        if (tree.GetItemData(i) && tree.GetItemData(i)->kind == kind)
            return i;
        if (CQuelm_TreeCtrl::HTREEITEM below = firstOfKind(tree, tree.GetChildItem(i), kind))
            return below;
    }
    return nullptr;
}

// A press on the row's check box, as the user does it.
void clickCheckBox(CQuelm_TreeCtrl& tree, CQuelm_TreeCtrl::HTREEITEM item)
{
    for (auto above = tree.GetParentItem(item); above; above = tree.GetParentItem(above))
        tree.Expand(above, CQuelm_TreeCtrl::TVE_EXPAND);
    // scrolled into view, as the user would
    QScrollBar* scroll = tree.verticalScrollBar();
    // Steps the scroll bar from its minimum until the row has a rectangle, and stops at the
    // maximum if it never gets one.
    for (int v = scroll->minimum(); tree.GetItemRect(item).isEmpty() && v <= scroll->maximum(); ++v)
        scroll->setValue(v);
    const QRect row = tree.GetItemRect(item);
    // The press lands at a fixed offset by depth on the row's vertical centre: level 0 gives x 26,
    // level 2 gives x 66.
    const QPointF at(tree.GetItemData(item)->level * 20 + 26, row.center().y());
    const QPointF global = tree.viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &release);
}

}  // namespace

bool ComposeSteps::idle() const
{
    if (!window_->findChildren<CUploadDlg*>().isEmpty())
        return false;
    const CSendMsgDlg* dlg = openCompose(window_);
    // Idle when no upload window exists and either no compose window is open or its send button is
    // enabled again.
    return !dlg || dlg->sendButton()->isEnabled();
}

bool ComposeSteps::run(const QString& step, QWidget* listPage, QString& report)
{
    if (step == u"compose") {
        auto* page = qobject_cast<CMsgListPage*>(listPage);
        if (page)  // the window is modal: it opens after this step returns
            QTimer::singleShot(0, page, &CMsgListPage::ComposeNew);
        return true;
    }
    CSendMsgDlg* dlg = openCompose(window_);
    // Takes everything after the first '=', so "text=a=b" yields "a=b".
    const QString value = step.section(u'=', 1);
    if (step.startsWith(u"check=")) {
        if (dlg) {
            // Any value other than "teacher" selects the first child.
            const int kind = value == u"teacher" ? kTreeKindTeacher : kTreeKindChild;
            if (auto item = firstOfKind(*dlg->tree(), dlg->tree()->GetRootItem(), kind))
                clickCheckBox(*dlg->tree(), item);
        }
    } else if (step.startsWith(u"text=")) {
        if (dlg)
            dlg->contentBox()->setPlainText(value);
    } else if (step == u"sms" || step == u"nosms") {
        if (dlg)
            dlg->smsBox()->setChecked(step == u"sms");
    } else if (step.startsWith(u"attach=")) {
        if (dlg) {
            // Replaces the file dialog: each call counts a pick and returns FILE without asking
            // the user.
            SetAttachmentFilePicker([this, value, dlg](QWidget*) {
                ++picked_;
                // the upload window opens right after this, inside the pick's caller
                QTimer::singleShot(0, dlg, [this, dlg] {
                    for (CUploadDlg* upload : dlg->findChildren<CUploadDlg*>()) {
                        uploadTexts_ << upload->statusText();
                        QObject::connect(upload, &CUploadDlg::progressChanged, upload,
                                         [this, upload](int) { uploadTexts_ << upload->statusText(); });
                    }
                });
                return value;
            });
            QTimer::singleShot(0, dlg, &CSendMsgDlg::AddAttachment);
        }
    } else if (step == u"send") {
        if (dlg)
            QTimer::singleShot(0, dlg, &CSendMsgDlg::Send);
    } else if (step == u"composereport") {
        report += QStringLiteral("[compose]\n");
        if (dlg) {
            report += QStringLiteral("recipients=") + dlg->recipientsBox()->text() + u'\n';
            report += QStringLiteral("counter=") + dlg->counterText() + u'\n';
            report += QStringLiteral("attachments=") + QString::number(dlg->attachments().size()) + u'\n';
        }
        report += QStringLiteral("picked=") + QString::number(picked_) + u'\n';
        // Progress often repeats a text; only the first of each is kept, in order.
        uploadTexts_.removeDuplicates();
        report += QStringLiteral("upload=") + uploadTexts_.join(u'|') + u'\n';
    } else if (step == u"closecompose") {
        if (dlg)
            dlg->reject();
    } else {
        // Steps that need a compose window still return true when none is open; only unknown steps
        // give false.
        return false;
    }
    return true;
}

}  // namespace automation
