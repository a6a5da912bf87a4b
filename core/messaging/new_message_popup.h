#pragma once
// The new-message popup's engine side: its text and the announced mark.
#include <QString>

namespace messaging {

// "你收件箱里有%s条未读的消息" with the count text the inbox passes.
QString NewMessagePopupText(const QString& count);
// Whether a reload's unannounced count raises the popup: any text but "0".
bool ShouldAnnounce(const QString& unannounced);
// "Update MsgInfo Set E1='1'": every stored message counts as announced. A database error is
// ignored (false).
bool MarkAllAnnounced(const QString& programDirectory);

}  // namespace messaging
