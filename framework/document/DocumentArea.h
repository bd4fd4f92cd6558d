#pragma once

#include <QWidget>

namespace desk {

class ChildFrame;
class DocumentTabGroups;

// The main frame's central area: the document windows as tabs, in tabbed groups. A window
// joins the area hidden as soon as it is made (so its native view never changes parents,
// not even when its tab moves to another group) and gets its tab when shown.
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
    // The groups and their settings (tab style, close button, icons, colours, menu).
    DocumentTabGroups* tabGroups() const { return m_groups; }

signals:
    void activeFrameChanged(desk::ChildFrame* frame);

private:
    void onActiveChanged(ChildFrame* frame);

    DocumentTabGroups* m_groups;
    ChildFrame* m_active = nullptr;
};

} // namespace desk
