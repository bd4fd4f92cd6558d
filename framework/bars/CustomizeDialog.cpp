/*
 * Builds a non-modal dialog that deletes itself on close and edits a frame's toolbars, keyboard
 * shortcuts, menus and menu options. It works through the per-frame helpers returned by
 * ToolBarManager::of, KeyboardManager::of and CustomMenus::of; when one is null, its page or
 * buttons are disabled. The constructor only stores settings, and create builds the pages from the
 * registered commands, so addCommand, enableUserDefinedToolbars and setMenuSource must be called
 * before create. The Commands page drags a command as CommandToolBar mime data, and the Menu
 * page's drop list decodes it into CustomMenus::addCommand. Selection signals on each page's lists
 * call refill methods such as fillButtonList, showAppearanceOfSelectedButton and
 * showKeysOfSelected.
 */
#include "framework/bars/CustomizeDialog.h"

#include "framework/bars/CommandToolBar.h"
#include "framework/bars/ContextMenuManager.h"
#include "framework/bars/CustomMenus.h"
#include "framework/bars/KeyboardManager.h"
#include "framework/bars/ToolBarImages.h"
#include "framework/bars/ToolBarManager.h"
#include "framework/core/CommandAction.h"
#include "framework/core/Resources.h"
#include "framework/docking/PaneContextMenu.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace desk {

namespace {

// A pseudo-category that categories() always appends last and that commandsIn reads as every
// category.
const QString allCommands = QStringLiteral("All Commands");

// Strips ampersands and any tab-separated shortcut text, e.g. "&Save\tCtrl+S" gives "Save".
QString plain(const QString& text) { return QString(text).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0); }

// A command list whose items drag onto toolbars as commands.
class CommandList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Only the first selected item is dragged; its id and text come from the roles that
    // showCategory sets.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        if (items.isEmpty())
            return nullptr;
        const QListWidgetItem* item = items.first();
        const ToolBarCommand command{item->data(Qt::UserRole).toInt(), item->data(Qt::UserRole + 1).toString(),
                                     item->icon()};
        auto* mime = new QMimeData;
        mime->setData(CommandToolBar::mimeType(), CommandToolBar::encode(command));
        return mime;
    }
    QStringList mimeTypes() const override { return {CommandToolBar::mimeType()}; }
};

// A list that takes commands dragged from the command list.
class CommandDropList : public QListWidget {
public:
    // Set by buildMenusPage and called only after a drop has been decoded and accepted.
    std::function<void(const ToolBarCommand&)> dropped;

    // DropOnly lets nothing be dragged out; dropEvent never calls the base class, so the list
    // gains no row itself and the callback refreshes it.
    explicit CommandDropList(QWidget* parent)
        : QListWidget(parent)
    {
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
    }

protected:
    // Enter and move both accept only the command format, so any other drag is refused over this
    // list.
    void dragEnterEvent(QDragEnterEvent* event) override { acceptCommand(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { acceptCommand(event); }
    void dropEvent(QDropEvent* event) override
    {
        ToolBarCommand command;
        // Data that fails to decode leaves the drop unaccepted and nothing changes.
        if (!CommandToolBar::decode(event->mimeData()->data(CommandToolBar::mimeType()), command))
            return;
        // A copy action leaves the dragged item in the command list.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (dropped)
            dropped(command);
    }

private:
    static void acceptCommand(QDropEvent* event)
    {
        if (event->mimeData()->hasFormat(CommandToolBar::mimeType())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }
};

} // namespace

// The menu source defaults to the frame's menu bar; no widget exists until create runs.
CustomizeDialog::CustomizeDialog(QMainWindow* frame, bool autoSetFromMenus, Flags flags,
                                 const QList<QWidget*>& extraPages)
    : QDialog(frame)
    , m_frame(frame)
    , m_toolBars(ToolBarManager::of(frame))
    , m_keyboard(KeyboardManager::of(frame))
    , m_menus(CustomMenus::of(frame))
    , m_flags(flags)
    , m_autoSetFromMenus(autoSetFromMenus)
    , m_menuSource(frame->menuBar())
    , m_extraPages(extraPages)
{
    // The dialog deletes itself on close, so callers must not keep the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Customize"));
    setModal(false);
}

void CustomizeDialog::enableUserDefinedToolbars(bool on) { m_userToolbars = on; }
void CustomizeDialog::setMenuSource(QWidget* source) { m_menuSource = source; }

// Duplicates are refused only for the same id in the same category, so one command can sit in
// several categories.
void CustomizeDialog::addCommand(const QString& category, int id, const QString& text, const QIcon& icon)
{
    for (const Command& each : std::as_const(m_commands)) {
        if (each.id == id && each.category == category)
            return;
    }
    m_commands << Command{category, id, plain(text), icon};
}

// The top-level menu titles become categories, and items in deeper submenus keep the category of
// their top menu, e.g. an item under View > Toolbars is filed under "View". Items directly on the
// owner, which have no category, are skipped.
void CustomizeDialog::collectFromMenus(QWidget* owner, const QString& category)
{
    // The item the pane menu stands in for is no command of its own.
    const PaneContextMenu* paneMenu = m_frame->findChild<PaneContextMenu*>();
    // With no pane menu the placeholder is 0, which no accepted id can equal because ids must be
    // above 0.
    const int placeholder = paneMenu ? paneMenu->placeholderCommand() : 0;
    for (QAction* action : owner->actions()) {
        if (QMenu* submenu = action->menu()) {
            collectFromMenus(submenu, category.isEmpty() ? plain(action->text()) : category);
        } else if (commandIdOf(action) > 0 && commandIdOf(action) != placeholder && !category.isEmpty()) {
            addCommand(category, commandIdOf(action), action->text(), action->icon());
        }
    }
}

// Categories come in first-seen order with allCommands last; with no commands the list holds only
// "All Commands".
QStringList CustomizeDialog::categories() const
{
    QStringList result;
    for (const Command& each : m_commands) {
        if (!result.contains(each.category))
            result << each.category;
    }
    return result << allCommands;
}

// Ids are kept unique in first-seen order, so a command filed under two categories appears once
// under All Commands.
QList<int> CustomizeDialog::commandsIn(const QString& category) const
{
    QList<int> ids;
    for (const Command& each : m_commands) {
        if ((category == allCommands || each.category == category) && !ids.contains(each.id))
            ids << each.id;
    }
    return ids;
}

void CustomizeDialog::create()
{
    // Commands are collected before any page is built, because the pages read categories() only
    // once.
    if (m_autoSetFromMenus && m_menuSource)
        collectFromMenus(m_menuSource, QString());
    m_pages = new QTabWidget(this);
    m_pages->addTab(buildCommandsPage(), tr("&Commands"));
    m_pages->addTab(buildToolbarsPage(), tr("&Toolbars"));
    m_pages->addTab(buildKeyboardPage(), tr("&Keyboard"));
    m_pages->addTab(buildMenusPage(), tr("&Menu"));
    m_pages->addTab(buildOptionsPage(), tr("&Options"));
    // Extra pages are titled by their windowTitle.
    for (QWidget* page : std::as_const(m_extraPages))
        m_pages->addTab(page, page->windowTitle());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    if (!(m_flags & NoHelp))
        connect(buttons->addButton(QDialogButtonBox::Help), &QPushButton::clicked, this,
                &CustomizeDialog::helpRequested);
    // Close emits rejected, and closing deletes the dialog because of WA_DeleteOnClose.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    resize(520, 400);
    show();
}

QWidget* CustomizeDialog::buildCommandsPage()
{
    auto* page = new QWidget;
    m_categoryList = new QListWidget(page);
    m_categoryList->addItems(categories());
    m_commandList = new CommandList(page);
    m_commandList->setDragEnabled(true);
    m_commandList->setDragDropMode(QAbstractItemView::DragOnly);
    connect(m_categoryList, &QListWidget::currentTextChanged, this,
            [this](const QString& category) { showCategory(m_commandList, category); });
    // Set after the connection so that the first category fills the command list.
    m_categoryList->setCurrentRow(0);
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(tr("To add a command to a toolbar or a menu, drag it from this list onto the toolbar, "
                                     "onto the menu bar's item or onto the Menu page's items."), page),
                      0, 0, 1, 2);
    layout->addWidget(new QLabel(tr("Categories:"), page), 1, 0);
    layout->addWidget(new QLabel(tr("Commands:"), page), 1, 1);
    layout->addWidget(m_categoryList, 2, 0);
    layout->addWidget(m_commandList, 2, 1);
    return page;
}

// Each id is shown with the text and icon of its first Command entry, and the roles set here are
// what CommandList::mimeData reads back.
void CustomizeDialog::showCategory(QListWidget* list, const QString& category) const
{
    list->clear();
    for (int id : commandsIn(category)) {
        for (const Command& each : m_commands) {
            if (each.id != id)
                continue;
            auto* item = new QListWidgetItem(each.icon, each.text, list);
            item->setData(Qt::UserRole, each.id);
            item->setData(Qt::UserRole + 1, each.text);
            break;
        }
    }
}

QWidget* CustomizeDialog::buildToolbarsPage()
{
    auto* page = new QWidget;
    m_toolbarList = new QListWidget(page);
    m_newButton = new QPushButton(tr("&New..."), page);
    m_renameButton = new QPushButton(tr("&Rename..."), page);
    m_deleteButton = new QPushButton(tr("&Delete"), page);
    m_resetButton = new QPushButton(tr("R&eset"), page);
    // New works only when user toolbars are enabled and a toolbar manager exists; its handler
    // relies on that.
    m_newButton->setEnabled(m_userToolbars && m_toolBars);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_resetButton, m_newButton, m_renameButton, m_deleteButton})
        buttons->addWidget(button);
    if (m_flags & TextLabels) {
        m_textLabels = new QCheckBox(tr("Show text &labels"), page);
        buttons->addWidget(m_textLabels);
        connect(m_textLabels, &QCheckBox::toggled, this, [this](bool on) {
            if (CommandToolBar* bar = selectedToolbar())
                bar->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        });
    }
    buttons->addStretch();
    auto* layout = new QGridLayout(page);
    layout->addWidget(m_toolbarList, 0, 0);
    layout->addLayout(buttons, 0, 1);
    // The appearance box is built before fillToolbarList runs, so the button list exists when the
    // toolbar list first fills.
    layout->addWidget(buildAppearanceBox(page), 1, 0, 1, 2);

    connect(m_toolbarList, &QListWidget::currentRowChanged, this, &CustomizeDialog::updateToolbarButtons);
    connect(m_toolbarList, &QListWidget::currentRowChanged, this, &CustomizeDialog::fillButtonList);
    // A checkbox change shows or hides the bar with that id; fillToolbarList blocks signals, so
    // refilling does not toggle bars.
    connect(m_toolbarList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_toolBars) {
            if (CommandToolBar* bar = m_toolBars->toolBar(item->data(Qt::UserRole).toInt()))
                bar->setVisible(item->checkState() == Qt::Checked);
        }
    });
    connect(m_newButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // The suggested name counts the existing user toolbars, e.g. with two the field reads
        // "Custom 3"; empty or blank names are ignored.
        const QString suggested = tr("Custom %1").arg(m_toolBars->userToolbars().size() + 1);
        const QString name = QInputDialog::getText(this, tr("New Toolbar"), tr("Toolbar name:"),
                                                   QLineEdit::Normal, suggested, &ok);
        if (ok && !name.trimmed().isEmpty())
            newToolbar(name.trimmed());
    });
    connect(m_renameButton, &QPushButton::clicked, this, [this] {
        CommandToolBar* bar = selectedToolbar();
        bool ok = false;
        const QString name = QInputDialog::getText(this, tr("Rename Toolbar"), tr("Toolbar name:"),
                                                   QLineEdit::Normal, bar ? bar->windowTitle() : QString(), &ok);
        // A blank name trims to empty, and renameToolbar refuses it.
        if (ok)
            renameToolbar(bar, name.trimmed());
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteToolbar(selectedToolbar()); });
    connect(m_resetButton, &QPushButton::clicked, this, [this] { resetToolbar(selectedToolbar()); });
    fillToolbarList();
    return page;
}

void CustomizeDialog::fillToolbarList()
{
    // Signals stay blocked during the refill, which is why the dependent refreshes are called
    // directly at the end.
    const QSignalBlocker blocker(m_toolbarList);
    const int current = m_toolbarList->currentRow();
    m_toolbarList->clear();
    if (!m_toolBars)
        return;
    for (CommandToolBar* bar : m_toolBars->toolBars()) {
        auto* item = new QListWidgetItem(bar->windowTitle(), m_toolbarList);
        item->setData(Qt::UserRole, bar->toolBarId());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
    }
    // The previous row is kept and clamped to the new count, e.g. row 4 of 5 becomes row 3 after a
    // deletion; an empty list gives -1.
    m_toolbarList->setCurrentRow(qMin(current, m_toolbarList->count() - 1));
    updateToolbarButtons();
    fillButtonList();
}

QWidget* CustomizeDialog::buildAppearanceBox(QWidget* page)
{
    auto* box = new QGroupBox(tr("Button appearance"), page);
    m_buttonList = new QListWidget(box);
    m_appearance = new QButtonGroup(box);
    auto* choices = new QVBoxLayout;
    const QList<QPair<ButtonAppearance, QString>> kinds = {{ButtonAppearance::Image, tr("&Image only")},
                                                          {ButtonAppearance::Text, tr("&Text only")},
                                                          {ButtonAppearance::ImageAndText, tr("Image &and text")}};
    for (const auto& [kind, text] : kinds) {
        auto* radio = new QRadioButton(text, box);
        // Radio ids are the ButtonAppearance values, so checkedId converts straight back.
        m_appearance->addButton(radio, int(kind));
        choices->addWidget(radio);
    }
    m_userImageList = new QListWidget(box);
    m_userImageList->setViewMode(QListView::IconMode);
    m_userImageList->setMovement(QListView::Static);
    if (const ToolBarImages* images = m_toolBars ? m_toolBars->userImages() : nullptr) {
        for (int i = 0; i < images->count(); ++i) {
            auto* item = new QListWidgetItem(images->icon(i), QString(), m_userImageList);
            // The row stores its index in the toolbar manager's user images.
            item->setData(Qt::UserRole, i);
        }
    }
    m_userImageList->setEnabled(m_userImageList->count() > 0);
    choices->addWidget(new QLabel(tr("User-defined images:"), box));
    choices->addWidget(m_userImageList);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(m_buttonList, 1);
    layout->addLayout(choices, 1);
    connect(m_buttonList, &QListWidget::currentRowChanged, this, &CustomizeDialog::showAppearanceOfSelectedButton);
    connect(m_appearance, &QButtonGroup::idClicked, this, &CustomizeDialog::applyChosenAppearance);
    connect(m_userImageList, &QListWidget::itemClicked, this, &CustomizeDialog::applyChosenAppearance);
    return box;
}

void CustomizeDialog::fillButtonList()
{
    // Returns when the appearance box has not been built.
    if (!m_buttonList)
        return;
    const QSignalBlocker blocker(m_buttonList);
    m_buttonList->clear();
    if (const CommandToolBar* bar = selectedToolbar()) {
        for (const ToolBarCommand& command : bar->commands()) {
            // One row per command, separators included, so a row index is the command's position
            // in commands().
            auto* item = new QListWidgetItem(command.icon, command.id ? plain(command.text) : tr("(separator)"),
                                             m_buttonList);
            if (!command.id)
                item->setFlags(Qt::NoItemFlags);
        }
    }
    showAppearanceOfSelectedButton();
}

void CustomizeDialog::showAppearanceOfSelectedButton()
{
    const CommandToolBar* bar = selectedToolbar();
    // An invalid row (-1) gives a default command, which disables the radios and checks none of
    // them.
    const ToolBarCommand command = bar ? bar->commands().value(m_buttonList->currentRow()) : ToolBarCommand();
    for (QAbstractButton* radio : m_appearance->buttons())
        radio->setEnabled(command.id > 0);
    // A button that follows its toolbar shows what the toolbar's style gives it.
    const bool labels = bar && bar->toolButtonStyle() != Qt::ToolButtonIconOnly;
    // A Default appearance is shown as the toolbar style resolves it: image and text when labels
    // show, the image alone otherwise.
    const ButtonAppearance shown = command.appearance != ButtonAppearance::Default
                                       ? command.appearance
                                       : (labels ? ButtonAppearance::ImageAndText : ButtonAppearance::Image);
    // Exclusivity is lifted while setting the radios so that all of them can end up unchecked.
    m_appearance->setExclusive(false);
    for (QAbstractButton* radio : m_appearance->buttons())
        radio->setChecked(command.id > 0 && m_appearance->id(radio) == int(shown));
    m_appearance->setExclusive(true);
    // Signals are blocked so that updating the image selection does not emit from the image list.
    const QSignalBlocker blocker(m_userImageList);
    m_userImageList->setCurrentRow(command.userImage);
}

void CustomizeDialog::applyChosenAppearance()
{
    const QListWidgetItem* image = m_userImageList->currentItem();
    // Takes the checked radio and the current image row; -1 stands for no image.
    setButtonAppearance(selectedToolbar(), m_buttonList->currentRow(), ButtonAppearance(m_appearance->checkedId()),
                        image ? image->data(Qt::UserRole).toInt() : -1);
}

bool CustomizeDialog::setButtonAppearance(CommandToolBar* toolBar, int position, ButtonAppearance appearance,
                                          int userImage)
{
    // Refuses a null toolbar, a position out of range or a separator.
    if (!toolBar || toolBar->commands().value(position).id <= 0)
        return false;
    const ToolBarImages* images = m_toolBars ? m_toolBars->userImages() : nullptr;
    const QIcon image = images ? images->icon(userImage) : QIcon();
    // Default keeps the button's present appearance.
    if (appearance == ButtonAppearance::Default)
        appearance = toolBar->commands().value(position).appearance;
    // When the manager gives no icon for the index, -1 is passed instead of the index.
    toolBar->setButtonAppearance(position, appearance, image.isNull() ? -1 : userImage, image);
    if (QListWidgetItem* item = m_buttonList ? m_buttonList->item(position) : nullptr)
        item->setIcon(toolBar->commands().value(position).icon);
    return true;
}

CommandToolBar* CustomizeDialog::selectedToolbar() const
{
    const QListWidgetItem* item = m_toolbarList ? m_toolbarList->currentItem() : nullptr;
    // The row's stored toolbar id, not its row number, picks the toolbar.
    return item && m_toolBars ? m_toolBars->toolBar(item->data(Qt::UserRole).toInt()) : nullptr;
}

void CustomizeDialog::updateToolbarButtons()
{
    const CommandToolBar* bar = selectedToolbar();
    const bool user = bar && bar->isUserDefined();
    // Only user-defined toolbars can be renamed or deleted, while any toolbar can be reset.
    m_renameButton->setEnabled(user);
    m_deleteButton->setEnabled(user);
    m_resetButton->setEnabled(bar);
    if (m_textLabels)
        m_textLabels->setEnabled(bar);
}

CommandToolBar* CustomizeDialog::newToolbar(const QString& name)
{
    if (!m_userToolbars || !m_toolBars)
        return nullptr;
    // The list is refilled so the new toolbar gets a row.
    CommandToolBar* created = m_toolBars->requestNewToolbar(name);
    fillToolbarList();
    return created;
}

bool CustomizeDialog::renameToolbar(CommandToolBar* toolBar, const QString& name)
{
    // Refuses a null toolbar, a built-in toolbar and an empty name.
    if (!toolBar || !toolBar->isUserDefined() || name.isEmpty())
        return false;
    m_toolBars->renameToolbar(toolBar, name);
    fillToolbarList();
    return true;
}

bool CustomizeDialog::deleteToolbar(CommandToolBar* toolBar)
{
    // Whether deletion goes ahead is up to the manager; the list is refilled only when it does.
    if (!m_toolBars || !m_toolBars->deleteUserToolbar(toolBar))
        return false;
    fillToolbarList();
    return true;
}

void CustomizeDialog::resetToolbar(CommandToolBar* toolBar)
{
    // The toolbar and button lists are not refilled here.
    if (toolBar)
        toolBar->resetToOriginal();
}

QWidget* CustomizeDialog::buildKeyboardPage()
{
    auto* page = new QWidget;
    m_keyTable = new QComboBox(page);
    m_keyTable->setObjectName(QStringLiteral("keyboardTable"));
    for (int table : m_keyboard ? m_keyboard->tables() : QList<int>())
        m_keyTable->addItem(m_keyboard->tableName(table), table);
    // The active table is preselected; if it is not found, the first entry is used.
    m_keyTable->setCurrentIndex(qMax(0, m_keyTable->findData(m_keyboard ? m_keyboard->activeTable() : 0)));
    m_keyCategory = new QComboBox(page);
    m_keyCategory->setObjectName(QStringLiteral("keyboardCategory"));
    // Items are added before the connection below, so the first fill is done explicitly further
    // down.
    m_keyCategory->addItems(categories());
    m_keyCommands = new QListWidget(page);
    m_keyCommands->setObjectName(QStringLiteral("keyboardCommands"));
    m_currentKeys = new QListWidget(page);
    m_currentKeys->setObjectName(QStringLiteral("currentKeys"));
    m_newKey = new QKeySequenceEdit(page);
    m_newKey->setObjectName(QStringLiteral("newKey"));
    m_keyOwner = new QLabel(page);
    m_keyOwner->setObjectName(QStringLiteral("keyAssignedTo"));
    auto* assign = new QPushButton(tr("&Assign"), page);
    auto* remove = new QPushButton(tr("&Remove"), page);
    auto* resetAll = new QPushButton(tr("Reset A&ll"), page);

    auto* commands = new QVBoxLayout;
    commands->addWidget(new QLabel(tr("Set accelerator for:"), page));
    commands->addWidget(m_keyTable);
    commands->addWidget(new QLabel(tr("Category:"), page));
    commands->addWidget(m_keyCategory);
    commands->addWidget(new QLabel(tr("Commands:"), page));
    commands->addWidget(m_keyCommands, 1);
    auto* keys = new QVBoxLayout;
    keys->addWidget(new QLabel(tr("Current keys:"), page));
    keys->addWidget(m_currentKeys, 1);
    keys->addWidget(new QLabel(tr("Press new shortcut key:"), page));
    keys->addWidget(m_newKey);
    keys->addWidget(m_keyOwner);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(assign);
    buttons->addWidget(remove);
    buttons->addWidget(resetAll);
    keys->addLayout(buttons);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(commands, 1);
    layout->addLayout(keys, 1);

    connect(m_keyTable, &QComboBox::currentIndexChanged, this, &CustomizeDialog::showKeysOfSelected);
    connect(m_keyCategory, &QComboBox::currentTextChanged, this,
            [this](const QString& category) { showCategory(m_keyCommands, category); });
    connect(m_keyCommands, &QListWidget::currentRowChanged, this, &CustomizeDialog::showKeysOfSelected);
    connect(m_newKey, &QKeySequenceEdit::keySequenceChanged, this, &CustomizeDialog::showOwnerOfNewKey);
    connect(assign, &QPushButton::clicked, this, [this] {
        // The key field is cleared only when the assignment succeeds, and the key list is
        // refreshed either way.
        if (m_keyboard && m_keyboard->assign(selectedKeyTable(), selectedKeyboardCommand(), newKey()))
            m_newKey->clear();
        showKeysOfSelected();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // The row text is parsed back in the NativeText format that showKeysOfSelected writes.
        if (m_keyboard && m_currentKeys->currentItem())
            m_keyboard->remove(selectedKeyTable(), selectedKeyboardCommand(),
                               QKeySequence(m_currentKeys->currentItem()->text(), QKeySequence::NativeText));
        showKeysOfSelected();
    });
    connect(resetAll, &QPushButton::clicked, this, [this] {
        if (m_keyboard)
            m_keyboard->resetAll();
        showKeysOfSelected();
    });
    showCategory(m_keyCommands, m_keyCategory->currentText());
    showOwnerOfNewKey();
    // Without a keyboard manager the widgets are still built, but the page is disabled.
    page->setEnabled(m_keyboard);
    return page;
}

int CustomizeDialog::selectedKeyTable() const
{
    // Yields 0 when no table is selected.
    return m_keyTable->currentData().toInt();
}

int CustomizeDialog::selectedKeyboardCommand() const
{
    const QListWidgetItem* item = m_keyCommands->currentItem();
    // Yields 0 when no command is selected.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// The first key pressed in the field: one key per assignment.
QKeySequence CustomizeDialog::newKey() const
{
    const QKeySequence typed = m_newKey->keySequence();
    // Typing Ctrl+K then Ctrl+C yields Ctrl+K alone.
    return typed.isEmpty() ? QKeySequence() : QKeySequence(typed[0]);
}

void CustomizeDialog::showKeysOfSelected()
{
    // Called when the table, the command or the key lists change.
    m_currentKeys->clear();
    if (m_keyboard) {
        for (const QKeySequence& key : m_keyboard->keys(selectedKeyTable(), selectedKeyboardCommand()))
            m_currentKeys->addItem(key.toString(QKeySequence::NativeText));
    }
    showOwnerOfNewKey();
}

// Before a key is given to another command, the user sees which command has it now.
void CustomizeDialog::showOwnerOfNewKey()
{
    const int owner = m_keyboard ? m_keyboard->commandForKey(selectedKeyTable(), newKey()) : 0;
    // An empty key clears the label, and an owner of 0 is shown as unassigned.
    if (newKey().isEmpty())
        m_keyOwner->setText(QString());
    else if (owner == 0)
        m_keyOwner->setText(tr("Currently assigned to: [unassigned]"));
    else
        m_keyOwner->setText(tr("Currently assigned to: %1").arg(commandName(owner)));
}

QString CustomizeDialog::commandName(int id) const
{
    for (const Command& each : m_commands) {
        // The first registered text for the id wins.
        if (each.id == id)
            return each.text;
    }
    // A command no menu offers goes by its tooltip text.
    const QString tooltip = Resources::instance().commandTooltip(id);
    return tooltip.isEmpty() ? QString::number(id) : tooltip;
}

QWidget* CustomizeDialog::buildMenusPage()
{
    auto* page = new QWidget;
    m_menuChoice = new QComboBox(page);
    if (m_menuSource)
        collectMenuChoices(m_menuSource);
    auto* menuItems = new CommandDropList(page);
    // The list is refreshed only when CustomMenus accepts the command, e.g. a drop of a command
    // the menu already shows changes nothing.
    menuItems->dropped = [this](const ToolBarCommand& command) {
        if (m_menus && selectedMenu() && m_menus->addCommand(selectedMenu(), command))
            showItemsOfSelectedMenu();
    };
    m_menuItems = menuItems;
    auto* remove = new QPushButton(tr("Re&move"), page);
    remove->setObjectName(QStringLiteral("removeMenuItem"));
    auto* reset = new QPushButton(tr("&Reset"), page);
    reset->setObjectName(QStringLiteral("resetMenu"));
    auto* contextMenus = new QComboBox(page);
    // Registered context menus are only listed here; the combo box has no handler.
    contextMenus->addItems(ContextMenuManager::instance().menuNames());
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(remove);
    editButtons->addWidget(reset);
    editButtons->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Application frame menus:"), page));
    layout->addWidget(m_menuChoice);
    layout->addWidget(new QLabel(tr("Drag commands here from the Commands page to add them to the menu:"), page));
    layout->addWidget(m_menuItems, 1);
    layout->addLayout(editButtons);
    layout->addWidget(new QLabel(tr("Context menus:"), page));
    layout->addWidget(contextMenus);
    const MenuOptions options = m_toolBars ? m_toolBars->menuOptions() : MenuOptions();
    // The animation and shadow boxes exist only with their flags, and applyOptions checks for them
    // before reading them.
    if (m_flags & MenuAnimations) {
        m_animations = new QCheckBox(tr("Menu &animations"), page);
        m_animations->setChecked(options.menuAnimations);
        layout->addWidget(m_animations);
        connect(m_animations, &QCheckBox::toggled, this, &CustomizeDialog::applyOptions);
    }
    if (m_flags & MenuShadows) {
        m_shadows = new QCheckBox(tr("Menu s&hadows"), page);
        m_shadows->setChecked(options.menuShadows);
        layout->addWidget(m_shadows);
        connect(m_shadows, &QCheckBox::toggled, this, &CustomizeDialog::applyOptions);
    }
    connect(m_menuChoice, &QComboBox::currentIndexChanged, this, &CustomizeDialog::showItemsOfSelectedMenu);
    connect(remove, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = m_menuItems->currentItem();
        if (m_menus && selectedMenu() && item && m_menus->removeCommand(selectedMenu(), item->data(Qt::UserRole).toInt()))
            showItemsOfSelectedMenu();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        if (m_menus && selectedMenu())
            m_menus->reset(selectedMenu());
        showItemsOfSelectedMenu();
    });
    // Without CustomMenus the menu list and its buttons are disabled, though the menu choice stays
    // usable.
    for (QWidget* editing : {static_cast<QWidget*>(m_menuItems), static_cast<QWidget*>(remove),
                             static_cast<QWidget*>(reset)})
        editing->setEnabled(m_menus);
    showItemsOfSelectedMenu();
    return page;
}

void CustomizeDialog::collectMenuChoices(QWidget* owner)
{
    for (QAction* action : owner->actions()) {
        if (QMenu* menu = action->menu()) {
            // Each menu is listed before its submenus, so combo index i matches m_menuChoices[i],
            // e.g. "View/Toolbars" shows as "View > Toolbars".
            m_menuChoice->addItem(CustomMenus::pathOf(menu).replace(QLatin1Char('/'), QStringLiteral(" > ")));
            m_menuChoices << menu;
            collectMenuChoices(menu);
        }
    }
}

QMenu* CustomizeDialog::selectedMenu() const
{
    // The frame may have rebuilt its menus meanwhile: a vanished menu is no choice.
    return m_menuChoice ? m_menuChoices.value(m_menuChoice->currentIndex()).data() : nullptr;
}

void CustomizeDialog::showItemsOfSelectedMenu()
{
    m_menuItems->clear();
    QMenu* menu = selectedMenu();
    if (!menu)
        return;
    // The stored changes are applied first so the list matches what the menu shows.
    if (m_menus)
        m_menus->apply(menu);
    for (const QAction* action : menu->actions()) {
        const int id = commandIdOf(action);
        // Separators, submenus without a command id and items the user removed are left out.
        if (id <= 0 || CustomMenus::isRemovedByUser(action))
            continue;
        auto* item = new QListWidgetItem(action->icon(), plain(action->text()), m_menuItems);
        item->setData(Qt::UserRole, id);
    }
}

QWidget* CustomizeDialog::buildOptionsPage()
{
    auto* page = new QWidget;
    // Without a toolbar manager the boxes show default options and the page is disabled.
    const MenuOptions options = m_toolBars ? m_toolBars->menuOptions() : MenuOptions();
    auto box = [page](const QString& text, bool on) {
        auto* check = new QCheckBox(text, page);
        check->setChecked(on);
        return check;
    };
    m_recentFirst = box(tr("Menus show recently used commands &first"), options.recentlyUsedFirst);
    m_fullAfterDelay = box(tr("Show full menus after a short &delay"), options.fullMenusAfterDelay);
    m_largeIcons = box(tr("&Large icons"), options.largeIcons);
    m_screenTips = box(tr("Show Screen&Tips on toolbars"), options.screenTips);
    m_shortcutsInTips = box(tr("Show s&hortcut keys in ScreenTips"), options.shortcutsInTips);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Personalized Menus and Toolbars"), page));
    for (QCheckBox* check : {m_recentFirst, m_fullAfterDelay})
        layout->addWidget(check);
    layout->addWidget(new QLabel(tr("Other"), page));
    for (QCheckBox* check : {m_largeIcons, m_screenTips, m_shortcutsInTips})
        layout->addWidget(check);
    layout->addStretch();
    for (QCheckBox* check : {m_recentFirst, m_fullAfterDelay, m_largeIcons, m_screenTips, m_shortcutsInTips})
        connect(check, &QCheckBox::toggled, this, &CustomizeDialog::applyOptions);
    // The delay option is available only while recently used commands come first.
    m_fullAfterDelay->setEnabled(options.recentlyUsedFirst);
    page->setEnabled(m_toolBars);
    return page;
}

void CustomizeDialog::applyOptions()
{
    if (!m_toolBars)
        return;
    // Starts from the manager's current options so fields without a checkbox keep their values.
    MenuOptions options = m_toolBars->menuOptions();
    options.recentlyUsedFirst = m_recentFirst->isChecked();
    options.fullMenusAfterDelay = m_fullAfterDelay->isChecked();
    options.largeIcons = m_largeIcons->isChecked();
    options.screenTips = m_screenTips->isChecked();
    options.shortcutsInTips = m_shortcutsInTips->isChecked();
    if (m_animations)
        options.menuAnimations = m_animations->isChecked();
    if (m_shadows)
        options.menuShadows = m_shadows->isChecked();
    m_fullAfterDelay->setEnabled(options.recentlyUsedFirst);
    m_toolBars->setMenuOptions(options);
}

} // namespace desk
