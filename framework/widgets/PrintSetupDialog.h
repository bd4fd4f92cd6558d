#pragma once

#include <QDialog>

class QComboBox;
class QPageSize;
class QPrinter;
class QRadioButton;

namespace desk {

// The Print Setup dialog: the printer to print on and its paper (size and orientation).
// Accepted, it sets them on the printer it was given, which later printing and print
// preview use.
class PrintSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintSetupDialog(QPrinter* printer, QWidget* parent = nullptr);

    void accept() override;

private:
    // The paper sizes the printer offers (common sizes when it names none), keeping the
    // chosen size where the printer has it.
    void listPaperSizes(const QString& printerName, const QPageSize& chosen);

    QPrinter* m_printer;
    QComboBox* m_printers;
    QComboBox* m_paperSizes;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
};

} // namespace desk
