#pragma once
// A dialog in the painted frame: skinned while it is open, its client area showing the
// frame picture under a white veil. It owns its skin record and frees it after unskinning.
#include "skinlib/quelm_skin.h"

#include <QDialog>

class SkinnedDialog : public QDialog {
    Q_OBJECT
public:
    struct Look {
        int captionHeight = 30;
        int minWidth = 100;
        int minHeight = 60;
        int veilAlpha = 200;
        int unveiledBottom = 0;  // pixels at the bottom of the client area left without veil
    };

    // The frame pictures come from the skin folder of programDirectory.
    SkinnedDialog(QWidget* parent, const Look& look, const QString& programDirectory);
    ~SkinnedDialog() override;

    const SKIN_DLG_INFO* skin() const { return skin_; }
    void done(int result) override;
    // Placed before it first appears: centred over its owner when that is on screen, else on the
    // screen's work area. Placing it once shown raced with the window manager.
    void setVisible(bool visible) override;

    // Where the title is written in the caption band, in window coordinates.
    QRect captionTextRect() const;
    static QFont captionFont();

protected:
    const QString& programDirectory() const { return programDirectory_; }
    // A picture of the skin folder the frame comes from.
    QString skinPicture(const QString& picture) const;
    void paintEvent(QPaintEvent* event) override;

private:
    void unskin();

    Look look_;
    QString programDirectory_;
    SKIN_DLG_INFO* skin_ = nullptr;
};

// A picture of the skin folder of programDirectory.
QString skinPath(const QString& programDirectory, const QString& picture);
