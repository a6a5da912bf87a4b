#pragma once
// The search window of the messaging page: every stored message of the garden, inbox and outbox,
// found by words in its text, names and attachment names; newest first, 25 a page, the found
// words marked in the content column. Enter or a double click opens a message as the lists do.
// The search index is built or caught up off this thread when the window opens.
#include "core/search/message_search.h"
#include "db/search/search_index.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <optional>

class CMsgContentDlg;
class CSkinButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
namespace session {
class Session;
}

class CMsgSearchDlg : public QDialog {
    Q_OBJECT
public:
    enum Column { ReadColumn = 0, AttachColumn, BoxColumn, NameColumn, ContentColumn, TimeColumn, kColumnCount };

    // Searches the signed-in principal's messages of the session's garden.
    CMsgSearchDlg(session::Session& session, QWidget* parent);
    ~CMsgSearchDlg() override;

    QLineEdit* textBox() const { return text_; }
    QComboBox* scopeBox() const { return scope_; }
    QTreeWidget* results() const { return results_; }
    QLabel* statusText() const { return status_; }
    QLabel* pageText() const { return pageText_; }
    QProgressBar* progressBar() const { return progress_; }
    CMsgContentDlg* messageView() const { return view_; }
    const search::SearchPage& shown() const { return shown_; }
    // True while the index is prepared or a search runs.
    bool busy() const;

public slots:
    // Searches the typed words from the first page.
    void Search();
    void PreviousPage();
    void NextPage();
    // Shows the result row in the message view and marks it read.
    void OpenResult(int row);

signals:
    // A search has been shown (also one that found nothing or failed).
    void searched();
    // The index is ready (or could not be made: see the status text).
    void indexReady();
    // A message was marked read here; the lists may show it stale.
    void messageRead(qlonglong msgId);
    // A compose window opened here: its progress for the main window's status line, and its send.
    void statusLineText(const QString& text, int displayMs);
    void messageSent();

private:
    void prepareIndex();
    void onIndexPrepared();
    void runSearch(const search::SearchRequest& request, int page);
    void onSearchDone();
    void showPage(const search::SearchPage& found);
    void setStatus(const QString& text);
    void openCompose(qlonglong msgId, int mode);
    void hideView();
    QTreeWidgetItem* makeItem(const search::SearchHit& hit, const QStringList& words) const;

    session::Session& session_;
    QString directory_;
    search::SearchRequest base_;
    QLineEdit* text_;
    QComboBox* scope_;
    CSkinButton* find_;
    QTreeWidget* results_;
    QLabel* status_;
    QProgressBar* progress_;
    CSkinButton* previous_;
    CSkinButton* next_;
    QLabel* pageText_;
    CMsgContentDlg* view_ = nullptr;
    QImage unreadImage_, readImage_, attachImage_;

    QFutureWatcher<search::IndexOutcome> prepare_;
    QFutureWatcher<search::SearchPage> search_;
    bool indexReady_ = false;
    // the search asked for while the index was being made or another search ran
    std::optional<std::pair<search::SearchRequest, int>> pending_;
    search::SearchRequest running_;
    int runningPage_ = 1;
    search::SearchPage shown_;
};
