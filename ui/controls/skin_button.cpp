/*
 * Draws a QPushButton wholly from skin pictures. setImages loads up to five pictures into slots,
 * and paintEvent asks pick for the one that fits the current state (disabled, pressed or checked,
 * hovering, focused, normal). It draws that picture in the chosen draw mode, then the caption and
 * an optional dotted focus frame. Enter, leave and move events feed setHovering, which repaints
 * only when the flag actually changes. On a completed left click the check-box kind flips its
 * checked flag and the radio kind sets it, before QPushButton handles the release, so clicked
 * handlers already see the new state.
 */
#include "ui/controls/skin_button.h"

#include "ui/controls/skin_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

// Delegates to the captioned constructor with an empty caption.
CSkinButton::CSkinButton(QWidget* parent, Kind kind) : CSkinButton(QString(), parent, kind) {}

// textColour_ starts as the palette's button-text colour, and the caption is drawn in it until
// setTextColour changes it.
CSkinButton::CSkinButton(const QString& caption, QWidget* parent, Kind kind)
    : QPushButton(caption, parent), kind_(kind), textColour_(palette().color(QPalette::ButtonText))
{
    // Hover attribute and mouse tracking make move events arrive with no button held, so
    // mouseMoveEvent can keep hovering_ set.
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void CSkinButton::setImages(const QString& normal, const QString& pressed, const QString& hover,
                            const QString& disabled, const QString& focus)
{
    // An empty path gives a null image without a load attempt; pick treats a null slot as absent.
    const auto load = [](const QString& path) { return path.isEmpty() ? QImage() : loadSkinImage(path); };
    images_[Normal] = load(normal);
    images_[Pressed] = load(pressed);
    images_[Hover] = load(hover);
    images_[Disabled] = load(disabled);
    images_[Focus] = load(focus);
    images_[Mask] = QImage();
    // Loading pictures resets the drawing options to stretched, no border and no focus frame,
    // replacing the member defaults of own size, border and a 4-pixel margin.
    drawMode_ = Stretched;
    border_ = false;
    focusMargin_ = 0;
    // The size is the normal picture's size in window pixels, so a @2x picture gives the same
    // button size; with no normal picture the size is left alone.
    if (!images_[Normal].isNull())
        resize(skinImageSize(images_[Normal]));
    update();
}

void CSkinButton::setTooltipText(const QString& text)
{
    setToolTip(text);
}

void CSkinButton::setCheck(bool checked)
{
    // Unchanged state returns early so no repaint is queued.
    if (checked_ == checked)
        return;
    checked_ = checked;
    update();
}

void CSkinButton::setDrawMode(DrawMode mode)
{
    drawMode_ = mode;
    update();
}

void CSkinButton::setBorder(bool border)
{
    border_ = border;
    update();
}

void CSkinButton::setFocusMargin(int margin)
{
    focusMargin_ = margin;
    update();
}

void CSkinButton::setTextColour(const QColor& colour)
{
    textColour_ = colour;
    update();
}

QSize CSkinButton::sizeHint() const
{
    return images_[Normal].isNull() ? QPushButton::sizeHint() : skinImageSize(images_[Normal]);
}

void CSkinButton::setHovering(bool hovering)
{
    if (hovering_ == hovering)
        return;
    hovering_ = hovering;
    update();
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QPushButton::enterEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event)
{
    setHovering(false);
    QPushButton::leaveEvent(event);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    setHovering(true);
    QPushButton::mouseMoveEvent(event);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only if the left button goes up while the button is down and the release
    // point still hits it, so dragging off before release changes nothing.
    const bool clicked = event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint());
    if (clicked && kind_ == Kind::CheckBox)
        setCheck(!checked_);
    else if (clicked && kind_ == Kind::RadioButton)
        setCheck(true);
    // The base class runs after the flag changed, so slots connected to clicked read the new check
    // state.
    QPushButton::mouseReleaseEvent(event);
}

// Returns nullptr when the fitting slot is empty, and paintEvent then fills the button colour.
// Disabled falls back to normal; pressed has no fallback; hover and focus each fall through to the
// next choice and finally to normal.
const QImage* CSkinButton::pick(bool pressed) const
{
    const auto present = [this](Slot slot) { return images_[slot].isNull() ? nullptr : &images_[slot]; };
    if (!isEnabled())
        return present(Disabled) ? present(Disabled) : present(Normal);
    if (pressed)
        return present(Pressed);
    if (hovering_ && present(Hover))
        return present(Hover);
    if (hasFocus() && present(Focus))
        return present(Focus);
    return present(Normal);
}

void CSkinButton::drawImage(QPainter& painter, const QImage& image) const
{
    switch (drawMode_) {
    case OwnSize: painter.drawImage(0, 0, image); break;
    case Stretched: painter.drawImage(rect(), image); break;
    // The picture is converted to a pixmap on every paint in this mode.
    case Tiled: painter.drawTiledPixmap(rect(), QPixmap::fromImage(image)); break;
    }
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool disabled = !isEnabled();
    // A checked check-box or radio button counts as pressed, so its pressed picture and sunken
    // border stand for the checked state.
    const bool pressed = !disabled && (isDown() || checked_);
    if (const QImage* image = pick(pressed))
        drawImage(painter, *image);
    else
        painter.fillRect(rect(), palette().color(QPalette::Button));
    if (border_)
        qDrawWinButton(&painter, rect(), palette(), pressed);

    QRect textRect = rect();
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    painter.setFont(font());
    // Disabled text is embossed: a light copy one pixel down and right, then the disabled text
    // colour over it in the original place.
    if (disabled) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(textRect.translated(1, 1), flags, text());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    } else {
        // Only enabled captions shift one pixel down and right while pressed.
        if (pressed)
            textRect.translate(1, 1);
        painter.setPen(textColour_);
    }
    painter.drawText(textRect, flags, text());

    // drawRect with a 1-pixel pen covers one pixel past the width, hence the extra -1. Example:
    // margin 4 on an 80x26 button gives a 71x17 rectangle at (4,4), whose stroke spans x 4 to 75
    // and leaves 4 pixels on the right.
    if (hasFocus() && focusMargin_ != 0) {
        QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(focusMargin_, focusMargin_, -focusMargin_ - 1, -focusMargin_ - 1));
    }
}
