#pragma once

#include "framework/document/Document.h"

#include <QString>

// A model document: it records the full path of the opened file and reads nothing of it;
// each view loads the file itself. It never becomes modified, so nothing asks to save it.
// Saving under its own name writes nothing; saving under another name writes a copy of the
// opened file there. A document without a file (the start page's) has nothing to save.
class CMirocleDoc : public desk::Document {
public:
    CMirocleDoc();
    ~CMirocleDoc() override;

    bool onNewDocument() override;
    bool onOpenDocument(const QString& path) override;
    bool onSaveDocument(const QString& path) override;
    void serialize(QFile& file, bool storing) override;

    // The path as the open received it; a later change of the document's name leaves it.
    const QString& path() const { return m_strPath; }

private:
    bool writeCopyTo(const QString& target) const;

    QString m_strPath;
};
