#pragma once
// Where a point of a skinned window lies: the non-client hit codes.
#include "skinlib/frame_edges.h"
#include "skinlib/quelm_skin.h"

#include <QPoint>

namespace quelm_skin {

// clientPoint is relative to the client area's top-left corner; sizes come from the
// painted size. Sizing codes become HTBORDER without a thick frame.
int hitTest(const SKIN_DLG_INFO& info, QPoint clientPoint, bool thickFrame);

// Index of the button under the point (client coordinates), skipping hidden ones; -1 for none.
int buttonAt(const SKIN_DLG_INFO& info, QPoint clientPoint);

QPoint clientOrigin(const SKIN_DLG_INFO& info);

}  // namespace quelm_skin
