/*
 * Fills and reads a checkable recipient tree. Group rows sit at the top with id -1 and level 0;
 * class and teacher rows are at level 1, and child rows at level 2 under their class. Each row
 * carries a TreeItemData made in add. The walkers go across siblings and down into children: a row
 * in state 2 counts as checked, and state 1 sends the walk into its children.
 */
#include "ui/messaging/recipient_tree.h"

namespace recipients {

namespace {

using Item = CQuelm_TreeCtrl::HTREEITEM;

// Every row gets its own TreeItemData with id, kind and level; checkState is not set here.
Item add(CQuelm_TreeCtrl& tree, const QString& text, Item parent, int id, Kind kind, int level)
{
    Item item = tree.InsertItem(text, parent);
    auto* data = new TreeItemData;
    data->id = id;
    data->kind = kind;
    data->level = level;
    tree.SetItemData(item, data);
    return item;
}

void addClasses(CQuelm_TreeCtrl& tree, Item group, const QList<ClassInfo>& classes)
{
    for (const ClassInfo& c : classes) {
        Item classRow = add(tree, c.ClassName, group, c.ClassId, ClassRow, 1);
        for (const BabyInfo& b : c.babies)
            add(tree, b.BabyName, classRow, b.BabyId, ChildRow, 2);
    }
}

// A row without data reads as state 0.
int stateOf(const CQuelm_TreeCtrl& tree, Item item)
{
    const TreeItemData* data = tree.GetItemData(item);
    return data ? data->checkState : 0;
}

// A row in state 2 adds only its own text and none of its children's. For example, a fully checked
// class row gives its class name and a ';', while a class in state 1 gives the names of its
// children that are in state 2.
void checkedText(const CQuelm_TreeCtrl& tree, Item item, QString& text)
{
    for (; item; item = tree.GetNextSiblingItem(item)) {
        const int state = stateOf(tree, item);
        if (state == 2)
            text += tree.GetItemText(item) + QLatin1Char(';');
        else if (state == 1)
            checkedText(tree, tree.GetChildItem(item), text);
    }
}

// Only teacher and child rows in state 2 become recipients. The parent id is 0 under a group row
// or a row without data, and otherwise the class id. Every other row, including a checked class
// row, is walked into, so its children must be in state 2 themselves.
void collect(const CQuelm_TreeCtrl& tree, Item item, QList<messaging::SendRecipient>& children,
             QList<messaging::SendRecipient>& teachers)
{
    for (; item; item = tree.GetNextSiblingItem(item)) {
        const TreeItemData* data = tree.GetItemData(item);
        if (data && data->checkState == 2 && (data->kind == TeacherRow || data->kind == ChildRow)) {
            const TreeItemData* above = tree.GetItemData(tree.GetParentItem(item));
            const int parentId = !above || above->kind == GroupRow ? 0 : above->id;
            (data->kind == TeacherRow ? teachers : children) << messaging::SendRecipient{data->id, parentId};
            continue;
        }
        collect(tree, tree.GetChildItem(item), children, teachers);
    }
}

// Depth-first search that returns the first row with the id. Group rows all have id -1, so
// searching for -1 finds the first group.
Item findById(const CQuelm_TreeCtrl& tree, Item item, int id)
{
    for (; item; item = tree.GetNextSiblingItem(item)) {
        const TreeItemData* data = tree.GetItemData(item);
        if (data && data->id == id)
            return item;
        if (Item found = findById(tree, tree.GetChildItem(item), id))
            return found;
    }
    return nullptr;
}

}  // namespace

// ClassesOnly gives a single group of classes. Otherwise the teacher group comes first and the
// child group second, and both are expanded.
void Fill(CQuelm_TreeCtrl& tree, ListType type, const QList<TeacherInfo>& teachers, const QList<ClassInfo>& classes)
{
    tree.DeleteAllItems();
    if (type == ClassesOnly) {
        Item all = add(tree, QStringLiteral("全部班级"), nullptr, -1, GroupRow, 0);
        addClasses(tree, all, classes);
        tree.Expand(all, CQuelm_TreeCtrl::TVE_EXPAND);
        return;
    }
    Item teacherGroup = add(tree, QStringLiteral("老师名单"), nullptr, -1, GroupRow, 0);
    for (const TeacherInfo& t : teachers)
        add(tree, t.Name, teacherGroup, t.TeacherId, TeacherRow, 1);
    Item childGroup = add(tree, QStringLiteral("学生名单"), nullptr, -1, GroupRow, 0);
    addClasses(tree, childGroup, classes);
    tree.Expand(teacherGroup, CQuelm_TreeCtrl::TVE_EXPAND);
    tree.Expand(childGroup, CQuelm_TreeCtrl::TVE_EXPAND);
}

QString CheckedText(const CQuelm_TreeCtrl& tree)
{
    QString text;
    checkedText(tree, tree.GetRootItem(), text);
    return text;
}

// Only the top-level rows are checked, not their children. An empty tree gives false.
bool AllChecked(const CQuelm_TreeCtrl& tree)
{
    Item item = tree.GetRootItem();
    if (!item)
        return false;
    for (; item; item = tree.GetNextSiblingItem(item)) {
        if (stateOf(tree, item) != 2)
            return false;
    }
    return true;
}

// Passes the first top-level row to SetCheckRecursive with the state, then repaints.
void SetAll(CQuelm_TreeCtrl& tree, int state)
{
    if (Item root = tree.GetRootItem())
        tree.SetCheckRecursive(root, state);
    tree.viewport()->update();
}

void Collect(const CQuelm_TreeCtrl& tree, QList<messaging::SendRecipient>& children,
             QList<messaging::SendRecipient>& teachers)
{
    collect(tree, tree.GetRootItem(), children, teachers);
}

CQuelm_TreeCtrl::HTREEITEM FindById(const CQuelm_TreeCtrl& tree, int id)
{
    return findById(tree, tree.GetRootItem(), id);
}

// Sets the row to state 2, lets UpdateParentChecks adjust the rows above it, then checks
// everything below through the first child. A row without data is left untouched.
void Check(CQuelm_TreeCtrl& tree, CQuelm_TreeCtrl::HTREEITEM item)
{
    TreeItemData* data = tree.GetItemData(item);
    if (!data)
        return;
    data->checkState = 2;
    tree.UpdateParentChecks(item, 2);
    if (Item child = tree.GetChildItem(item))
        tree.SetCheckRecursive(child, 2);
    tree.viewport()->update();
}

}  // namespace recipients
