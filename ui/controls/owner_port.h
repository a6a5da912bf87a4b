#pragma once
// Where a window that still owns a platform::MessagePort publishes the port's handle
// (publishMessagePort), and how a widget inside it finds the nearest published one
// (ownerMessagePort). The controls of this folder report through their signals instead.
#include "platform/messages.h"

class QWidget;

inline constexpr char kMessagePortProperty[] = "messagePort";

void publishMessagePort(QWidget* window, platform::WindowHandle port);

// 0 when no ancestor published a port.
platform::WindowHandle ownerMessagePort(const QWidget* control);
