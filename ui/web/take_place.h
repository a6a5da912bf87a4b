#pragma once
// How a view made later takes the place a window kept for it.
#include <QLayout>
#include <QWidget>

namespace web {

// The view gets the placeholder's parent, geometry and layout slot; the placeholder goes.
inline void TakePlace(QWidget* view, QWidget* placeholder)
{
    QWidget* parent = placeholder->parentWidget();
    view->setParent(parent);
    view->setGeometry(placeholder->geometry());
    if (parent && parent->layout())
        delete parent->layout()->replaceWidget(placeholder, view, Qt::FindChildrenRecursively);
    delete placeholder;
}

}  // namespace web
