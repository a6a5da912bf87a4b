/*
 * Draws a single line of text in link style and keeps two state flags, hovering and visited, that
 * choose its colour and underline. Enter and move events turn hovering on. A 100 ms timer then
 * checks the pointer position and turns hovering off once the pointer has left the label. A left
 * release inside the label marks it visited and queues linkClicked. Fonts are rebuilt from the
 * widget font on each font change.
 */
#include "ui/controls/link_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>

CLinkLabel::CLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // The plain and underlined fonts are copies of the widget font, so they must be made before
    // the first paint.
    rebuildFonts();
}

void CLinkLabel::setLinkColour(const QColor& c)
{
    linkColour_ = c;
    update();
}

void CLinkLabel::setVisitedColour(const QColor& c)
{
    visitedColour_ = c;
    update();
}

void CLinkLabel::setHoverColour(const QColor& c)
{
    hoverColour_ = c;
    update();
}

void CLinkLabel::setUnderline(Underline mode)
{
    underline_ = mode;
    update();
}

void CLinkLabel::setVisited(bool visited)
{
    visited_ = visited;
    update();
}

QColor CLinkLabel::currentColour() const
{
    // Hover wins over visited, and visited wins over the normal colour.
    return hovering_ ? hoverColour_ : visited_ ? visitedColour_ : linkColour_;
}

void CLinkLabel::rebuildFonts()
{
    plainFont_ = font();
    plainFont_.setUnderline(false);
    underlinedFont_ = plainFont_;
    underlinedFont_.setUnderline(true);
}

void CLinkLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        rebuildFonts();
    QLabel::changeEvent(event);
}

void CLinkLabel::setHovering(bool hovering)
{
    // Repeated move events do not restart the timer or repaint again.
    if (hovering_ == hovering)
        return;
    hovering_ = hovering;
    if (hovering)
        hoverTimer_.start(100, this);
    else
        hoverTimer_.stop();
    update();
}

void CLinkLabel::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QLabel::enterEvent(event);
}

void CLinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    setHovering(true);
    QLabel::mouseMoveEvent(event);
}

void CLinkLabel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != hoverTimer_.timerId())
        return QLabel::timerEvent(event);
    // The label leaves hover state only when this poll finds the pointer outside it.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        setHovering(false);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label and released elsewhere is not a click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    setHovering(false);
    visited_ = true;
    update();
    // Queued, so slots run after this event handler has returned, not inside it.
    QMetaObject::invokeMethod(this, &CLinkLabel::linkClicked, Qt::QueuedConnection);
}

void CLinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The white fill replaces QLabel's own painting, so the label's background or palette is not
    // used here.
    painter.fillRect(rect(), Qt::white);
    const bool underlined = underline_ == Underline::Always || (underline_ == Underline::WhileHovered && hovering_);
    painter.setFont(underlined ? underlinedFont_ : plainFont_);
    painter.setPen(currentColour());
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}
