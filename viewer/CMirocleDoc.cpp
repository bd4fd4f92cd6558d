#include "viewer/CMirocleDoc.h"

#include "framework/core/CommandIds.h"
#include "framework/core/CommandState.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

CMirocleDoc::CMirocleDoc()
{
    onUpdate(desk::ids::FileSave, [this](desk::CommandState& state) { state.enable(!m_strPath.isEmpty()); });
}

CMirocleDoc::~CMirocleDoc() = default;

bool CMirocleDoc::onNewDocument()
{
    return desk::Document::onNewDocument();
}

bool CMirocleDoc::onOpenDocument(const QString& path)
{
    if (!desk::Document::onOpenDocument(path))
        return false;
    m_strPath = path;
    return true;
}

// Models are shown, never changed: saved under its own name, the file is left alone.
bool CMirocleDoc::onSaveDocument(const QString& path)
{
    if (QFileInfo(path).absoluteFilePath() == pathName())
        return true;
    return writeCopyTo(path);
}

// Byte for byte, through a temporary file beside the target that replaces it only once
// the whole copy is written.
bool CMirocleDoc::writeCopyTo(const QString& target) const
{
    QFile model;
    const QString unreadable = openRegularFile(model, m_strPath);
    if (!unreadable.isEmpty())
        return saveFailed(target, unreadable);
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        return saveFailed(target, copy.errorString());
    char buffer[1 << 16];
    for (qint64 count; (count = model.read(buffer, sizeof buffer)) > 0;) {
        if (copy.write(buffer, count) != count)
            return saveFailed(target, copy.errorString());
    }
    if (model.error() != QFileDevice::NoError)
        return saveFailed(target, model.errorString());
    if (!copy.commit())
        return saveFailed(target, copy.errorString());
    return true;
}

void CMirocleDoc::serialize(QFile&, bool) {}
