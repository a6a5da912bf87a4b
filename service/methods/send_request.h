#pragma once
// The message document a client sends: one element "region" whose attributes say who writes to
// whom, what, and with which attachments.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace service {

struct SendRequest {
    int gardenId = 0;
    int senderId = 0;
    int audience = 0;        // 1 children, 2 teachers
    QList<int> receiverIds;  // in the order given, each once
    QString text;
    bool sms = false;
    std::optional<QDateTime> sendTime;  // none: now
    QString attachments;
};

// nullopt when the document or one of its attributes is malformed.
std::optional<SendRequest> parseSendRequest(const QString& xml);

}  // namespace service
