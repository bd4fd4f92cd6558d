/*
 * Builds a dialog for printer, paper size and orientation from the given printer's current
 * settings, and writes the choices back to that printer only when it is accepted. The paper list
 * depends on the chosen printer: listPaperSizes fills it at start and again whenever another
 * printer is picked. Each time it keeps the chosen size where the new printer has an equivalent
 * one.
 */
#include "framework/widgets/PrintSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace desk {

namespace {

// The fallback list for a printer that names no sizes, or when there is no printer at all.
QList<QPageSize> commonPaperSizes()
{
    QList<QPageSize> sizes;
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter, QPageSize::Legal,
                                           QPageSize::A3, QPageSize::A5, QPageSize::B5,
                                           QPageSize::Executive})
        sizes.append(QPageSize(id));
    return sizes;
}

} // namespace

PrintSetupDialog::PrintSetupDialog(QPrinter* printer, QWidget* parent)
    : QDialog(parent)
    , m_printer(printer)
    , m_printers(new QComboBox(this))
    , m_paperSizes(new QComboBox(this))
    , m_portrait(new QRadioButton(tr("P&ortrait"), this))
    , m_landscape(new QRadioButton(tr("&Landscape"), this))
{
    setWindowTitle(tr("Print Setup"));

    const QStringList printers = QPrinterInfo::availablePrinterNames();
    m_printers->addItems(printers);
    // The printer's own name when it is installed, else the system default.
    const QString current = printers.contains(printer->printerName()) ? printer->printerName()
                                                                      : QPrinterInfo::defaultPrinterName();
    // indexOf gives -1 when the name is not in the list, and that falls back to the first entry.
    m_printers->setCurrentIndex(std::max(0, int(printers.indexOf(current))));
    // With no printer the box gets a placeholder and is disabled. Then accept leaves the printer's
    // name alone, and the paper list is asked for with an empty name.
    if (printers.isEmpty()) {
        m_printers->addItem(tr("No printer is available"));
        m_printers->setEnabled(false);
    }
    auto* printerBox = new QGroupBox(tr("Printer"), this);
    auto* printerForm = new QFormLayout(printerBox);
    printerForm->addRow(tr("&Name:"), m_printers);

    listPaperSizes(m_printers->isEnabled() ? m_printers->currentText() : QString(),
                   printer->pageLayout().pageSize());
    // Connected after the first listing, so filling the box does not list the sizes again; the
    // size shown is carried over to the new printer.
    connect(m_printers, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        listPaperSizes(name, m_paperSizes->currentData().value<QPageSize>());
    });
    auto* paperBox = new QGroupBox(tr("Paper"), this);
    auto* paperForm = new QFormLayout(paperBox);
    paperForm->addRow(tr("Si&ze:"), m_paperSizes);

    const bool landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
    m_landscape->setChecked(landscape);
    m_portrait->setChecked(!landscape);
    auto* orientationBox = new QGroupBox(tr("Orientation"), this);
    auto* orientations = new QVBoxLayout(orientationBox);
    orientations->addWidget(m_portrait);
    orientations->addWidget(m_landscape);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addWidget(paperBox);
    layout->addWidget(orientationBox);
    layout->addWidget(buttons);
    m_printers->setFocus();
}

void PrintSetupDialog::listPaperSizes(const QString& printerName, const QPageSize& chosen)
{
    const QPrinterInfo printer = QPrinterInfo::printerInfo(printerName);
    QList<QPageSize> sizes = printer.isNull() ? QList<QPageSize>() : printer.supportedPageSizes();
    if (sizes.isEmpty())
        sizes = commonPaperSizes();
    m_paperSizes->clear();
    int selected = -1;
    for (const QPageSize& size : sizes) {
        if (size.isEquivalentTo(chosen))
            selected = m_paperSizes->count();
        m_paperSizes->addItem(size.name(), QVariant::fromValue(size));
    }
    // With no equivalent size, the printer's default is taken, or the first entry when the default
    // is not in the list. With no printer, it is the first entry of the common list.
    if (selected < 0 && !printer.isNull())
        selected = std::max(0, int(sizes.indexOf(printer.defaultPageSize())));
    m_paperSizes->setCurrentIndex(std::max(0, selected));
}

void PrintSetupDialog::accept()
{
    // The printer first: choosing one gives it that printer's defaults.
    if (m_printers->isEnabled())
        m_printer->setPrinterName(m_printers->currentText());
    m_printer->setPageSize(m_paperSizes->currentData().value<QPageSize>());
    m_printer->setPageOrientation(m_landscape->isChecked() ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
    QDialog::accept();
}

} // namespace desk
