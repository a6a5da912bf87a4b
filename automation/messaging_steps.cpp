/*
 * Runs the messaging steps listed in PONDMERE_TEST_MESSAGES against the messaging page, one at a
 * time, on a 100 ms timer. attachMessagingSteps creates a MessagingScript whose QObject parent is
 * the page, so the script is deleted with the page. On each tick it waits until the compose steps
 * and the shown list's fetcher are idle, or until a minute has passed, and then takes the next
 * step. Each step is first offered to ComposeSteps, and only a step it declines is matched against
 * the list steps here. The Hold taken at construction is released once the step list is empty.
 */
#include "automation/messaging_steps.h"

#include "automation/compose_steps.h"
#include "automation/hold.h"
#include "ui/controls/skin_button.h"
#include "ui/messaging/notify_dlg.h"
#include "ui/controls/quelm_msg_list_ctrl.h"
#include "ui/messaging/msg_list_row.h"
#include "ui/messaging/home_com_dlg.h"
#include "ui/messaging/rec_box_dlg.h"
#include "ui/messaging/send_box_dlg.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace automation {
namespace {

constexpr int kPollMs = 100;
// This is the upper bound on waiting for idleness: 600 busy ticks reach it, and the next step then
// runs anyway, so a fetch that never settles cannot stall the script.
constexpr int kGiveUpMs = 60000;

class MessagingScript : public QObject {
public:
    MessagingScript(CHomeComDlg& page, QStringList steps)
        : QObject(&page), page_(&page), steps_(std::move(steps)), compose_(page.window()),
          hold_(hold())
    {
        timer_.setInterval(kPollMs);
        connect(&timer_, &QTimer::timeout, this, &MessagingScript::tick);
        timer_.start();
    }

private:
    // Picks the outbox only when it exists and is visible, and otherwise the inbox, which may
    // itself be null, so each list step checks list first.
    CMsgListPage* shown() const
    {
        CMsgListPage* inbox = page_->inbox();
        CMsgListPage* outbox = page_->outbox();
        return outbox && outbox->isVisible() ? outbox : inbox;
    }

    bool idle() const
    {
        const CMsgListPage* list = shown();
        const messaging::MessageFetcher* fetcher = list ? list->fetcher() : nullptr;
        // A step may run only when compose has nothing pending and the shown list has no fetch in
        // progress and no retry scheduled; with no list at all, only compose is checked.
        return compose_.idle() && (!fetcher || (!fetcher->busy() && !fetcher->retryPending()));
    }

    void tick()
    {
        // waited_ grows on every tick, busy or not, and is reset only when a step runs: after 600
        // busy ticks it equals 60000, the check fails and the step runs regardless.
        waited_ += kPollMs;
        if (!idle() && waited_ < kGiveUpMs)
            return;
        waited_ = 0;
        if (steps_.isEmpty()) {
            timer_.stop();
            // Stopping the timer makes this release happen once; dropping the hold lets the main
            // window's steps go on.
            hold_.reset();
            return;
        }
        run(steps_.takeFirst());
    }

    void run(const QString& step)
    {
        CMsgListPage* list = shown();
        QString text;
        // When ComposeSteps handles the step, the text it returns goes to the report and the list
        // steps below are not tried.
        if (compose_.run(step, list, text)) {
            append(text);
            return;
        }
        if (step == u"inbox")
            page_->ShowInbox();
        else if (step == u"outbox")
            page_->ShowOutbox();
        else if (step == u"fetch" && list)
            list->fetcher()->fetchNow();
        else if (step.startsWith(u"search=") && list) {
            // mid(7) drops the "search=" prefix, so "search=abc" types "abc"; the Reload call is
            // what makes the new text take effect.
            list->searchBox()->setText(step.mid(7));
            list->Reload();
        } else if ((step.startsWith(u"begin=") || step.startsWith(u"end=")) && list) {
            QDateEdit* edit = step.startsWith(u"begin=") ? list->beginDate() : list->endDate();
            // section(u'=', 1) takes the text after the first '=', which is parsed as an ISO
            // yyyy-MM-dd date.
            edit->setDate(QDate::fromString(step.section(u'=', 1), Qt::ISODate));
            list->Reload();
        } else if (step == u"next" && list)
            list->NextPage();
        else if (step == u"report" && list)
            report(*list);
        else if (step == u"closepopup") {
            // Clicks OK on every visible notification popup, not only the first one.
            for (CNotifyDlg* popup : popups())
                popup->okButton()->click();
        }
        else if (step.startsWith(u"shot="))
            page_->window()->grab().save(step.mid(5), "PNG");
    }

    void report(CMsgListPage& list) const
    {
        QString text = list.box() == messaging::MailBox::Inbox ? QStringLiteral("[inbox]\n") : QStringLiteral("[outbox]\n");
        text += QStringLiteral("pages=") + list.pageText()->text() + u'\n';
        const int count = list.list()->GetItemCount();
        text += QStringLiteral("rows=") + QString::number(count) + u'\n';
        for (int r = 0; r < count; ++r) {
            QStringList cells;
            // Cells are joined with tabs, so a cell that itself holds a tab reads as two cells in
            // the report.
            for (const LISTCTRL_CELL& cell : list.row(r)->cells)
                cells << cell.text;
            text += QStringLiteral("row=") + cells.join(u'\t') + u'\n';
        }
        text += QStringLiteral("popups=") + QString::number(popups().size()) + u'\n';
        append(text);
    }

    static QList<CNotifyDlg*> popups()
    {
        QList<CNotifyDlg*> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* popup = qobject_cast<CNotifyDlg*>(w); popup && popup->isVisible())
                shown << popup;
        }
        return shown;
    }

    static void append(const QString& text)
    {
        // The path is read again on every append. Append mode keeps earlier reports, and an empty
        // text is never written.
        QFile file(qEnvironmentVariable("PONDMERE_TEST_MESSAGES_REPORT"));
        if (!text.isEmpty() && file.open(QIODevice::Append))
            file.write(text.toUtf8());
    }

    QPointer<CHomeComDlg> page_;
    QStringList steps_;
    ComposeSteps compose_;
    std::unique_ptr<Hold> hold_;
    QTimer timer_;
    int waited_ = 0;
};

}  // namespace

void attachMessagingSteps(CHomeComDlg& page)
{
    // Empty lines are dropped when the steps are split. The pointer is not kept because the page,
    // as parent, owns the script.
    new MessagingScript(page, qEnvironmentVariable("PONDMERE_TEST_MESSAGES").split(u'\n', Qt::SkipEmptyParts));
}

}  // namespace automation
