#pragma once

#include "framework/core/Accelerator.h"
#include "framework/core/FileIconEngine.h"
#include "framework/core/MenuItem.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace desk {

// The program's resources by number: strings, menus, accelerator tables and icons.
// The program fills the table once at start (its resource script in code); the framework and
// the program look resources up by id. A missing resource gives an empty result.
class Resources {
public:
    static Resources& instance();

    void setString(int id, const QString& text);
    void setMenu(int id, MenuResource menu);
    void setAccelerators(int id, AcceleratorTable table);
    // Adds one image of an icon; an icon holds several sizes.
    void addIconImage(int id, const QString& imagePath);
    void addIconImage(int id, const QImage& image);
    void clear();

    QString string(int id) const;
    bool hasString(int id) const;
    const MenuResource* menu(int id) const;
    const AcceleratorTable* accelerators(int id) const;
    QIcon icon(int id) const;
    bool hasIcon(int id) const;
    // The image files an icon was made of (images added in memory are not among them).
    QStringList iconFiles(int id) const;

    // The first line of a "prompt\ntooltip" command string: the status-bar prompt.
    QString commandPrompt(int commandId) const;
    QString commandTooltip(int commandId) const;

    // Fills a menu bar or popup with a menu resource. Each command item is a QAction that
    // carries its id (see commandIdOf) and its prompt as status tip.
    void fillMenuBar(QMenuBar* bar, int menuId) const;
    void fillMenu(QMenu* menu, const std::vector<MenuItem>& items) const;
    // The first popup of a menu resource as a new popup menu (a context menu), or null.
    QMenu* createPopupMenu(int menuId, int position, QWidget* parent) const;

    static int commandIdOf(const QObject* action); // 0 for an action without id
    static void setCommandIdOf(QObject* action, int id);

private:
    void addIconImage(int id, const FileIconEngine::Image& image);

    std::map<int, QString> m_strings;
    std::map<int, MenuResource> m_menus;
    std::map<int, AcceleratorTable> m_accelerators;
    std::map<int, QIcon> m_icons;
    std::map<int, std::vector<FileIconEngine::Image>> m_iconImages;
};

} // namespace desk
