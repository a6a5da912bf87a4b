#pragma once
// The signed-in session: one object, owned by the application. Only the user-interface thread
// changes it (windows commit what workers returned); a worker reads an immutable snapshot taken
// when its work starts.
#include "session/session_data.h"

#include <QObject>
#include <memory>
#include <utility>

namespace session {

using Snapshot = std::shared_ptr<const SessionData>;

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject* parent = nullptr);

    const SessionData& data() const { return data_; }
    // A copy that stays valid and unchanged for as long as the worker holds it.
    Snapshot snapshot() const { return std::make_shared<const SessionData>(data_); }

    // Applies change(SessionData&) and tells the windows. User-interface thread only.
    template <class Change>
    void update(Change&& change)
    {
        assertOwnerThread();
        std::forward<Change>(change)(data_);
        emit changed();
    }

signals:
    void changed();

private:
    void assertOwnerThread() const;

    SessionData data_;
};

}  // namespace session
