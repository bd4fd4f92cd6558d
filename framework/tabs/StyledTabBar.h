#pragma once

#include <QTabBar>

namespace desk {

// How a tab strip draws its tabs.
enum class TabStyle {
    Flat,       // flat rectangles with a line between tabs
    ThreeD,     // raised, bevelled tabs
    OneNote,    // raised tabs with a slanted leading edge, each in its own colour
};

// A tab strip that draws itself in the current look, with the options the frame's tab
// groups and the tab control offer: style, icons on or off, automatic colours and a
// close button on the active tab only. A tab dragged well away from the strip is
// reported, so that its owner can move it elsewhere. Only the left button selects a tab: a
// right-click asks for the tab's menu and leaves the current tab as it is.
class StyledTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit StyledTabBar(QWidget* parent = nullptr);

    void setTabStyle(TabStyle style);
    TabStyle tabStyle() const { return m_style; }
    void setShowIcons(bool on);
    bool showIcons() const { return m_showIcons; }
    void setAutoColor(bool on);
    bool autoColor() const { return m_autoColor; }
    void setActiveTabCloseButton(bool on);
    bool activeTabCloseButton() const { return m_activeTabCloseButton; }
    // Lets the user drag a tab out of the strip (reported by tabDraggedOut).
    void setDetachable(bool on) { m_detachable = on; }

    // The colour of a tab when automatic colours are on.
    static QColor autoColorAt(int index);
    QColor tabFillColor(int index) const;
    // The tab alone as the strip draws it (title, icon and fill, no buttons): what a dragged
    // tab shows under the pointer.
    QPixmap tabPicture(int index) const;

signals:
    void tabDraggedOut(int index);
    void tabContextMenuRequested(int index, const QPoint& globalPos);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void placeCloseButton();
    void followMovedTab(int from, int to);
    QPainterPath tabShape(const QRect& rect, bool bottom) const;
    void paintTab(QPainter& painter, int index) const;

    TabStyle m_style = TabStyle::ThreeD;
    bool m_showIcons = true;
    bool m_autoColor = false;
    bool m_activeTabCloseButton = false;
    bool m_detachable = false;
    int m_pressedIndex = -1;
    QPoint m_pressPos;
};

} // namespace desk
