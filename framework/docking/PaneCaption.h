#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class QToolButton;

namespace desk {

// The caption bar of a dockable pane: icon, title, pin (auto-hide) and close buttons. The pin
// stands while the pane is docked and lies while it hides itself in its side's strip.
// When it drives the drag itself (smart docking) it reports the drag; otherwise it
// leaves the mouse to the pane's own docking.
class PaneCaption : public QWidget {
    Q_OBJECT
public:
    explicit PaneCaption(QWidget* pane);

    void setIcon(const QIcon& icon);
    void setButtons(bool pin, bool close);
    void setPinned(bool pinned);   // pinned: docked; unpinned: auto-hidden
    void setDrivesDrag(bool on) { m_drivesDrag = on; }
    void setActive(bool active);
    QString title() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void closeClicked();
    void pinClicked();
    void doubleClicked();
    void dragStarted(const QPoint& globalPos, const QPoint& grabOffset);
    void dragMoved(const QPoint& globalPos);
    void dragFinished(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pane;
    QLabel* m_icon;
    QLabel* m_title;
    QToolButton* m_pin;
    QToolButton* m_close;
    bool m_drivesDrag = false;
    bool m_active = false;
    bool m_pinned = true;
    bool m_dragging = false;
    QPoint m_pressPos;
};

} // namespace desk
