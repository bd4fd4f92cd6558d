#pragma once

#include "framework/widgets/DialogTemplate.h"

#include <QDialog>
#include <QMap>

class QAbstractButton;

namespace desk {

// A dialog built from a template. A push button ends the dialog with its id (OK, id 1,
// accepts); Enter presses the default button; Esc and the close box end it with the
// cancel id 2. Link labels report activation and do nothing else.
class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    enum : int { OkId = 1, CancelId = 2 };

    TemplateDialog(const DialogTemplate& dialog, QWidget* parent = nullptr);
    // From a registered template; an unknown id gives an empty dialog.
    explicit TemplateDialog(int templateId, QWidget* parent = nullptr);

    // Runs the dialog modally over the main window (its parent when it has none),
    // centred on it; returns the id that ended it.
    int doModal();

    // The control with the id, or null (controls with id -1 are not found).
    QWidget* control(int id) const { return m_controls.value(id); }
    QList<QWidget*> controls() const { return m_ordered; }
    // Pixels for dialog units in this dialog's font.
    QRect toPixels(const QRect& dialogUnits) const;

signals:
    void linkActivated(int id);

public slots:
    void reject() override;

private:
    void build(const DialogTemplate& dialog);
    QWidget* createControl(const DialogControl& control);

    QMap<int, QWidget*> m_controls;
    QList<QWidget*> m_ordered;
};

} // namespace desk
