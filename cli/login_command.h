#pragma once
#include <QStringList>

namespace cli {

// login [--user NAME] [--password TEXT] [--remember|--forget]: signs in as the login window
// does and stores what it stores. Without --password the remembered one is used; without
// --user the last account.
int runLogin(const QStringList& arguments);

}  // namespace cli
