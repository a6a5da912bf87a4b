#pragma once
#include <QString>

namespace platform {

// Makes a font file available to this process only; returns an id for removal, or -1.
int addPrivateFont(const QString& path);
void removePrivateFont(int id);

}  // namespace platform
