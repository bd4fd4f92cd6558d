/*
 * Runs the application's main window. It hosts the document area and turns menu choices,
 * accelerators and other command ids into a run along a command route: a focused command widget,
 * then the view, document, child frame, this frame and the application. It keeps menus and actions
 * in step with each command's state through deferred updates. loadFrame must run first, because
 * menus, title, accelerators and workspace all use the resource id it sets. When the active child
 * frame changes, the menu bar and accelerator table switch to the document type's own where the
 * resources have one.
 */
#include "framework/frame/MainFrame.h"

#include "framework/bars/KeyboardManager.h"
#include "framework/core/CommandIds.h"
#include "framework/core/Profile.h"
#include "framework/core/RecentFileList.h"
#include "framework/core/Resources.h"
#include "framework/document/ApplicationServices.h"
#include "framework/document/ChildFrame.h"
#include "framework/document/Document.h"
#include "framework/document/DocumentArea.h"
#include "framework/document/DocumentTemplate.h"
#include "framework/document/View.h"
#include "framework/frame/WindowsDialog.h"
#include "framework/frame/WorkspaceState.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <set>

namespace desk {

namespace {

// A dynamic property on the first recent-file action that keeps its original text, which is shown
// again when the list is empty.
const char* const PlaceholderProperty = "deskRecentPlaceholder";

bool isRecentFileCommand(int id)
{
    // The range is inclusive, so there are FileRecentLast - FileRecentFirst + 1 recent-file ids.
    return id >= ids::FileRecentFirst && id <= ids::FileRecentLast;
}

QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    // Null data, data without URLs and non-local URLs all give nothing, so an empty result means
    // there is nothing to open.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// The radio mark is drawn for actions of an exclusive group; one group per menu.
QActionGroup* radioGroupOf(QAction* action)
{
    QObject* owner = action->parent();
    auto* group = owner->findChild<QActionGroup*>(QStringLiteral("deskRadioGroup"),
                                                  Qt::FindDirectChildrenOnly);
    if (!group) {
        group = new QActionGroup(owner);
        group->setObjectName(QStringLiteral("deskRadioGroup"));
        // ExclusiveOptional lets every radio item be unchecked, which a plain exclusive group does
        // not allow.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    return group;
}

void applyState(QAction* action, const CommandState& state)
{
    action->setEnabled(state.isEnabled());
    if (state.isRadio() && !action->actionGroup())
        action->setActionGroup(radioGroupOf(action));
    // An action becomes checkable the first time its command reports a check state; after that, an
    // Unchecked state clears its mark again.
    if (state.check() != CommandState::Unchecked || action->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(state.check() == CommandState::Checked);
    }
    // The text changes only when the handler set one; otherwise the resource text stays.
    if (state.hasText())
        action->setText(state.text());
}

} // namespace

MainFrame::MainFrame() : m_area(new DocumentArea(this))
{
    // The frame is deleted when closed, so the destructor runs on close too.
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(m_area);
    connect(m_area, &DocumentArea::activeFrameChanged, this, &MainFrame::onActiveFrameChanged);
    // An action whose command id is 0 is not a command and is ignored.
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* action) {
        if (const int id = Resources::commandIdOf(action))
            routeCommand(id);
    });
    // This filter sees every object's events in the application, hence the removal in the
    // destructor.
    qApp->installEventFilter(this);
    onCommand(ids::WindowNew, [this] { onWindowNew(); });
    // The status bar's command shows and hides the frame's status bar, if it has one.
    onCommand(ids::ViewStatusBar, [this] {
        // Only a status bar that is a direct child of the frame counts; with none, the update
        // handler below disables the command and leaves it unchecked.
        if (QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
            bar->setVisible(bar->isHidden());
    });
    onUpdate(ids::ViewStatusBar, [this](CommandState& state) {
        const QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        state.enable(bar);
        state.setCheck(bar && !bar->isHidden());
    });
}

MainFrame::~MainFrame()
{
    qApp->removeEventFilter(this);
    // Views go while their windows still exist, whichever way the frame is destroyed.
    for (ChildFrame* frame : allChildFrames()) {
        if (Document* document = frame->document())
            document->onCloseDocument();
    }
}

bool MainFrame::loadFrame(int resourceId)
{
    // Set first, because the icon, accelerators, menu and title below all read it.
    m_resourceId = resourceId;
    const Resources& resources = Resources::instance();
    if (resources.hasIcon(resourceId))
        setWindowIcon(resources.icon(resourceId));
    installAccelerators(resourceId);
    showMenu(resourceId);
    updateFrameTitle();
    // A false hook stops before the native window exists, and loadFrame then fails.
    if (!preCreateWindow())
        return false;
    create(); // the native window, hidden until shown
    if (!onCreate())
        return false;
    // Runs after onCreate, because a keyboard manager made there is what takes the tables.
    giveTablesToKeyboardManager();
    if (ApplicationServices* app = ApplicationServices::instance())
        app->preLoadState();
    loadWorkspace();
    return true;
}

// A keyboard manager that the frame made while it was created keeps the accelerator tables
// from then on, the user's changes to them included, and runs their keys.
void MainFrame::giveTablesToKeyboardManager()
{
    KeyboardManager* keyboard = KeyboardManager::of(this);
    if (!keyboard)
        return;
    // Deletes the frame's own shortcuts, since each install removes the previous set; from now on
    // the manager runs keys through routeCommand.
    installAccelerators(0);
    keyboard->setCommandRoute([this](int id) { routeCommand(id); });
    keyboard->addTable(m_resourceId, tr("Default"));
    if (ApplicationServices* app = ApplicationServices::instance()) {
        for (const auto& type : app->documentTemplates()) {
            // Only document types whose resources hold an accelerator table are added, named by
            // the type's document name.
            if (Resources::instance().accelerators(type->resourceId()))
                keyboard->addTable(type->resourceId(), type->documentString(DocumentTemplate::DocumentName));
        }
    }
    keyboard->setActiveTable(acceleratorTableOf(activeChildFrame()));
}

// The active document type's table, or the frame's when the type has none.
int MainFrame::acceleratorTableOf(const ChildFrame* frame) const
{
    const int typeTable = frame ? frame->menuId() : 0;
    // For example, a frame with menuId 130 and a table 130 gives 130; no frame, or no such table,
    // falls back to the frame's resource id.
    return typeTable && Resources::instance().accelerators(typeTable) ? typeTable : m_resourceId;
}

bool MainFrame::onCreate()
{
    return true;
}

void MainFrame::loadWorkspace()
{
    if (ApplicationServices* app = ApplicationServices::instance())
        WorkspaceState(this).restore(app->profile().settings());
}

void MainFrame::saveWorkspace()
{
    if (ApplicationServices* app = ApplicationServices::instance())
        WorkspaceState(this).save(app->profile().settings());
}

ChildFrame* MainFrame::activeChildFrame() const
{
    return m_area->activeFrame();
}

View* MainFrame::activeView() const
{
    ChildFrame* frame = activeChildFrame();
    return frame ? frame->view() : nullptr;
}

Document* MainFrame::activeDocument() const
{
    View* view = activeView();
    return view ? view->document() : nullptr;
}

void MainFrame::showMenu(int menuId)
{
    m_shownMenuId = menuId;
    Resources::instance().fillMenuBar(menuBar(), menuId);
    for (QAction* top : menuBar()->actions()) {
        if (QMenu* menu = top->menu())
            connectMenuUpdates(menu);
    }
}

CommandRoute MainFrame::commandRoute() const
{
    View* view = activeView();
    // Entries are in the order the route tries them; they are null when there is no active view,
    // document or frame.
    std::vector<CommandTarget*> targets{view, view ? view->document() : nullptr,
                                        activeChildFrame(), const_cast<MainFrame*>(this),
                                        ApplicationServices::instance()};
    // A focused widget that takes commands itself (a pane's list) comes first; one already on
    // the route keeps its place.
    CommandTarget* focused = focusedCommandTarget();
    // A focused widget that is already the view keeps its place; a separate focused list is put
    // before the view.
    if (focused && std::find(targets.begin(), targets.end(), focused) == targets.end())
        targets.insert(targets.begin(), focused);
    return CommandRoute(std::move(targets));
}

CommandTarget* MainFrame::focusedCommandTarget() const
{
    QWidget* focus = QApplication::focusWidget();
    // The focused widget itself must be a CommandTarget; its parents are not searched for one.
    auto* target = dynamic_cast<CommandTarget*>(focus);
    if (!target)
        return nullptr;
    // Only widgets of this frame, floating panes included.
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (widget == this)
            return target;
    }
    return nullptr;
}

bool MainFrame::routeCommand(int id)
{
    const bool ran = commandRoute().run(id);
    // Updates are scheduled whether or not a target took the command.
    scheduleCommandUpdate();
    return ran;
}

CommandState MainFrame::queryCommand(int id) const
{
    return commandRoute().query(id);
}

void MainFrame::updateCommandActions()
{
    // Takes every QAction below the frame at any depth; those without a command id are skipped.
    updateActions(findChildren<QAction*>());
}

void MainFrame::setPrefixTitle(bool on)
{
    m_prefixTitle = on;
    updateFrameTitle();
}

void MainFrame::updateFrameTitle()
{
    const QString frameString = Resources::instance().string(m_resourceId);
    // The application name is the first line of the frame's resource string, or the application's
    // name when that line is empty.
    QString application = frameString.section(QLatin1Char('\n'), 0, 0);
    if (application.isEmpty() && ApplicationServices::instance())
        application = ApplicationServices::instance()->appName();
    ChildFrame* frame = activeChildFrame();
    const QString document = frame ? frame->frameTitle() : QString();
    // For example, document "a.txt" and application "Edit" give "a.txt - Edit" with the prefix on,
    // and "Edit - a.txt" with it off.
    if (document.isEmpty())
        setWindowTitle(application);
    else if (m_prefixTitle)
        setWindowTitle(document + QStringLiteral(" - ") + application);
    else
        setWindowTitle(application + QStringLiteral(" - ") + document);
}

void MainFrame::onWindowNew()
{
    Document* document = activeDocument();
    if (document && document->documentTemplate())
        document->documentTemplate()->createNewWindow(document);
}

void MainFrame::showWindowsDialog()
{
    WindowsDialog dialog(m_area->tabGroups(), false, this);
    // Several selected windows may show one document; each document is saved once, in the order
    // first met.
    connect(&dialog, &WindowsDialog::saveRequested, this, [](const QList<QWidget*>& windows) {
        std::vector<Document*> documents;
        for (QWidget* window : windows) {
            auto* frame = qobject_cast<ChildFrame*>(window);
            Document* document = frame ? frame->document() : nullptr;
            if (document && std::find(documents.begin(), documents.end(), document) == documents.end())
                documents.push_back(document);
        }
        for (Document* document : documents)
            document->doFileSave();
    });
    dialog.exec();
}

bool MainFrame::closeAllDocuments()
{
    std::vector<Document*> documents;
    std::set<Document*> seen;
    // Each document is collected once, even when several frames show it.
    for (ChildFrame* frame : allChildFrames()) {
        Document* document = frame->document();
        if (document && seen.insert(document).second)
            documents.push_back(document);
    }
    // Every document is asked before any is closed, so one refusal leaves all of them open and
    // cancels the whole close.
    for (Document* document : documents) {
        if (!document->saveModified())
            return false;
    }
    for (Document* document : documents)
        document->onCloseDocument();
    return true;
}

bool MainFrame::event(QEvent* event)
{
    // Activation can change which commands apply, so their states are refreshed afterwards.
    if (event->type() == QEvent::WindowActivate)
        scheduleCommandUpdate();
    return QMainWindow::event(event);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // Toolbar buttons follow their commands' state after anything the user does.
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
        scheduleCommandUpdate();
        break;
    // Files dragged onto the frame's windows are the frame's, before any widget under the
    // pointer (a browser takes them too, and opens nothing) sees them.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Only window-level events (QWindow objects) of this frame's own windows are taken, and
        // only while m_acceptFiles is set; returning true ends the event there.
        if (m_acceptFiles && watched->isWindowType() && ownsWindow(watched)
            && takeFileDrop(static_cast<QDropEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    // A refusing document cancels the close; the workspace is saved only when the close goes
    // ahead.
    if (!closeAllDocuments()) {
        event->ignore();
        return;
    }
    saveWorkspace();
    event->accept();
}

bool MainFrame::ownsWindow(const QObject* window) const
{
    // Looks for the top-level widget whose native window is the watched QWindow; a window that
    // matches none is not the frame's.
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() != window)
            continue;
        if (widget == this)
            return true;
        // Floating panes and toolbars: tool windows of this frame.
        if (widget->windowType() != Qt::Tool)
            return false;
        for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            if (parent == this)
                return true;
        }
        return false;
    }
    return false;
}

bool MainFrame::takeFileDrop(QDropEvent* event)
{
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty())
        return false;
    // Copy is chosen when the source offers it; otherwise the proposed action stays.
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    event->accept();
    // Enter and move events are only accepted, so that a drop shows as possible; the files open
    // only on the drop itself.
    if (event->type() != QEvent::Drop)
        return true;
    activateWindow();
    // Opened once the drop is answered: an open may show a message, and the program the
    // files came from waits for the answer.
    QTimer::singleShot(0, this, [files] {
        if (ApplicationServices* app = ApplicationServices::instance()) {
            for (const QString& file : files)
                app->openDocumentFile(file);
        }
    });
    return true;
}

// The frame's own shortcuts for a table, while no keyboard manager keeps the tables.
void MainFrame::installAccelerators(int tableId)
{
    // Old shortcuts go first, so switching tables never leaves two sets active.
    for (QShortcut* shortcut : m_accelerators)
        delete shortcut;
    m_accelerators.clear();
    m_acceleratorTable = tableId;
    const AcceleratorTable* table = Resources::instance().accelerators(tableId);
    if (!table)
        return;
    for (const Accelerator& accelerator : *table) {
        auto* shortcut = new QShortcut(QKeySequence(accelerator.keys, QKeySequence::PortableText), this);
        // ApplicationShortcut lets a key fire while any window of the program is active, such as a
        // floating pane.
        shortcut->setContext(Qt::ApplicationShortcut);
        const int id = accelerator.commandId;
        connect(shortcut, &QShortcut::activated, this, [this, id] { routeCommand(id); });
        m_accelerators.push_back(shortcut);
    }
}

QList<ChildFrame*> MainFrame::allChildFrames() const
{
    // A recursive search, so frames are found at any depth under the document area.
    return m_area->findChildren<ChildFrame*>();
}

void MainFrame::onActiveFrameChanged(ChildFrame* frame)
{
    View* view = frame ? frame->view() : nullptr;
    // The old view hears of deactivation before the new one hears of activation; choosing the same
    // view again calls neither.
    if (m_activeView != view) {
        if (m_activeView)
            m_activeView->onActivateView(false);
        m_activeView = view;
        if (view)
            view->onActivateView(true);
    }
    // The active document type's menu, or the frame's own when it has none.
    const int menuId = frame && Resources::instance().menu(frame->menuId()) ? frame->menuId()
                                                                           : m_resourceId;
    // The menu bar is refilled only when the menu id changes.
    if (menuId != m_shownMenuId)
        showMenu(menuId);
    // With a keyboard manager only its active table switches; without one, the frame's shortcuts
    // are rebuilt when the table differs.
    if (KeyboardManager* keyboard = KeyboardManager::of(this))
        keyboard->setActiveTable(acceleratorTableOf(frame));
    else if (acceleratorTableOf(frame) != m_acceleratorTable)
        installAccelerators(acceleratorTableOf(frame));
    updateFrameTitle();
    if (frame)
        connect(frame, &ChildFrame::titleChanged, this, &MainFrame::updateFrameTitle,
                Qt::UniqueConnection);
    scheduleCommandUpdate();
    emit activeChildFrameChanged(frame);
}

void MainFrame::connectMenuUpdates(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Recent items are rebuilt before the states are queried, so the new items get their state
        // too.
        updateRecentFileItems(menu);
        updateActions(menu->actions());
    });
    for (QAction* action : menu->actions()) {
        if (action->menu())
            connectMenuUpdates(action->menu());
    }
}

void MainFrame::updateRecentFileItems(QMenu* menu)
{
    ApplicationServices* app = ApplicationServices::instance();
    RecentFileList* recent = app ? app->recentFiles() : nullptr;
    QList<QAction*> items;
    for (QAction* action : menu->actions()) {
        if (isRecentFileCommand(Resources::commandIdOf(action)))
            items.append(action);
    }
    // Nothing is done for a menu without recent-file items or when there is no recent-file list.
    if (items.isEmpty() || !recent)
        return;

    // The first item stays in place: it is the placeholder when the list is empty.
    QAction* first = items.takeFirst();
    // The original text is stored the first time, so later refills can bring it back.
    if (!first->property(PlaceholderProperty).isValid())
        first->setProperty(PlaceholderProperty, first->text());
    QAction* last = items.isEmpty() ? first : items.last();
    // Items are inserted before the action after the last recent item; value() gives null past the
    // end, and inserting before null appends.
    QAction* before = menu->actions().value(menu->actions().indexOf(last) + 1);
    // Every recent item but the first is deleted and made again from the current list.
    qDeleteAll(items);

    const QStringList& files = recent->files();
    first->setText(files.isEmpty() ? first->property(PlaceholderProperty).toString()
                                   : recent->menuText(0));
    // The id range caps the item count; for example, a range of four ids with six files shows
    // items 0 to 3.
    for (int i = 1; i < files.size() && i <= ids::FileRecentLast - ids::FileRecentFirst; ++i) {
        auto* action = new QAction(recent->menuText(i), menu);
        Resources::setCommandIdOf(action, ids::FileRecentFirst + i);
        action->setStatusTip(first->statusTip());
        menu->insertAction(before, action);
    }
}

void MainFrame::updateActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        if (const int id = Resources::commandIdOf(action))
            applyState(action, queryCommand(id));
    }
}

void MainFrame::scheduleCommandUpdate()
{
    // Any number of requests before the event loop runs give a single update.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so a request made during it schedules another.
        m_updateScheduled = false;
        updateCommandActions();
    });
}

} // namespace desk
