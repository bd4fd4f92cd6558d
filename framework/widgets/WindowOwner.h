#pragma once

class QWidget;

namespace desk {

// A window's owner: the window it reports to, which need not be its parent (a list
// adopted by a tab control still belongs to the pane around the tab control).
void setOwnerWindow(QWidget* window, QWidget* owner);
// The owner set for the window, or its parent when none is set.
QWidget* ownerWindow(const QWidget* window);

} // namespace desk
