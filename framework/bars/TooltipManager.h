#pragma once

#include <QColor>
#include <QMap>
#include <QObject>

class QWidget;

namespace desk {

// How tooltips of one kind look: a bold label with the command's description under it,
// an upper width, and optional colours (invalid colours follow the current look).
struct TooltipParams {
    bool boldLabel = true;
    bool showDescription = true;
    int maxWidth = 320;
    QColor fill;
    QColor text;
};

// Shows the application's tooltips with the parameters set for their kind.
class TooltipManager : public QObject {
    Q_OBJECT
public:
    enum Kind { Default = 0x1, Toolbar = 0x2, Tab = 0x4, Caption = 0x8, Button = 0x10, All = 0x1F };
    Q_DECLARE_FLAGS(Kinds, Kind)

    static TooltipManager& instance();

    // Takes over the application's tooltips from the first call on.
    void setParams(Kinds kinds, const TooltipParams& params);
    TooltipParams params(Kind kind) const { return m_params.value(kind); }
    static Kind kindOf(const QWidget* widget);
    // The rich text a tooltip of that widget shows, or empty for none.
    QString tooltipText(const QWidget* widget, const QString& label, const QString& description) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TooltipManager() = default;

    QMap<Kind, TooltipParams> m_params;
    bool m_installed = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TooltipManager::Kinds)

} // namespace desk
