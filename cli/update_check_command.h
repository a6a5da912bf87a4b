#pragma once
#include <QStringList>

namespace cli {

// update-check [--dir PATH] [--user NAME] [--password TEXT] [--remember|--forget] [--apply]
// [--json]: signs in to learn the version the service announces, compares it with main.ini's
// as the client does and, when the service is ahead, downloads, checks and unpacks the package
// into the update folder and records it in main.ini as the client does. The updater is started
// only with --apply. An update already unpacked and waiting is reported (and, with --apply,
// handed over) without signing in.
int runUpdateCheck(const QStringList& arguments);

}  // namespace cli
