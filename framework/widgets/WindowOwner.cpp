/*
 * Records a window's owner as a guarded pointer in a dynamic property. When none was set, or the
 * owner has since been deleted, the owner is the window's parent widget.
 */
#include "framework/widgets/WindowOwner.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace desk {

namespace {
const char* const ownerProperty = "fwOwnerWindow";
}

void setOwnerWindow(QWidget* window, QWidget* owner)
{
    window->setProperty(ownerProperty, QVariant::fromValue(QPointer<QWidget>(owner)));
}

QWidget* ownerWindow(const QWidget* window)
{
    const QVariant value = window->property(ownerProperty);
    if (value.isValid()) {
        if (QWidget* owner = value.value<QPointer<QWidget>>())
            return owner;
    }
    return window->parentWidget();
}

} // namespace desk
