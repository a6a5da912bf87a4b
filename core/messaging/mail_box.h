#pragma once
// The two list pages and what differs between them.

namespace messaging {

enum class MailBox { Inbox, Outbox };

// How far back a fetch and the begin date picker reach when nothing says otherwise.
constexpr int kInboxDaysBack = 150;
constexpr int kOutboxDaysBack = 30;
constexpr int daysBack(MailBox box)
{
    return box == MailBox::Inbox ? kInboxDaysBack : kOutboxDaysBack;
}

}  // namespace messaging
