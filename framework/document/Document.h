#pragma once

#include "framework/core/CommandTarget.h"

#include <QString>

#include <vector>

class QFile;

namespace desk {

class DocumentTemplate;
class View;

// A document: what one or more views show. Created by its template, it closes (and is
// deleted) with its last window. Commands: Close (57602) and Save (57603).
class Document : public CommandTarget {
public:
    Document();
    ~Document() override;

    // Hooks. The open hook receives the full path; the base opens the file for reading,
    // hands it to serialize() and, when it cannot be opened, shows the framework's message
    // and returns false; only regular files open (never a pipe, device, socket or folder).
    // The save hook writes through serialize() the same way.
    virtual bool onNewDocument();
    virtual bool onOpenDocument(const QString& path);
    virtual bool onSaveDocument(const QString& path);
    virtual void serialize(QFile& file, bool storing);
    // Asks to save when modified; false when the user cancels.
    virtual bool saveModified();
    // Closes every window of the document, which deletes the document.
    virtual void onCloseDocument();

    const QString& pathName() const { return m_pathName; }
    // Takes a new name: title from the file name, added to the recent-file list.
    void setPathName(const QString& path, bool addToRecentFiles = true);
    const QString& title() const { return m_title; }
    void setTitle(const QString& title); // also retitles the document's windows

    bool isModified() const { return m_modified; }
    void setModified(bool modified = true) { m_modified = modified; }

    DocumentTemplate* documentTemplate() const { return m_template; }
    const std::vector<View*>& views() const { return m_views; }

    // The Save command: the save hook with the path, after a Save As prompt when the path is
    // missing or read-only; the document then takes the chosen name.
    bool doFileSave();
    bool doSave(const QString& path);

protected:
    // Opens a regular file for reading, never waiting; returns why it did not, or nothing.
    static QString openRegularFile(QFile& file, const QString& path);
    // The framework's message that the save to the path failed, and why; returns false.
    static bool saveFailed(const QString& path, const QString& reason);

private:
    friend class ChildFrame;
    friend class DocumentTemplate;
    friend class View;
    void addView(View* view);
    void removeView(View* view);

    DocumentTemplate* m_template = nullptr;
    std::vector<View*> m_views;
    QString m_pathName;
    QString m_title;
    bool m_modified = false;
    bool m_closing = false;
};

} // namespace desk
