// Generated messages as the service sends them: Chinese texts, every fourth with an attachment,
// seventeen senders, the principal first of three receivers; and their reply text.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace bench {

struct Message {
    qlonglong id;
    QString inTime;  // as stored ("T" between date and time)
    QString text;
    QString att;
    qlonglong sender;
    QString senderName;
    QStringList receiverIds;
    QStringList receiverNames;
};

// count messages to principal, minutesApart apart going back from now (ids from 100000).
std::vector<Message> messages(int count, int minutesApart, int principal, const QDateTime& now);

// "<REGION><row>…</row>…</REGION>" as "GetAllMessageListXml2" answers.
QString reply(const std::vector<Message>& rows);

}  // namespace bench
