#pragma once
// What the web methods and pages share: the store and what the service says about itself.
#include "service/store/service_store.h"

#include <QString>

namespace service {

struct ServiceContext {
    ServiceStore& store;
    QString serverVersion;  // announced at sign-in
    QString publicHost;     // "host:port" of this service, known once it listens
};

}  // namespace service
