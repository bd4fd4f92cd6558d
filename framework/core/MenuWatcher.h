#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QWidget;

namespace desk {

// Calls back whenever one of a menu bar's (or menu's) submenus is about to show, also
// for submenus added later, so that items can be filled in at the last moment.
class MenuWatcher : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(QMenu* menu)>;

    MenuWatcher(Callback callback, QObject* parent);

    void attachTo(QWidget* menuSource);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scan(QWidget* menuOwner);

    Callback m_callback;
    QList<QPointer<QMenu>> m_watchedMenus;
    QList<QPointer<QWidget>> m_sources;
};

} // namespace desk
