#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace desk {

class DocumentTabGroups;

// The windows-management dialog: lists the open document windows and lets the user
// activate one, save or close the selected ones. Saving is the frame's business and
// is asked for through saveRequested, once for the whole selection.
class WindowsDialog : public QDialog {
    Q_OBJECT
public:
    WindowsDialog(DocumentTabGroups* groups, bool helpButton, QWidget* parent = nullptr);

    QListWidget* windowList() const { return m_list; }
    QList<QWidget*> selectedWindows() const;

signals:
    void saveRequested(const QList<QWidget*>& windows);
    void helpRequested();

private:
    void fill();
    void activateSelected();
    void saveSelected();
    void closeSelected();
    void updateButtons();

    DocumentTabGroups* m_groups;
    QListWidget* m_list;
    QPushButton* m_activate;
    QPushButton* m_save;
    QPushButton* m_close;
};

} // namespace desk
