/*
 * Keeps one tab group: a movable, detachable tab strip, an optional drop-down list of the group's
 * windows, and an empty page area that the owner covers with the current window. m_documents
 * mirrors the tab bar index for index, so each tab-bar signal is turned into the matching window
 * before it is re-emitted, and each change updates the list and the bar together. Added windows
 * get this group as event filter, so title or icon changes refresh their tab and presses or focus
 * report them as activated. Page-area geometry changes and tab drops are passed on to the owner.
 */
#include "framework/tabs/DocumentTabGroup.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>

namespace desk {

// The format tags outgoing tab drags and is the only one dragEnterEvent accepts.
QString DocumentTabGroup::mimeType() { return QStringLiteral("application/x-desk-document-tab"); }

DocumentTabGroup::DocumentTabGroup(const TabGroupSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_bar(new StyledTabBar(this))
    , m_menuButton(new QToolButton(this))
    , m_pageArea(new QWidget(this))
{
    // Drops are taken by the whole group, so a tab may land on the strip or on the page area.
    setAcceptDrops(true);
    m_bar->setMovable(true);
    m_bar->setDetachable(true);
    m_bar->setExpanding(false);
    m_menuButton->setObjectName(QStringLiteral("documentMenuButton"));
    m_menuButton->setArrowType(Qt::DownArrow);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setToolTip(tr("Active Files"));
    auto* menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &DocumentTabGroup::fillDocumentMenu);
    // The page area is watched only so that its resize, move and show events can be announced as
    // pageAreaMoved.
    m_pageArea->installEventFilter(this);
    m_pageArea->setMinimumSize(40, 30);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addWidget(m_bar, 1);
    strip->addWidget(m_menuButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(strip);
    layout->addWidget(m_pageArea, 1);

    // Index -1 arrives when the last tab goes; it is reported as nullptr rather than used as a
    // list index.
    connect(m_bar, &QTabBar::currentChanged, this,
            [this](int index) { emit currentDocumentChanged(index >= 0 ? m_documents[index] : nullptr); });
    connect(m_bar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            emit documentActivated(m_documents[index]);
    });
    // Keeps the list in tab order when a tab is dragged along the strip; moving 0 to 2 in [a,b,c]
    // gives [b,c,a] in both.
    connect(m_bar, &QTabBar::tabMoved, this, [this](int from, int to) { m_documents.move(from, to); });
    connect(m_bar, &QTabBar::tabCloseRequested, this,
            [this](int index) { emit documentCloseRequested(m_documents[index]); });
    connect(m_bar, &StyledTabBar::tabContextMenuRequested, this, [this](int index, const QPoint& pos) {
        emit tabContextMenuRequested(m_documents[index], pos);
    });
    connect(m_bar, &StyledTabBar::tabDraggedOut, this,
            [this](int index) { emit documentDraggedOut(m_documents[index]); });
    applySettings(settings);
}

void DocumentTabGroup::applySettings(const TabGroupSettings& settings)
{
    m_bar->setTabStyle(settings.style);
    m_bar->setActiveTabCloseButton(settings.activeTabCloseButton);
    m_bar->setShowIcons(settings.tabIcons);
    m_bar->setAutoColor(settings.autoColor);
    m_menuButton->setVisible(settings.documentMenu);
}

void DocumentTabGroup::addDocument(QWidget* document, int position)
{
    // Out-of-range positions, the default -1 included, append: with three windows, position 7
    // becomes 3.
    if (position < 0 || position > m_documents.size())
        position = m_documents.size();
    // The list grows before insertTab, because inserting into an empty bar emits currentChanged,
    // whose handler reads m_documents at the new index.
    m_documents.insert(position, document);
    document->installEventFilter(this);
    m_bar->setCurrentIndex(m_bar->insertTab(position, document->windowIcon(), document->windowTitle()));
}

void DocumentTabGroup::takeDocument(QWidget* document)
{
    const int index = m_documents.indexOf(document);
    if (index < 0)
        return;
    document->removeEventFilter(this);   // a QObject call: safe while the window is being destroyed
    // Removed from the list before removeTab, which may emit currentChanged with an index into the
    // shortened list.
    m_documents.removeAt(index);
    m_bar->removeTab(index);
}

QWidget* DocumentTabGroup::currentDocument() const
{
    const int index = m_bar->currentIndex();
    return index >= 0 && index < m_documents.size() ? m_documents[index] : nullptr;
}

void DocumentTabGroup::setCurrentDocument(QWidget* document)
{
    const int index = m_documents.indexOf(document);
    if (index >= 0)
        m_bar->setCurrentIndex(index);
}

void DocumentTabGroup::syncTab(QWidget* document)
{
    const int index = m_documents.indexOf(document);
    if (index < 0)
        return;
    m_bar->setTabText(index, document->windowTitle());
    m_bar->setTabIcon(index, document->windowIcon());
}

bool DocumentTabGroup::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_pageArea) {
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show)
            emit pageAreaMoved();
    } else if (type == QEvent::WindowTitleChange || type == QEvent::WindowIconChange) {
        // Apart from the page area, only windows given to addDocument are filtered, so the cast
        // holds.
        syncTab(static_cast<QWidget*>(watched));
    } else if (type == QEvent::MouseButtonPress || type == QEvent::FocusIn) {
        // The event is still passed on, so the window handles its own press or focus as usual.
        emit documentActivated(static_cast<QWidget*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentTabGroup::fillDocumentMenu()
{
    // Rebuilt on every aboutToShow so titles, icons, order and the check mark are current; clear()
    // drops the old actions with their connections.
    QMenu* menu = m_menuButton->menu();
    menu->clear();
    for (QWidget* document : m_documents) {
        QAction* action = menu->addAction(document->windowIcon(), document->windowTitle());
        action->setCheckable(true);
        action->setChecked(document == currentDocument());
        connect(action, &QAction::triggered, this, [this, document] {
            setCurrentDocument(document);
            emit documentActivated(document);
        });
    }
}

void DocumentTabGroup::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(mimeType()))
        event->acceptProposedAction();
}

void DocumentTabGroup::dropEvent(QDropEvent* event)
{
    const QByteArray data = event->mimeData()->data(mimeType());
    // Drops only reach here after dragEnterEvent found the format; a text that is not a number
    // reads as 0 and matches no window.
    event->acceptProposedAction();
    // Only a number: the groups look it up among their own documents before using it.
    emit documentDropped(data.toULongLong(), this);
}

} // namespace desk
