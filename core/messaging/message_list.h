#pragma once
// The inbox and outbox queries: count, the page of rows, unannounced unread messages, sorting,
// delete and the read mark. Every outside value is bound; the sort expression comes from the
// columns' fixed list.
#include "core/messaging/mail_box.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace messaging {

// The sort expression of a clicked list column (0 to 4); "intime" for any other.
QString SortExpression(MailBox box, int column);

struct SortOrder {
    QString expression = QStringLiteral("intime");
    bool ascending = false;  // newest first
    // A click on the sorted column turns the order round; another column sorts descending.
    void click(MailBox box, int column);
};

struct ListFilter {
    MailBox box = MailBox::Inbox;
    int gardenId = 0;
    int userId = 0;
    QString search;  // sender (inbox) or receiver (outbox) name part, as typed
    QDate beginDate;  // messages after its midnight
    QDate endDate;    // messages up to the end of that day
    SortOrder sort;
};

// The begin picker's first value: the end date less 150 (inbox) or 30 (outbox) days.
QDate DefaultBeginDate(MailBox box, const QDate& endDate);

struct MessageRow {
    qlonglong msgId = 0;
    qlonglong sendId = 0;
    QString sendName;
    QString rvIds;    // outbox: every receiver id followed by ";"
    QString rvNames;  // outbox: every receiver name followed by ";"
    QString att;
    QString httpHost;
    bool unread = false;
    QString text;
    QString intime;
    // Column 2: the sender (inbox) or the receivers (outbox).
    QString nameColumn(MailBox box) const { return box == MailBox::Inbox ? sendName : rvNames; }
    bool hasAttachments() const { return !att.isEmpty(); }
};

struct ListPage {
    bool ok = false;        // false: a query failed; rows holds what was read before
    long long count = 0;
    int page = 0;           // clamped
    int pageCount = 0;
    QList<MessageRow> rows;
    // The count of unread, unannounced messages when asked for (inbox), as the query gave it.
    QString unannounced;
    QString pageText() const;
    bool previousEnabled() const;
    bool nextEnabled() const;
};

// A reload: count, clamp page, fill 25 rows. With countUnannounced (the inbox's show-popup
// flag) also counts the unread messages not yet announced. Takes MessageStoreLock.
ListPage LoadListPage(const QString& programDirectory, const ListFilter& filter, int page,
                      bool countUnannounced = false);

// Marks the messages deleted (hidden from both lists), in one transaction. False on a database
// error, which rolls back.
bool DeleteMessages(const QString& programDirectory, MailBox box, const QList<qlonglong>& msgIds);

// Opening a message: "Update MsgInfo Set new=0 Where MsgId=%d". Takes MessageStoreLock.
bool MarkMessageRead(const QString& programDirectory, qlonglong msgId);

struct PersonName {
    qlonglong id = 0;
    QString name;
};
// Every child's and teacher's name, for the search box's completion.
QList<PersonName> LoadSearchNames(const QString& programDirectory);
QStringList SearchNameList(const QList<PersonName>& names);

}  // namespace messaging
