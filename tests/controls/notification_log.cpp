/*
 * Turns the tree's and the message list's notification signals into Entry records. Each watch
 * overload connects the control's signals to lambdas that pack the signal arguments into an Entry
 * and pass it to record. record appends the entry and then runs the optional reaction set by
 * onNotify. Tests read the log through entries(), or only the kinds through codes().
 */
#include "notification_log.h"

void NotificationLog::watch(CQuelm_TreeCtrl& tree)
{
    const auto forward = [this](Kind kind) {
        return [this, kind](CQuelm_TreeCtrl::HTREEITEM item, TreeItemData* data) {
            // The item and record pointers are stored as integers, so tests can compare identities
            // later without dereferencing anything.
            record({kind, reinterpret_cast<std::uintptr_t>(item), reinterpret_cast<std::uintptr_t>(data), {}});
        };
    };
    connect(&tree, &CQuelm_TreeCtrl::checkToggled, this, forward(CheckToggled));
    connect(&tree, &CQuelm_TreeCtrl::leftPressed, this, forward(LeftPress));
}

void NotificationLog::watch(CQuelm_MsgListCtrl& list)
{
    const auto forward = [this](Kind kind) {
        return [this, kind](LISTCTRL_DATE* row, const LVHITTESTINFO& hit) {
            record({kind, reinterpret_cast<std::uintptr_t>(row), 0, hit});
        };
    };
    connect(&list, &CQuelm_MsgListCtrl::leftPressed, this, forward(LeftPress));
    connect(&list, &CQuelm_MsgListCtrl::rightPressed, this, forward(RightPress));
    connect(&list, &CQuelm_MsgListCtrl::columnClicked, this,
            [this](int column) { record({ColumnClick, std::uintptr_t(column), 0, {}}); });
}

void NotificationLog::record(const Entry& entry)
{
    entries_.push_back(entry);
    if (reaction_)
        reaction_(entries_.back());
}

std::vector<unsigned> NotificationLog::codes() const
{
    std::vector<unsigned> codes;
    for (const Entry& entry : entries_)
        codes.push_back(entry.kind);
    return codes;
}
