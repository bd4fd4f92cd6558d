#include "framework/bars/DockableMenuBar.h"

#include "framework/bars/CommandToolBar.h"
#include "framework/bars/CustomMenus.h"
#include "framework/bars/MenuBarNavigation.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QDropEvent>
#include <QMimeData>
#include <QLayout>
#include <QStyle>
#include <QEvent>
#include <QStatusTipEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

namespace desk {

namespace {

// The menu bar's items in a row, or a column while the bar stands upright; with a
// width to keep within, the row wraps onto as many rows as it needs.
class MenuItemsPanel : public QWidget {
public:
    explicit MenuItemsPanel(QToolBar* bar)
        : QWidget(bar)
        , m_bar(bar)
    {
        connect(bar, &QToolBar::orientationChanged, this, [this] { updateGeometry(); });
    }

    void setWrapWidth(int width)
    {
        if (width == m_wrapWidth)
            return;
        m_wrapWidth = width;
        updateGeometry();
    }

    QSize sizeHint() const override { return arrange(m_wrapWidth, false); }
    // As narrow as its widest item, so that the frame may shrink and the items wrap.
    QSize minimumSizeHint() const override { return arrange(1, false).boundedTo(sizeHint()); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Other toolbars on the bar's line may leave it less room than the frame's width:
        // wrap within the room it got.
        if (arrange(width(), true).height() > height() && width() < m_wrapWidth)
            setWrapWidth(width());
    }
    void childEvent(QChildEvent* event) override
    {
        QWidget::childEvent(event);
        updateGeometry();
    }

private:
    QList<QWidget*> items() const { return findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly); }

    // Places the items (or only measures them) within the width; gives the size they take.
    QSize arrange(int width, bool place) const
    {
        const bool upright = m_bar->orientation() == Qt::Vertical;
        int x = 0, y = 0, rowHeight = 0, widest = 0;
        for (QWidget* item : items()) {
            const QSize hint = item->sizeHint();
            if (upright) {
                if (place)
                    item->setGeometry(0, y, qMax(hint.width(), this->width()), hint.height());
                y += hint.height();
                widest = qMax(widest, hint.width());
                continue;
            }
            if (x > 0 && x + hint.width() > width) {
                y += rowHeight;
                x = rowHeight = 0;
            }
            if (place)
                item->setGeometry(x, y, hint.width(), hint.height());
            x += hint.width();
            rowHeight = qMax(rowHeight, hint.height());
            widest = qMax(widest, x);
        }
        return upright ? QSize(widest, y) : QSize(widest, y + rowHeight);
    }

    QToolBar* m_bar;
    int m_wrapWidth = QWIDGETSIZE_MAX;
};

} // namespace

DockableMenuBar::DockableMenuBar(QWidget* parent)
    : QToolBar(tr("Menu Bar"), parent)
    , m_navigation(new MenuBarNavigation(this, parent))
{
    setObjectName(QStringLiteral("menuBar"));
    setAllowedAreas(Qt::AllToolBarAreas);
    setAcceptDrops(true);
    if (parent)
        parent->installEventFilter(this);   // the frame's width sets where items wrap
    connect(this, &QToolBar::topLevelChanged, this, &DockableMenuBar::updateWrapWidth);
    connect(this, &QToolBar::orientationChanged, this, &DockableMenuBar::updateWrapWidth);
    applyStyle();
}

void DockableMenuBar::setPaneStyle(PaneStyle style)
{
    m_style = style;
    applyStyle();
}

void DockableMenuBar::applyStyle()
{
    setMovable(m_style.testFlag(Gripper));
    updateWrapWidth();
    for (QToolButton* button : m_buttons) {
        if (QMenu* popup = button->menu())
            popup->setToolTipsVisible(m_style.testFlag(Tooltips));
    }
}

void DockableMenuBar::updateWrapWidth()
{
    auto* panel = static_cast<MenuItemsPanel*>(m_items);
    if (!panel)
        return;
    // Only a bar docked along the frame's width wraps; a floating bar keeps one row.
    const QWidget* frame = parentWidget();
    if (!m_style.testFlag(SizeDynamic) || isFloating() || !frame || orientation() != Qt::Horizontal) {
        panel->setWrapWidth(QWIDGETSIZE_MAX);
        return;
    }
    const int handle = isMovable() ? style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, this) : 0;
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this)
                             + style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this) + layout()->spacing());
    panel->setWrapWidth(qMax(1, frame->width() - handle - margins - 8));
}

void DockableMenuBar::setSource(QWidget* source)
{
    if (m_source)
        m_source->removeEventFilter(this);
    m_source = source;
    if (m_source)
        m_source->installEventFilter(this);   // follows items added or removed later
    if (auto* bar = qobject_cast<QMenuBar*>(source))
        connect(bar, &QMenuBar::triggered, this, [this](QAction* action) { m_barHeard = action; });
    rebuild();
}

void DockableMenuBar::rebuild()
{
    clear();   // also deletes the panel with the old buttons
    m_buttons.clear();
    m_items = nullptr;
    m_rebuildPending = false;
    if (!m_source)
        return;
    auto* panel = new MenuItemsPanel(this);
    m_items = panel;
    for (QAction* item : m_source->actions()) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        auto* button = new QToolButton(panel);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        if (QMenu* popup = item->menu()) {
            button->setText(item->text());
            button->setMenu(popup);
            button->setPopupMode(QToolButton::InstantPopup);
            popup->installEventFilter(this);
            // Prompts go to the frame, which shows them in its status bar.
            disconnect(popup, nullptr, this, nullptr);
            connect(popup, &QMenu::hovered, this, [this](QAction* action) { sendPrompt(action->statusTip()); });
            connect(popup, &QMenu::aboutToHide, this, [this] { sendPrompt(QString()); });
            connect(popup, &QMenu::triggered, this, &DockableMenuBar::forwardChoice);
        } else {
            button->setDefaultAction(item);
        }
        button->installEventFilter(this);   // hovered items send their prompts to the button
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        m_buttons << button;
    }
    addWidget(panel);
    m_navigation->setItems(m_buttons);
    applyStyle();
}

void DockableMenuBar::forwardChoice(QAction* action)
{
    // A menu opened from here is not the menu bar's popup, so the bar may not hear of the
    // choice; tell it once the choice is over, unless it heard of it after all.
    QPointer<QAction> chosen = action;
    m_navigation->leaveKeyboardMode();
    QTimer::singleShot(0, this, [this, chosen] {
        auto* bar = qobject_cast<QMenuBar*>(m_source.data());
        if (bar && chosen && m_barHeard != chosen)
            emit bar->triggered(chosen);
        m_barHeard = nullptr;
    });
}

void DockableMenuBar::sendPrompt(const QString& prompt)
{
    if (!m_style.testFlag(FlyBy) || !window())
        return;
    QStatusTipEvent tip(prompt);
    QCoreApplication::sendEvent(window(), &tip);
}

bool DockableMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_source && (type == QEvent::ActionAdded || type == QEvent::ActionRemoved
                                || type == QEvent::ActionChanged)) {
        // One rebuild after the source has been filled, not one per item.
        if (!m_rebuildPending) {
            m_rebuildPending = true;
            QTimer::singleShot(0, this, &DockableMenuBar::rebuild);
        }
    } else if (watched == parentWidget() && type == QEvent::Resize) {
        updateWrapWidth();
    } else if (type == QEvent::StatusTip && watched != window()) {
        return true;   // prompts reach the frame through sendPrompt only
    } else if (type == QEvent::ToolTip && !m_placingTip && m_style.testFlag(Tooltips)) {
        if (auto* menu = qobject_cast<QMenu*>(watched))
            return showItemTip(menu, static_cast<QHelpEvent*>(event));
    }
    return QToolBar::eventFilter(watched, event);
}

// The menu shows its item's tooltip, which then moves beside the menu, level with the item:
// at the pointer it would cover the item below.
bool DockableMenuBar::showItemTip(QMenu* menu, QHelpEvent* help)
{
    m_placingTip = true;
    QCoreApplication::sendEvent(menu, help);
    m_placingTip = false;
    QAction* item = menu->actionAt(help->pos());
    QWidget* tip = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel") && window->isVisible())
            tip = window;
    }
    if (!item || !tip)
        return true;
    const QRect menuOnScreen(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    QPoint at(menuOnScreen.right() + 1, menuOnScreen.top() + menu->actionGeometry(item).top());
    if (at.x() + tip->width() > menu->screen()->availableGeometry().right())
        at.setX(menuOnScreen.left() - tip->width());
    tip->move(at);
    return true;
}

// The frame stays the parent while the bar floats; window() would be the bar itself then.
QMenu* DockableMenuBar::dropTargetAt(const QPoint& pos, const QMimeData* data) const
{
    if (!data->hasFormat(CommandToolBar::mimeType()) || !CustomMenus::of(parentWidget()))
        return nullptr;
    for (QToolButton* button : m_buttons) {
        if (QRect(button->mapTo(this, QPoint()), button->size()).contains(pos))
            return button->menu();
    }
    return nullptr;
}

void DockableMenuBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted anywhere on the bar, so that the drag may travel along it to an item.
    if (event->mimeData()->hasFormat(CommandToolBar::mimeType()) && CustomMenus::of(parentWidget()))
        event->acceptProposedAction();
}

void DockableMenuBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (dropTargetAt(event->position().toPoint(), event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DockableMenuBar::dropEvent(QDropEvent* event)
{
    QMenu* menu = dropTargetAt(event->position().toPoint(), event->mimeData());
    ToolBarCommand command;
    if (!menu || !CommandToolBar::decode(event->mimeData()->data(CommandToolBar::mimeType()), command))
        return;
    CustomMenus::of(parentWidget())->addCommand(menu, command);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace desk
