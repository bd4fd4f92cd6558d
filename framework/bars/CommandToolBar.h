#pragma once

#include <QIcon>
#include <QList>
#include <QToolBar>

class QToolButton;

namespace desk {

// How one button shows its command; Default follows the toolbar.
enum class ButtonAppearance { Default, Image, Text, ImageAndText };

// One button's command as a toolbar keeps it.
struct ToolBarCommand {
    int id = 0;             // 0: a separator
    QString text;
    QIcon icon;
    int userImage = -1;     // index in the user images whose picture the button shows, or -1
    ButtonAppearance appearance = ButtonAppearance::Default;
};

// A toolbar of command buttons. Built-in toolbars remember their original buttons
// (for reset); user-defined ones start empty. An optional customise button at the
// end offers the toolbar's buttons to show or hide and the customise command.
// With quick customisation, Alt+dragging a button moves it to another toolbar, or
// off all toolbars to remove it.
class CommandToolBar : public QToolBar {
    Q_OBJECT
public:
    CommandToolBar(int id, const QString& name, bool userDefined, QWidget* parent = nullptr);

    int toolBarId() const { return m_id; }
    bool isUserDefined() const { return m_userDefined; }

    QAction* addCommand(const ToolBarCommand& command, int position = -1);
    void removeCommandAt(int position);
    QList<ToolBarCommand> commands() const;
    void setCommands(const QList<ToolBarCommand>& commands);
    // The buttons it was built with become its reset state.
    void markAsOriginal() { m_original = commands(); }
    void resetToOriginal();
    // Image, text or both on one button; a user image (with its picture) replaces the icon.
    void setButtonAppearance(int position, ButtonAppearance appearance, int userImage = -1,
                             const QIcon& image = QIcon());

    void enableCustomizeButton(bool on, int commandId, const QString& label, bool quickCustomize = true);
    QToolButton* customizeButton() const { return m_customizeButton; }

    static void enableQuickCustomization(bool on);
    static bool quickCustomization();
    // Tooltips of toolbar buttons: shown or not, with the command's shortcut or not.
    static void setScreenTips(bool show, bool withShortcuts);
    // The tooltip a button of the command shows now; empty when tooltips are off.
    static QString screenTip(const QAction* action);
    static QString mimeType();
    // A command as it travels in a drag.
    static QByteArray encode(const ToolBarCommand& command);
    static bool decode(const QByteArray& data, ToolBarCommand& command);
    // A command as the profile keeps it: one line of tab-separated fields, without the icon.
    static QString toProfileText(const ToolBarCommand& command);
    static ToolBarCommand fromProfileText(const QString& text);

signals:
    void commandRequested(int id);
    void commandsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QList<QAction*> commandActions() const;
    int insertPositionAt(const QPoint& pos) const;
    void startButtonDrag(QAction* action);
    void fillCustomizeMenu();
    void applyAppearance(QAction* action);

    int m_id;
    bool m_userDefined;
    QList<ToolBarCommand> m_original;
    QToolButton* m_customizeButton = nullptr;
    QAction* m_customizeAction = nullptr;
    int m_customizeCommand = 0;
    QString m_customizeLabel;
    bool m_quickCustomizeMenu = false;
};

} // namespace desk
