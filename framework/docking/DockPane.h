#pragma once

#include <QDockWidget>
#include <QIcon>
#include <QRect>

namespace desk {

class PaneCaption;

// A dockable pane of the frame: a caption with id, icon and buttons over one content
// window. Docks on any side, floats, joins other panes as tabs and collapses into an
// auto-hide strip, as its styles allow; the frame's docking manager moves it.
class DockPane : public QDockWidget {
    Q_OBJECT
public:
    enum StyleFlag {
        CanFloat = 0x1,
        CanAutoHide = 0x2,
        CanResize = 0x4,
        CanClose = 0x8,
    };
    Q_DECLARE_FLAGS(Styles, StyleFlag)
    static constexpr Styles defaultStyles() { return Styles(0xF); }

    struct Options {
        QString caption;
        int id = 0;
        QRect initialRect;          // size of the pane when it first docks or floats
        bool gripper = true;        // a caption to drag it by
        Qt::DockWidgetArea side = Qt::BottomDockWidgetArea;
        Styles styles = defaultStyles();
        bool floatMulti = true;     // floats in a window of its own
    };

    DockPane(const Options& options, QWidget* parent);

    int paneId() const { return m_options.id; }
    const Options& options() const { return m_options; }
    Qt::DockWidgetArea side() const { return m_options.side; }
    void setSide(Qt::DockWidgetArea side) { m_options.side = side; }
    Styles styles() const { return m_options.styles; }
    PaneCaption* caption() const { return m_caption; }

    void setContent(QWidget* content);
    QWidget* content() const { return widget(); }

    // The small icon shown in the caption, the auto-hide strip and pane tabs.
    void setSmallIcon(const QIcon& icon);
    QIcon smallIcon() const { return windowIcon(); }

    bool isAutoHidden() const { return m_autoHidden; }

    // The size it had when last docked, to slide out with from an auto-hide strip.
    QSize dockedSize() const { return m_dockedSize; }

signals:
    void pinToggled(DockPane* pane);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DockingManager;
    void setAutoHiddenState(bool hidden);

    Options m_options;
    PaneCaption* m_caption = nullptr;
    bool m_autoHidden = false;
    QSize m_dockedSize;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DockPane::Styles)

} // namespace desk
