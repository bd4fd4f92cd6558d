/*
 * Holds a frame's document windows in DocumentTabGroup widgets inside one QSplitter, whose
 * orientation decides whether the groups stack or stand side by side. The windows stay children of
 * this widget: layoutDocuments sets each group's current window over that group's page area and
 * hides the others, and it runs after changes of tabs, current tabs or page-area geometry.
 * m_active follows group signals, application focus and explicit calls, and activeDocumentChanged
 * reports each change. Windows move between groups through the tab menu, tab drag and drop or
 * direct calls, and a group left empty is deleted unless it is the last one.
 */
#include "framework/tabs/DocumentTabGroups.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>

namespace desk {

namespace {

void placeNativeWindows(QWidget* document)
{
    // The toolkit places a native window inside a widget without one of its own only when the
    // native one itself moves or resizes: a window moved to another group at the same size
    // would leave its view's native window standing over the old group.
    for (QWidget* child : document->findChildren<QWidget*>()) {
        // Only native child widgets have a window handle; their position is set relative to the
        // closest ancestor that has a native window.
        QWindow* native = child->isWindow() ? nullptr : child->windowHandle();
        if (native && child->isVisible())
            native->setPosition(child->mapTo(child->nativeParentWidget(), QPoint(0, 0)));
    }
}

} // namespace

DocumentTabGroups::DocumentTabGroups(QWidget* parent)
    : QWidget(parent)
    , m_splitter(new QSplitter(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    m_splitter->setChildrenCollapsible(false);
    // The first group exists from the start, so group(0) is valid for activeGroup's fallback.
    createGroup(0);
    // Focus changes anywhere in the application arrive here; followFocus ignores widgets that are
    // not inside a document window.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { followFocus(now); });
}

void DocumentTabGroups::setSettings(const TabGroupSettings& settings)
{
    m_settings = settings;
    // Existing groups are updated here; later groups take m_settings when createGroup builds them.
    for (int i = 0; i < groupCount(); ++i)
        group(i)->applySettings(settings);
}

int DocumentTabGroups::groupCount() const { return m_splitter->count(); }

DocumentTabGroup* DocumentTabGroups::group(int index) const
{
    return qobject_cast<DocumentTabGroup*>(m_splitter->widget(index));
}

DocumentTabGroup* DocumentTabGroups::groupOf(QWidget* document) const
{
    for (int i = 0; i < groupCount(); ++i) {
        if (group(i)->contains(document))
            return group(i);
    }
    return nullptr;
}

DocumentTabGroups::Arrangement DocumentTabGroups::arrangement() const
{
    // Horizontal groups are stacked, so the splitter runs top to bottom.
    return m_splitter->orientation() == Qt::Vertical ? Arrangement::Horizontal : Arrangement::Vertical;
}

QList<QWidget*> DocumentTabGroups::documents() const
{
    QList<QWidget*> all;
    for (int i = 0; i < groupCount(); ++i)
        all += group(i)->documents();
    return all;
}

DocumentTabGroup* DocumentTabGroups::createGroup(int position)
{
    auto* created = new DocumentTabGroup(m_settings);
    // The splitter takes the group as its child.
    m_splitter->insertWidget(position, created);
    connect(created, &DocumentTabGroup::documentActivated, this, &DocumentTabGroups::setActive);
    connect(created, &DocumentTabGroup::pageAreaMoved, this, &DocumentTabGroups::layoutDocuments);
    connect(created, &DocumentTabGroup::currentDocumentChanged, this, [this, created](QWidget* document) {
        layoutDocuments();
        // Only a group holding the active window, or any group while none is active, may make its
        // new current window active, so a tab change in a background group does not take the
        // activity.
        if (document && (groupOf(m_active) == created || !m_active))
            setActive(document);
    });
    connect(created, &DocumentTabGroup::documentCloseRequested, this,
            &DocumentTabGroups::documentCloseRequested);
    connect(created, &DocumentTabGroup::tabContextMenuRequested, this,
            [this](QWidget* document, const QPoint& pos) {
                QMenu* menu = createTabMenu(document, this);
                // The menu is parented to this widget and deletes itself when closed.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(pos);
            });
    connect(created, &DocumentTabGroup::documentDraggedOut, this, &DocumentTabGroups::startTabDrag);
    connect(created, &DocumentTabGroup::documentDropped, this, &DocumentTabGroups::dropDocument);
    return created;
}

DocumentTabGroup* DocumentTabGroups::activeGroup() const
{
    if (DocumentTabGroup* owner = groupOf(m_active))
        return owner;
    return group(0);
}

void DocumentTabGroups::adopt(QWidget* document)
{
    if (document->parentWidget() != this) {
        document->hide();
        document->setParent(this);
    }
}

void DocumentTabGroups::addDocument(QWidget* document)
{
    // A window already in a group is only activated, so it never gets a second tab.
    if (groupOf(document))
        return activateDocument(document);
    adopt(document);
    // During destroyed only the QObject part is left: forget the window without touching it.
    connect(document, &QObject::destroyed, this, [this, document] { forget(document, false); });
    // The active group is the one holding m_active, else the first group.
    activeGroup()->addDocument(document);
    setActive(document);
    layoutDocuments();
}

void DocumentTabGroups::layoutDocuments()
{
    for (int i = 0; i < groupCount(); ++i) {
        DocumentTabGroup* each = group(i);
        QWidget* current = each->currentDocument();
        for (QWidget* document : each->documents()) {
            if (document != current) {
                document->hide();
                continue;
            }
            const QWidget* area = each->pageArea();
            // The page area is a descendant of this widget, so its mapped corner gives the
            // window's geometry in this widget's coordinates.
            document->setGeometry(QRect(area->mapTo(this, QPoint(0, 0)), area->size()));
            document->show();
            // Raised so the window lies above the splitter and its groups.
            document->raise();
            placeNativeWindows(document);
        }
    }
}


void DocumentTabGroups::removeDocument(QWidget* document) { forget(document, true); }

void DocumentTabGroups::forget(QWidget* document, bool alive)
{
    DocumentTabGroup* owner = groupOf(document);
    if (!owner)
        return;
    // Drops the destroyed handler added in addDocument.
    disconnect(document, &QObject::destroyed, this, nullptr);
    owner->takeDocument(document);
    if (alive)
        document->hide();
    // m_active is a QPointer, so a deleted active window reads as null here and also counts as the
    // active one.
    const bool wasActive = m_active == document || m_active.isNull();
    // The empty group leaves the splitter before the next window is chosen, so activeGroup sees
    // only the remaining groups.
    removeGroupIfEmpty(owner);
    if (wasActive) {
        QWidget* next = activeGroup()->currentDocument();
        if (!next) {
            const QList<QWidget*> rest = documents();
            next = rest.isEmpty() ? nullptr : rest.first();
        }
        // Announced even when nothing is left, so that the frame can show its own menu.
        m_active = next;
        emit activeDocumentChanged(next);
    }
    layoutDocuments();
}

bool DocumentTabGroups::closeDocument(QWidget* document)
{
    // If close() deletes the window, the guard turns null and the destroyed handler has already
    // forgotten it.
    QPointer<QWidget> guard(document);
    if (!document->close())
        return false;
    if (guard)
        removeDocument(document);
    return true;
}

void DocumentTabGroups::removeGroupIfEmpty(DocumentTabGroup* group)
{
    // The last group stays even when empty.
    if (group->count() > 0 || groupCount() == 1)
        return;
    group->hide();
    // Leaving the splitter at once keeps groupCount and group(i) from seeing the group before
    // deleteLater removes it.
    group->setParent(nullptr);
    group->deleteLater();
}

void DocumentTabGroups::activateDocument(QWidget* document)
{
    if (DocumentTabGroup* owner = groupOf(document)) {
        owner->setCurrentDocument(document);
        setActive(document);
        // The focus change also reaches followFocus, but setActive does nothing for the
        // already-active window.
        document->setFocus();
    }
}

void DocumentTabGroups::setActive(QWidget* document)
{
    if (m_active == document)
        return;
    m_active = document;
    emit activeDocumentChanged(document);
}

void DocumentTabGroups::followFocus(QWidget* now)
{
    // Climbs from the focused widget to the document window holding it, stopping at this widget.
    for (QWidget* w = now; w && w != this; w = w->parentWidget()) {
        if (groupOf(w)) {
            setActive(w);
            return;
        }
    }
}

bool DocumentTabGroups::canCreateGroup(Arrangement arrangement, QWidget* document) const
{
    const DocumentTabGroup* owner = groupOf(document);
    // A group's only window cannot leave it; with one splitter, further groups must follow the
    // existing arrangement, so two side-by-side groups refuse a horizontal one.
    return owner && owner->count() > 1 && (groupCount() == 1 || this->arrangement() == arrangement);
}

bool DocumentTabGroups::newGroup(Arrangement arrangement, QWidget* document)
{
    if (!canCreateGroup(arrangement, document))
        return false;
    // canCreateGroup lets the orientation change only while a single group exists.
    m_splitter->setOrientation(arrangement == Arrangement::Horizontal ? Qt::Vertical : Qt::Horizontal);
    DocumentTabGroup* created = createGroup(m_splitter->indexOf(groupOf(document)) + 1);
    moveDocument(document, created);
    // Share the room evenly between the groups.
    const int size = (arrangement == Arrangement::Horizontal ? m_splitter->height() : m_splitter->width())
                     / groupCount();
    m_splitter->setSizes(QList<int>(groupCount(), qMax(size, 1)));
    return true;
}

bool DocumentTabGroups::canMoveToNeighbour(QWidget* document, int step) const
{
    const DocumentTabGroup* owner = groupOf(document);
    if (!owner)
        return false;
    const int target = m_splitter->indexOf(const_cast<DocumentTabGroup*>(owner)) + step;
    return target >= 0 && target < groupCount();
}

bool DocumentTabGroups::moveToNeighbour(QWidget* document, int step)
{
    if (!canMoveToNeighbour(document, step))
        return false;
    moveDocument(document, group(m_splitter->indexOf(groupOf(document)) + step));
    return true;
}

void DocumentTabGroups::moveDocument(QWidget* document, DocumentTabGroup* target)
{
    DocumentTabGroup* source = groupOf(document);
    // The target must be a group in this splitter.
    if (!source || source == target || m_splitter->indexOf(target) < 0)
        return;
    source->takeDocument(document);
    target->addDocument(document);
    removeGroupIfEmpty(source);
    // Clearing m_active makes activateDocument emit activeDocumentChanged even when the moved
    // window was already active.
    m_active = nullptr;
    activateDocument(document);
    layoutDocuments();
}

QMenu* DocumentTabGroups::createTabMenu(QWidget* document, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QPointer<QWidget> target(document);
    // Handlers get the window through a QPointer, so an action triggered after the window is gone
    // does nothing.
    auto add = [&](const QString& text, bool enabled, auto handler) {
        QAction* action = menu->addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [target, handler] {
            if (target)
                handler(target.data());
        });
    };
    add(tr("&Close"), true, [this](QWidget* d) { emit documentCloseRequested(d); });
    menu->addSeparator();
    add(tr("New Hori&zontal Tab Group"), canCreateGroup(Arrangement::Horizontal, document),
        [this](QWidget* d) { newGroup(Arrangement::Horizontal, d); });
    add(tr("New &Vertical Tab Group"), canCreateGroup(Arrangement::Vertical, document),
        [this](QWidget* d) { newGroup(Arrangement::Vertical, d); });
    add(tr("Move to Ne&xt Tab Group"), canMoveToNeighbour(document, 1),
        [this](QWidget* d) { moveToNeighbour(d, 1); });
    add(tr("Move to P&revious Tab Group"), canMoveToNeighbour(document, -1),
        [this](QWidget* d) { moveToNeighbour(d, -1); });
    return menu;
}

void DocumentTabGroups::startTabDrag(QWidget* document)
{
    DocumentTabGroup* source = groupOf(document);
    auto* drag = new QDrag(source);
    auto* data = new QMimeData;
    // The key is the window's address as a decimal number; dropDocument compares it only with held
    // windows.
    data->setData(DocumentTabGroup::mimeType(), QByteArray::number(quint64(quintptr(document))));
    drag->setMimeData(data);
    drag->setPixmap(source->tabBar()->tabPicture(source->documents().indexOf(document)));
    // exec blocks until the drag ends; the drop arrives through the target group's
    // documentDropped.
    drag->exec(Qt::MoveAction);
}

void DocumentTabGroups::dropDocument(quint64 key, DocumentTabGroup* target)
{
    for (QWidget* document : documents()) {
        // A key matching no held window is ignored.
        if (quint64(quintptr(document)) != key)
            continue;
        if (groupOf(document) != target) {
            moveDocument(document, target);
            return;
        }
        // Dropped back on its own group: offer a new group, as the tab menu does.
        QMenu menu;
        QAction* horizontal = menu.addAction(tr("New Hori&zontal Tab Group"));
        horizontal->setEnabled(canCreateGroup(Arrangement::Horizontal, document));
        QAction* vertical = menu.addAction(tr("New &Vertical Tab Group"));
        vertical->setEnabled(canCreateGroup(Arrangement::Vertical, document));
        menu.addSeparator();
        menu.addAction(tr("Cancel"));
        // The menu blocks; a dismissal or Cancel returns an action that matches neither choice, so
        // nothing happens.
        QAction* chosen = menu.exec(QCursor::pos());
        if (chosen == horizontal)
            newGroup(Arrangement::Horizontal, document);
        else if (chosen == vertical)
            newGroup(Arrangement::Vertical, document);
        return;
    }
}

} // namespace desk
