/*
 * A strip that ignores the mouse and shows one text at the bottom-left of its parent's contents,
 * clearing itself when an optional timer runs out. showText both replaces the text and sizes and
 * places the strip. Called with -1, it only places the current text again.
 */
#include "ui/main/my_status_bar.h"

#include "platform/fonts.h"
#include "ui/controls/gdi_font.h"
#include "ui/main/main_frame.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont statusFont()
{
    return gdiFont(platform::uiFontFamily(), 16, 400);
}

// the skin's pale teal rather than a pink band that matched nothing around it
const QColor kBand(214, 242, 243);
const QColor kText(0, 70, 80);
const QColor kEdge(150, 200, 204);

}  // namespace

CMyStatusBar::CMyStatusBar(QWidget* parent) : QWidget(parent)
{
    // Clicks pass through to the page underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CMyStatusBar::expire);
}

void CMyStatusBar::showText(const QString& text, int displayMs)
{
    if (displayMs > -1) {
        text_ = text;
        // a new text owns the line: an earlier text's time no longer applies
        timer_.stop();
    }
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    if (text_.isEmpty()) {
        hide();
        return;
    }
    const QFontMetrics metrics(statusFont());
    // The strip is as wide as the text plus kPadding on each side and as high as one line.
    const QSize size(metrics.horizontalAdvance(text_) + 2 * kPadding, metrics.height());
    const bool maximised = owner->window()->isMaximized();
    const QRect client = owner->contentsRect();
    // One pixel above the bottom edge of the contents; when the window is maximised, it moves up
    // by the system frame's height.
    int y = client.height() - size.height() - 1;
    if (maximised)
        y -= main_frame::systemFrame().height;
    setGeometry(QRect(client.topLeft() + QPoint(maximised ? 3 : 1, y), size));
    raise();
    show();
    update();
    if (displayMs > 0)
        timer_.start(displayMs);
}

// Also clears the text, so a later repositioning with -1 keeps the line hidden.
void CMyStatusBar::expire()
{
    timer_.stop();
    resize(0, 0);
    hide();
    text_.clear();
}

void CMyStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBand);
    painter.setPen(kEdge);
    painter.drawLine(rect().topLeft(), rect().topRight());
    painter.setFont(statusFont());
    painter.setPen(kText);
    painter.drawText(rect().adjusted(kPadding, 0, -kPadding, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
}
