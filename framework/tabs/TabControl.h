#pragma once

#include "framework/tabs/StyledTabBar.h"

#include <QIcon>
#include <QList>
#include <QWidget>

class QStackedWidget;

namespace desk {

// A tab control that adopts ready-made windows as its tabs: tab strip at the top or
// bottom, drawn in the current look, with icons taken from an image list by index.
// A detachable tab can be dragged out into a floating window of its own and comes
// back when that window is closed.
class TabControl : public QWidget {
    Q_OBJECT
public:
    enum class Location { Top, Bottom };

    TabControl(TabStyle style, Location location, QWidget* parent = nullptr);

    void setImageList(const QList<QIcon>& images);
    // The window becomes the tab's page; it keeps the tab control's owner as its owner.
    int addTab(QWidget* page, const QString& label, int imageId = -1, bool detachable = true);
    void removeTab(int index);

    int count() const;
    int activeTab() const;
    void setActiveTab(int index);
    QWidget* page(int index) const;
    QString label(int index) const;
    bool isDetached(QWidget* page) const;
    StyledTabBar* tabBar() const { return m_bar; }

    // Moves a detachable tab's page into a floating window.
    bool detachTab(int index);

signals:
    void activeTabChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TabInfo {
        QWidget* page;
        QString label;
        int imageId;
        bool detachable;
    };
    int insertTab(int position, const TabInfo& info);
    void reattach(QWidget* floating);

    StyledTabBar* m_bar;
    QStackedWidget* m_stack;
    QList<QIcon> m_images;
    QList<TabInfo> m_tabs;            // in tab order
    QList<TabInfo> m_detached;
};

} // namespace desk
