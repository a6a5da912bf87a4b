#pragma once
#include <QString>

namespace platform {

// Makes a font file available to this process only; returns an id for removal, or -1.
int addPrivateFont(const QString& path);
void removePrivateFont(int id);

// The one family the windows are drawn in.
QString uiFontFamily();
// Makes it the application's font and, where the faces the windows name (those of Windows)
// do not exist, draws them in it.
void useUiFontFamily();

// The friendly face of the garden name: the cartoon font of the program's font folder, or the
// open-licence face shipped beside it when that is absent. Returns the id to remove, or -1.
inline constexpr const char* kCartoonFontFamily = "方正卡通简体";
inline constexpr const char* kShippedCartoonFamily = "LXGW WenKai";
int addCartoonFont(const QString& programDirectory);

}  // namespace platform
