#pragma once

// The program's own resource and command ids; the framework's standard ones are in
// framework/CommandIds.h. Several resources share a number on purpose: a document type's
// string, menu and icon all carry the type's id.
namespace mirocle::ids {

// Strings, menus, icons and dialogs
constexpr int OleInitFailedString = 100;
constexpr int AboutDialog = 100;
constexpr int EditPopupMenu = 119;
constexpr int CustomizeLabelString = 125;
constexpr int MainFrame = 128;       // menu, accelerators, icon, title; the start page's template
constexpr int DxfType = 130;
constexpr int WindowManagerString = 131;
constexpr int OutputCaptionString = 157;
constexpr int OutputIcon = 165;
constexpr int OutputIconHighColour = 166;
constexpr int OutputPopupMenu = 182;
constexpr int LookMenu = 200;
constexpr int LogTabString = 300;
constexpr int DebugTabString = 301;
constexpr int FindTabString = 302;
constexpr int EditMenuNameString = 306;
constexpr int ThreeDsType = 307;
constexpr int ObjType = 309;
constexpr int StlType = 310;
constexpr int FbxType = 311;
constexpr int StepType = 312;
constexpr int IgesType = 313;
constexpr int Md2Type = 314;
constexpr int MdlType = 315;
constexpr int XType = 316;

// Commands (and window ids)
constexpr int ViewCustomize = 126;
constexpr int WindowManager = 131;
constexpr int ViewOutputWindow = 149; // the output pane's window id and its Hide command
constexpr int LookWindows2000 = 205;
constexpr int LookOfficeXP = 206;
constexpr int LookWindowsXP = 207;
constexpr int LookOffice2003 = 208;
constexpr int LookVisualStudio2005 = 209;
constexpr int LookVisualStudio2008 = 210;
constexpr int LookOffice2007Blue = 215;
constexpr int LookOffice2007Black = 216;
constexpr int LookOffice2007Silver = 217;
constexpr int LookOffice2007Aqua = 218;
constexpr int LookWindows7 = 219;
constexpr int FirstLook = 205;
constexpr int LastLook = 219;
constexpr int DefaultLook = LookOffice2007Black;
constexpr int MeshGenerate = 32771;

// Controls of the about box
constexpr int SupportLink = 1000;
constexpr int WebLink = 1001;

// Framework ids the program uses that framework/CommandIds.h does not name
constexpr int FileRecentFile = 57616;
constexpr int FirstUserToolbar = 59432;
constexpr int LastUserToolbar = 59441;
constexpr int MenuBarWindow = 59398;

// The document types in registration order: the order of the Open dialog's filters and of
// shell registration; the first takes files whose extension no type lists.
constexpr int DocumentTypes[] = {StepType, IgesType, FbxType, DxfType, StlType,
                                 ThreeDsType, ObjType, Md2Type, MdlType, XType};

} // namespace mirocle::ids
