#pragma once
// The maker's utility unit: start-up globals, path and file routines, INI access,
// size fitting, house style, install path, shell and help.
#include <QSize>
#include <QString>

class QWidget;

// One separator for every path routine.
inline constexpr QChar PathDelim = u'/';

// Start-up globals, set once before any window is created.
extern QString ProgramDir;
extern unsigned ProductKind;
extern QString AppName;
void SetStartupGlobals(unsigned productKind, const QString& appName);
void ClearStartupGlobals();

// Paths
QString FileNameOfPath(const QString& path);
QString FolderOfPath(const QString& path);
QString LastPathPart(const QString& path);
QString LastFolderName(const QString& path);
QString JoinPath(const QString& folder, const QString& name);

// Files and folders
bool CanCreateFile(const QString& fileName);
// The photo file extensions the suite opens, lower case with their dot (".jpg", ".png", ...):
// the one list every file filter and extension check uses.
const QStringList& PhotoExtensions();
// True when the name holds one of them anywhere (as ever: "A.JPG.TXT" counts).
bool IsImageFile(const QString& fileName);
QString FindFirstImageFile(const QString& folder);
QString FindFirstProgramFile(const QString& folder);
bool DeleteFolder(const QString& folder);
bool ForceFolders(const QString& path);
bool ClearAttributes(const QString& folder, bool recursive);
QString ShortenPath(const QString& head, const QString& tail, int maxLength);
QString CapitalizeFirst(const QString& text);

// INI files
QString ReadIniValue(const QString& fileName, const QString& section, const QString& key);
bool WriteIniValue(const QString& fileName, const QString& section, const QString& key, const QString& value);

// Size fitting
QSize FitInBox(QSize picture, int maxWidth, int maxHeight);
void FitImageToPicture(QWidget* imageControl, QSize picture);
QSize FitImageToPictureSize(QSize control, QSize picture);
QSize ShrinkToScreen(QSize picture, QSize screen);
QSize ShrinkToScreen(QSize picture); // the primary screen

// House style
inline constexpr unsigned StyleDefaultColor = 0xAF6E41;     // 0x00BBGGRR
inline constexpr unsigned StyleFocusColor = 0x72332E;       // editor and player
inline constexpr unsigned StyleInstallerFocusColor = 0xA04941;
// The installer sets StyleInstallerFocusColor here at start-up.
extern unsigned FormFocusColor;
// Set by the button panel unit; answers whether it styled W.
extern bool (*ApplyButtonPanelStyle)(QWidget* w, unsigned defaultColor, unsigned focusColor);
void ApplyFormStyle(QWidget* form);

// The program's main window: the top of the active window's parent chain, otherwise the one
// parentless window whose closing ends the program (a shown one first). Null when there is no
// such window or several are equally likely.
QWidget* ProgramMainWindow();
// Takes the program's task-bar button away: the program's main window (or Window's top-level
// window) becomes a tool window, hidden and shown again when it was visible. Only that window:
// closing it still ends the program as before, and the program's other windows are untouched.
void HideTaskbarButton();
void HideTaskbarButton(QWidget* window);

// Program identity and install path
QString ExeBaseName();
QString ExeBaseNameOf(const QString& executablePath);
QString ReadInstallPath(const QString& keyName);
QString ProductKeyPath(const QString& keyName);

// Shell and help
void RunProgram(const QString& target);
void SetHelpFile(const QString& fileName);
QString HelpFile();
// Opens the help window at Topic. It belongs to the program's main window: it never keeps the
// program alive, and it closes when that window closes.
void ShowHelp(const QString& topic);
