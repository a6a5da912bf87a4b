/*
 * Adds a drop-down of matching candidates under a line edit or an editable combo box. attach
 * creates the list, replacing any earlier one, and hooks textEdited and an event filter on the
 * edit; addString has no effect before attach. Each edit filters the candidates by mode_ and then
 * shows or hides the list. While the list is visible, navigation keys move its selection and copy
 * it into the edit. The list hides on Return, Enter, Escape, a choice, focus loss not caused by
 * pressing the list, or when a 200 ms timer sees the parent widget moved or resized.
 */
#include "ui/controls/auto_complete_edit.h"

#include "ui/controls/auto_complete_list.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimerEvent>

CAutoCompleteEdit::CAutoCompleteEdit(QObject* parent) : QObject(parent) {}

CAutoCompleteEdit::~CAutoCompleteEdit()
{
    delete list_;
}

void CAutoCompleteEdit::attach(QLineEdit* edit)
{
    attachTo(edit, edit);
}

void CAutoCompleteEdit::attach(QComboBox* combo)
{
    // Without setEditable, lineEdit() would return null.
    combo->setEditable(true);
    attachTo(combo, combo->lineEdit());
}

void CAutoCompleteEdit::attachTo(QWidget* control, QLineEdit* edit)
{
    control_ = control;
    edit_ = edit;
    filtered_ = edit;
    delete list_;
    list_ = new CAutoCompleteList(control->window());
    list_->move(control->mapToGlobal(QPoint(0, control->height())));
    list_->hide();
    connect(edit, &QLineEdit::textEdited, this, &CAutoCompleteEdit::textEdited);
    // A chosen row replaces the edit text and closes the list.
    connect(list_, &CAutoCompleteList::chosen, this, [this](const QString& text) {
        if (edit_)
            edit_->setText(text);
        hideDropDown();
    });
    edit->installEventFilter(this);
}

void CAutoCompleteEdit::addString(const QString& text)
{
    if (list_)
        list_->addCandidate(text);
}

void CAutoCompleteEdit::textEdited(const QString& text)
{
    // An empty edit, an empty candidate list or no list at all hides the drop-down.
    if (!list_ || list_->candidates().isEmpty() || text.isEmpty())
        return hideDropDown();
    const QStringList matches = list_->findMatches(text, mode_);
    if (matches.isEmpty())
        return hideDropDown();
    showMatches(matches);
}

void CAutoCompleteEdit::showMatches(const QStringList& matches)
{
    list_->setMatches(matches);
    const QSize user = list_->userSize();
    // A size the user gave the list wins over the control's width; the height fits the number of
    // matches.
    const int width = user.isValid() ? user.width() : control_->width();
    const int height = list_->heightForRows(static_cast<int>(matches.size()));
    list_->placeProgrammatically(QRect(control_->mapToGlobal(QPoint(0, control_->height())), QSize(width, height)));
    list_->show();
    list_->raise();
    list_->update();
    // The parent's global rectangle at show time is checked every 200 ms in timerEvent; any move
    // or resize hides the list.
    parentRectAtShow_ = parentRect();
    parentWatch_.start(200, this);
}

void CAutoCompleteEdit::hideDropDown()
{
    parentWatch_.stop();
    if (list_)
        list_->hide();
}

QRect CAutoCompleteEdit::parentRect() const
{
    // Without a parent widget the control's own rectangle is watched, and with no control an empty
    // one.
    const QWidget* parent = control_ ? control_->parentWidget() : nullptr;
    if (!parent)
        return control_ ? QRect(control_->mapToGlobal(QPoint(0, 0)), control_->size()) : QRect();
    return QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
}

void CAutoCompleteEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != parentWatch_.timerId())
        return QObject::timerEvent(event);
    if (parentRect() != parentRectAtShow_)
        hideDropDown();
}

// Keys handled here are consumed (true); other keys return false so the edit still receives them.
// Page keys move by kMaxRows rows, and each selection change writes the selected text into the
// edit.
bool CAutoCompleteEdit::handleKey(int key)
{
    int delta = 0;
    switch (key) {
    case Qt::Key_Down: delta = 1; break;
    case Qt::Key_Up: delta = -1; break;
    case Qt::Key_PageDown: delta = CAutoCompleteList::kMaxRows; break;
    case Qt::Key_PageUp: delta = -CAutoCompleteList::kMaxRows; break;
    case Qt::Key_Home: edit_->setText(list_->selectRow(0)); return true;
    case Qt::Key_End: edit_->setText(list_->selectRow(list_->count() - 1)); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: hideDropDown(); return true;
    default: return false;
    }
    edit_->setText(list_->moveSelection(delta));
    return true;
}

bool CAutoCompleteEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Only the edit's events are filtered, and only while the list is visible; otherwise keys
    // reach the edit normally.
    if (watched != filtered_ || !list_ || !list_->isVisible())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event)->key());
    // A press on the drop-down itself must still reach it.
    if (event->type() == QEvent::FocusOut && !list_->underMouse())
        hideDropDown();
    return QObject::eventFilter(watched, event);
}
