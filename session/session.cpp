/*
 * Builds the session from reset defaults. The owner-thread check compares against the object's
 * thread and asserts only in debug builds.
 */
#include "session/session.h"

#include <QThread>

namespace session {

Session::Session(QObject* parent) : QObject(parent)
{
    resetDefaults(data_);
}

void Session::assertOwnerThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "Session::update", "only the owner thread writes the session");
}

}  // namespace session
