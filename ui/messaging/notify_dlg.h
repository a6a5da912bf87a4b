#pragma once
// The new-message popup at the bottom right of the screen. Closing it brings the inbox forward
// and marks every stored message as announced.
#include "ui/skinned/skinned_dialog.h"

class CSkinButton;
class QLabel;

class CNotifyDlg : public SkinnedDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 180;

    // count: the text the inbox's query gave; the pictures come from programDirectory + "skin/".
    CNotifyDlg(const QString& count, const QString& programDirectory);

    QString text() const;
    CSkinButton* okButton() const { return ok_; }
    CSkinButton* viewButton() const { return view_; }

    void done(int result) override;

signals:
    // The window is gone: announced and handed back; the inbox comes forward.
    void announced();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* text_;
    CSkinButton* ok_;
    CSkinButton* view_;
    bool closed_ = false;
};
