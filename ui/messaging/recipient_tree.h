#pragma once
// The compose window's recipient tree: filling it for a list type from the garden's teachers
// and classes, and reading back what is checked.
#include "core/messaging/message_send.h"
#include "db/records.h"
#include "ui/controls/quelm_tree_ctrl.h"

namespace recipients {

// Kinds of the tree's rows.
enum Kind { GroupRow = 1, TeacherRow = 2, ClassRow = 3, ChildRow = 4 };
// The list-type combo box: "师生名单" or "班级名单".
enum ListType { TeachersAndChildren = 0, ClassesOnly = 1 };

void Fill(CQuelm_TreeCtrl& tree, ListType type, const QList<TeacherInfo>& teachers, const QList<ClassInfo>& classes);

// What the recipients box shows: each checked row's text and ";", without descending below it;
// partly checked rows are descended into.
QString CheckedText(const CQuelm_TreeCtrl& tree);
// "全选/全不选" shows checked exactly when every top-level row is checked.
bool AllChecked(const CQuelm_TreeCtrl& tree);
void SetAll(CQuelm_TreeCtrl& tree, int state);

// The checked teachers and children, each with the id of the row above it (0 under a group).
void Collect(const CQuelm_TreeCtrl& tree, QList<messaging::SendRecipient>& children,
             QList<messaging::SendRecipient>& teachers);

// The first row, depth first, whose id is id; null when there is none.
CQuelm_TreeCtrl::HTREEITEM FindById(const CQuelm_TreeCtrl& tree, int id);
// Checks one row as a click on its box would, keeping parents and children consistent.
void Check(CQuelm_TreeCtrl& tree, CQuelm_TreeCtrl::HTREEITEM item);

}  // namespace recipients
