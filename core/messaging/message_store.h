#pragma once
// Stores a fetched message-list reply into MsgInfo and MsgRelation, in one transaction.
#include <QString>

class CXmlDocument;

namespace messaging {

struct StoreResult {
    bool ok = false;          // false: a database error rolled everything back
    int messagesAdded = 0;    // MsgInfo rows written
    int relationsAdded = 0;   // MsgRelation rows written
    int rowsSkipped = 0;      // rows without an integer MsgId
};

// Every row of REGION becomes a MsgInfo row unless its MsgId is stored already (a stored
// message keeps its read and deleted marks) and one MsgRelation row per receiver pair. A reply
// without REGION, or one that is not well formed, stores nothing. Text fields are stored as
// received; numeric fields that are not integers take their column's default, and a row whose
// MsgId is not an integer is skipped.
// Receiver rows already stored for the message are not written twice. The caller holds
// MessageStoreLock.
StoreResult StoreMessageReply(const QString& programDirectory, int gardenId, CXmlDocument& reply);

}  // namespace messaging
