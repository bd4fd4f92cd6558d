#pragma once

#include <QMap>
#include <QToolBar>

class QToolButton;

namespace desk {

class DockPane;

// The strip along one side of the frame that holds a tab for each auto-hidden pane
// of that side. Pointing at a tab (or clicking it) slides its pane out.
class AutoHideStrip : public QToolBar {
    Q_OBJECT
public:
    AutoHideStrip(Qt::DockWidgetArea side, QWidget* parent);

    Qt::DockWidgetArea side() const { return m_side; }
    void addPane(DockPane* pane);
    void removePane(DockPane* pane);
    bool contains(DockPane* pane) const { return m_buttons.contains(pane); }
    QToolButton* buttonFor(DockPane* pane) const { return m_buttons.value(pane); }
    QList<DockPane*> panes() const { return m_buttons.keys(); }

signals:
    void paneHovered(DockPane* pane);
    void paneClicked(DockPane* pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::DockWidgetArea m_side;
    QMap<DockPane*, QToolButton*> m_buttons;
};

} // namespace desk
