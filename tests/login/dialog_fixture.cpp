/*
 * Prepares and undoes the dialog tests' environment: setUp fills a default SessionData, points it
 * at a new temporary directory and service URL, and swaps in a memory credential store and a
 * recording message-box handler. tearDown removes the handler, the session and the directory, in
 * that order.
 */
#include "dialog_fixture.h"

#include "db/schema.h"
#include "ui/skinned/message_box.h"

bool DialogFixture::setUp(const QString& serviceUrl)
{
    dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid() || !CreateDatabase(directory()))
        return false;
    session::SessionData s;
    session::resetDefaults(s);
    s.ProgramDirectory = directory();
    s.ServiceUrl = serviceUrl;
    session_ = std::make_unique<session::Session>();
    // The prepared copy replaces the session's whole data in one update.
    session_->update([&s](session::SessionData& data) { data = s; });
    auto store = std::make_unique<platform::MemoryCredentialStore>();
    store_ = store.get();
    platform::setCredentialStore(std::move(store));
    messages_->clear();
    // The lambda holds its own copy of the shared_ptr, so the list stays alive as long as the
    // installed handler does.
    platform::setMessageBoxHandler([messages = messages_](const platform::MessageBoxRequest& box) {
        messages->append(box.caption + QLatin1Char('\t') + box.text);
        return int(platform::IDOK);
    });
    return true;
}

void DialogFixture::tearDown()
{
    platform::setMessageBoxHandler({});
    session_.reset();
    dir_.reset();
}
