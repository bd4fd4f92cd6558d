/*
 * Sets the application's wait override cursor on construction and restores it on destruction.
 */
#include "framework/core/WaitCursor.h"

#include <QApplication>

namespace desk {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace desk
