#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace desk {

class DocumentTemplate;

// Registers the document types with the desktop for the current user, the freedesktop.org
// way, under $XDG_DATA_HOME: a desktop entry named after the application id (open and print
// commands, for the templates' own types and the system's types they name), a
// shared-mime-info package with a type for every template and a glob for each of its
// extensions, and the icons; the databases are refreshed when their tools exist.
class ShellRegistration {
public:
    struct Application {
        QString id;          // desktop file name and window class
        QString name;        // shown name
        QString program;     // absolute path of the executable
        int iconId = 0;      // the program's icon resource
    };

    ShellRegistration(Application application, std::vector<const DocumentTemplate*> templates);

    static QString dataHome();
    QString desktopEntryPath() const;
    QString mimePackagePath() const;
    static QString mimeTypeOf(const DocumentTemplate& docTemplate);

    bool registerTypes() const;
    void unregisterTypes() const;

    // A desktop-entry Exec argument, quoted and escaped when it needs to be.
    static QString quoteExecArgument(const QString& argument);

private:
    QString desktopEntry() const;
    QString mimePackage() const;
    static QString iconPath(const QSize& size, const QString& context, const QString& name);
    QStringList iconPaths(int iconId, const QString& context, const QString& name) const;
    // The icon files to write: where each goes, and what it holds.
    void appendIconFiles(std::vector<std::pair<QString, QByteArray>>& files) const;
    void refreshDatabases() const;

    Application m_application;
    std::vector<const DocumentTemplate*> m_templates;
};

} // namespace desk
