#include "framework/document/Document.h"

#include "framework/core/CommandIds.h"
#include "framework/document/ApplicationServices.h"
#include "framework/document/ChildFrame.h"
#include "framework/document/DocumentTemplate.h"
#include "framework/document/View.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace desk {

namespace {

using MessageButtons = ApplicationServices::MessageButtons;
using MessageIcon = ApplicationServices::MessageIcon;
using MessageResult = ApplicationServices::MessageResult;

MessageResult tell(const QString& text, MessageButtons buttons, MessageIcon icon)
{
    ApplicationServices* app = ApplicationServices::instance();
    return app ? app->messageBox(text, buttons, icon) : MessageResult::Cancel;
}

bool openFailed(const QString& path, const QString& reason)
{
    tell(QStringLiteral("Cannot open the file \"%1\".\n%2").arg(path, reason),
         MessageButtons::Ok, MessageIcon::Warning);
    return false;
}

} // namespace

Document::Document()
{
    onCommand(ids::FileClose, [this] {
        if (saveModified())
            onCloseDocument();
    });
    onCommand(ids::FileSave, [this] { doFileSave(); });
}

Document::~Document()
{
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
    if (QFileInfo(path).isDir())
        return openFailed(path, QStringLiteral("It is a folder."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return openFailed(path, file.errorString());
    serialize(file, false);
    setModified(false);
    return true;
}

bool Document::onSaveDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        tell(QStringLiteral("Cannot save the file \"%1\".\n%2").arg(path, file.errorString()),
             MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }
    serialize(file, true);
    setModified(false);
    return true;
}

void Document::serialize(QFile&, bool) {}

bool Document::saveModified()
{
    if (!m_modified)
        return true;
    const QString name = m_pathName.isEmpty() ? m_title : m_pathName;
    switch (tell(QStringLiteral("Save changes to %1?").arg(name),
                 MessageButtons::YesNoCancel, MessageIcon::Question)) {
    case MessageResult::Yes:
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
    return doSave(writable ? m_pathName : QString());
}

bool Document::doSave(const QString& path)
{
    QString target = path;
    if (target.isEmpty()) {
        ApplicationServices* app = ApplicationServices::instance();
        const QString suggestion = m_pathName.isEmpty() ? m_title : m_pathName;
        target = app ? app->promptSaveFileName(suggestion, m_template) : QString();
        if (target.isEmpty())
            return false; // cancelled
    }
    if (!onSaveDocument(target))
        return false;
    setPathName(target);
    return true;
}

void Document::addView(View* view)
{
    m_views.push_back(view);
    view->m_document = this;
    setTitle(m_title); // "title:n" on every window once there are several
}

void Document::removeView(View* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    view->m_document = nullptr;
    if (m_views.empty() && !m_closing)
        onCloseDocument();
    else if (!m_closing)
        setTitle(m_title);
}

} // namespace desk
