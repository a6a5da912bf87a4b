#pragma once
// How a control finds the window it reports to.
//
// A window that owns a platform::MessagePort publishes the port's handle on its widget with
// publishMessagePort(); a control that posts or sends to "its parent window" uses the nearest
// ancestor widget that published one (ownerMessagePort), unless it was given an owner
// explicitly.
#include "platform/messages.h"

class QWidget;

inline constexpr char kMessagePortProperty[] = "messagePort";

void publishMessagePort(QWidget* window, platform::WindowHandle port);

// 0 when no ancestor published a port.
platform::WindowHandle ownerMessagePort(const QWidget* control);
