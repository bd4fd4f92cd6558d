/*
 * Turns a dialog template into a fixed-size dialog. Each control becomes a label or a push button,
 * placed by converting its dialog-unit rectangle to pixels in the dialog's font. Tab stops are
 * chained in template order, and controls with an id are kept for lookup. Buttons and reject end
 * the dialog with control ids.
 */
#include "framework/widgets/TemplateDialog.h"

#include "framework/look/RegularFont.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>

namespace desk {

namespace {

bool isSystemDialogFont(const QString& family)
{
    // An empty family, or one starting with this name in any case, means the framework's regular
    // font.
    return family.isEmpty() || family.startsWith(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive);
}

QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& dialog, QWidget* parent)
    : QDialog(parent)
{
    build(dialog);
}

TemplateDialog::TemplateDialog(int templateId, QWidget* parent)
    : QDialog(parent)
{
    if (const DialogTemplate* dialog = DialogTemplate::find(templateId))
        build(*dialog);
}

QRect TemplateDialog::toPixels(const QRect& units) const
{
    const QFontMetrics metrics(font());
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters, averaged, give one character width; a dialog unit is a quarter of it across
    // and an eighth of the line height down. With a 364-pixel sample and 16-pixel lines, (10, 8,
    // 40, 14) becomes (18, 16, 70, 28).
    const double baseX = metrics.horizontalAdvance(sample) / 52.0;
    const double baseY = metrics.height();
    auto x = [baseX](int v) { return qRound(v * baseX / 4.0); };
    auto y = [baseY](int v) { return qRound(v * baseY / 8.0); };
    return QRect(x(units.x()), y(units.y()), x(units.width()), y(units.height()));
}

void TemplateDialog::build(const DialogTemplate& dialog)
{
    setWindowTitle(dialog.caption);
    if (isSystemDialogFont(dialog.fontFamily)) {
        setFont(RegularFont::font());
    } else {
        QFont chosen(dialog.fontFamily);
        if (dialog.pointSize > 0)
            chosen.setPointSize(dialog.pointSize);
        setFont(chosen);
    }
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (dialog.closeBox)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    // With CustomizeWindowHint only the listed buttons appear, so a template without a close box
    // gets none.
    setWindowFlags(flags);
    // The font is set above first, because toPixels measures the dialog's current font.
    setFixedSize(toPixels(QRect(QPoint(0, 0), dialog.size)).size());
    QWidget* previous = nullptr;
    for (const DialogControl& each : dialog.controls) {
        QWidget* widget = createControl(each);
        widget->setGeometry(toPixels(each.rect));
        widget->setFocusPolicy(each.tabStop ? Qt::StrongFocus : Qt::NoFocus);
        // Only tab stops take focus and are chained, in template order.
        if (each.tabStop) {
            if (previous)
                setTabOrder(previous, widget);
            previous = widget;
        }
        m_ordered << widget;
        if (each.id != -1)
            m_controls.insert(each.id, widget);
    }
}

QWidget* TemplateDialog::createControl(const DialogControl& control)
{
    switch (control.kind) {
    case DialogControl::StaticIcon: {
        auto* label = new QLabel(this);
        const int side = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        label->setPixmap(control.icon.pixmap(side, side));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case DialogControl::PushButton:
    case DialogControl::DefaultPushButton: {
        auto* button = new QPushButton(control.text, this);
        button->setDefault(control.kind == DialogControl::DefaultPushButton);
        // Not auto-default, so a focused button does not take Enter away from the one marked
        // default.
        button->setAutoDefault(false);
        const int id = control.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (id == CancelId)
                reject();
            else
                done(id);
        });
        return button;
    }
    case DialogControl::LinkLabel: {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::RichText);
        // The text is escaped so any markup in it shows as written.
        label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(control.text.toHtmlEscaped()));
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        const int id = control.id;
        connect(label, &QLabel::linkActivated, this, [this, id] { emit linkActivated(id); });
        return label;
    }
    case DialogControl::StaticText:
    default: {
        auto* label = new QLabel(control.text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    }
}

// Esc and the close box come through here, so exec returns 2 rather than 0.
void TemplateDialog::reject() { done(CancelId); }

int TemplateDialog::doModal()
{
    if (!parentWidget()) {
        if (QWidget* owner = mainWindow())
            setParent(owner, windowFlags());
    }
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->frameGeometry();
        // Centres on the owner's frame. An owner at (100, 100), 800 by 600, has centre (499, 399);
        // a 200 by 100 dialog has centre (99, 49), so it moves to (400, 350).
        move(area.center() - rect().center());
    }
    return exec();
}

} // namespace desk
