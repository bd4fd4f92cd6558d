/*
 * Lists a DocumentTabGroups object's document windows, each item carrying its window's address,
 * and acts on the selection. Activate, OK and a double-click activate a single selected window and
 * accept the dialog. Save emits saveRequested with the whole selection, and Close closes the
 * selected windows one by one. Both refill the list afterwards so changed titles and removed
 * windows show, and the button states follow the selection through updateButtons.
 */
#include "framework/frame/WindowsDialog.h"

#include "framework/tabs/DocumentTabGroups.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace desk {

namespace {
// Turns the integer that fill stores under Qt::UserRole back into the window pointer.
QWidget* windowOf(const QListWidgetItem* item)
{
    return reinterpret_cast<QWidget*>(item->data(Qt::UserRole).value<quintptr>());
}
}

WindowsDialog::WindowsDialog(DocumentTabGroups* groups, bool helpButton, QWidget* parent)
    : QDialog(parent)
    , m_groups(groups)
    , m_list(new QListWidget(this))
    , m_activate(new QPushButton(tr("&Activate"), this))
    , m_save(new QPushButton(tr("&Save"), this))
    , m_close(new QPushButton(tr("&Close Window(s)"), this))
{
    setWindowTitle(tr("Windows"));
    // Several windows can be chosen at once for Save and Close, while Activate needs exactly one.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_activate);
    buttons->addWidget(ok);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    if (helpButton) {
        auto* help = new QPushButton(tr("&Help"), this);
        buttons->addWidget(help);
        connect(help, &QPushButton::clicked, this, &WindowsDialog::helpRequested);
    }
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(420, 260);

    connect(m_activate, &QPushButton::clicked, this, &WindowsDialog::activateSelected);
    // With more than one window selected, OK only closes the dialog, since activateSelected
    // activates nothing then.
    connect(ok, &QPushButton::clicked, this, &WindowsDialog::activateSelected);
    connect(m_save, &QPushButton::clicked, this, &WindowsDialog::saveSelected);
    connect(m_close, &QPushButton::clicked, this, &WindowsDialog::closeSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &WindowsDialog::activateSelected);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &WindowsDialog::updateButtons);
    fill();
}

void WindowsDialog::fill()
{
    m_list->clear();
    for (QWidget* document : m_groups->documents()) {
        auto* item = new QListWidgetItem(document->windowIcon(), document->windowTitle(), m_list);
        // The window's address is stored as a plain integer so that windowOf can recover it.
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(document)));
        // The active window starts selected, so pressing OK or Enter right away keeps it active.
        if (document == m_groups->activeDocument())
            item->setSelected(true);
    }
    updateButtons();
}

QList<QWidget*> WindowsDialog::selectedWindows() const
{
    QList<QWidget*> selected;
    for (const QListWidgetItem* item : m_list->selectedItems())
        selected << windowOf(item);
    return selected;
}

void WindowsDialog::updateButtons()
{
    const int selected = m_list->selectedItems().size();
    m_activate->setEnabled(selected == 1);
    m_save->setEnabled(selected > 0);
    m_close->setEnabled(selected > 0);
}

void WindowsDialog::activateSelected()
{
    const QList<QWidget*> selected = selectedWindows();
    if (selected.size() == 1)
        m_groups->activateDocument(selected.first());
    accept();
}

void WindowsDialog::saveSelected()
{
    emit saveRequested(selectedWindows());
    fill();   // a document saved under another name shows it
}

void WindowsDialog::closeSelected()
{
    // Guarded pointers are taken first so that a window destroyed while an earlier one closes is
    // skipped instead of used.
    QList<QPointer<QWidget>> targets;
    for (QWidget* document : selectedWindows())
        targets << document;
    for (const QPointer<QWidget>& document : targets) {
        if (document && !m_groups->closeDocument(document))
            break;   // the user kept this one open; ask no further
    }
    fill();
}

} // namespace desk
