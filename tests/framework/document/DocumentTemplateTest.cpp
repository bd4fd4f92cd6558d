/*
 * Tests how paths are matched to document templates, and how the template text sets open-dialog
 * filters, document fields and untitled names. It also shows that a template created but never
 * registered with the application still opens documents but never takes part in matching by path.
 */
#include "FrameworkTestSupport.h"

#include "framework/core/RecentFileList.h"
#include "framework/core/Resources.h"

using namespace fwtest;

namespace {

class DocumentTemplateTest : public FrameworkTest {};

TEST_F(DocumentTemplateTest, APathGoesToTheTemplateListingItsExtensionElseToTheFirst)
{
    struct Case {
        const char* path;
        int resource;
    };
    // Matching ignores case and uses only the last extension. A leading dot on the bare name
    // (".beta") or no dot at all counts as no extension, so those fall back to the first
    // registered template, Alpha.
    const Case cases[] = {
        {"/m/part.alpha", AlphaResource}, {"/m/part.alp", AlphaResource},
        {"/m/PART.BETA", BetaResource},   {"/m/part.beta", BetaResource},
        {"/m/part.unknown", AlphaResource}, {"/m/noextension", AlphaResource},
        {"/m/part.beta.alpha", AlphaResource}, {"/m/part.alpha.beta", BetaResource},
        {"/m/.beta", AlphaResource},      {"/m/partbeta", AlphaResource},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app->templateFor(c.path)->resourceId(), c.resource) << c.path;
}

TEST_F(DocumentTemplateTest, OpenFiltersFollowRegistrationOrderWithAllFilesLast)
{
    // The document string writes its patterns with ";", as in "(*.alpha;*.alp)", but the dialog
    // filters separate them with spaces. "All Files" always comes last.
    EXPECT_EQ(app->openFileFilters(),
              (QStringList{"Alpha Files (*.alpha *.alp)", "Beta Files (*.beta)", "All Files (*)"}));
}

TEST_F(DocumentTemplateTest, TheSevenFieldsOfTheDocumentString)
{
    using T = desk::DocumentTemplate;
    // The fields come in this fixed order. The window-title field is empty in the Alpha string.
    const std::pair<T::StringField, QString> fields[] = {
        {T::WindowTitle, ""},          {T::DocumentName, "Alpha"},
        {T::FileNewName, "Alpha"},     {T::FilterName, "Alpha Files (*.alpha;*.alp)"},
        {T::FilterExtension, ".alpha;.alp"}, {T::ShellTypeId, "Alpha.Document"},
        {T::ShellTypeName, "Alpha Document"},
    };
    for (const auto& [field, text] : fields)
        EXPECT_EQ(alphaTemplate()->documentString(field), text) << field;
    EXPECT_EQ(alphaTemplate()->extensions(), (QStringList{".alpha", ".alp"}));
}

TEST_F(DocumentTemplateTest, NewDocumentsAreNumberedAfterTheDocumentName)
{
    // An empty path creates an untitled document. It is numbered after the document name, performs
    // no open and adds no recent-file entry.
    desk::Document* first = alphaTemplate()->openDocumentFile(QString());
    desk::Document* second = alphaTemplate()->openDocumentFile(QString());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title(), "Alpha1");
    EXPECT_EQ(second->title(), "Alpha2");
    EXPECT_TRUE(first->pathName().isEmpty());
    EXPECT_FALSE(logged("open "));
    EXPECT_TRUE(app->recentFiles()->files().isEmpty());
}

TEST_F(DocumentTemplateTest, ATemplateNotRegisteredWithTheApplicationNeverTakesAFile)
{
    desk::Resources::instance().setString(300, "Start page");
    // Resource 300 is not registered with the application. It can open documents, yet path
    // matching never picks it and the filter count stays at the three registered entries.
    auto start = desk::DocumentTemplate::create<TestDocument, TestChildFrame, TestView>(300);
    desk::Document* page = start->openDocumentFile(QString());
    ASSERT_TRUE(page);
    EXPECT_EQ(frame->activeDocument(), page);
    // This template has no menu resource, so the frame's own menu stays shown.
    EXPECT_EQ(frame->shownMenuId(), FrameResource); // no menu of its own: the frame's
    EXPECT_NE(app->templateFor("/m/x.unknown"), start.get());
    EXPECT_EQ(app->openFileFilters().size(), 3);
    start.reset(); // closes its document with it
    EXPECT_TRUE(shownFrames().isEmpty());
}

} // namespace
