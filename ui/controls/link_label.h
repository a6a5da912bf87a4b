#pragma once
// A text that looks and acts like a link: colours for normal, visited and hover, underline
// while hovered, hand cursor. A click posts WM_LINK_CLICKED to the owner window.
#include "platform/messages.h"

#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QLabel>

class CLinkLabel : public QLabel {
    Q_OBJECT
public:
    enum class Underline { Never, WhileHovered, Always };

    explicit CLinkLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void setLinkColour(const QColor& c);
    void setVisitedColour(const QColor& c);
    void setHoverColour(const QColor& c);
    void setUnderline(Underline mode);
    void setVisited(bool visited);
    // Without an explicit owner the label reports to the nearest published window port.
    void setOwner(platform::WindowHandle owner) { owner_ = owner; }

    bool isHovering() const { return hovering_; }
    bool isVisited() const { return visited_; }
    QColor currentColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    void rebuildFonts();

    QColor linkColour_{0, 0, 0};
    QColor visitedColour_{85, 26, 139};
    QColor hoverColour_{255, 0, 0};
    bool hovering_ = false;
    bool visited_ = false;
    Underline underline_ = Underline::WhileHovered;
    QFont plainFont_;
    QFont underlinedFont_;
    QBasicTimer hoverTimer_;  // the label has no reliable leave of its own under a popup
    platform::WindowHandle owner_ = 0;
};
