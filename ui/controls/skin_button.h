#pragma once
// A push button, check box or radio button drawn entirely from pictures: normal, pressed,
// hover, disabled and focus images, the caption drawn over them.
#include <QColor>
#include <QImage>
#include <QPushButton>

class CSkinButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { PushButton, CheckBox, RadioButton };
    enum DrawMode { OwnSize = 0, Stretched = 1, Tiled = 2 };

    explicit CSkinButton(QWidget* parent = nullptr, Kind kind = Kind::PushButton);
    CSkinButton(const QString& caption, QWidget* parent, Kind kind = Kind::PushButton);

    // Any path may be empty; an absent disabled image means the normal one. Resizes the
    // button to the normal image and resets draw mode (stretched), border and focus margin.
    void setImages(const QString& normal, const QString& pressed, const QString& hover,
                   const QString& disabled, const QString& focus);
    void setTooltipText(const QString& text);

    Kind kind() const { return kind_; }
    // The checked flag of the check-box and radio kinds (what BM_SETCHECK/BM_GETCHECK reach).
    void setCheck(bool checked);
    bool getCheck() const { return checked_; }
    bool isHovering() const { return hovering_; }

    void setDrawMode(DrawMode mode);
    DrawMode drawMode() const { return drawMode_; }
    void setBorder(bool border);
    void setFocusMargin(int margin);
    void setTextColour(const QColor& colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Slot { Normal, Pressed, Disabled, Mask, Hover, Focus, SlotCount };

    const QImage* pick(bool pressed) const;
    void drawImage(QPainter& painter, const QImage& image) const;
    void setHovering(bool hovering);

    Kind kind_;
    QImage images_[SlotCount];
    bool hovering_ = false;
    bool checked_ = false;
    DrawMode drawMode_ = OwnSize;
    bool border_ = true;
    int focusMargin_ = 4;
    QColor textColour_;
};
