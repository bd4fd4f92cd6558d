#pragma once

#include "framework/core/CommandTarget.h"

#include <QString>

#include <memory>
#include <vector>

class QPrinter;

namespace desk {

class Document;
class DocumentArea;
class DocumentTemplate;
class Profile;
class RecentFileList;

// What documents, views and the main frame ask of the program's one application object. The
// application implements it; they reach it here, so that they need not know the application,
// which owns them and the main frame in turn.
class ApplicationServices : public CommandTarget {
public:
    enum class MessageIcon { None, Information, Warning, Error, Question };
    enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class MessageResult { Ok, Cancel, Yes, No };

    static ApplicationServices* instance(); // null while no application exists

    virtual MessageResult messageBox(const QString& text, MessageButtons buttons,
                                     MessageIcon icon) = 0;
    virtual QString promptSaveFileName(const QString& suggestedPath,
                                       const DocumentTemplate* docTemplate) = 0;
    virtual QPrinter& printer() = 0;

    virtual QString appName() const = 0;
    virtual Profile& profile() const = 0;
    virtual RecentFileList* recentFiles() const = 0;
    virtual void addToRecentFileList(const QString& path) = 0;
    virtual void preLoadState() = 0; // before the main frame restores the saved workspace

    virtual Document* openDocumentFile(const QString& path) = 0;
    // The registered document types, in registration order.
    virtual const std::vector<std::unique_ptr<DocumentTemplate>>& documentTemplates() const = 0;
    // Where new document windows go: the main frame's document area, if there is a main frame.
    virtual DocumentArea* documentArea() const = 0;

protected:
    static ApplicationServices* s_instance; // the application sets and clears it
};

} // namespace desk
