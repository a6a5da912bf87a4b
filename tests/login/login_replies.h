#pragma once
// Replies of "NewMasterLogin" for the tests: the sample garden and its variations.
#include <QString>

namespace login_replies {

// Account 501 (Flag 2) of garden 77, with classes 20 and 10 (in that order), teachers 9 and
// 3, children 300, 100 (class 10, seats 7 and 12) and 200 (class 20); class 10's machine
// number is "0312".
QString goodReply(const QString& flag = QStringLiteral("2"));

// The same account without G: nothing changed on the server.
QString replyWithoutGarden();

// Wraps children of T.
QString reply(const QString& children);

}  // namespace login_replies
