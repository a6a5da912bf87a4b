/*
 * Every 200 ms on the GUI thread, writes one file with a compact JSON snapshot of every visible
 * top-level window. The timer's lambda keeps a sequence counter, so each rewrite is numbered one
 * higher than the last. describeWindow lists a window's visible, non-window descendants, and
 * describe adds type-specific fields for buttons, labels, edits, combo boxes, message lists, trees
 * and menus. Every rectangle goes through screenRect, so all of them share one coordinate space.
 * QSaveFile makes a reader see either the previous report or the new one, never a half-written
 * file.
 */
#include "automation/window_report.h"

#include "ui/controls/quelm_msg_list_ctrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace automation {
namespace {

// Screen rectangle of a widget, or of a part of it, in device pixels as the X server counts them.
QJsonArray screenRect(const QWidget* w, const QRect& local)
{
    // The position is mapped to global logical coordinates first and then scaled: at ratio 2, a
    // widget at logical (100, 50) sized 30×10 reports [200, 100, 60, 20].
    const qreal ratio = w->devicePixelRatioF();
    const QPoint origin = w->mapToGlobal(local.topLeft());
    return QJsonArray{qRound(origin.x() * ratio), qRound(origin.y() * ratio), qRound(local.width() * ratio),
                      qRound(local.height() * ratio)};
}

QJsonArray listRows(const CQuelm_MsgListCtrl& list)
{
    QJsonArray rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QJsonArray cells;
        QJsonArray rects;
        const auto& row = list.GetItemData(i)->cells;
        for (int c = 0; c < int(row.size()); ++c) {
            cells.append(row[c].text);
            // Sub-item rectangles are in viewport coordinates, so they are mapped from the
            // viewport rather than from the list.
            rects.append(screenRect(list.viewport(), list.GetSubItemRect(i, c)));
        }
        rows.append(QJsonObject{{QStringLiteral("cells"), cells}, {QStringLiteral("rects"), rects}});
    }
    return rows;
}

QJsonArray treeRows(const QTreeWidget& tree)
{
    QJsonArray rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree.topLevelItem(i);
        QJsonArray cells;
        QJsonArray rects;
        for (int c = 0; c < tree.columnCount(); ++c) {
            cells.append(item->text(c));
            // visualItemRect supplies the row's vertical extent, and its left and width are
            // replaced by the column's header section. For example, a section at viewport x 120
            // with width 80 gives a cell spanning x 120 to 199.
            QRect cell = tree.visualItemRect(item);
            cell.setLeft(tree.header()->sectionViewportPosition(c));
            cell.setWidth(tree.header()->sectionSize(c));
            rects.append(screenRect(tree.viewport(), cell));
        }
        rows.append(QJsonObject{{QStringLiteral("cells"), cells}, {QStringLiteral("rects"), rects}});
    }
    return rows;
}

QJsonObject describe(const QWidget* w)
{
    // metaObject() is virtual, so the class name is the most derived class, including the
    // program's own subclasses.
    QJsonObject o{{QStringLiteral("class"), QLatin1String(w->metaObject()->className())},
                  {QStringLiteral("name"), w->objectName()},
                  {QStringLiteral("rect"), screenRect(w, w->rect())},
                  {QStringLiteral("enabled"), w->isEnabled()}};
    if (w->hasFocus())
        o.insert(QStringLiteral("focus"), true);
    if (!w->toolTip().isEmpty())
        o.insert(QStringLiteral("tooltip"), w->toolTip());
    // The casts are tried in order and stop at the first match, so each widget gets at most one
    // set of type-specific fields.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        o.insert(QStringLiteral("text"), b->text());
        if (b->isCheckable())
            o.insert(QStringLiteral("checked"), b->isChecked());
    } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
        o.insert(QStringLiteral("text"), l->text());
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        // a password box reports its length only
        o.insert(QStringLiteral("text"), e->echoMode() == QLineEdit::Normal ? e->text() : QString(e->text().size(), u'*'));
        o.insert(QStringLiteral("cursor"), e->cursorPosition());
    } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
        o.insert(QStringLiteral("text"), t->toPlainText());
        o.insert(QStringLiteral("cursor"), t->textCursor().position());
        o.insert(QStringLiteral("undo"), t->document()->isUndoAvailable());
    } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        o.insert(QStringLiteral("text"), c->currentText());
    } else if (const auto* list = qobject_cast<const CQuelm_MsgListCtrl*>(w)) {
        o.insert(QStringLiteral("rows"), listRows(*list));
        o.insert(QStringLiteral("selected"), list->GetSelectionMark());
        // The viewport's own rectangle is reported alongside the control's outer rect, since the
        // two can differ.
        o.insert(QStringLiteral("viewport"), screenRect(list->viewport(), list->viewport()->rect()));
    } else if (const auto* tree = qobject_cast<const QTreeWidget*>(w)) {
        o.insert(QStringLiteral("rows"), treeRows(*tree));
    } else if (const auto* menu = qobject_cast<const QMenu*>(w)) {
        QJsonArray actions;
        for (QAction* action : menu->actions()) {
            actions.append(QJsonObject{{QStringLiteral("text"), action->text()},
                                       {QStringLiteral("enabled"), action->isEnabled()},
                                       {QStringLiteral("rect"), screenRect(menu, menu->actionGeometry(action))}});
        }
        o.insert(QStringLiteral("actions"), actions);
    }
    if (const QWidget* parent = w->parentWidget())
        o.insert(QStringLiteral("parent"), QLatin1String(parent->metaObject()->className()));
    return o;
}

QJsonObject describeWindow(const QWidget* window)
{
    QJsonArray controls;
    // findChildren is recursive, so nested controls come out in one flat list. Child windows are
    // skipped here, because topLevelWidgets reports each of them as a window of its own.
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isVisible() && !child->isWindow())
            controls.append(describe(child));
    }
    QJsonObject o = describe(window);
    o.insert(QStringLiteral("title"), window->windowTitle());
    o.insert(QStringLiteral("active"), window->isActiveWindow());
    o.insert(QStringLiteral("modal"), window->isModal());
    o.insert(QStringLiteral("ratio"), window->devicePixelRatioF());
    o.insert(QStringLiteral("controls"), controls);
    return o;
}

void writeWindowReport(const QString& path, qint64 sequence)
{
    QJsonArray windows;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            windows.append(describeWindow(w));
    }
    const QWidget* modal = QApplication::activeModalWidget();
    const QWidget* active = QApplication::activeWindow();
    // modal and active are empty strings when there is no such window.
    const QJsonObject report{{QStringLiteral("sequence"), sequence},
                             {QStringLiteral("modal"), modal ? modal->windowTitle() : QString()},
                             {QStringLiteral("active"), active ? active->windowTitle() : QString()},
                             {QStringLiteral("windows"), windows}};
    QSaveFile file(path);
    // If the file cannot be opened, this tick writes nothing and the next tick tries again.
    // Without commit, the previous report stays in place.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(report).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

}  // namespace

void startWindowReport(const QString& path)
{
    auto* timer = new QTimer(qApp);
    // sequence is a mutable capture, so it lives inside the lambda and carries over between ticks;
    // the first report is numbered 1.
    QObject::connect(timer, &QTimer::timeout, qApp, [path, sequence = qint64(0)]() mutable {
        writeWindowReport(path, ++sequence);
    });
    // 200 ms gives five rewrites a second. The timer is never stopped, and it is freed with the
    // application object.
    timer->start(200);
}

}  // namespace automation
