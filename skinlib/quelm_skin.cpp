#include "skinlib/quelm_skin.h"

#include "skinlib/skin_window_hook.h"
#include "ui/controls/skin_image.h"

#include <QString>
#include <algorithm>

namespace {

// The build's version, kept in the file (and in a program's mapping of it) although nothing reads
// it here, so an installed copy can be told apart after an update.
#if defined(__GNUC__)
__attribute__((used))
#endif
const char kVersionMark[] = "Quelm_Skin version " QUELM_SKIN_VERSION;

std::int32_t loadInto(QImage* target, const char16_t* path)
{
    const QImage image = path ? loadSkinImage(QString::fromUtf16(path)) : QImage();
    if (target)
        *target = image;
    return image.isNull() ? SKIN_E_FAIL : SKIN_S_OK;
}

}  // namespace

extern "C" {

std::int32_t SetSkin(SKIN_DLG_INFO* info, const char16_t* backgroundPath, const char16_t* buttonStripPath)
{
    if (!info || !info->buttons)
        return SKIN_E_FAIL;
    loadInto(info->background, backgroundPath);
    return loadInto(info->buttons->strip, buttonStripPath);
}

std::int32_t SkinDlg(SKIN_DLG_INFO* info)
{
    if (!info || !info->window || !info->buttons || info->savedProcedure)
        return 0;
    info->minHeight = std::max(info->minHeight, info->captionHeight + info->topBorder + info->bottomBorder);
    auto* hook = new quelm_skin::SkinWindowHook(info->window);
    info->savedProcedure = hook;
    hook->attach(*info);
    return 1;
}

void UnSkinDlg(SKIN_DLG_INFO* info)
{
    if (!info)
        return;
    auto* hook = static_cast<quelm_skin::SkinWindowHook*>(info->savedProcedure);
    if (hook) {
        hook->detach();
        delete hook;
        info->savedProcedure = nullptr;
    }
    delete info->frame;
    info->frame = nullptr;
    info->activeButton = nullptr;
    info->dragging = 0;
}

}  // extern "C"
