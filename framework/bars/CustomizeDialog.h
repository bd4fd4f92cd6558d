#pragma once

#include "framework/bars/CommandToolBar.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QKeySequence;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QMainWindow;
class QMenu;
class QPushButton;
class QTabWidget;

namespace desk {

class CustomMenus;
class KeyboardManager;
class ToolBarManager;

// The customise dialog: commands (dragged onto toolbars and menus), toolbars (show, new,
// rename, delete, reset, button appearance), keyboard (keys per command), menus (commands
// added by dragging, removed, reset) and options. It is modeless and frees itself when closed.
class CustomizeDialog : public QDialog {
    Q_OBJECT
public:
    enum Flag { MenuShadows = 0x1, TextLabels = 0x2, MenuAnimations = 0x4, NoHelp = 0x8 };
    Q_DECLARE_FLAGS(Flags, Flag)

    // Commands are taken from the frame's menus when autoSetFromMenus is set.
    CustomizeDialog(QMainWindow* frame, bool autoSetFromMenus, Flags flags,
                    const QList<QWidget*>& extraPages = {});

    void enableUserDefinedToolbars(bool on);
    // Where the menus come from: the frame's menu bar unless set.
    void setMenuSource(QWidget* source);
    void addCommand(const QString& category, int id, const QString& text, const QIcon& icon = QIcon());
    // Shows the dialog without blocking.
    void create();

    QTabWidget* pages() const { return m_pages; }
    QStringList categories() const;
    QList<int> commandsIn(const QString& category) const;

    // What the toolbar page's buttons do, after asking for a name where needed.
    CommandToolBar* newToolbar(const QString& name);
    bool renameToolbar(CommandToolBar* toolBar, const QString& name);
    bool deleteToolbar(CommandToolBar* toolBar);
    void resetToolbar(CommandToolBar* toolBar);
    QListWidget* toolbarList() const { return m_toolbarList; }

    // The toolbar page's button appearance: image, text or both; a user image by index.
    bool setButtonAppearance(CommandToolBar* toolBar, int position, ButtonAppearance appearance,
                             int userImage = -1);
    QListWidget* buttonList() const { return m_buttonList; }
    QListWidget* userImageList() const { return m_userImageList; }

    // The menu page: the menu chosen for editing and its items (a drop target for commands).
    QComboBox* menuChoice() const { return m_menuChoice; }
    QMenu* selectedMenu() const;
    QListWidget* menuItemList() const { return m_menuItems; }

signals:
    void helpRequested();

private:
    struct Command {
        QString category;
        int id;
        QString text;
        QIcon icon;
    };
    QWidget* buildCommandsPage();
    QWidget* buildToolbarsPage();
    QWidget* buildKeyboardPage();
    QWidget* buildMenusPage();
    QWidget* buildOptionsPage();
    void collectFromMenus(QWidget* owner, const QString& category);
    void showCategory(QListWidget* list, const QString& category) const;
    void fillToolbarList();
    CommandToolBar* selectedToolbar() const;
    void updateToolbarButtons();
    void showKeysOfSelected();
    void showOwnerOfNewKey();
    int selectedKeyTable() const;
    int selectedKeyboardCommand() const;
    QKeySequence newKey() const;
    QString commandName(int id) const;
    void applyOptions();
    QWidget* buildAppearanceBox(QWidget* page);
    void fillButtonList();
    void showAppearanceOfSelectedButton();
    void applyChosenAppearance();
    void collectMenuChoices(QWidget* owner);
    void showItemsOfSelectedMenu();

    QMainWindow* m_frame;
    ToolBarManager* m_toolBars;
    KeyboardManager* m_keyboard;
    CustomMenus* m_menus;
    Flags m_flags;
    bool m_autoSetFromMenus;
    bool m_userToolbars = false;
    QPointer<QWidget> m_menuSource;
    QList<Command> m_commands;
    QList<QWidget*> m_extraPages;

    QTabWidget* m_pages = nullptr;
    QListWidget* m_categoryList = nullptr;
    QListWidget* m_commandList = nullptr;
    QListWidget* m_toolbarList = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_renameButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QCheckBox* m_textLabels = nullptr;
    QListWidget* m_buttonList = nullptr;
    QButtonGroup* m_appearance = nullptr;
    QListWidget* m_userImageList = nullptr;
    QComboBox* m_menuChoice = nullptr;
    QListWidget* m_menuItems = nullptr;
    QList<QPointer<QMenu>> m_menuChoices;
    QComboBox* m_keyTable = nullptr;
    QComboBox* m_keyCategory = nullptr;
    QListWidget* m_keyCommands = nullptr;
    QListWidget* m_currentKeys = nullptr;
    QKeySequenceEdit* m_newKey = nullptr;
    QLabel* m_keyOwner = nullptr;
    QCheckBox* m_recentFirst = nullptr;
    QCheckBox* m_fullAfterDelay = nullptr;
    QCheckBox* m_largeIcons = nullptr;
    QCheckBox* m_screenTips = nullptr;
    QCheckBox* m_shortcutsInTips = nullptr;
    QCheckBox* m_animations = nullptr;
    QCheckBox* m_shadows = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CustomizeDialog::Flags)

} // namespace desk
