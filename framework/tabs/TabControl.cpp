/*
 * Shows one page at a time in a stacked widget, chosen through a styled tab bar. m_tabs matches
 * the bar's tabs index for index, so every insert, remove and move updates both. A detached tab's
 * entry moves to m_detached while its page sits in a floating tool window. Closing that window,
 * seen through this control's event filter, puts the page back as the last tab.
 */
#include "framework/tabs/TabControl.h"

#include "framework/widgets/WindowOwner.h"

#include <QCloseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace desk {

TabControl::TabControl(TabStyle style, Location location, QWidget* parent)
    : QWidget(parent)
    , m_bar(new StyledTabBar(this))
    , m_stack(new QStackedWidget(this))
{
    m_bar->setTabStyle(style);
    m_bar->setShape(location == Location::Bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    m_bar->setDetachable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (location == Location::Top)
        layout->addWidget(m_bar);
    // Stretch 1 gives the stack all the spare height, so the bar keeps its own height whichever
    // side it is on.
    layout->addWidget(m_stack, 1);
    if (location == Location::Bottom)
        layout->addWidget(m_bar);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        // The bar reports -1 once its last tab is gone; the stack is then left as it is.
        if (index >= 0)
            m_stack->setCurrentWidget(m_tabs[index].page);
        emit activeTabChanged(index);
    });
    // Keeps m_tabs in the bar's order after a tab is dragged along the strip.
    connect(m_bar, &QTabBar::tabMoved, this, [this](int from, int to) { m_tabs.move(from, to); });
    connect(m_bar, &StyledTabBar::tabDraggedOut, this, &TabControl::detachTab);
}

void TabControl::setImageList(const QList<QIcon>& images)
{
    m_images = images;
    // Icons are looked up with value(), so an id of -1 or one beyond the list shows no icon.
    for (int i = 0; i < m_tabs.size(); ++i)
        m_bar->setTabIcon(i, m_images.value(m_tabs[i].imageId));
}

int TabControl::addTab(QWidget* page, const QString& label, int imageId, bool detachable)
{
    return insertTab(m_tabs.size(), TabInfo{page, label, imageId, detachable});
}

int TabControl::insertTab(int position, const TabInfo& info)
{
    setOwnerWindow(info.page, ownerWindow(this));
    m_stack->addWidget(info.page);
    // The entry and the page go in before the bar's tab, because inserting the first tab makes the
    // bar emit currentChanged, whose handler reads m_tabs at that index.
    m_tabs.insert(position, info);
    const int index = m_bar->insertTab(position, m_images.value(info.imageId), info.label);
    if (m_tabs.size() == 1)
        m_stack->setCurrentWidget(info.page);
    return index;
}

void TabControl::removeTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // Taken from m_tabs before the bar drops the tab, so any currentChanged the removal emits
    // indexes the updated list. The page is hidden, not deleted.
    const TabInfo info = m_tabs.takeAt(index);
    m_stack->removeWidget(info.page);
    m_bar->removeTab(index);
}

int TabControl::count() const { return m_tabs.size(); }
int TabControl::activeTab() const { return m_bar->currentIndex(); }
void TabControl::setActiveTab(int index) { m_bar->setCurrentIndex(index); }
QWidget* TabControl::page(int index) const { return index >= 0 && index < m_tabs.size() ? m_tabs[index].page : nullptr; }
QString TabControl::label(int index) const { return index >= 0 && index < m_tabs.size() ? m_tabs[index].label : QString(); }

bool TabControl::isDetached(QWidget* page) const
{
    return std::any_of(m_detached.begin(), m_detached.end(),
                       [page](const TabInfo& info) { return info.page == page; });
}

bool TabControl::detachTab(int index)
{
    if (index < 0 || index >= m_tabs.size() || !m_tabs[index].detachable)
        return false;
    // Copied first, since removeTab takes the entry out of m_tabs.
    const TabInfo info = m_tabs[index];
    removeTab(index);
    auto* floating = new QWidget(this, Qt::Tool);
    floating->setAttribute(Qt::WA_DeleteOnClose);
    floating->setWindowTitle(info.label);
    floating->setWindowIcon(m_images.value(info.imageId));
    auto* layout = new QVBoxLayout(floating);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(info.page);
    info.page->show();
    // At least 200 by 120: a 600 by 300 control gives 300 by 300, and a 300 by 100 one gives 200
    // by 120.
    floating->resize(qMax(200, width() / 2), qMax(120, height()));
    floating->move(QCursor::pos());
    // The filter sees the close before the window deletes itself, so reattach can move the page
    // back into the stack before the window's children go.
    floating->installEventFilter(this);
    m_detached.append(info);
    floating->show();
    return true;
}

bool TabControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close)
        reattach(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

void TabControl::reattach(QWidget* floating)
{
    for (int i = 0; i < m_detached.size(); ++i) {
        if (m_detached[i].page->parentWidget() == floating) {
            const TabInfo info = m_detached.takeAt(i);
            // Reattached pages go last, not back where they were, and become the active tab.
            setActiveTab(insertTab(m_tabs.size(), info));
            return;
        }
    }
}

} // namespace desk
