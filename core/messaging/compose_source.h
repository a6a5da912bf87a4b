#pragma once
// What the compose window starts from when it replies to or forwards a stored message.
#include <QString>
#include <QStringList>

namespace messaging {

enum class ComposeMode { Reply = 0, Forward = 1 };

struct ForwardSource {
    bool found = false;
    QString content;
    QStringList attachments;  // "name|stored" entries
};
// "select * from msginfo where msgid=%d": its text and attachments. Takes MessageStoreLock.
ForwardSource LoadForwardSource(const QString& programDirectory, qlonglong msgId);

struct ReplySource {
    bool found = false;
    qlonglong sendId = -1;  // the tree node to check
    QString sendName;
    // What the recipients box shows: the sender followed by ";".
    QString recipientsText() const { return found ? sendName + QLatin1Char(';') : QString(); }
};
// "select * from msgrelation where msgid=%d": the sender of its first row. A new message (-1)
// finds nothing. Takes MessageStoreLock.
ReplySource LoadReplySource(const QString& programDirectory, qlonglong msgId);

}  // namespace messaging
