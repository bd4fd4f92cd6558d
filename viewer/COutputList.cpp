/*
 * Implements the output pane's lists. Each is an unsorted list with both scroll bars that handles
 * copy, clear and hide commands. A mouse or keyboard request opens the output popup menu, and the
 * chosen commands come back to the list's runCommand. Hide reaches the dock pane registered as the
 * list's owner and the main frame's docking manager.
 */
#include "viewer/COutputList.h"

#include "framework/app/Application.h"
#include "framework/bars/PopupMenu.h"
#include "framework/core/CommandIds.h"
#include "framework/core/Resources.h"
#include "framework/docking/DockPane.h"
#include "framework/docking/DockingManager.h"
#include "framework/frame/MainFrame.h"
#include "framework/widgets/WindowOwner.h"
#include "viewer/MirocleIds.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <memory>

namespace {

// Sorted off, no notifications, no integral height, both scroll bars.
desk::ListBox::Options outputListOptions()
{
    desk::ListBox::Options options;
    options.sort = false;
    options.notify = false;
    options.integralHeight = false;
    options.horizontalScroll = true;
    options.verticalScroll = true;
    return options;
}

void showMessage(const char* text)
{
    // Without an application object the message is dropped silently.
    if (desk::Application* app = desk::Application::instance())
        app->messageBox(QString::fromLatin1(text));
}

} // namespace

COutputList::COutputList(QWidget* parent) : desk::ListBox(outputListOptions(), parent)
{
    onCommand(desk::ids::EditCopy, [this] { OnEditCopy(); });
    onCommand(desk::ids::EditClear, [this] { OnEditClear(); });
    onCommand(mirocle::ids::ViewOutputWindow, [this] { OnViewOutput(); });
}

COutputList::~COutputList() = default;

void COutputList::contextMenuEvent(QContextMenuEvent* event)
{
    // A request from the keyboard (Shift+F10, the Menu key) has no position of its own.
    OnContextMenu(event->reason() == QContextMenuEvent::Keyboard ? desk::PopupMenu::keyboardPosition()
                                                                 : event->globalPos());
}

void COutputList::OnContextMenu(const QPoint& screenPos)
{
    const std::unique_ptr<QMenu> menu(desk::Resources::instance().createPopupMenu(mirocle::ids::OutputPopupMenu, 0, this));
    desk::Application* app = desk::Application::instance();
    // Without the menu, the application or its main frame, no popup opens; focus still returns to
    // the list.
    if (!menu || !app || !app->mainFrame()) {
        setFocus();
        return;
    }
    // The popup's commands come to this list; the popup frees itself when it closes.
    desk::PopupMenu* popup = desk::PopupMenu::create(menu.get(), this, [this](int id) { runCommand(id); });
    // A popup that fails to be created returns without taking the focus back.
    if (!popup)
        return;
    popup->showAt(screenPos);
    // Focus returns to the list once the popup is shown.
    setFocus();
}

void COutputList::OnEditCopy()
{
    showMessage("Copy output");
}

void COutputList::OnEditClear()
{
    showMessage("Clear output");
}

void COutputList::OnViewOutput()
{
    // The pane comes from the owner window set on the list, not from its parent, which is the tab
    // control. Both the pane and the frame's docking manager must exist, or nothing happens.
    auto* pane = qobject_cast<desk::DockPane*>(desk::ownerWindow(this));
    auto* frame = qobject_cast<desk::MainFrame*>(window());
    desk::DockingManager* docking = frame ? desk::DockingManager::of(frame) : nullptr;
    if (!pane || !docking)
        return;
    // Focus moves to the frame before the pane holding this list is hidden.
    frame->setFocus();
    docking->showPane(pane, false, false, false);
    // The layout is recomputed so that the remaining panes take up the freed space.
    docking->recalcLayout();
}
