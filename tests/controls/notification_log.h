#pragma once
// An owner for control tests: records every notification signal of the controls it watches,
// copying what it carries while the call lasts, as a real owner must.
#include "ui/controls/quelm_msg_list_ctrl.h"
#include "ui/controls/quelm_tree_ctrl.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

class NotificationLog : public QObject {
public:
    enum Kind : unsigned { LeftPress, RightPress, CheckToggled, ColumnClick };

    struct Entry {
        Kind kind = LeftPress;
        std::uintptr_t first = 0;   // the row (tree item or list row record); the column of a header click
        std::uintptr_t second = 0;  // the tree item's record
        LVHITTESTINFO hit;          // where a list press hit
    };

    void watch(CQuelm_TreeCtrl& tree);
    void watch(CQuelm_MsgListCtrl& list);

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<unsigned> codes() const;
    void clear() { entries_.clear(); }
    // Runs inside the signal, after the entry was recorded.
    void onNotify(std::function<void(const Entry&)> reaction) { reaction_ = std::move(reaction); }

private:
    void record(const Entry& entry);

    std::vector<Entry> entries_;
    std::function<void(const Entry&)> reaction_;
};
