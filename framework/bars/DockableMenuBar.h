#pragma once

#include <QList>
#include <QPointer>
#include <QAction>
#include <QToolBar>

class QHelpEvent;
class QMenu;
class QMimeData;
class QToolButton;

namespace desk {

class MenuBarNavigation;

// A menu bar that docks like a toolbar on any side of the frame or floats. It shows
// the top-level items of its source (a menu, or a hidden QMenuBar that the frame fills)
// and follows the source when its items change, for instance when the frame shows
// another document type's menu. A command dragged from the customise dialog onto an
// item joins that item's menu (when the frame keeps the user's menu changes). It is navigated
// like a menu bar (MenuBarNavigation); an item's tooltip shows beside its menu.
class DockableMenuBar : public QToolBar {
    Q_OBJECT
public:
    enum PaneStyleFlag {
        Gripper = 0x1,       // the bar can be dragged by its gripper
        SizeDynamic = 0x2,   // a docked bar too narrow for its items wraps them onto more rows
        Tooltips = 0x4,      // items show tooltips
        FlyBy = 0x8,         // hovered menu items show their prompt in the status bar
    };
    Q_DECLARE_FLAGS(PaneStyle, PaneStyleFlag)

    explicit DockableMenuBar(QWidget* parent = nullptr);

    void setPaneStyle(PaneStyle style);
    PaneStyle paneStyle() const { return m_style; }

    // The source's items become the bar's items; the bar does not own the source.
    void setSource(QWidget* source);
    QWidget* source() const { return m_source; }
    QList<QToolButton*> itemButtons() const { return m_buttons; }
    // Builds the items from the source now (the bar also does so after the source changes).
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applyStyle();
    void updateWrapWidth();
    void sendPrompt(const QString& prompt);
    void forwardChoice(QAction* action);
    bool showItemTip(QMenu* menu, QHelpEvent* help);
    // The menu of the item under pos that can take a dropped command, or null.
    QMenu* dropTargetAt(const QPoint& pos, const QMimeData* data) const;

    PaneStyle m_style = Gripper;
    QPointer<QWidget> m_source;
    QList<QToolButton*> m_buttons;
    QWidget* m_items = nullptr;   // holds the item buttons and lays them out in rows
    bool m_rebuildPending = false;
    QPointer<QAction> m_barHeard;
    MenuBarNavigation* m_navigation;
    bool m_placingTip = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DockableMenuBar::PaneStyle)

} // namespace desk
