#pragma once
// Account passwords are kept as salted PBKDF2-SHA256 digests, never as given.
#include <QString>

namespace service {

QString hashPassword(const QString& password);
bool passwordMatches(const QString& password, const QString& stored);

}  // namespace service
