/*
 * Uses a dynamic property on a window to publish a message port handle, and walks up the widget
 * parents to find the nearest one.
 */
#include "ui/controls/owner_port.h"

#include <QVariant>
#include <QWidget>

void publishMessagePort(QWidget* window, platform::WindowHandle port)
{
    window->setProperty(kMessagePortProperty, QVariant::fromValue<quint64>(port));
}

platform::WindowHandle ownerMessagePort(const QWidget* control)
{
    // The search begins at the control's parent, so a port published on the control itself is
    // skipped. A null control finds nothing.
    for (const QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        const QVariant port = w->property(kMessagePortProperty);
        if (port.isValid())
            return port.value<quint64>();
    }
    return 0;
}
