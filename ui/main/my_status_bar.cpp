#include "ui/main/my_status_bar.h"

#include "session/session_data.h"
#include "platform/fonts.h"
#include "ui/controls/gdi_font.h"
#include "ui/main/main_frame.h"

#include <QFontMetrics>
#include <QPainter>
#include <climits>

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

CMyStatusBar::CMyStatusBar(QWidget* parent)
    : QWidget(parent),
      port_([this](unsigned msg, platform::WPARAM w, platform::LPARAM l) { return onMessage(msg, w, l); }, this)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CMyStatusBar::expire);
    session::state().StatusLine = port_.handle();
}

CMyStatusBar::~CMyStatusBar()
{
    if (session::state().StatusLine == port_.handle())
        session::state().StatusLine = 0;
}

platform::LRESULT CMyStatusBar::onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (msg == platform::WM_STATUS_TEXT)
        showText(reinterpret_cast<const QString*>(wParam), lParam);
    return 0;
}

void CMyStatusBar::showText(const QString* text, platform::LPARAM displayMs)
{
    if (displayMs > -1) {
        text_ = text ? *text : QString();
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
    const QSize size(metrics.horizontalAdvance(text_) + 2 * kPadding, metrics.height());
    const bool maximised = owner->window()->isMaximized();
    const QRect client = owner->contentsRect();
    int y = client.height() - size.height() - 1;
    if (maximised)
        y -= main_frame::systemFrame().height;
    setGeometry(QRect(client.topLeft() + QPoint(maximised ? 3 : 1, y), size));
    raise();
    show();
    update();
    if (displayMs > 0)
        timer_.start(int(qMin<platform::LPARAM>(displayMs, INT_MAX)));
}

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
