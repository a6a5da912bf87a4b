#pragma once
// Quelm_Skin: replaces a top-level window's frame by a painted one (background picture over
// a fill colour, one-pixel outline, cut corners, three picture buttons), with its own
// hit-testing, caption dragging and minimum size.
//
// The caller owns the record: it allocates it (CreateSkinDlgInfo gives the defaults), sets
// window, caption height, fill colour and minimum size, calls SetSkin then SkinDlg; at
// tear-down UnSkinDlg, then DestroySkinDlgInfo. While skinned the window's client area is
// its contentsRect(): the library sets the contents margins to the borders and caption.
//
// The window's style is read from its flags: Qt::WindowMinimizeButtonHint and
// Qt::WindowMaximizeButtonHint give the minimize and maximize buttons;
// Qt::MSWindowsFixedSizeDialogHint means a thin, fixed frame (no sizing from the edges).
#include "skinlib/quelm_skin_export.h"

#include <QImage>
#include <QString>
#include <cstdint>

class QWidget;

constexpr std::int32_t SKIN_S_OK = 0;
constexpr std::int32_t SKIN_E_FAIL = static_cast<std::int32_t>(0x80004005u);

// Button states; the library never sets hidden itself but skips hidden entries.
enum : std::int32_t { SKIN_STATE_NORMAL = 0, SKIN_STATE_HOT = 1, SKIN_STATE_PRESSED = 2, SKIN_STATE_HIDDEN = 4 };

struct SKIN_RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SKIN_BUTTON {
    SKIN_RECT source;       // in the button strip
    SKIN_RECT destination;  // in window coordinates
    std::int32_t state = SKIN_STATE_NORMAL;
};

// Entry 0 minimize, 1 maximize/restore, 2 close; then the strip picture.
struct SKIN_BUTTON_TABLE {
    SKIN_BUTTON buttons[3];
    QImage* strip = nullptr;
};

struct SKIN_DLG_INFO {
    std::int32_t captionHeight = 30;
    std::int32_t leftBorder = 4;  // used for the left and the right edge
    std::int32_t rightBorder = 4;
    std::int32_t topBorder = 4;
    std::int32_t bottomBorder = 4;
    std::int32_t minWidth = 400;
    std::int32_t minHeight = 300;
    QWidget* window = nullptr;
    void* savedProcedure = nullptr;  // the library's hook while skinned
    std::int32_t themeActive = 0;
    std::uint32_t fillColour = 0x00FF0000;  // 0x00BBGGRR, blue
    QImage* frame = nullptr;                // the painted frame, window-sized
    std::int32_t reserved1[4] = {};
    std::int32_t paintedWidth = 0;
    std::int32_t paintedHeight = 0;
    std::int32_t reserved2 = 0;
    std::int32_t firstCursor = 1;
    void* previousBitmap = nullptr;  // what the window had before skinning (flags, margins, ...)
    QImage* background = nullptr;
    std::int32_t reserved3 = 0x30000;
    SKIN_BUTTON_TABLE* buttons = nullptr;
    SKIN_BUTTON* activeButton = nullptr;
    std::int32_t trackingLeave = 0;
    std::int32_t dragging = 0;
    std::int32_t dragX = 0;
    std::int32_t dragY = 0;
};

extern "C" {
// Loads both pictures (premultiplied); returns the status of the button strip's load.
QUELM_SKIN_API std::int32_t SetSkin(SKIN_DLG_INFO* info, const char16_t* backgroundPath, const char16_t* buttonStripPath);
QUELM_SKIN_API std::int32_t SkinDlg(SKIN_DLG_INFO* info);
QUELM_SKIN_API void UnSkinDlg(SKIN_DLG_INFO* info);
}

// The same, with the paths as Qt strings.
inline std::int32_t SetSkin(SKIN_DLG_INFO* info, const QString& backgroundPath, const QString& buttonStripPath)
{
    return SetSkin(info, reinterpret_cast<const char16_t*>(backgroundPath.utf16()),
                   reinterpret_cast<const char16_t*>(buttonStripPath.utf16()));
}

// The record with its defaults and its three owned objects, in the caller's memory.
inline SKIN_DLG_INFO* CreateSkinDlgInfo()
{
    auto* info = new SKIN_DLG_INFO;
    info->background = new QImage;
    info->buttons = new SKIN_BUTTON_TABLE;
    info->buttons->strip = new QImage;
    return info;
}

inline void DestroySkinDlgInfo(SKIN_DLG_INFO* info)
{
    if (!info)
        return;
    if (info->buttons)
        delete info->buttons->strip;
    delete info->buttons;
    delete info->background;
    delete info;
}
