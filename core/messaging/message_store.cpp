#include "core/messaging/message_store.h"

#include "core/messaging/reply_writer.h"
#include "core/messaging/store_row_hook.h"
#include "db/db_transaction.h"
#include "net/error_log.h"
#include "net/xml/xml_document.h"

namespace messaging {

namespace {

// Fields are read in the order the service writes them, so each search goes on from the last
// one; a field out of that order is looked for from the start again.
QString childText(CXmlDocument& doc, QStringView name)
{
    if (doc.FindChild(name))
        return doc.ChildText();
    doc.RestartChildren();
    return doc.FindChild(name) ? doc.ChildText() : QString();
}

}  // namespace

StoreResult StoreMessageReply(const QString& programDirectory, int gardenId, CXmlDocument& reply)
{
    StoreResult result;
    try {
        CDbConnection connection;
        openForStore(connection, programDirectory);
        {
            CDbTransaction transaction(connection, CDbTransaction::Lock::Immediate);
            {
                ReplyWriter writer(connection, gardenId);
                if (reply.WellFormed() && reply.FindElement(u"REGION")) {
                    while (reply.FindChild(u"row")) {
                        reply.EnterChild();
                        writer.write(readRow([&reply](QStringView name) { return childText(reply, name); }));
                        reply.LeaveToParent();
                        runStoreRowHook(programDirectory);
                    }
                }
                result = writer.flush();
            }
            transaction.commit();
        }
        result.ok = true;
    } catch (const CDbException& e) {
        WriteErrorLog(programDirectory, e.errorMessage());
        result = StoreResult{};
    }
    return result;
}

}  // namespace messaging
