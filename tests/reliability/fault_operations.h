#pragma once
// The operations a principal starts from the client's windows, each driven in process against
// the demo service: what starts it, when it has ended, what its window shows and what it keeps.
#include <QString>
#include <QStringList>
#include <memory>

class DemoService;
class WindowsProbe;

class FaultOperation {
public:
    virtual ~FaultOperation() = default;

    // The service key a fault for it is set on.
    virtual QString faultKey() const = 0;
    // Opens its window and fills in what the principal would; nothing reaches the service yet.
    virtual void prepare() {}
    // After prepare: the probe takes the window's status texts as the main window would.
    virtual void watch(WindowsProbe&) {}
    // Starts it as the principal does. May return only when a modal window it opened has closed.
    virtual void start() = 0;
    virtual bool finished() const = 0;
    // Texts the window itself shows (the status line and message boxes are recorded elsewhere).
    virtual QStringList windowTexts() const { return {}; }
    // What it stores or holds, as text: a failed run leaves it as it was.
    virtual QString kept() const = 0;
};

// "sync", "send", "statistics", "login" or "download"; TestSession() is signed in to service
// and its program directory holds the database.
std::unique_ptr<FaultOperation> makeFaultOperation(const QString& name, DemoService& service);
