#pragma once

// The framework's standard command and string ids. Programs number their own commands and
// resources below 0xE000 so that they never collide with these.
namespace desk::ids {

// Commands
constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;
constexpr int FileClose = 57602;
constexpr int FileSave = 57603;
constexpr int FileSaveAs = 57604;
constexpr int FilePrintSetup = 57606;
constexpr int FilePrint = 57607;
constexpr int FilePrintDirect = 57608;
constexpr int FilePrintPreview = 57609;
constexpr int FileRecentFirst = 57616; // the recent-file list fills ids from here ...
constexpr int FileRecentLast = 57631;  // ... to here at most
constexpr int EditClear = 57632;
constexpr int EditCopy = 57634;
constexpr int EditCut = 57635;
constexpr int EditPaste = 57637;
constexpr int EditUndo = 57643;
constexpr int WindowNew = 57648;
constexpr int AppAbout = 57664;
constexpr int AppExit = 57665;
constexpr int NextPane = 57680;
constexpr int PreviousPane = 57681;
constexpr int ViewToolbar = 59392;
constexpr int ViewStatusBar = 59393;

// Strings
constexpr int AppTitleString = 57344;   // application name: profile path and message-box caption
constexpr int IdleMessageString = 57345; // "Ready"

} // namespace desk::ids
