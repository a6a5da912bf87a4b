#pragma once
// A text that looks and acts like a link: colours for normal, visited and hover, underline
// while hovered, hand cursor. A click emits linkClicked once the click has been handled.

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

    bool isHovering() const { return hovering_; }
    bool isVisited() const { return visited_; }
    QColor currentColour() const;

signals:
    // Queued: the owner's reaction (often a modal window) runs after the click, not inside it.
    void linkClicked();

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
};
