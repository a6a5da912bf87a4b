#pragma once
// Offers matching entries from a list of strings under an edit box (or a combo box's edit)
// while the user types.
#include <QBasicTimer>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QRect>

class CAutoCompleteList;
class QComboBox;

class CAutoCompleteEdit : public QObject {
    Q_OBJECT
public:
    explicit CAutoCompleteEdit(QObject* parent = nullptr);
    ~CAutoCompleteEdit() override;

    // Attaching creates the hidden drop-down, 200 pixels wide, under the edit.
    void attach(QLineEdit* edit);
    void attach(QComboBox* combo);

    void addString(const QString& text);
    void setMode(int flags) { mode_ = flags; }
    int mode() const { return mode_; }

    CAutoCompleteList* dropDown() const { return list_; }
    QLineEdit* edit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void attachTo(QWidget* control, QLineEdit* edit);
    void textEdited(const QString& text);
    void showMatches(const QStringList& matches);
    void hideDropDown();
    bool handleKey(int key);
    QRect parentRect() const;

    QPointer<QWidget> control_;  // the edit or the combo box
    QPointer<QLineEdit> edit_;
    // For telling the edit's events apart: an edit being destroyed is no QLineEdit any more, so
    // reading edit_ then would be a bad downcast.
    const QObject* filtered_ = nullptr;
    QPointer<CAutoCompleteList> list_;
    int mode_ = 1;
    QRect parentRectAtShow_;
    QBasicTimer parentWatch_;
};
