/*
 * Replaces the application's tooltips with rich text styled by widget kind. setParams stores
 * parameters for each kind it is given and, on its first call, installs an application-wide event
 * filter. eventFilter then takes each ToolTip event, gathers a label and a description, and asks
 * tooltipText to build the HTML; tooltipText picks the parameters through kindOf. A kind with no
 * stored parameters gets the TooltipParams defaults.
 */
#include "framework/bars/TooltipManager.h"

#include "framework/docking/PaneCaption.h"
#include "framework/look/LookManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QTabBar>
#include <QToolBar>
#include <QToolTip>

namespace desk {

TooltipManager& TooltipManager::instance()
{
    // The instance is allocated once on first use and is not freed here, so the filter it installs
    // keeps a live object.
    static TooltipManager* manager = new TooltipManager;
    return *manager;
}

void TooltipManager::setParams(Kinds kinds, const TooltipParams& params)
{
    // Each single-bit kind in the mask gets its own copy: All (0x1F) sets all five kinds, and a
    // later call overwrites only the kinds it names.
    for (Kind kind : {Default, Toolbar, Tab, Caption, Button}) {
        if (kinds & kind)
            m_params.insert(kind, params);
    }
    // The filter is installed only once, so repeated calls do not make it see each event twice.
    if (!m_installed) {
        qApp->installEventFilter(this);
        m_installed = true;
    }
}

TooltipManager::Kind TooltipManager::kindOf(const QWidget* widget)
{
    // Walks up from the widget to its top-level window, and the nearest tab bar, pane caption or
    // toolbar wins. A button inside a toolbar therefore counts as Toolbar, not Button.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QTabBar*>(w))
            return Tab;
        if (qobject_cast<const PaneCaption*>(w))
            return Caption;
        if (qobject_cast<const QToolBar*>(w))
            return Toolbar;
        if (w->isWindow())
            break;
    }
    // The widget's own type decides only when no such container lies below the window.
    return qobject_cast<const QAbstractButton*>(widget) ? Button : Default;
}

QString TooltipManager::tooltipText(const QWidget* widget, const QString& label, const QString& description) const
{
    // An empty label means no tooltip, even when a description exists.
    if (label.isEmpty())
        return QString();
    const TooltipParams p = params(kindOf(widget));
    const LookColors& c = LookManager::instance().colors();
    const QColor fill = p.fill.isValid() ? p.fill : c.menu;
    const QColor text = p.text.isValid() ? p.text : c.menuText;
    // Label and description are HTML-escaped before they are inserted, so markup in them shows as
    // plain text.
    QString html = QStringLiteral("<div style=\"background:%1;color:%2;\"><table width=\"%3\"><tr><td>")
                       .arg(fill.name(), text.name())
                       .arg(p.maxWidth);
    html += p.boldLabel ? QStringLiteral("<b>%1</b>").arg(label.toHtmlEscaped()) : label.toHtmlEscaped();
    // The description is dropped when it repeats the label, so a button whose status tip equals
    // its tooltip shows one line.
    if (p.showDescription && !description.isEmpty() && description != label)
        html += QStringLiteral("<br>") + description.toHtmlEscaped();
    return html + QStringLiteral("</td></tr></table></div>");
}

bool TooltipManager::eventFilter(QObject* watched, QEvent* event)
{
    // Events other than tooltips, and objects that are not widgets, pass through untouched.
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    QString label = widget->toolTip();
    QString description = widget->statusTip();
    // For a tab bar the label is the hovered tab's tooltip, or else its text. Off any tab it stays
    // empty and no tooltip shows.
    if (auto* bar = qobject_cast<QTabBar*>(widget)) {
        const int index = bar->tabAt(static_cast<QHelpEvent*>(event)->pos());
        label = index >= 0 ? bar->tabToolTip(index) : QString();
        if (label.isEmpty() && index >= 0)
            label = bar->tabText(index);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A toolbar button's description comes from the status tip of the action it displays. If
        // several actions match, the last one wins.
        if (auto* tool = qobject_cast<QToolBar*>(button->parentWidget())) {
            for (QAction* action : tool->actions()) {
                if (tool->widgetForAction(action) == button)
                    description = action->statusTip();
            }
        }
    }
    const QString text = tooltipText(widget, label, description);
    // Without text the event goes on to the widget unchanged.
    if (text.isEmpty())
        return QObject::eventFilter(watched, event);
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
    // Returning true consumes the event, so the widget's own tooltip does not also show.
    return true;
}

} // namespace desk
