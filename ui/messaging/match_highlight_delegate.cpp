/*
 * Paints a list cell in two passes. First the style draws the background, selection and focus with
 * the text blanked out. Then the text is laid out in a one-line QTextDocument, the match ranges
 * get a background, and the result is drawn into the style's text rectangle.
 */
#include "ui/messaging/match_highlight_delegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

void MatchHighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // Blanked so the style does not draw the text under the marked copy.
    cell.text.clear();
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    // one line, as the list shows the content column
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(cell.font);
    // Each line break becomes exactly one space, so character positions, and with them the match
    // ranges, still line up.
    doc.setPlainText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    QTextCharFormat mark;
    mark.setBackground(kMarkColour);
    for (const QVariant& place : index.data(MatchRangesRole).toList()) {
        const QPoint range = place.toPoint();
        QTextCursor cursor(&doc);
        cursor.setPosition(range.x());
        // Example: QPoint(4, 3) selects positions 4 to 6 and gives them the mark colour.
        cursor.setPosition(range.x() + range.y(), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget);
    painter->save();
    painter->setClipRect(area);
    // Centres the one-line document vertically: an area 24 high and a document 16 high give an
    // offset of 4.
    painter->translate(area.left(), area.top() + (area.height() - doc.size().height()) / 2);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = cell.palette;
    // Selected cells take the highlighted-text colour so the text stays readable on the selection.
    context.palette.setColor(QPalette::Text, cell.state & QStyle::State_Selected
                                                 ? cell.palette.color(QPalette::HighlightedText)
                                                 : cell.palette.color(QPalette::Text));
    doc.documentLayout()->draw(painter, context);
    painter->restore();
}
