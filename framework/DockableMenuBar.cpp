#include "framework/DockableMenuBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStatusTipEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

namespace desk {

DockableMenuBar::DockableMenuBar(QWidget* parent)
    : QToolBar(tr("Menu Bar"), parent)
{
    setObjectName(QStringLiteral("menuBar"));
    setAllowedAreas(Qt::AllToolBarAreas);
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
    for (QToolButton* button : m_buttons) {
        if (QMenu* popup = button->menu())
            popup->setToolTipsVisible(m_style.testFlag(Tooltips));
    }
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
    clear();
    m_buttons.clear();
    m_rebuildPending = false;
    if (!m_source)
        return;
    for (QAction* item : m_source->actions()) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        auto* button = new QToolButton(this);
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
        addWidget(button);
        m_buttons << button;
    }
    applyStyle();
}

void DockableMenuBar::forwardChoice(QAction* action)
{
    // A menu opened from here is not the menu bar's popup, so the bar may not hear of the
    // choice; tell it once the choice is over, unless it heard of it after all.
    QPointer<QAction> chosen = action;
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
    } else if (type == QEvent::StatusTip && watched != window()) {
        return true;   // prompts reach the frame through sendPrompt only
    }
    return QToolBar::eventFilter(watched, event);
}

} // namespace desk
