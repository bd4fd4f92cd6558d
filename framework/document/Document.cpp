/*
 * Carries a document's path, title, modified flag and list of views, and implements open, save and
 * close, with prompts routed through ApplicationServices. File Close and File Save are bound as
 * commands in the constructor. Opening goes through openRegularFile before serialize reads, while
 * saving writes through onSaveDocument, reached from doFileSave or from doSave, which asks for a
 * name when none is usable. Closing destroys each view's frame and removes the document, with
 * m_closing stopping removeView from starting the close again.
 */
#include "framework/document/Document.h"

#include "framework/core/CommandIds.h"
#include "framework/document/ApplicationServices.h"
#include "framework/document/ChildFrame.h"
#include "framework/document/DocumentTemplate.h"
#include "framework/document/View.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desk {

namespace {

using MessageButtons = ApplicationServices::MessageButtons;
using MessageIcon = ApplicationServices::MessageIcon;
using MessageResult = ApplicationServices::MessageResult;

// With no application object every message answers Cancel, so saveModified then refuses to discard
// changes.
MessageResult tell(const QString& text, MessageButtons buttons, MessageIcon icon)
{
    ApplicationServices* app = ApplicationServices::instance();
    return app ? app->messageBox(text, buttons, icon) : MessageResult::Cancel;
}

bool openFailed(const QString& path, const QString& reason)
{
    tell(QStringLiteral("Cannot open the file \"%1\".\n%2").arg(path, reason),
         MessageButtons::Ok, MessageIcon::Warning);
    // This always returns false, so callers can return its result directly.
    return false;
}

QString systemError()
{
    // The caller must come straight after the failing system call, before anything can change
    // errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

const char* const NotARegularFile = "It is not a regular file.";

} // namespace

Document::Document()
{
    // The document closes only when the save question lets it.
    onCommand(ids::FileClose, [this] {
        if (saveModified())
            onCloseDocument();
    });
    onCommand(ids::FileSave, [this] { doFileSave(); });
}

Document::~Document()
{
    // Each view's back-pointer is cleared, so a view that remains does not reach a deleted
    // document.
    for (View* view : m_views)
        view->m_document = nullptr;
}

bool Document::onNewDocument()
{
    m_pathName.clear();
    setModified(false);
    return true;
}

bool Document::onOpenDocument(const QString& path)
{
    QFile file;
    // An empty string means the file is open and ready to read.
    const QString failure = openRegularFile(file, path);
    if (!failure.isEmpty())
        return openFailed(path, failure);
    // false selects the reading direction; the base serialize does nothing.
    serialize(file, false);
    setModified(false);
    return true;
}

bool Document::onSaveDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return saveFailed(path, file.errorString());
    serialize(file, true);
    setModified(false);
    return true;
}

// Pipes, devices, sockets and folders are refused before anything opens them: opening a pipe
// waits for a writer, and a device may never end. The name is checked again once open,
// without waiting, for it may have changed hands in between.
QString Document::openRegularFile(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // stat follows links, so a link to a folder or a pipe is refused as that kind of file.
    if (stat(name.constData(), &status) != 0)
        return systemError();
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("It is a folder.");
    if (!S_ISREG(status.st_mode))
        return QString::fromLatin1(NotARegularFile);
    // O_NONBLOCK keeps the open from waiting if a pipe has been put in place since the stat.
    const int descriptor = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return systemError();
    // fstat checks the object that was actually opened, not whatever the name points to now.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return QString::fromLatin1(NotARegularFile);
    }
    // Blocking mode is restored for ordinary reads.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(descriptor);
        return file.errorString();
    }
    return QString();
}

void Document::serialize(QFile&, bool) {}

bool Document::saveFailed(const QString& path, const QString& reason)
{
    tell(QStringLiteral("Cannot save the file \"%1\".\n%2").arg(path, reason), MessageButtons::Ok,
         MessageIcon::Warning);
    return false;
}

bool Document::saveModified()
{
    if (!m_modified)
        return true;
    // The prompt names the full path, or the title if the document has never been saved.
    const QString name = m_pathName.isEmpty() ? m_title : m_pathName;
    switch (tell(QStringLiteral("Save changes to %1?").arg(name),
                 MessageButtons::YesNoCancel, MessageIcon::Question)) {
    case MessageResult::Yes:
        // Yes keeps the document only as far as the save succeeds; a cancelled name dialog returns
        // false.
        return doFileSave();
    case MessageResult::No:
        return true;
    default:
        return false;
    }
}

void Document::onCloseDocument()
{
    if (m_closing)
        return;
    m_closing = true;
    // The loop walks a copy, so m_views can change while frames are destroyed.
    const std::vector<View*> views = m_views;
    for (View* view : views) {
        if (ChildFrame* frame = view->frame())
            frame->destroyFrame();
    }
    if (m_template)
        m_template->removeDocument(this); // deletes this
    else
        delete this;
}

void Document::setPathName(const QString& path, bool addToRecentFiles)
{
    const QFileInfo info(path);
    // The stored path is absolute and the title is its file name: "docs/plan.txt" gives the title
    // "plan.txt".
    m_pathName = info.absoluteFilePath();
    setTitle(info.fileName());
    if (addToRecentFiles && ApplicationServices::instance())
        ApplicationServices::instance()->addToRecentFileList(m_pathName);
}

void Document::setTitle(const QString& title)
{
    m_title = title;
    for (View* view : m_views) {
        if (ChildFrame* frame = view->frame())
            frame->updateFrameTitle();
    }
}

bool Document::doFileSave()
{
    const QFileInfo info(m_pathName);
    // Read-only by its mode too: root may write anything, yet a read-only file stays so.
    const bool writable = !m_pathName.isEmpty() && info.exists() && info.isWritable()
        && info.permission(QFile::WriteOwner);
    // An empty path makes doSave ask for a name, so new, missing and read-only files all go
    // through a save-as.
    return doSave(writable ? m_pathName : QString());
}

bool Document::doSave(const QString& path)
{
    QString target = path;
    if (target.isEmpty()) {
        ApplicationServices* app = ApplicationServices::instance();
        const QString suggestion = m_pathName.isEmpty() ? m_title : m_pathName;
        // Without an application object the name stays empty and the save counts as cancelled.
        target = app ? app->promptSaveFileName(suggestion, m_template) : QString();
        if (target.isEmpty())
            return false; // cancelled
    }
    if (!onSaveDocument(target))
        return false;
    // The path and title change only after a successful write.
    setPathName(target);
    return true;
}

void Document::addView(View* view)
{
    m_views.push_back(view);
    view->m_document = this;
    // Re-setting the title renumbers every window once there are several.
    setTitle(m_title); // "title:n" on every window once there are several
}

void Document::removeView(View* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    view->m_document = nullptr;
    // Removing the last view closes the document, unless a close is already running; during a
    // close no titles are updated.
    if (m_views.empty() && !m_closing)
        onCloseDocument();
    else if (!m_closing)
        setTitle(m_title);
}

} // namespace desk
