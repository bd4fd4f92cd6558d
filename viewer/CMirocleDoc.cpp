#include "viewer/CMirocleDoc.h"

CMirocleDoc::CMirocleDoc() = default;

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

// Models are shown, never written: saving reports success and leaves the file alone.
bool CMirocleDoc::onSaveDocument(const QString&)
{
    return true;
}

void CMirocleDoc::serialize(QFile&, bool) {}
