/*
 * Keeps a toolbar's buttons as actions whose user-image index and appearance ride in dynamic
 * properties, and converts them to and from ToolBarCommand records for the profile, for drags and
 * for reset. The customize button's action is appended last and left out of every position count
 * through commandActions(). In a drag the source encodes a command and the target decodes and
 * inserts it. The drop action then tells the source whether to remove its own button. The
 * screen-tip and quick-customization switches are file-wide, shared by all toolbars.
 */
#include "framework/bars/CommandToolBar.h"

#include "framework/core/CommandAction.h"

#include <QActionEvent>
#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>

namespace desk {

namespace {

bool quickCustomizationOn = false;
bool screenTipsOn = true;
bool shortcutsInTips = false;

const char* userImageProperty = "deskUserImage";
const char* appearanceProperty = "deskAppearance";

ButtonAppearance appearanceFrom(int stored)
{
    // Clamps a stored number into the enum's range: a corrupt 7 becomes ImageAndText, and -2
    // becomes Default.
    return ButtonAppearance(qBound(0, stored, int(ButtonAppearance::ImageAndText)));
}

Qt::ToolButtonStyle buttonStyleOf(ButtonAppearance appearance, Qt::ToolButtonStyle barStyle)
{
    switch (appearance) {
    case ButtonAppearance::Image: return Qt::ToolButtonIconOnly;
    case ButtonAppearance::Text: return Qt::ToolButtonTextOnly;
    case ButtonAppearance::ImageAndText: return Qt::ToolButtonTextBesideIcon;
    case ButtonAppearance::Default: break;
    }
    // Default keeps the bar's own style, so such buttons follow later changes to it.
    return barStyle;
}

} // namespace

QByteArray CommandToolBar::encode(const ToolBarCommand& command)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << command.id << command.text << command.icon << command.userImage << int(command.appearance);
    return data;
}

bool CommandToolBar::decode(const QByteArray& data, ToolBarCommand& command)
{
    QDataStream in(data);
    int appearance = 0;
    in >> command.id >> command.text >> command.icon >> command.userImage >> appearance;
    command.appearance = appearanceFrom(appearance);
    // A truncated payload fails the stream status, and id 0, a separator, is refused too.
    return in.status() == QDataStream::Ok && command.id > 0;
}

QString CommandToolBar::toProfileText(const ToolBarCommand& command)
{
    // The icon is left out; a button with id 42, text "Save", no user image and the Default
    // appearance becomes "42\tSave\t-1\t0".
    return QStringLiteral("%1\t%2\t%3\t%4").arg(command.id).arg(command.text).arg(command.userImage)
        .arg(int(command.appearance));
}

ToolBarCommand CommandToolBar::fromProfileText(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char('\t'));
    ToolBarCommand command;
    command.id = fields.value(0).toInt();
    command.text = fields.value(1);
    // Missing fields fall back to an empty text, user image -1, and id and appearance 0.
    command.userImage = fields.value(2, QStringLiteral("-1")).toInt();
    command.appearance = appearanceFrom(fields.value(3).toInt());
    return command;
}

QString CommandToolBar::mimeType() { return QStringLiteral("application/x-desk-toolbar-command"); }
void CommandToolBar::enableQuickCustomization(bool on) { quickCustomizationOn = on; }
bool CommandToolBar::quickCustomization() { return quickCustomizationOn; }

void CommandToolBar::setScreenTips(bool show, bool withShortcuts)
{
    screenTipsOn = show;
    shortcutsInTips = withShortcuts;
}

QString CommandToolBar::screenTip(const QAction* action)
{
    if (!screenTipsOn)
        return QString();
    QString tip = action->toolTip();
    // Menu texts carry their shortcut after a tab ("&Open...\tCtrl+O").
    const QString shortcut = action->shortcut().isEmpty() ? action->text().section(QLatin1Char('\t'), 1)
                                                          : action->shortcut().toString(QKeySequence::NativeText);
    // An explicit shortcut wins over the one after the tab; with shortcuts on, "Open" with Ctrl+O
    // gives "Open (Ctrl+O)".
    if (shortcutsInTips && !shortcut.isEmpty())
        tip += QStringLiteral(" (%1)").arg(shortcut);
    return tip;
}

CommandToolBar::CommandToolBar(int id, const QString& name, bool userDefined, QWidget* parent)
    : QToolBar(name, parent)
    , m_id(id)
    , m_userDefined(userDefined)
{
    setObjectName(QStringLiteral("toolbar-%1").arg(id));
    setAcceptDrops(true);
    setIconSize(QSize(16, 16));
    // Queued: the toolbar's own buttons take its new style first, then buttons with a
    // look of their own get it back.
    connect(this, &QToolBar::toolButtonStyleChanged, this, [this] {
        for (QAction* action : commandActions())
            applyAppearance(action);
    }, Qt::QueuedConnection);
}

QList<QAction*> CommandToolBar::commandActions() const
{
    QList<QAction*> result = actions();
    // Without the customize action, every position counts only command buttons and separators.
    result.removeAll(m_customizeAction);
    return result;
}

QAction* CommandToolBar::addCommand(const ToolBarCommand& command, int position)
{
    const QList<QAction*> existing = commandActions();
    // An out-of-range position such as -1 inserts before the customize action, which ends the list
    // of commands; with no customize button the pointer is null and the action is appended.
    QAction* before = position >= 0 && position < existing.size() ? existing[position] : m_customizeAction;
    QAction* action = nullptr;
    if (command.id == 0) {
        action = new QAction(this);
        action->setSeparator(true);
    } else {
        action = makeCommandAction(command.id, command.text, this);
        action->setIcon(command.icon);
        // The mnemonic and the shortcut part are dropped: "&Open...\tCtrl+O" becomes "Open...".
        action->setToolTip(QString(command.text).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0));
        const int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { emit commandRequested(id); });
    }
    action->setProperty(userImageProperty, command.userImage);
    action->setProperty(appearanceProperty, int(command.appearance));
    insertAction(before, action);
    // The button widget exists only once the action is in the bar, so its style is applied after
    // insertAction().
    applyAppearance(action);
    emit commandsChanged();
    return action;
}

void CommandToolBar::removeCommandAt(int position)
{
    const QList<QAction*> existing = commandActions();
    if (position < 0 || position >= existing.size())
        return;
    removeAction(existing[position]);
    // Destruction waits for the event loop, since removal can happen during a drag started from
    // this button's own press.
    existing[position]->deleteLater();
    emit commandsChanged();
}

QList<ToolBarCommand> CommandToolBar::commands() const
{
    QList<ToolBarCommand> result;
    for (const QAction* action : commandActions()) {
        // Separators report id 0; the text and icon come from the live action.
        result << ToolBarCommand{action->isSeparator() ? 0 : commandIdOf(action), action->text(), action->icon(),
                                 action->property(userImageProperty).toInt(),
                                 appearanceFrom(action->property(appearanceProperty).toInt())};
    }
    return result;
}

void CommandToolBar::setCommands(const QList<ToolBarCommand>& commands)
{
    for (QAction* action : commandActions()) {
        removeAction(action);
        action->deleteLater();
    }
    for (const ToolBarCommand& command : commands)
        addCommand(command);
}

// Before markAsOriginal() the saved list is empty, so resetting clears the toolbar.
void CommandToolBar::resetToOriginal() { setCommands(m_original); }

void CommandToolBar::setButtonAppearance(int position, ButtonAppearance appearance, int userImage,
                                         const QIcon& image)
{
    const QList<QAction*> existing = commandActions();
    if (position < 0 || position >= existing.size() || existing[position]->isSeparator())
        return;
    QAction* action = existing[position];
    action->setProperty(appearanceProperty, int(appearance));
    // The index and picture change together, and only when both are given.
    if (userImage >= 0 && !image.isNull()) {
        action->setProperty(userImageProperty, userImage);
        action->setIcon(image);
    }
    applyAppearance(action);
    emit commandsChanged();
}

void CommandToolBar::applyAppearance(QAction* action)
{
    auto* button = qobject_cast<QToolButton*>(widgetForAction(action));
    if (!button)
        return;
    const ButtonAppearance appearance = appearanceFrom(action->property(appearanceProperty).toInt());
    button->setToolButtonStyle(buttonStyleOf(appearance, toolButtonStyle()));
}

void CommandToolBar::enableCustomizeButton(bool on, int commandId, const QString& label, bool quickCustomize)
{
    // A repeated call replaces the old button, so its command, label or menu style can change.
    if (m_customizeAction) {
        removeAction(m_customizeAction);
        delete m_customizeAction;
        m_customizeAction = nullptr;
        m_customizeButton = nullptr;
    }
    if (!on)
        return;
    m_customizeCommand = commandId;
    m_customizeLabel = label;
    m_quickCustomizeMenu = quickCustomize;
    m_customizeButton = new QToolButton(this);
    m_customizeButton->setObjectName(QStringLiteral("customizeButton"));
    m_customizeButton->setArrowType(Qt::DownArrow);
    m_customizeButton->setAutoRaise(true);
    m_customizeButton->setPopupMode(QToolButton::InstantPopup);
    m_customizeButton->setToolTip(tr("Toolbar Options"));
    auto* menu = new QMenu(m_customizeButton);
    m_customizeButton->setMenu(menu);
    // The menu is rebuilt at each opening, so its checks follow the buttons' current visibility.
    connect(menu, &QMenu::aboutToShow, this, &CommandToolBar::fillCustomizeMenu);
    m_customizeAction = addWidget(m_customizeButton);
}

void CommandToolBar::fillCustomizeMenu()
{
    QMenu* menu = m_customizeButton->menu();
    menu->clear();
    if (m_quickCustomizeMenu) {
        QMenu* buttons = menu->addMenu(tr("&Add or Remove Buttons"));
        for (QAction* action : commandActions()) {
            if (action->isSeparator())
                continue;
            QAction* toggle = buttons->addAction(action->icon(), action->text());
            toggle->setCheckable(true);
            toggle->setChecked(action->isVisible());
            // Hiding keeps the action in the toolbar, so commands() still lists it.
            connect(toggle, &QAction::toggled, action, &QAction::setVisible);
        }
    }
    // Parented to the menu, the entry is deleted by menu->clear() at the next opening.
    QAction* customize = makeCommandAction(m_customizeCommand, m_customizeLabel, menu);
    menu->addAction(customize);
    connect(customize, &QAction::triggered, this, [this] { emit commandRequested(m_customizeCommand); });
}

void CommandToolBar::actionEvent(QActionEvent* event)
{
    QToolBar::actionEvent(event);
    // Each new button reports to this filter for screen tips and Alt+drag; the customize button
    // does not.
    if (event->type() == QEvent::ActionAdded && event->action() != m_customizeAction) {
        if (QWidget* button = widgetForAction(event->action()))
            button->installEventFilter(this);
    }
}

bool CommandToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Consuming the event replaces the action's default tip with screenTip(), or with no tip at
    // all.
    if (event->type() == QEvent::ToolTip) {
        for (QAction* action : commandActions()) {
            if (widgetForAction(action) != watched)
                continue;
            const QString tip = screenTip(action);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, widgetForAction(action));
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && quickCustomizationOn) {
        auto* press = static_cast<QMouseEvent*>(event);
        // The press is consumed, so the button does not trigger when a drag starts.
        if (press->button() == Qt::LeftButton && (press->modifiers() & Qt::AltModifier)) {
            for (QAction* action : commandActions()) {
                if (widgetForAction(action) == watched && !action->isSeparator()) {
                    startButtonDrag(action);
                    return true;
                }
            }
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void CommandToolBar::startButtonDrag(QAction* action)
{
    // The record is found by position; value() yields an empty record, which decode() refuses, if
    // the action is missing.
    const ToolBarCommand command = commands().value(commandActions().indexOf(action));
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(mimeType(), encode(command));
    drag->setMimeData(data);
    if (QWidget* button = widgetForAction(action))
        drag->setPixmap(button->grab());
    const Qt::DropAction result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // Moved to another toolbar, or dropped away from every toolbar: the button goes.
    if (result == Qt::MoveAction || result == Qt::IgnoreAction) {
        // When the button is dropped on this same toolbar, the target reports Copy after moving
        // the button itself, so nothing is removed twice.
        removeCommandAt(commandActions().indexOf(action));
    }
}

int CommandToolBar::insertPositionAt(const QPoint& pos) const
{
    const QList<QAction*> existing = commandActions();
    for (int i = 0; i < existing.size(); ++i) {
        // The first button whose centre lies past the point wins: with centres at x=10 and x=34, a
        // drop at x=20 gives position 1.
        const QRect rect = actionGeometry(existing[i]);
        const bool before = orientation() == Qt::Horizontal ? pos.x() < rect.center().x()
                                                            : pos.y() < rect.center().y();
        if (before)
            return i;
    }
    return existing.size();
}

void CommandToolBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(mimeType()))
        event->acceptProposedAction();
}

void CommandToolBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(mimeType()))
        event->acceptProposedAction();
}

void CommandToolBar::dropEvent(QDropEvent* event)
{
    ToolBarCommand command;
    if (!decode(event->mimeData()->data(mimeType()), command))
        return;
    int position = insertPositionAt(event->position().toPoint());
    if (event->source() == this) {
        // Moved along this toolbar: take the old button out; the drag must not remove it again.
        const QList<ToolBarCommand> current = commands();
        for (int i = 0; i < current.size(); ++i) {
            if (current[i].id == command.id) {
                removeCommandAt(i);
                // Removing an earlier button shifts the later ones left, so moving the button at 1
                // to position 4 inserts it at 3.
                if (i < position)
                    --position;
                break;
            }
        }
        // Copy tells startButtonDrag() that the move is done, so the new button stays.
        event->setDropAction(Qt::CopyAction);
    } else {
        // A drag from another command toolbar reports Move so that toolbar drops its button; other
        // sources get Copy.
        event->setDropAction(qobject_cast<CommandToolBar*>(event->source()) ? Qt::MoveAction : Qt::CopyAction);
    }
    addCommand(command, position);
    event->accept();
}

} // namespace desk
