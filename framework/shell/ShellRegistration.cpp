/*
 * Builds the desktop entry, the shared-mime-info package and the PNG icons for the application and
 * its document templates, and writes them under the user's data folder. registerTypes gathers
 * every file's path and bytes first, writes only those whose content differs from what is on disk,
 * and starts the database tools only when something was written. unregisterTypes removes the
 * entry, the package and the icon paths for each size the icon resources offer, then always
 * refreshes. The mime type derived from each template ties the pieces together: it is listed in
 * the entry, names the package's type and, with '/' turned into '-', names its icon.
 */
#include "framework/shell/ShellRegistration.h"

#include "framework/core/Resources.h"
#include "framework/document/DocumentTemplate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>

namespace desk {

namespace {

// Sizes are compared before reading, so a file of another length is never read in full; a missing
// or unreadable file counts as different.
bool holds(const QString& path, const QByteArray& content)
{
    QFile existing(path);
    return existing.open(QIODevice::ReadOnly) && existing.size() == content.size() && existing.readAll() == content;
}

// Written beside the target and renamed over it, so that no reader sees half a file, but not
// synced to disk: what a crash loses the next start writes again, as it writes whatever is
// missing or different, and fifty syncs kept a first start waiting for 80 ms.
bool writeFile(const QString& path, const QByteArray& content)
{
    // Creates the folders on the first write, such as mime/packages or icons/hicolor/48x48/apps.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The process id in the temporary name keeps two starting processes from writing the same
    // temporary file.
    const QString written = path + QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid());
    QFile file(written);
    // NewOnly fails when that temporary already exists, so a leftover with the same pid makes this
    // write fail rather than reuse it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool whole = file.write(content) == content.size() && file.flush();
    file.close();
    // rename replaces the target in one step; when writing or renaming fails, the temporary is
    // removed and the target keeps its old content.
    if (whole && std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    QFile::remove(written);
    return false;
}

// String-level escapes of a desktop entry value.
QString escapeValue(QString value)
{
    // Backslashes are doubled first; done last, this would also double the backslash each later
    // replacement writes, so a newline would end up as two backslashes and an n.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return value;
}

QString iconNameOf(const QString& mimeType)
{
    // The type application/x-foo gives the icon name application-x-foo.
    return QString(mimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
}

struct IconImage {
    QSize size;
    QByteArray png;
};

// An icon's images as PNG data: its PNG files as they are, its other images encoded.
std::vector<IconImage> pngImagesOf(int iconId)
{
    const Resources& resources = Resources::instance();
    std::vector<IconImage> images;
    // Only files the reader takes for PNG are used, byte for byte; images in any other format are
    // left to the encoding loop below.
    for (const QString& file : resources.iconFiles(iconId)) {
        QImageReader reader(file);
        QFile data(file);
        if (reader.format() == "png" && data.open(QIODevice::ReadOnly))
            images.push_back({reader.size(), data.readAll()});
    }
    const QIcon icon = resources.icon(iconId);
    for (const QSize& size : icon.availableSizes()) {
        // A size already covered by a PNG file is skipped, so the file's own bytes win over a
        // re-encoded pixmap.
        if (std::any_of(images.begin(), images.end(), [&](const IconImage& image) { return image.size == size; }))
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        icon.pixmap(size).save(&buffer, "PNG");
        images.push_back({size, png});
    }
    return images;
}

} // namespace

ShellRegistration::ShellRegistration(Application application,
                                     std::vector<const DocumentTemplate*> templates)
    : m_application(std::move(application)), m_templates(std::move(templates))
{
}

QString ShellRegistration::dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ShellRegistration::desktopEntryPath() const
{
    return dataHome() + QStringLiteral("/applications/") + m_application.id
        + QStringLiteral(".desktop");
}

QString ShellRegistration::mimePackagePath() const
{
    return dataHome() + QStringLiteral("/mime/packages/") + m_application.id
        + QStringLiteral(".xml");
}

QString ShellRegistration::mimeTypeOf(const DocumentTemplate& docTemplate)
{
    // Lower-cased, then every character other than an ASCII letter, an ASCII digit or '+' becomes
    // '-': a shell type id "Desk.Model 2" gives application/x-desk-model-2.
    QString name = docTemplate.documentString(DocumentTemplate::ShellTypeId).toLower();
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('+'))
            c = QLatin1Char('-');
    }
    return QStringLiteral("application/x-") + name;
}

QString ShellRegistration::quoteExecArgument(const QString& argument)
{
    // The characters for which the desktop-entry format requires an Exec argument to be quoted.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = argument;
    // '%' starts a field code such as %F, so a literal one is doubled whether or not the argument
    // is quoted.
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An empty argument is quoted so that it stays an argument: it becomes a pair of double
    // quotes.
    const bool quote = text.isEmpty()
        || std::any_of(text.begin(), text.end(), [](QChar c) { return reserved.contains(c); });
    if (!quote)
        return text;
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        // Inside double quotes these four characters take a backslash; /opt/My App/desk is
        // returned wrapped in double quotes because of its space.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

bool ShellRegistration::registerTypes() const
{
    // Every file is gathered with its full content before anything is written.
    std::vector<std::pair<QString, QByteArray>> files{{desktopEntryPath(), desktopEntry().toUtf8()},
                                                      {mimePackagePath(), mimePackage().toUtf8()}};
    appendIconFiles(files);
    // What an earlier start wrote stays untouched, and the databases need no refresh for it.
    bool written = true, changed = false;
    for (const auto& [path, content] : files) {
        if (holds(path, content))
            continue;
        changed = true;
        // writeFile is called before the && so that one failed write does not skip the later ones;
        // the result is false if any write failed.
        written = writeFile(path, content) && written;
    }
    // On a repeated start where nothing differs, no tool is run.
    if (changed)
        refreshDatabases();
    return written;
}

void ShellRegistration::unregisterTypes() const
{
    QFile::remove(desktopEntryPath());
    QFile::remove(mimePackagePath());
    // Icon paths are rebuilt from the sizes each icon resource offers; the results of the removals
    // are not checked.
    for (const DocumentTemplate* docTemplate : m_templates) {
        for (const QString& path : iconPaths(docTemplate->resourceId(), QStringLiteral("mimetypes"),
                                             iconNameOf(mimeTypeOf(*docTemplate))))
            QFile::remove(path);
    }
    for (const QString& path :
         iconPaths(m_application.iconId, QStringLiteral("apps"), m_application.id))
        QFile::remove(path);
    // Refreshed unconditionally, even when there was nothing to remove.
    refreshDatabases();
}

QString ShellRegistration::desktopEntry() const
{
    const QString program = quoteExecArgument(m_application.program);
    QStringList mimeTypes;
    // The templates' own types come first, then the system types they name; removeDuplicates keeps
    // the first of each.
    for (const DocumentTemplate* docTemplate : m_templates)
        mimeTypes.append(mimeTypeOf(*docTemplate));
    for (const DocumentTemplate* docTemplate : m_templates)
        mimeTypes.append(docTemplate->systemMimeTypes());
    mimeTypes.removeDuplicates();

    QString entry;
    // The newest version of the entry format that the desktop's validator knows.
    entry += QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.4\n");
    entry += QStringLiteral("Name=") + escapeValue(m_application.name) + QLatin1Char('\n');
    // The quoted program is escaped again at string level, so each backslash the quoting added is
    // doubled, since the format unescapes the value before splitting the command.
    entry += QStringLiteral("Exec=") + escapeValue(program + QStringLiteral(" --shell-open %F"))
        + QLatin1Char('\n');
    // Names the apps icon that appendIconFiles writes under the same id.
    entry += QStringLiteral("Icon=") + m_application.id + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\nCategories=Graphics;3DGraphics;Viewer;\n");
    // Each type, the last included, ends with ';', as the format's lists require.
    entry += QStringLiteral("MimeType=") + mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    entry += QStringLiteral("StartupWMClass=") + m_application.id + QLatin1Char('\n');
    // One extra action, Print, runs the program with --print on the chosen files.
    entry += QStringLiteral("Actions=Print;\n\n[Desktop Action Print]\nName=Print\n");
    entry += QStringLiteral("Exec=") + escapeValue(program + QStringLiteral(" --print %F"))
        + QLatin1Char('\n');
    return entry;
}

QString ShellRegistration::mimePackage() const
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("mime-info"));
    writer.writeDefaultNamespace(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    for (const DocumentTemplate* docTemplate : m_templates) {
        const QString type = mimeTypeOf(*docTemplate);
        writer.writeStartElement(QStringLiteral("mime-type"));
        writer.writeAttribute(QStringLiteral("type"), type);
        writer.writeTextElement(QStringLiteral("comment"),
                                docTemplate->documentString(DocumentTemplate::ShellTypeName));
        // The icon name matches the mimetypes icons that appendIconFiles writes for the same type.
        writer.writeEmptyElement(QStringLiteral("icon"));
        writer.writeAttribute(QStringLiteral("name"), iconNameOf(type));
        for (const QString& extension : docTemplate->extensions()) {
            writer.writeEmptyElement(QStringLiteral("glob"));
            // The extension is appended as given, so one written as .mdl gives the pattern *.mdl.
            writer.writeAttribute(QStringLiteral("pattern"), QLatin1Char('*') + extension);
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

QString ShellRegistration::iconPath(const QSize& size, const QString& context, const QString& name)
{
    // A 48×48 image of the type application/x-foo lands at <data
    // home>/icons/hicolor/48x48/mimetypes/application-x-foo.png.
    return QStringLiteral("%1/icons/hicolor/%2x%3/%4/%5.png")
        .arg(dataHome())
        .arg(size.width())
        .arg(size.height())
        .arg(context, name);
}

QStringList ShellRegistration::iconPaths(int iconId, const QString& context,
                                         const QString& name) const
{
    QStringList paths;
    // One path per size the icon resource lists, without checking that a file exists there.
    for (const QSize& size : Resources::instance().icon(iconId).availableSizes())
        paths.append(iconPath(size, context, name));
    return paths;
}

void ShellRegistration::appendIconFiles(std::vector<std::pair<QString, QByteArray>>& files) const
{
    // Each image's PNG bytes are moved into the list, not copied.
    const auto append = [&files](int iconId, const QString& context, const QString& name) {
        for (IconImage& image : pngImagesOf(iconId))
            files.emplace_back(iconPath(image.size, context, name), std::move(image.png));
    };
    // The program's icon goes under apps with the application id, the name the entry's Icon key
    // uses.
    append(m_application.iconId, QStringLiteral("apps"), m_application.id);
    for (const DocumentTemplate* docTemplate : m_templates)
        append(docTemplate->resourceId(), QStringLiteral("mimetypes"), iconNameOf(mimeTypeOf(*docTemplate)));
}

void ShellRegistration::refreshDatabases() const
{
    // The databases are caches: refreshed in the background, never waited for.
    const std::pair<const char*, const char*> refreshes[] = {{"update-mime-database", "/mime"},
                                                             {"update-desktop-database", "/applications"}};
    // Each tool is given its folder under the data home; a tool not found on the PATH is skipped,
    // leaving that cache as it was.
    for (const auto& [tool, folder] : refreshes) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(tool));
        if (!program.isEmpty())
            QProcess::startDetached(program, {dataHome() + QLatin1String(folder)});
    }
}

} // namespace desk
