#pragma once

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace desk {

class ChildFrame;

// The main frame's central area: the document windows as tabs. A window joins the area
// hidden as soon as it is made (so its native view never changes parents) and gets its tab
// when shown.
class DocumentArea : public QWidget {
    Q_OBJECT
public:
    explicit DocumentArea(QWidget* parent = nullptr);
    ~DocumentArea() override;

    void adopt(ChildFrame* frame);  // hidden, no tab
    void showFrame(ChildFrame* frame); // tab added (if needed) and activated
    void activate(ChildFrame* frame);
    ChildFrame* activeFrame() const;
    QList<ChildFrame*> frames() const; // in tab order, shown windows only

signals:
    void activeFrameChanged(desk::ChildFrame* frame);

private:
    int tabOf(const ChildFrame* frame) const;
    void forget(QObject* frame);
    void retitle(ChildFrame* frame);
    void onCurrentTabChanged(int index);

    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    ChildFrame* m_active = nullptr;
};

} // namespace desk
