#pragma once
// The demo service's sample garden, signed in: the session holds its classes and children and
// points at the service. One child (quietChild) has no activity at all and a growth profile
// filled to 0.999.
#include "demo_service.h"
#include "session/session.h"

#include <QString>
#include <QTemporaryDir>

class SignedInGarden {
public:
    // False with error() set when the service or the sign-in failed.
    bool start();
    const QString& error() const { return error_; }

    DemoService service;
    session::Session session;
    int quietChild = 0;
    int quietClass = 0;

private:
    bool fail(const QString& why);

    QTemporaryDir data_;
    QTemporaryDir program_;
    QString error_;
};
