/*
 * Keeps a plain-text edit at or below limit_ UTF-16 units. Each way text can come in, whether
 * typed keys, input-method commits, or pastes and drops, asks fitting how much of the new text can
 * replace the current selection. A typed key is refused whole when it doesn't fit, while a commit
 * or a paste is cut to fit. A beep marks each refusal or cut.
 */
#include "ui/controls/limited_text_edit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

LimitedTextEdit::LimitedTextEdit(int limit, QWidget* parent) : QTextEdit(parent), limit_(limit)
{
    setAcceptRichText(false);
}

QString LimitedTextEdit::fitting(const QString& text) const
{
    const QTextCursor cursor = textCursor();
    // The selection will be replaced, so it doesn't count. With limit 10, 8 characters and 2
    // selected, kept is 6, room is 4, and pasting "abcdef" inserts "abcd".
    const int kept = toPlainText().size() - (cursor.selectionEnd() - cursor.selectionStart());
    int room = qBound(0, limit_ - kept, int(text.size()));
    // never split a surrogate pair
    if (room > 0 && room < text.size() && text.at(room - 1).isHighSurrogate())
        --room;
    return text.left(room);
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter count as inserting one newline, so they are refused when the box is full.
    const QString typed = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ? QStringLiteral("\n")
                                                                                           : event->text();
    const bool inserts = !typed.isEmpty() && (typed.at(0).isPrint() || typed == QLatin1String("\n") ||
                                              typed == QLatin1String("\t"));
    // Shortcuts such as Ctrl+A or Ctrl+Z insert nothing, so they always pass through.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (inserts && !command && !isReadOnly() && fitting(typed).size() < typed.size()) {
        QApplication::beep();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty() || isReadOnly())
        return QTextEdit::inputMethodEvent(event);
    const QString fits = fitting(commit);
    if (fits.size() == commit.size())
        return QTextEdit::inputMethodEvent(event);
    QApplication::beep();
    // The event is rebuilt with only the part that fits, and its preedit text, attributes and
    // replacement range are kept.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fits, event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&cut);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText() || isReadOnly())
        return;
    const QString text = source->text();
    const QString fits = fitting(text);
    if (fits.size() < text.size())
        QApplication::beep();
    // Only plain text is inserted, through the cursor, so the rest of the document and the undo
    // history carry on as usual.
    if (!fits.isEmpty())
        textCursor().insertText(fits);
    ensureCursorVisible();
}
