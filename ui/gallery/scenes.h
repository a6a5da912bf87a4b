#pragma once
// Each scene renders into one PNG in the given directory; false when it cannot be written.
#include <QString>

bool renderButtons(const QString& directory);
bool renderLinks(const QString& directory);
bool renderAutoComplete(const QString& directory);
bool renderSkinnedDialog(const QString& directory);
