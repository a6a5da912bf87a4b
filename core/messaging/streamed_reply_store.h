#pragma once
// Stores a message-list reply while it arrives: the document is read piece by piece and each
// row is written as soon as it is complete, all in one transaction that only a complete, well
// formed document commits. The result equals StoreMessageReply() on the whole document.
#include "core/messaging/message_store.h"
#include "http/soap_reply_reader.h"

#include <QString>

#include <memory>

namespace messaging {

class StreamedReplyStore : public http_detail::SoapResultSink {
public:
    StreamedReplyStore(const QString& programDirectory, int gardenId);
    ~StreamedReplyStore() override;
    StreamedReplyStore(const StreamedReplyStore&) = delete;
    StreamedReplyStore& operator=(const StreamedReplyStore&) = delete;

    // The next piece of the document. Its rows are written on a thread of their own; the first
    // row takes MessageStoreLock there, held until finish() or abandon().
    bool text(QStringView decoded, QStringView raw) override;
    bool restart() override;
    qsizetype held() const override;

    // The document is complete: commits what it holds, as StoreMessageReply() would store it.
    StoreResult finish();
    // The reply did not arrive whole: nothing is stored.
    void abandon();

private:
    struct State;
    const QString programDirectory_;
    const int gardenId_;
    std::unique_ptr<State> state_;
};

}  // namespace messaging
