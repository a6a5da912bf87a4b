#pragma once
// Finding stored messages of the signed-in garden by words in their text, sender and receiver
// names and attachment names, in the inbox, the outbox or both: newest first, 25 a page, rows as
// the lists show them. Every word must occur; letters match as LIKE matches them.
#include "core/messaging/mail_box.h"
#include "core/messaging/message_list.h"
#include "db/search/search_index.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace search {

enum class Scope { All, Inbox, Outbox };

struct SearchRequest {
    QString text;  // as typed
    Scope scope = Scope::All;
    int gardenId = 0;
    int userId = 0;
};

// Indexed: words of three or more characters narrow the search through the trigram index, and
// LIKE confirms every word. Scan: LIKE over every stored message (same results, slower).
enum class Method { Indexed, Scan };

struct SearchHit {
    messaging::MessageRow row;
    messaging::MailBox box = messaging::MailBox::Inbox;  // a message both sent and received counts as received
    QString nameColumn() const { return row.nameColumn(box); }
};

struct SearchPage {
    bool ok = false;
    // The index file is missing or damaged: PrepareSearchIndex, then search again.
    bool needsIndex = false;
    QString error;
    QStringList words;
    long long count = 0;
    int page = 0;  // clamped as the lists clamp it
    int pageCount = 0;
    QList<SearchHit> rows;
    QString pageText() const;
};

// One page (1-based, clamped). A text without words finds nothing. Reads config and the index in
// one transaction, without MessageStoreLock: messages stored a moment ago may be missing until
// the index has caught up with them; a message config lacks is never found.
SearchPage FindMessages(const QString& programDirectory, const SearchRequest& request, int page,
                        Method method = Method::Indexed);

// Prepares the index (see PrepareSearchIndex) and searches; a search that finds the index gone
// or damaged prepares it once more and searches again. prepared receives the last preparation's
// outcome.
SearchPage PrepareAndFind(const QString& programDirectory, const SearchRequest& request, int page,
                          const IndexProgress& progress = {}, IndexOutcome* prepared = nullptr);

}  // namespace search
