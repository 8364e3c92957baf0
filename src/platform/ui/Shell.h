// What the desktop shell offers: the message box (Chinese button texts), the common
// dialogs (open and save file, colour, font), the tray icon, opening files and web
// addresses, starting programs, and registered message numbers. A test driver answers
// each dialog without showing anything through the test seam (TestSeam.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

namespace Platform {

// ---- message box --------------------------------------------------------------------
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_APPLMODAL = 0x0;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;
// Runs modally over the owner's top-level window (window messages keep being
// delivered) and answers IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE.
// Buttons read "确定", "取消", "是(&Y)", "否(&N)", "中止(&A)", "重试(&R)", "忽略(&I)".
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
// The same box, its text asked for again every second while it is open (`current`), so
// that it says what is true whenever it is read: a new text takes the place of the one
// shown, and an empty one closes the box, which then answers `closedAs`. `current` must
// not wait on anything slow: the box is drawn and answered on this thread meanwhile.
int MessageBoxKeptCurrent(HWND owner, const std::string& text, const std::string& caption, UINT type,
                          const std::function<std::string()>& current, int closedAs);

// ---- common dialogs -----------------------------------------------------------------
constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_EXPLORER = 0x80000;
struct OPENFILENAME {
    HWND hwndOwner = 0;
    // Pairs of description and pattern, separated by '|' (or '\0'):
    // "CSV 文件 (*.csv)|*.csv|所有文件 (*.*)|*.*".
    std::string filter;
    DWORD nFilterIndex = 1;  // 1-based
    std::string file;        // in: proposed name or path; out: the chosen path
    // Where a proposed name without folder is: empty means the user's documents folder
    // (the home folder when there is none), never the program's working folder.
    std::string initialDir;
    std::string title;
    std::string defExt;      // added when the typed name has no extension
    DWORD flags = 0;
};
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
struct CHOOSECOLOR {
    HWND hwndOwner = 0;
    COLORREF rgbResult = 0;  // in: the colour shown first (CC_RGBINIT); out: the choice
    DWORD flags = 0;
};
BOOL ChooseColor(CHOOSECOLOR* cc);

constexpr DWORD CF_SCREENFONTS = 0x1;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr DWORD CF_EFFECTS = 0x100;
struct CHOOSEFONT {
    HWND hwndOwner = 0;
    LOGFONT lf;  // in and out
    COLORREF rgbColors = 0;
    DWORD flags = 0;
};
BOOL ChooseFont(CHOOSEFONT* cf);

// A plain text to print (a settlement statement): laid out in a fixed-width face, line by
// line as it reads on screen, over as many pages as it takes; the face is made smaller
// when the longest line would not fit the page's width, so that no line wraps.
struct PRINTTEXT {
    HWND hwndOwner = 0;
    std::string title;  // the document's name (print queue, PDF file)
    std::string text;
};
// Prints through the desktop's printing: a preview of the pages, whose print button opens
// the print dialog (printer choice, copies, pages, printing to a PDF file). TRUE when the
// text was printed; FALSE when the preview was closed without printing.
BOOL PrintText(PRINTTEXT* request);

// A common dialog's request as the test seam (TestSeam.h) sees and answers it.
struct CommonDialogRequest {
    enum Kind { OpenFile, SaveFile, Color, Font, Print } kind = OpenFile;
    OPENFILENAME* file = nullptr;
    CHOOSECOLOR* color = nullptr;
    CHOOSEFONT* font = nullptr;
    PRINTTEXT* print = nullptr;
};

// Wrappers as the GUI code writes them; DoModal answers IDOK or IDCANCEL.
class CFileDialog {
public:
    CFileDialog(BOOL open, const std::string& defExt = std::string(), const std::string& fileName = std::string(),
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const std::string& filter = std::string(),
                HWND parent = 0);
    INT_PTR DoModal(HWND parent = 0);
    std::string GetPathName() const { return m_ofn.file; }
    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;
};
class CColorDialog {
public:
    explicit CColorDialog(COLORREF init = 0, DWORD flags = 0, HWND parent = 0);
    INT_PTR DoModal(HWND parent = 0);
    COLORREF GetColor() const { return m_cc.rgbResult; }
    CHOOSECOLOR m_cc;
};
class CFontDialog {
public:
    explicit CFontDialog(const LOGFONT* init = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS, HWND parent = 0);
    INT_PTR DoModal(HWND parent = 0);
    void GetCurrentFont(LOGFONT* lf) const { *lf = m_cf.lf; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    CHOOSEFONT m_cf;
};

// ---- tray icon -------------------------------------------------------------------------
constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;
constexpr UINT NIF_INFO = 0x10;
struct NOTIFYICONDATA {
    HWND hWnd = 0;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;  // posted with wParam uID and lParam the mouse message
    HICON hIcon = nullptr;
    std::string szTip;
    std::string szInfo;  // balloon text (NIF_INFO)
    std::string szInfoTitle;
};
// FALSE when the desktop has no tray (the icon is still remembered, so a later
// NIM_MODIFY or NIM_DELETE of it succeeds).
BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data);

// A message number unique to the name within the process (from 0xC000).
UINT RegisterWindowMessage(const std::string& name);
// A clipboard format number for the name (the same numbering).
UINT RegisterClipboardFormat(const std::string& name);

// ---- monitors and the work area ----------------------------------------------------------
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;  // without task bars and docks
    DWORD dwFlags = 0;
};
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rc, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
constexpr UINT SPI_GETICONTITLELOGFONT = 0x1F;
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x29;
constexpr UINT SPI_GETWORKAREA = 0x30;
struct NONCLIENTMETRICS {
    UINT cbSize = sizeof(NONCLIENTMETRICS);
    int iBorderWidth = 1;
    int iScrollWidth = 0;
    int iScrollHeight = 0;
    int iCaptionWidth = 0;
    int iCaptionHeight = 0;
    LOGFONT lfCaptionFont;
    int iSmCaptionWidth = 0;
    int iSmCaptionHeight = 0;
    LOGFONT lfSmCaptionFont;
    int iMenuWidth = 0;
    int iMenuHeight = 0;
    LOGFONT lfMenuFont;
    LOGFONT lfStatusFont;
    LOGFONT lfMessageFont;
};
// SPI_GETWORKAREA: the primary monitor's work area into the RECT at pv;
// SPI_GETNONCLIENTMETRICS: a NONCLIENTMETRICS at pv (every font is the user-interface
// font); SPI_GETICONTITLELOGFONT: that font into the LOGFONT at pv.
BOOL SystemParametersInfo(UINT action, UINT param, void* pv, UINT winIni);

// ---- dates and times in the user's (Chinese) formats -------------------------------------
constexpr DWORD LOCALE_SSHORTDATE = 0x1F;
constexpr DWORD LOCALE_STIMEFORMAT = 0x1003;
// The user's picture of a short date ("yyyy/M/d") or of a time ("H:mm:ss"); the date
// and time texts below and the date pickers use them.
std::string GetLocaleInfo(DWORD type);
constexpr DWORD DATE_SHORTDATE = 0x1;
constexpr DWORD DATE_LONGDATE = 0x2;
constexpr DWORD TIME_NOSECONDS = 0x2;
// Pictures use yyyy, yy, MM, M, dd, d, HH, H, hh, h, mm, m, ss, s and tt (上午/下午);
// text in single quotes is literal. Without a picture: "yyyy/M/d" (long: "yyyy年M月d日")
// and "H:mm:ss" ("H:mm" with TIME_NOSECONDS). Empty for an invalid date or time.
std::string GetDateFormat(DWORD flags, const SYSTEMTIME& st, const std::string& picture = std::string());
std::string GetTimeFormat(DWORD flags, const SYSTEMTIME& st, const std::string& picture = std::string());

// ---- the program on the desktop ------------------------------------------------------------
// The name the desktop knows the program by: its desktop entry (the file name without
// ".desktop"). A window's title is its window text as the program set it: no name of the
// application is added to it.
void SetApplicationIdentity(const std::string& desktopEntry);
// The desktop's language from the environment (LC_ALL, LC_MESSAGES, LANG; the first of
// LANGUAGE's list before them), such as "zh_CN"; empty when none is set ("C" and "POSIX"
// count as none).
std::string DesktopLanguage();
// Qt's own dialogs and controls (file, colour and font dialogs, the calendar, the menus of
// edit fields) in the locale's language, such as "zh_CN": installs Qt's translations for
// it from the system's Qt translations and makes it the locale of Qt's controls. False
// (nothing changed) when no translation for it can be read.
bool LoadQtTranslations(const std::string& locale);
// Whether the desktop has a font that writes Chinese (simplified): without one every
// Chinese text is drawn as boxes.
bool HasChineseFont();

// ---- opening things ------------------------------------------------------------------------
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_NOASSOC = 31;
// verb "open" (or empty): a web address or a file with the desktop's handler (printing is
// PrintText's). Returns > 32 on success, SE_ERR_FNF for a missing file, SE_ERR_NOASSOC
// when nothing can open it (or for another verb).
INT_PTR ShellExecute(HWND owner, const std::string& verb, const std::string& file, const std::string& params,
                     const std::string& dir, int show);
// Starts a program with an argument list (no shell); false when it cannot start.
bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir = std::string());

}  // namespace Platform
