/*
 * Holds the candidate strings for the auto-complete drop-down and shows the current matches as
 * rows of one fixed height. findMatches picks and sorts candidates, setMatches fills the rows with
 * no row selected, and moveSelection or selectRow move the highlight for the keyboard and return
 * the text to put in the edit. A mouse click on a row emits chosen with that row's text. The
 * placing_ flag separates sizes set by code, through placeProgrammatically, from sizes the user
 * gives, which resizeEvent keeps in userSize_.
 */
#include "ui/controls/auto_complete_list.h"

#include <QScrollBar>
#include <QSizeGrip>
#include <algorithm>

CAutoCompleteList::CAutoCompleteList(QWidget* owner) : QListWidget(owner)
{
    // A tip-kind window: on top of everything and never activated, so typing stays in the edit.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setStyleSheet(QStringLiteral(
        "CAutoCompleteList { background: white; border: 1px solid rgb(0,100,120); }"
        "CAutoCompleteList::item { padding-left: 4px; border: none; }"
        "CAutoCompleteList::item:selected { padding-left: 4px; border: none; background: rgb(0,128,140); color: white; }"
        "CAutoCompleteList::item:hover:!selected { padding-left: 4px; border: none; background: rgb(214,242,243); }"));
    // Mouse tracking lets the :hover rule above follow the pointer when no button is held.
    setMouseTracking(true);
    auto* grip = new QSizeGrip(this);
    grip->setFixedSize(10, 10);
    setCornerWidget(grip);
    // Starts at the height of one row; a caller sets the real geometry through
    // placeProgrammatically.
    resize(kDefaultWidth, heightForRows(1));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit chosen(item->text()); });
}

QStringList CAutoCompleteList::findMatches(const QString& typed, int mode) const
{
    QStringList found;
    // An empty typed string matches every candidate in both modes, since both startsWith and
    // contains accept it.
    for (const QString& candidate : candidates_) {
        const bool match = (mode & kMatchAnywhere) ? candidate.contains(typed, Qt::CaseInsensitive)
                                                   : candidate.startsWith(typed, Qt::CaseInsensitive);
        if (match)
            found.append(candidate);
    }
    // The sort is stable, so candidates that differ only in case, such as "Rose" and "rose", keep
    // their order from candidates_.
    std::stable_sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return found;
}

void CAutoCompleteList::setMatches(const QStringList& matches)
{
    clear();
    for (const QString& text : matches) {
        auto* row = new QListWidgetItem(text, this);
        // Width 0 leaves the width to the view; the height matches rowHeight, which heightForRows
        // also uses.
        row->setSizeHint(QSize(0, rowHeight()));
    }
    // No row starts out selected, so the first arrow key press begins at the top.
    setCurrentRow(-1);
}

QStringList CAutoCompleteList::matches() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(item(i)->text());
    return out;
}

int CAutoCompleteList::rowHeight() const
{
    return fontMetrics().height() + 6;
}

int CAutoCompleteList::heightForRows(int n) const
{
    // n is clamped to 1..8. With a font height of 13, each row is 19 pixels, so 20 matches give 8
    // × 19 plus twice the frame width, and 0 matches still give one row.
    return std::clamp(n, 1, kMaxRows) * rowHeight() + 2 * frameWidth();
}

void CAutoCompleteList::placeProgrammatically(const QRect& globalRect)
{
    // The resize that setGeometry raises is then not taken as a size the user chose.
    placing_ = true;
    setGeometry(globalRect);
    placing_ = false;
}

void CAutoCompleteList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // Only resizes of a shown list that were not set by code count as the user's size.
    if (!placing_ && isVisible())
        userSize_ = size();
}

QString CAutoCompleteList::moveSelection(int delta)
{
    // With no row selected (-1), a move up goes to row 0 rather than -2, and a move down goes to 0
    // as well. From row 7 of 8, +1 stays on 7 because selectRow clamps.
    return selectRow(currentRow() < 0 && delta < 0 ? 0 : currentRow() + delta);
}

QString CAutoCompleteList::selectRow(int row)
{
    // An empty list selects nothing and returns an empty string.
    if (count() == 0)
        return {};
    row = std::clamp(row, 0, count() - 1);
    setCurrentRow(row);
    scrollToItem(item(row));
    return item(row)->text();
}
