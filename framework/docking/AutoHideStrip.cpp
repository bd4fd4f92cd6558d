/*
 * Makes a toolbar for one frame side with one StripTab button per pane, with m_buttons mapping
 * each pane to its button. The strip shows itself when a pane is added and hides once its last
 * pane is removed. Clicks are reported as paneClicked, and mouse entry, seen through this strip's
 * event filter, as paneHovered. The strip never slides panes itself. Tabs on the left and right
 * strips paint rotated, so their captions read downwards.
 */
#include "framework/docking/AutoHideStrip.h"

#include "framework/docking/DockPane.h"

#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace desk {

namespace {

// A pane's tab on the strip; on the left and right strips its caption runs downwards.
class StripTab : public QToolButton {
public:
    StripTab(bool upright, QWidget* parent)
        : QToolButton(parent)
        , m_upright(upright)
    {
    }

    QSize sizeHint() const override
    {
        // An upright tab swaps the normal hint, so an 80x22 hint becomes 22x80.
        return m_upright ? QToolButton::sizeHint().transposed() : QToolButton::sizeHint();
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_upright) {
            QToolButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Drawn lying down, then turned a quarter clockwise into the upright button.
        painter.translate(width(), 0);
        painter.rotate(90);
        // After translating to the top-right corner and rotating, x runs down the widget. The
        // control is therefore laid out height-by-width and fills the upright button.
        option.rect = QRect(0, 0, height(), width());
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }

private:
    bool m_upright;
};

} // namespace

AutoHideStrip::AutoHideStrip(Qt::DockWidgetArea side, QWidget* parent)
    : QToolBar(parent)
    , m_side(side)
{
    static const QMap<Qt::DockWidgetArea, QString> names = {
        {Qt::LeftDockWidgetArea, QStringLiteral("left")},
        {Qt::RightDockWidgetArea, QStringLiteral("right")},
        {Qt::TopDockWidgetArea, QStringLiteral("top")},
        {Qt::BottomDockWidgetArea, QStringLiteral("bottom")},
    };
    // The name comes from the side, for example "autoHideStrip-left"; a side not listed leaves the
    // suffix empty.
    setObjectName(QStringLiteral("autoHideStrip-%1").arg(names.value(side)));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Not a toolbar the user manages: it comes and goes with its panes.
    toggleViewAction()->setVisible(false);
    // Stays hidden until addPane gives it a tab.
    hide();
}

void AutoHideStrip::addPane(DockPane* pane)
{
    // A pane already on the strip is ignored, so it never gets two tabs.
    if (m_buttons.contains(pane))
        return;
    // Tabs on the vertical sides are upright.
    auto* button = new StripTab(m_side == Qt::LeftDockWidgetArea || m_side == Qt::RightDockWidgetArea, this);
    button->setText(pane->windowTitle());
    button->setIcon(pane->windowIcon());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // Routes the button's Enter events to eventFilter, which turns them into paneHovered.
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, [this, pane] { emit paneClicked(pane); });
    addWidget(button);
    m_buttons.insert(pane, button);
    // Adding the first pane makes the strip appear.
    show();
}

void AutoHideStrip::removePane(DockPane* pane)
{
    // take both unmaps the pane and returns null for a pane that was never added.
    QToolButton* button = m_buttons.take(pane);
    if (!button)
        return;
    // addWidget wrapped the button in an action, and removing that action takes the button out of
    // the toolbar's layout.
    for (QAction* action : actions()) {
        if (widgetForAction(action) == button)
            removeAction(action);
    }
    // Deletion waits for the event loop, so a call that arrives from the button's own signal
    // finishes first.
    button->deleteLater();
    setVisible(!m_buttons.isEmpty());
}

bool AutoHideStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        // The map is keyed by pane, so finding the pane for a button needs a scan over the values.
        for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
            if (it.value() == watched)
                emit paneHovered(it.key());
        }
    }
    return QToolBar::eventFilter(watched, event);
}

} // namespace desk
