#pragma once
// The drop-down of CAutoCompleteEdit: the candidate strings, the current matches and the
// selected one, in a small tool window that never takes the focus from the edit.
#include <QListWidget>
#include <QSize>
#include <QStringList>

class CAutoCompleteList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 8;
    static constexpr int kDefaultWidth = 200;
    // Mode flag: match anywhere in a candidate instead of at its beginning.
    static constexpr int kMatchAnywhere = 0x20;

    explicit CAutoCompleteList(QWidget* owner);

    void addCandidate(const QString& text) { candidates_.append(text); }
    const QStringList& candidates() const { return candidates_; }

    // Case-insensitive matches of typed, in candidate order, then sorted ignoring case.
    QStringList findMatches(const QString& typed, int mode) const;
    void setMatches(const QStringList& matches);
    QStringList matches() const;

    int rowHeight() const;
    // Height for n rows: at most kMaxRows, plus the frame.
    int heightForRows(int n) const;
    // The size the user gave the drop-down by dragging its corner; invalid when none.
    QSize userSize() const { return userSize_; }
    void placeProgrammatically(const QRect& globalRect);

    // Moves the selected match by delta rows (clamped); returns the selected text.
    QString moveSelection(int delta);
    QString selectRow(int row);

signals:
    void chosen(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList candidates_;
    QSize userSize_;
    bool placing_ = false;
};
