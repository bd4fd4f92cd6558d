/*
 * Builds a QDockWidget from an Options value, turning its styles and gripper flag into dock
 * features and a title widget. When a caption exists, its close button closes the pane and its pin
 * button emits pinToggled. Double-clicking the caption toggles floating. The pane records its size
 * only while docked, so an auto-hidden pane can slide out at that size. The auto-hidden flag
 * changes only through setAutoHiddenState, which the docking manager calls.
 */
#include "framework/docking/DockPane.h"

#include "framework/docking/PaneCaption.h"

#include <QEvent>
#include <QResizeEvent>

namespace desk {

DockPane::DockPane(const Options& options, QWidget* parent)
    : QDockWidget(options.caption, parent)
    , m_options(options)
    , m_dockedSize(options.initialRect.size())
{
    // Named from the id, so id 3 gives "pane-3".
    setObjectName(QStringLiteral("pane-%1").arg(options.id));
    DockWidgetFeatures allowed = QDockWidget::DockWidgetMovable;
    if (options.styles & CanFloat)
        allowed |= QDockWidget::DockWidgetFloatable;
    if (options.styles & CanClose)
        allowed |= QDockWidget::DockWidgetClosable;
    // Without a gripper the pane cannot be moved, even though Movable was set first.
    if (!options.gripper)
        allowed &= ~QDockWidget::DockWidgetMovable;
    setFeatures(allowed);
    setAllowedAreas(Qt::AllDockWidgetAreas);

    if (options.gripper) {
        m_caption = new PaneCaption(this);
        // The pin button appears only with CanAutoHide, and the close button only with CanClose.
        m_caption->setButtons(options.styles & CanAutoHide, options.styles & CanClose);
        connect(m_caption, &PaneCaption::closeClicked, this, &QDockWidget::close);
        connect(m_caption, &PaneCaption::pinClicked, this, [this] { emit pinToggled(this); });
        connect(m_caption, &PaneCaption::doubleClicked, this, [this] {
            // An auto-hidden pane is skipped here, because it stays floating while it sits on a
            // strip.
            if (features() & QDockWidget::DockWidgetFloatable && !m_autoHidden)
                setFloating(!isFloating());
        });
        setTitleBarWidget(m_caption);
    } else {
        // An empty widget replaces the default title bar.
        setTitleBarWidget(new QWidget(this));   // no caption: nothing to drag it by
    }
    if (!options.initialRect.isEmpty())
        resize(options.initialRect.size());
}

void DockPane::setContent(QWidget* content)
{
    setWidget(content);
    // A pane without CanResize fixes its content to the initial size.
    if (!(m_options.styles & CanResize) && !m_options.initialRect.isEmpty())
        content->setFixedSize(m_options.initialRect.size());
}

void DockPane::setSmallIcon(const QIcon& icon)
{
    setWindowIcon(icon);
    if (m_caption)
        m_caption->setIcon(icon);
}

void DockPane::setAutoHiddenState(bool hidden)
{
    m_autoHidden = hidden;
    if (m_caption)
        m_caption->setPinned(!hidden);
}

void DockPane::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    // Only visible, docked sizes are recorded. Floating or slid-out geometry would otherwise
    // replace the size that is restored on redocking.
    if (!isFloating() && !m_autoHidden && isVisible())
        m_dockedSize = event->size();
}

} // namespace desk
