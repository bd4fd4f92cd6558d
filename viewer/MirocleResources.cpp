/*
 * Fills the framework's shared resource table with the program's strings, status-bar prompts,
 * menus, accelerator keys, icons and about-box template, each keyed by a number from MirocleIds or
 * the framework's CommandIds. install runs the six steps in a fixed order, and only the last step
 * reads back something an earlier one wrote: the main icon. Menu popups come from small helpers
 * that build a fresh item tree on each call, so the same View, Window and Help popups can appear
 * in several menus. Document types are handled as a group through DocumentTypes, so each type
 * listed there gets a menu and four icon sizes.
 */
#include "viewer/MirocleResources.h"

#include "framework/core/CommandIds.h"
#include "framework/core/Resources.h"
#include "framework/widgets/DialogTemplate.h"
#include "framework/widgets/TemplateDialog.h"
#include "viewer/MirocleDeployment.h"
#include "viewer/MirocleIds.h"

#include <QString>

#include <utility>
#include <vector>

using desk::MenuItem;
using namespace mirocle;

namespace {

// Shorthand for the framework's single resource table, which every install step writes into.
desk::Resources& table()
{
    return desk::Resources::instance();
}

// The "&File" popup of a document type's menu.
MenuItem documentFileMenu()
{
    // Used by every document type's menu; unlike mainFileMenu it carries Print and Print Preview,
    // and its Recent File item passes true as the third argument.
    return MenuItem::popup(QStringLiteral("&File"),
                           {MenuItem::command(QStringLiteral("&Open...\tCtrl+O"), desk::ids::FileOpen),
                            MenuItem::command(QStringLiteral("&Close"), desk::ids::FileClose),
                            MenuItem::separator(),
                            MenuItem::command(QStringLiteral("&Print...\tCtrl+P"), desk::ids::FilePrint),
                            MenuItem::command(QStringLiteral("Print Pre&view"), desk::ids::FilePrintPreview),
                            MenuItem::command(QStringLiteral("P&rint Setup..."), desk::ids::FilePrintSetup),
                            MenuItem::separator(),
                            MenuItem::command(QStringLiteral("Recent File"), ids::FileRecentFile, true),
                            MenuItem::separator(),
                            MenuItem::command(QStringLiteral("E&xit"), desk::ids::AppExit)});
}

// The File popup of the MainFrame menu: the document version without Print and Print Preview, and
// with a Recent File item built from just text and id.
MenuItem mainFileMenu()
{
    return MenuItem::popup(QStringLiteral("&File"),
                           {MenuItem::command(QStringLiteral("&Open...\tCtrl+O"), desk::ids::FileOpen),
                            MenuItem::command(QStringLiteral("&Close"), desk::ids::FileClose),
                            MenuItem::separator(),
                            MenuItem::command(QStringLiteral("P&rint Setup..."), desk::ids::FilePrintSetup),
                            MenuItem::separator(),
                            MenuItem::command(QStringLiteral("Recent File"), ids::FileRecentFile),
                            MenuItem::separator(),
                            MenuItem::command(QStringLiteral("E&xit"), desk::ids::AppExit)});
}

// The "&View" popup: panes, status bar and the application looks.
MenuItem viewMenu()
{
    // Built apart so it can be the last entry of the looks popup below; its four ids, 215 to 218,
    // lie inside FirstLook..LastLook.
    const MenuItem office2007 = MenuItem::popup(
        QStringLiteral("Office 200&7"),
        {MenuItem::command(QStringLiteral("&Blue Style"), ids::LookOffice2007Blue),
         MenuItem::command(QStringLiteral("B&lack Style"), ids::LookOffice2007Black),
         MenuItem::command(QStringLiteral("&Silver Style"), ids::LookOffice2007Silver),
         MenuItem::command(QStringLiteral("&Aqua Style"), ids::LookOffice2007Aqua)});
    const MenuItem looks = MenuItem::popup(
        QStringLiteral("&Application Look"),
        {MenuItem::command(QStringLiteral("Windows &2000"), ids::LookWindows2000),
         MenuItem::command(QStringLiteral("Office &XP"), ids::LookOfficeXP),
         MenuItem::command(QStringLiteral("&Windows XP"), ids::LookWindowsXP),
         MenuItem::command(QStringLiteral("Office 200&3"), ids::LookOffice2003),
         MenuItem::command(QStringLiteral("Visual Studio 200&5"), ids::LookVisualStudio2005),
         MenuItem::command(QStringLiteral("Visual Studio 200&8"), ids::LookVisualStudio2008), office2007});
    // The Toolbars and Docking Windows popup holds one placeholder item carrying ViewToolbar; the
    // looks popup is the View menu's last entry.
    return MenuItem::popup(
        QStringLiteral("&View"),
        {MenuItem::popup(QStringLiteral("&Toolbars and Docking Windows"),
                         {MenuItem::command(QStringLiteral("<placeholder>"), desk::ids::ViewToolbar)}),
         MenuItem::command(QStringLiteral("&Status Bar"), desk::ids::ViewStatusBar), looks});
}

// Only document menus get this popup; the MainFrame menu has no Window entry.
MenuItem windowMenu()
{
    return MenuItem::popup(QStringLiteral("&Window"),
                           {MenuItem::command(QStringLiteral("&New Window"), desk::ids::WindowNew)});
}

MenuItem helpMenu()
{
    return MenuItem::popup(QStringLiteral("&Help"),
                           {MenuItem::command(QStringLiteral("&About..."), desk::ids::AppAbout)});
}

} // namespace

// Order matters at one point: installDialogs asks the table for the MainFrame icon, so
// installIcons must run before it; the other steps write independent entries.
void MirocleResources::install()
{
    installStrings();
    installPrompts();
    installMenus();
    installAccelerators();
    installIcons();
    installDialogs();
}

void MirocleResources::installStrings()
{
    // Pairs of id and UTF-8 text. OleInitFailedString and AboutDialog are both 100, but only the
    // string is written here; the dialog is registered through DialogTemplate in installDialogs.
    const std::pair<int, const char*> strings[] = {
        {ids::OleInitFailedString,
         "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
        {ids::CustomizeLabelString, "Customize..."},
        {ids::MainFrame, "Tolvane Viewer"},
        {ids::WindowManagerString, "&Windows..."},
        {ids::OutputCaptionString, "Output"},
        {ids::LogTabString, "Log"},
        {ids::DebugTabString, "Debug"},
        {ids::FindTabString, "Find"},
        {ids::EditMenuNameString, "Edit"},
        {desk::ids::AppTitleString, "Tolvane Viewer"},
        {desk::ids::IdleMessageString, "Ready"},
        // Status-bar indicators
        {59136, "EXT"},
        {59137, "CAP"},
        {59138, "NUM"},
        {59139, "SCRL"},
        {59140, "OVR"},
        {59141, "REC"},
        // Document types: window title, document name, new-file name, filter name,
        // extensions, shell type id, shell type name
        {ids::StepType, "\nSTEP\nSTEP\nSTEP Files (*.step;*.stp)\n.step;.stp\nSTEP.Document\nSTEP.Document"},
        {ids::IgesType, "\nIGES\nIGES\nIGES Files (*.iges;*.igs)\n.iges;.igs\nIGES.Document\nIGES.Document"},
        {ids::FbxType, "\nFBX\nFBX\nAutodesk FBX Files (*.fbx)\n.fbx\nFBX.Document\nFBX.Document"},
        {ids::DxfType, "\nDXF\nDXF\nDXF Files (*.dxf)\n.dxf\nDXF.Document\nDXF.Document"},
        {ids::StlType, "\nSTL\nSTL\nSTL Files (*.stl;*.sta)\n.stl;.sta\nSTL.Document\nSTL.Document"},
        {ids::ThreeDsType, "\n3DS\n3DS\n3DS Max Files (*.3ds)\n.3ds\n3DS.Document\n3DS.Document"},
        {ids::ObjType, "\nOBJ\nOBJ\nObj Files (*.obj)\n.obj\nOBJ.Document\nOBJ.Document"},
        {ids::Md2Type, "\nMD2\nMD2\nMD2 Files (*.md2)\n.md2\nMD2.Document\nMD2.Document"},
        {ids::MdlType, "\nMDL\nMDL\nMDL Files (*.mdl)\n.mdl\nMDL.Document\nMDL.Document"},
        {ids::XType, "\nX\nX\nX Files (*.x)\n.x\nX.Document\nX.Document"},
    };
    // Document-type texts keep their line breaks as field separators; for STEP the filter name is
    // "STEP Files (*.step;*.stp)" and the extension field ".step;.stp", and every type's first
    // field is empty.
    for (const auto& [id, text] : strings)
        table().setString(id, QString::fromUtf8(text));
}

// Status-bar prompt, line break, tooltip, for the framework's standard commands.
void MirocleResources::installPrompts()
{
    // Entries with no line break, such as those from 61184 to 61215, have the status-bar text only
    // and no tooltip part.
    const std::pair<int, const char*> prompts[] = {
        {57600, "Create a new document\nNew"},
        {57601, "Open an existing document\nOpen"},
        {57602, "Close the active document\nClose"},
        {57603, "Save the active document\nSave"},
        {57604, "Save the active document with a new name\nSave As"},
        {57605, "Change the printing options\nPage Setup"},
        {57606, "Change the printer and printing options\nPrint Setup"},
        {57607, "Print the active document\nPrint"},
        {57608, "Print the active document using current options\nQuick Print"},
        {57609, "Display full pages\nPrint Preview"},
        {57632, "Erase the selection\nErase"},
        {57633, "Erase everything\nErase All"},
        {57634, "Copy the selection and put it on the Clipboard\nCopy"},
        {57635, "Cut the selection and put it on the Clipboard\nCut"},
        {57636, "Find the specified text\nFind"},
        {57637, "Insert Clipboard contents\nPaste"},
        {57640, "Repeat the last action\nRepeat"},
        {57641, "Replace specific text with different text\nReplace"},
        {57642, "Select the entire document\nSelect All"},
        {57643, "Undo the last action\nUndo"},
        {57644, "Redo the previously undone action\nRedo"},
        {57648, "Open another window for the active document\nNew Window"},
        {57649, "Arrange icons at the bottom of the window\nArrange Icons"},
        {57650, "Arrange windows so they overlap\nCascade Windows"},
        {57651, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {57652, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {57653, "Split the active window into panes\nSplit"},
        {57664, "Display program information, version number and copyright\nAbout"},
        {57665, "Quit the application; prompts to save documents\nExit"},
        {57680, "Switch to the next window pane\nNext Pane"},
        {57681, "Switch back to the previous window pane\nPrevious Pane"},
        {59393, "Show or hide the status bar\nToggle Status Bar"},
        {61184, "Change the window size"},
        {61185, "Change the window position"},
        {61186, "Reduce the window to an icon"},
        {61187, "Enlarge the window to full size"},
        {61188, "Switch to the next document window"},
        {61189, "Switch to the previous document window"},
        {61190, "Close the active window and prompts to save the documents"},
        {61202, "Restore the window to normal size"},
        {61203, "Activate Task List"},
        {61215, "Activate this window"},
        {61445, "Close print preview mode\nCancel Preview"},
    };
    for (const auto& [id, text] : prompts)
        table().setString(id, QString::fromUtf8(text));
    // Every recent-file id from FileRecentFirst through FileRecentLast, both ends included, gets
    // the same prompt, so the number of entries follows the framework's range, not a list here.
    for (int id = desk::ids::FileRecentFirst; id <= desk::ids::FileRecentLast; ++id)
        table().setString(id, QStringLiteral("Open this document"));
}

void MirocleResources::installMenus()
{
    // MainFrame's menu: File, View and Help, with no Window popup.
    table().setMenu(ids::MainFrame, {mainFileMenu(), viewMenu(), helpMenu()});
    // DXF is the one document type whose menu keeps the View popup.
    table().setMenu(ids::DxfType, {documentFileMenu(), viewMenu(), windowMenu(), helpMenu()});
    // STL swaps View for a Mesh popup whose Generate item sends MeshGenerate (32771).
    table().setMenu(ids::StlType,
                    {documentFileMenu(),
                     MenuItem::popup(QStringLiteral("Mesh"),
                                     {MenuItem::command(QStringLiteral("Generate"), ids::MeshGenerate)}),
                     windowMenu(), helpMenu()});
    // All other types get File, Window and Help; skipping DXF and STL keeps this loop from issuing
    // a second setMenu call for the two ids set just above.
    for (int type : ids::DocumentTypes)
        if (type != ids::DxfType && type != ids::StlType)
            table().setMenu(type, {documentFileMenu(), windowMenu(), helpMenu()});

    // Context menus are stored as a menu with a single popup ("Edit" here, "Popup" below) whose
    // items are the ones shown.
    table().setMenu(ids::EditPopupMenu,
                    {MenuItem::popup(QStringLiteral("Edit"),
                                     {MenuItem::command(QStringLiteral("Cu&t\tCtrl+X"), desk::ids::EditCut),
                                      MenuItem::command(QStringLiteral("&Copy\tCtrl+C"), desk::ids::EditCopy),
                                      MenuItem::command(QStringLiteral("&Paste\tCtrl+V"), desk::ids::EditPaste)})});
    // Hide sends ViewOutputWindow, the same number the output pane uses as its window id.
    table().setMenu(ids::OutputPopupMenu,
                    {MenuItem::popup(QStringLiteral("Popup"),
                                     {MenuItem::command(QStringLiteral("&Copy"), desk::ids::EditCopy),
                                      MenuItem::command(QStringLiteral("&Clear"), desk::ids::EditClear),
                                      MenuItem::separator(),
                                      MenuItem::command(QStringLiteral("&Hide"), ids::ViewOutputWindow)})});
    // Loaded by nothing; its only reachable effect is that look 219 exists as a stored value.
    table().setMenu(ids::LookMenu,
                    {MenuItem::command(QStringLiteral("Office 2007 (&Blue Style)"), ids::LookOffice2007Blue),
                     MenuItem::command(QStringLiteral("Office 2007 (B&lack Style)"), ids::LookOffice2007Black),
                     MenuItem::command(QStringLiteral("Office 2007 (&Silver Style)"), ids::LookOffice2007Silver),
                     MenuItem::command(QStringLiteral("Office 2007 (&Aqua Style)"), ids::LookOffice2007Aqua),
                     MenuItem::command(QStringLiteral("Win&dows 7"), ids::LookWindows7)});
}

void MirocleResources::installAccelerators()
{
    // Only one table, under MainFrame. Undo, Cut, Copy and Paste each get two keys, e.g. Ctrl+C
    // and Ctrl+Ins both send EditCopy; F6 and Shift+F6 move between panes.
    table().setAccelerators(ids::MainFrame, {
                                                {QStringLiteral("Ctrl+N"), desk::ids::FileNew},
                                                {QStringLiteral("Ctrl+O"), desk::ids::FileOpen},
                                                {QStringLiteral("Ctrl+S"), desk::ids::FileSave},
                                                {QStringLiteral("Ctrl+P"), desk::ids::FilePrint},
                                                {QStringLiteral("Ctrl+Z"), desk::ids::EditUndo},
                                                {QStringLiteral("Ctrl+X"), desk::ids::EditCut},
                                                {QStringLiteral("Ctrl+C"), desk::ids::EditCopy},
                                                {QStringLiteral("Ctrl+V"), desk::ids::EditPaste},
                                                {QStringLiteral("Alt+Backspace"), desk::ids::EditUndo},
                                                {QStringLiteral("Shift+Del"), desk::ids::EditCut},
                                                {QStringLiteral("Ctrl+Ins"), desk::ids::EditCopy},
                                                {QStringLiteral("Shift+Ins"), desk::ids::EditPaste},
                                                {QStringLiteral("F6"), desk::ids::NextPane},
                                                {QStringLiteral("Shift+F6"), desk::ids::PreviousPane},
                                            });
}

// The icons are drawn at build time and built into the program (see artwork/).
void MirocleResources::installIcons()
{
    // Each size is a separate image under one id; the path follows the artwork tool's
    // <id>-<size>.png naming, e.g. MainFrame at 48 pixels is :/mirocle/icons/128-48.png.
    const auto addSizes = [](int id, std::initializer_list<int> sizes) {
        for (int size : sizes)
            table().addIconImage(id, QStringLiteral(":/mirocle/icons/%1-%2.png").arg(id).arg(size));
    };
    // Largest size first; the program icon and each document type get the same four sizes, 44
    // images in all.
    addSizes(ids::MainFrame, {256, 48, 32, 16});
    for (int type : ids::DocumentTypes)
        addSizes(type, {256, 48, 32, 16});
    // The output icons exist only at 32 and 16 pixels, the two sizes the artwork tool writes for
    // ids 165 and 166.
    addSizes(ids::OutputIcon, {32, 16});
    addSizes(ids::OutputIconHighColour, {32, 16});
}

// The about box, with the deployment's copyright line, support address and web address.
void MirocleResources::installDialogs()
{
    using desk::DialogControl;
    // Filled field by field and handed to the framework under the AboutDialog id.
    desk::DialogTemplate dialog;
    dialog.caption = QStringLiteral("Tolvane Viewer 5.0");
    dialog.size = QSize(170, 104);
    dialog.fontFamily = QStringLiteral("MS Shell Dlg");
    dialog.pointSize = 8;
    dialog.closeBox = true;
    // Each control gives kind, id, text, icon, rectangle and a last flag. The static icon and text
    // use -1 for id and false for the flag; the OK button uses TemplateDialog::OkId and the two
    // link labels use SupportLink and WebLink, so each can be told apart by id. The icon is read
    // from the table now, so it is whatever installIcons stored for MainFrame.
    dialog.controls = {
        {DialogControl::StaticIcon, -1, QString(), desk::Resources::instance().icon(mirocle::ids::MainFrame),
         QRect(14, 14, 20, 20), false},
        {DialogControl::StaticText, -1, QString::fromUtf8(mirocle::kCopyrightLine), QIcon(), QRect(42, 26, 114, 8),
         false},
        {DialogControl::DefaultPushButton, desk::TemplateDialog::OkId, QStringLiteral("OK"), QIcon(),
         QRect(113, 83, 50, 14), true},
        {DialogControl::LinkLabel, mirocle::ids::SupportLink, QString::fromUtf8(mirocle::kSupportEmail), QIcon(),
         QRect(23, 49, 112, 14), true},
        {DialogControl::LinkLabel, mirocle::ids::WebLink, QString::fromUtf8(mirocle::kWebAddress), QIcon(),
         QRect(23, 63, 86, 14), true},
    };
    // Registered under AboutDialog (100); the template is moved in, so the local is not used
    // afterwards.
    desk::DialogTemplate::registerTemplate(mirocle::ids::AboutDialog, std::move(dialog));
}
