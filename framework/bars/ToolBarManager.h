#pragma once

#include "framework/bars/CommandToolBar.h"

#include <QList>
#include <QObject>

#include <functional>

class QMainWindow;

namespace desk {

class ToolBarImages;

// What the user chose on the customise dialog's options and menus pages.
struct MenuOptions {
    bool recentlyUsedFirst = false;   // personalised menus: basic and recently used commands first
    bool fullMenusAfterDelay = true;
    bool largeIcons = false;
    bool screenTips = true;
    bool shortcutsInTips = false;
    bool menuAnimations = false;
    bool menuShadows = true;

    bool operator==(const MenuOptions& other) const;
};

// A frame's toolbars: the built-in ones and up to ten user-defined ones with ids from
// a reserved range. A new user-defined toolbar is asked of the frame through its
// create handler (which may add to what the base creation does); commands of every
// toolbar go to the frame's command route. One per frame, a child of it.
class ToolBarManager : public QObject {
    Q_OBJECT
public:
    static constexpr int maxUserToolbars = 10;
    using CreateHandler = std::function<CommandToolBar*(const QString& name, int id)>;
    using Route = std::function<void(int commandId)>;

    explicit ToolBarManager(QMainWindow* frame);
    static ToolBarManager* of(const QWidget* frame);

    QMainWindow* frame() const { return m_frame; }

    // Reserves the ids; false when the range is empty or holds more than ten ids.
    bool initUserToolbars(int firstId, int lastId);
    int firstUserId() const { return m_firstUserId; }
    int lastUserId() const { return m_lastUserId; }

    void setCreateHandler(CreateHandler handler) { m_createHandler = std::move(handler); }
    void setCommandRoute(Route route) { m_route = std::move(route); }

    // Adds a built-in toolbar; its buttons become its reset state.
    void addToolBar(CommandToolBar* toolBar, Qt::ToolBarArea area = Qt::TopToolBarArea);
    // The frame's notification for a new user-defined toolbar: the create handler, or
    // the base creation when there is none. Null when all ids are taken.
    CommandToolBar* requestNewToolbar(const QString& name);
    // The base creation: an empty user-defined toolbar with the first free id, shown
    // on the top of the frame. Null when all ids are taken (or id is taken or out of range).
    CommandToolBar* createUserToolbar(const QString& name, int id = 0);
    bool deleteUserToolbar(CommandToolBar* toolBar);
    void renameToolbar(CommandToolBar* toolBar, const QString& name);

    QList<CommandToolBar*> toolBars() const;
    QList<CommandToolBar*> userToolbars() const;
    CommandToolBar* userToolbarByIndex(int index) const;
    CommandToolBar* toolBar(int id) const;
    int nextFreeUserId() const;

    // Button images for user-defined toolbars (not owned).
    void setUserImages(ToolBarImages* images) { m_userImages = images; }
    ToolBarImages* userImages() const { return m_userImages; }

    // The commands that personalised menus always show.
    void setBasicCommands(const QList<int>& ids) { m_basicCommands = ids; }
    QList<int> basicCommands() const { return m_basicCommands; }
    bool isBasicCommand(int id) const { return m_basicCommands.contains(id); }

    void setMenuOptions(const MenuOptions& options);
    const MenuOptions& menuOptions() const { return m_menuOptions; }

signals:
    void toolbarCreated(CommandToolBar* toolBar);
    void toolbarDeleted(int id);

private:
    void adopt(CommandToolBar* toolBar);

    QMainWindow* m_frame;
    int m_firstUserId = 0;
    int m_lastUserId = -1;
    CreateHandler m_createHandler;
    Route m_route;
    ToolBarImages* m_userImages = nullptr;
    QList<int> m_basicCommands;
    MenuOptions m_menuOptions;
};

} // namespace desk
