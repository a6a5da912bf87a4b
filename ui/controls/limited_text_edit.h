#pragma once
// A plain-text box that holds at most a number of characters (UTF-16 units) the way a limited
// edit control does: typing that would pass the limit is refused, a paste or drop takes what
// fits, and what is already there, the cursor and the undo history stay as they are.
#include <QTextEdit>

class LimitedTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit LimitedTextEdit(int limit, QWidget* parent = nullptr);

    int limit() const { return limit_; }

    // How much of `text` fits in place of the current selection.
    QString fitting(const QString& text) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int limit_;
};
