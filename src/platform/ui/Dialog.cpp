// Dialog templates (reading and finding them), dialog creation, the default dialog
// procedure, dialog navigation, modal runs of CDialogImpl and the data exchange.
#include "platform/ui/Dialog.h"

#include <tinyxml.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/AtomicFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/TestSeam.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {
namespace {

struct DialogState : ControlState {
    int baseX = 6;
    int baseY = 13;
    int defId = 0;
    HFONT font = nullptr;
};

const std::map<std::string, DWORD>& StyleNames() {
    static const std::map<std::string, DWORD> names = {
        {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD}, {"WS_MINIMIZE", WS_MINIMIZE},
        {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED}, {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
        {"WS_CLIPCHILDREN", WS_CLIPCHILDREN}, {"WS_MAXIMIZE", WS_MAXIMIZE}, {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER}, {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP},
        {"WS_MINIMIZEBOX", WS_MINIMIZEBOX}, {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX}, {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW},
        {"WS_POPUPWINDOW", WS_POPUPWINDOW},
        {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME}, {"WS_EX_TOPMOST", WS_EX_TOPMOST}, {"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT},
        {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW}, {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE}, {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
        {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT}, {"WS_EX_STATICEDGE", WS_EX_STATICEDGE}, {"WS_EX_APPWINDOW", WS_EX_APPWINDOW},
        {"WS_EX_LAYERED", WS_EX_LAYERED}, {"WS_EX_NOACTIVATE", WS_EX_NOACTIVATE},
        {"DS_SETFONT", DS_SETFONT}, {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_CONTROL", DS_CONTROL}, {"DS_CENTER", DS_CENTER},
        {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8}, {"DS_SHELLFONT", DS_SETFONT | 0x8},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE},
        {"BS_AUTO3STATE", BS_AUTO3STATE}, {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"BS_OWNERDRAW", BS_OWNERDRAW}, {"BS_LEFTTEXT", BS_LEFTTEXT}, {"BS_BITMAP", BS_BITMAP}, {"BS_LEFT", BS_LEFT},
        {"BS_RIGHT", BS_RIGHT}, {"BS_CENTER", BS_CENTER}, {"BS_PUSHLIKE", BS_PUSHLIKE}, {"BS_FLAT", BS_FLAT},
        {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT}, {"ES_MULTILINE", ES_MULTILINE},
        {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_LOWERCASE", ES_LOWERCASE}, {"ES_PASSWORD", ES_PASSWORD},
        {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_NOHIDESEL", ES_NOHIDESEL},
        {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN}, {"ES_NUMBER", ES_NUMBER},
        {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
        {"SS_BLACKRECT", SS_BLACKRECT}, {"SS_WHITERECT", SS_WHITERECT}, {"SS_SIMPLE", SS_SIMPLE},
        {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP}, {"SS_OWNERDRAW", SS_OWNERDRAW}, {"SS_BITMAP", SS_BITMAP},
        {"SS_ETCHEDHORZ", SS_ETCHEDHORZ}, {"SS_ETCHEDVERT", SS_ETCHEDVERT}, {"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
        {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_NOTIFY", SS_NOTIFY}, {"SS_CENTERIMAGE", SS_CENTERIMAGE},
        {"SS_SUNKEN", SS_SUNKEN}, {"SS_ENDELLIPSIS", SS_ENDELLIPSIS},
        {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
        {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED}, {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL}, {"CBS_SORT", CBS_SORT},
        {"CBS_HASSTRINGS", CBS_HASSTRINGS}, {"CBS_UPPERCASE", CBS_UPPERCASE},
        {"LBS_NOTIFY", LBS_NOTIFY}, {"LBS_SORT", LBS_SORT}, {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
        {"LBS_HASSTRINGS", LBS_HASSTRINGS}, {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
        {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL}, {"LBS_STANDARD", LBS_STANDARD},
        {"SBS_HORZ", SBS_HORZ}, {"SBS_VERT", SBS_VERT},
        {"TVS_HASBUTTONS", TVS_HASBUTTONS}, {"TVS_HASLINES", TVS_HASLINES}, {"TVS_LINESATROOT", TVS_LINESATROOT},
        {"TVS_SHOWSELALWAYS", TVS_SHOWSELALWAYS}, {"TVS_FULLROWSELECT", TVS_FULLROWSELECT},
        {"TCS_BOTTOM", TCS_BOTTOM}, {"TCS_BUTTONS", TCS_BUTTONS}, {"TCS_MULTILINE", TCS_MULTILINE},
        {"UDS_WRAP", UDS_WRAP}, {"UDS_SETBUDDYINT", UDS_SETBUDDYINT}, {"UDS_ALIGNRIGHT", UDS_ALIGNRIGHT},
        {"UDS_ALIGNLEFT", UDS_ALIGNLEFT}, {"UDS_AUTOBUDDY", UDS_AUTOBUDDY}, {"UDS_ARROWKEYS", UDS_ARROWKEYS},
        {"UDS_HORZ", UDS_HORZ}, {"UDS_NOTHOUSANDS", UDS_NOTHOUSANDS},
        {"PBS_SMOOTH", PBS_SMOOTH}, {"PBS_VERTICAL", PBS_VERTICAL},
        {"TBS_AUTOTICKS", TBS_AUTOTICKS}, {"TBS_VERT", TBS_VERT}, {"TBS_HORZ", TBS_HORZ}, {"TBS_NOTICKS", TBS_NOTICKS},
        {"DTS_UPDOWN", DTS_UPDOWN}, {"DTS_SHOWNONE", DTS_SHOWNONE}, {"DTS_SHORTDATEFORMAT", DTS_SHORTDATEFORMAT},
        {"DTS_LONGDATEFORMAT", DTS_LONGDATEFORMAT}, {"DTS_TIMEFORMAT", DTS_TIMEFORMAT},
        {"TTS_ALWAYSTIP", TTS_ALWAYSTIP}, {"TTS_NOPREFIX", TTS_NOPREFIX},
    };
    return names;
}

const std::map<std::string, int>& IdNames() {
    static const std::map<std::string, int> names = {
        {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT}, {"IDRETRY", IDRETRY}, {"IDIGNORE", IDIGNORE},
        {"IDYES", IDYES}, {"IDNO", IDNO}, {"IDCLOSE", IDCLOSE}, {"IDHELP", IDHELP}, {"IDC_STATIC", IDC_STATIC},
    };
    return names;
}

// Class names as resource scripts spell them.
std::string CanonicalClass(const std::string& name) {
    static const std::map<std::string, std::string> aliases = {
        {"BUTTON", "Button"}, {"EDIT", "Edit"}, {"STATIC", "Static"}, {"COMBOBOX", "ComboBox"},
        {"LISTBOX", "ListBox"}, {"SCROLLBAR", "ScrollBar"},
    };
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = aliases.find(upper);
    return it == aliases.end() ? name : it->second;
}

bool ParseNumber(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 0);
    return end && *end == 0;
}

bool ParseId(const char* text, int& out) {
    if (!text) {
        out = IDC_STATIC;
        return true;
    }
    auto it = IdNames().find(text);
    if (it != IdNames().end()) {
        out = it->second;
        return true;
    }
    long long v = 0;
    if (!ParseNumber(text, v)) return false;
    out = static_cast<int>(v);
    return true;
}

bool IntAttr(const TiXmlElement* e, const char* name, int& out, bool required, std::string* error) {
    const char* t = e->Attribute(name);
    if (!t) {
        if (required && error) *error = std::string("missing attribute ") + name;
        return !required;
    }
    long long v = 0;
    if (!ParseNumber(t, v)) {
        if (error) *error = std::string("attribute ") + name + " is not a number: " + t;
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool StyleAttr(const TiXmlElement* e, const char* name, DWORD& style, std::string* error) {
    const char* t = e->Attribute(name);
    if (!t) return true;
    if (!ParseStyleText(t, style)) {
        if (error) *error = std::string("unknown style in ") + name + ": " + t;
        return false;
    }
    return true;
}

std::map<int, DialogTemplate>& Templates() {
    static std::map<int, DialogTemplate> templates;
    return templates;
}
std::vector<std::string>& Folders() {
    static std::vector<std::string> folders;
    return folders;
}

DialogState* StateOf(HWND dlg) {
    WindowData* d = Data(dlg);
    return d && d->cls && d->cls->isDialog ? static_cast<DialogState*>(d->control.get()) : nullptr;
}

HFONT DialogFont(const DialogTemplate& t) {
    // Kept for the life of the process, shared by the dialogs of one face and size.
    static auto* fonts = new std::map<std::pair<std::string, int>, HFONT>;
    auto key = std::make_pair(t.fontFace, t.fontSize);
    HFONT& f = (*fonts)[key];
    if (!f) {
        LOGFONT lf;
        lf.lfHeight = -static_cast<LONG>(std::lround(t.fontSize * 96.0 / 72.0));
        lf.lfFaceName = t.fontFace;
        lf.lfCharSet = GB2312_CHARSET;
        f = CreateFontIndirect(&lf);
    }
    return f;
}

bool IsRadioButton(HWND h) { return (Platform::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; }

bool IsChecked(HWND h) { return Platform::SendMessage(h, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED); }

// The checked button of a radio button's group, or 0 when none of them is checked.
HWND CheckedInGroup(HWND dlg, HWND radio) {
    if (IsChecked(radio)) return radio;
    std::set<HWND> seen{radio};
    for (HWND h = GetNextDlgGroupItem(dlg, radio, FALSE); h && seen.insert(h).second; h = GetNextDlgGroupItem(dlg, h, FALSE)) {
        if (IsRadioButton(h) && IsChecked(h)) return h;
    }
    return 0;
}

// A tab stop takes the keyboard from Tab. A group of radio buttons is one stop, on its
// checked button (on the one marked as a tab stop while none is checked), so Tab enters
// the group on the trader's choice and leaves it in one step.
bool IsTabStop(HWND h) {
    if (!IsWindowVisible(h) || !IsWindowEnabled(h)) return false;
    if (!IsRadioButton(h)) return (GetWindowStyle(h) & WS_TABSTOP) != 0;
    const HWND checked = CheckedInGroup(GetParent(h), h);
    return checked ? checked == h : (GetWindowStyle(h) & WS_TABSTOP) != 0;
}

bool IsControlParent(HWND h) {
    return (GetWindowStyle(h) & WS_CHILD) && (GetWindowExStyle(h) & WS_EX_CONTROLPARENT) && IsWindowVisible(h) &&
           IsWindowEnabled(h);
}

// The dialog's windows in Tab order: its children, and in place of a child that is a
// control parent (a child dialog) that child followed by its own windows.
void AppendTabOrder(HWND parent, std::vector<HWND>& out) {
    for (HWND child : GetChildWindows(parent)) {
        out.push_back(child);
        if (IsControlParent(child)) AppendTabOrder(child, out);
    }
}

// The letter after the "&" of a control's text (upper case); 0 when it has none.
UINT MnemonicOf(HWND h) {
    const std::string text = GetWindowText(h);
    for (std::size_t at = text.find('&'); at != std::string::npos && at + 1 < text.size(); at = text.find('&', at + 2)) {
        if (text[at + 1] == '&') continue;  // "&&" is an ampersand
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(text[at + 1])));
    }
    return 0;
}

// The dialog whose Tab order a key in `dlg` walks: a child dialog marked as a control
// (DS_CONTROL) takes part in the Tab order of the dialog around it.
HWND NavigationRoot(HWND dlg) {
    while ((GetWindowStyle(dlg) & (WS_CHILD | DS_CONTROL)) == (WS_CHILD | DS_CONTROL) && StateOf(GetParent(dlg))) {
        dlg = GetParent(dlg);
    }
    return dlg;
}

}  // namespace

void RegisterStandardClasses() {
    ClassInfo dlg;
    dlg.name = "#32770";
    dlg.proc = DefDlgProc;
    dlg.isDialog = true;
    dlg.style = CS_DBLCLKS;
    RegisterBuiltinClass(std::move(dlg));
    for (const char* name : {"VxWindow", "VxCustomCtrl", "VxInstrumentIDCtrl"}) {
        WNDCLASS wc;
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.hbrBackground = SysColorClassBrush(COLOR_WINDOW);
        wc.lpszClassName = name;
        RegisterClass(wc);
    }
}

}  // namespace UiPrivate

using namespace UiPrivate;

// ---- templates ---------------------------------------------------------------------------

bool ParseStyleText(const std::string& text, DWORD& style) {
    DWORD add = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        std::string token = text.substr(start, end - start);
        token.erase(0, token.find_first_not_of(" \t"));
        token.erase(token.find_last_not_of(" \t") + 1);
        start = end + 1;
        if (token.empty()) continue;
        bool negate = false;
        if (token.rfind("NOT ", 0) == 0) {
            negate = true;
            token = token.substr(4);
            token.erase(0, token.find_first_not_of(" \t"));
        }
        DWORD value = 0;
        auto it = StyleNames().find(token);
        long long number = 0;
        if (it != StyleNames().end()) value = it->second;
        else if (ParseNumber(token, number)) value = static_cast<DWORD>(number);
        else return false;
        if (negate) style &= ~value, add &= ~value;
        else add |= value;
    }
    style |= add;
    return true;
}

bool ParseDialogTemplate(const std::string& xmlText, DialogTemplate& out, std::string* error) {
    TiXmlDocument doc;
    doc.Parse(xmlText.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) {
        if (error) *error = doc.ErrorDesc();
        return false;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root || std::string(root->Value()) != "dialog") {
        if (error) *error = "the root element is not <dialog>";
        return false;
    }
    DialogTemplate t;
    if (!IntAttr(root, "id", t.id, true, error) || !IntAttr(root, "x", t.x, false, error) ||
        !IntAttr(root, "y", t.y, false, error) || !IntAttr(root, "width", t.cx, true, error) ||
        !IntAttr(root, "height", t.cy, true, error) || !IntAttr(root, "fontsize", t.fontSize, false, error)) {
        return false;
    }
    if (const char* c = root->Attribute("caption")) t.caption = c;
    if (const char* f = root->Attribute("font")) t.fontFace = f;
    const char* units = root->Attribute("units");
    t.pixels = units && std::string(units) == "px";
    if (units && !t.pixels && std::string(units) != "dlu") {
        if (error) *error = std::string("unknown units: ") + units;
        return false;
    }
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    if (root->Attribute("style")) t.style = 0;
    if (!StyleAttr(root, "style", t.style, error) || !StyleAttr(root, "exstyle", t.exStyle, error)) return false;
    for (const TiXmlElement* c = root->FirstChildElement("control"); c; c = c->NextSiblingElement("control")) {
        DialogControlTemplate ct;
        if (!ParseId(c->Attribute("id"), ct.id)) {
            if (error) *error = std::string("bad control id: ") + c->Attribute("id");
            return false;
        }
        const char* cls = c->Attribute("class");
        if (!cls) {
            if (error) *error = "a control without class";
            return false;
        }
        ct.className = CanonicalClass(cls);
        if (const char* text = c->Attribute("text")) ct.text = text;
        ct.style = WS_CHILD | WS_VISIBLE;
        if (!StyleAttr(c, "style", ct.style, error) || !StyleAttr(c, "exstyle", ct.exStyle, error)) return false;
        if (!IntAttr(c, "x", ct.x, true, error) || !IntAttr(c, "y", ct.y, true, error) ||
            !IntAttr(c, "width", ct.cx, true, error) || !IntAttr(c, "height", ct.cy, true, error)) {
            return false;
        }
        ct.style |= WS_CHILD;
        t.controls.push_back(std::move(ct));
    }
    out = std::move(t);
    return true;
}

void AddDialogTemplateFolder(const std::string& folder) { Folders().push_back(folder); }

bool RegisterDialogTemplate(const std::string& xmlText, std::string* error) {
    DialogTemplate t;
    if (!ParseDialogTemplate(xmlText, t, error)) return false;
    Templates()[t.id] = std::move(t);
    return true;
}

namespace {

// The folders searched, the program folder's last.
std::vector<std::string> TemplateFolders() {
    std::vector<std::string> folders = Folders();
    if (QCoreApplication::instance()) folders.push_back(FromQ(QCoreApplication::applicationDirPath()) + "/ui/dialogs");
    return folders;
}

}  // namespace

void ReadDialogTemplates() {
    for (const std::string& folder : TemplateFolders()) {
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const std::size_t digits = name.find_first_not_of("0123456789");
            if (digits == 0 || digits > 9 || name.compare(digits, std::string::npos, ".xml") != 0) continue;
            FindDialogTemplate(std::atoi(name.c_str()));
        }
    }
}

const DialogTemplate* FindDialogTemplate(int id) {
    auto it = Templates().find(id);
    if (it != Templates().end()) return &it->second;
    for (const std::string& folder : TemplateFolders()) {
        std::string text;
        if (!ReadWholeFile(folder + "/" + std::to_string(id) + ".xml", text)) continue;
        DialogTemplate t;
        if (!ParseDialogTemplate(text, t) || t.id != id) return nullptr;
        return &(Templates()[id] = std::move(t));
    }
    return nullptr;
}

BOOL MapDialogRect(HWND dlg, RECT* rc) {
    DialogState* st = StateOf(dlg);
    if (!st || !rc) return FALSE;
    auto mx = [&](LONG v) { return static_cast<LONG>(std::lround(v * st->baseX / 4.0)); };
    auto my = [&](LONG v) { return static_cast<LONG>(std::lround(v * st->baseY / 8.0)); };
    *rc = RECT{mx(rc->left), my(rc->top), mx(rc->right), my(rc->bottom)};
    return TRUE;
}

// ---- creation -----------------------------------------------------------------------------

HWND CreateDialogParam(int templateId, HWND parent, WindowProc proc, LPARAM initParam) {
    EnsureApplication();
    const DialogTemplate* found = FindDialogTemplate(templateId);
    if (!found) return 0;
    DialogTemplate t = *found;  // a copy: creating may register more templates
    HFONT font = t.fontFace.empty() ? DefaultGuiFont() : DialogFont(t);
    QFontMetrics fm(FontOf(font));
    int baseX = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    int baseY = fm.height();
    auto px = [&](int v) { return t.pixels ? v : static_cast<int>(std::lround(v * baseX / 4.0)); };
    auto py = [&](int v) { return t.pixels ? v : static_cast<int>(std::lround(v * baseY / 8.0)); };

    bool child = (t.style & WS_CHILD) != 0;
    if (child && !IsWindow(parent)) return 0;
    int w = px(t.cx), h = py(t.cy);
    int x = px(t.x), y = py(t.y);
    HWND owner = parent && !child ? GetAncestor(parent, GA_ROOT) : parent;
    if (!child && owner) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
    }
    SetProcForNextWindow(std::move(proc));
    // A dialog made as a control of another is a control parent: its controls take part
    // in the Tab order of the dialog around it.
    const DWORD exStyle = (t.style & DS_CONTROL) ? t.exStyle | WS_EX_CONTROLPARENT : t.exStyle;
    HWND dlg = CreateWindowEx(exStyle, "#32770", t.caption, t.style & ~WS_VISIBLE, x, y, w, h, owner);
    SetProcForNextWindow(WindowProc{});
    if (!dlg) return 0;
    if (WindowData* d = Data(dlg)) {
        auto st = std::make_unique<DialogState>();
        st->baseX = baseX;
        st->baseY = baseY;
        st->font = font;
        d->control = std::move(st);
    }
    CWindow(dlg).ResizeClient(w, h, FALSE);
    if (!child && ((t.style & DS_CENTER) || (t.x == 0 && t.y == 0))) CWindow(dlg).CenterWindow(owner);
    Platform::SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const DialogControlTemplate& c : t.controls) {
        if (!IsWindow(dlg)) return 0;
        HWND ctl = CreateWindowEx(c.exStyle, c.className, c.text, c.style, px(c.x), py(c.y), px(c.cx), py(c.cy), dlg,
                                  static_cast<UINT_PTR>(static_cast<unsigned>(c.id) & 0xFFFF));
        if (!ctl) {
            DestroyWindow(dlg);
            return 0;
        }
        Platform::SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if ((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && c.className == "Button") {
            if (DialogState* st = StateOf(dlg)) st->defId = c.id;
        }
    }
    if (!IsWindow(dlg)) return 0;
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    LRESULT focusDefault = Platform::SendMessage(dlg, WM_INITDIALOG, first, initParam);
    if (!IsWindow(dlg)) return 0;
    if (focusDefault && first && IsWindow(first)) SetFocus(first);
    if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
    return dlg;
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        Platform::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ERASEBKGND: {
        MarkDefaultForNativeEvent(hwnd, msg);
        auto dc = reinterpret_cast<HDC>(wParam);
        auto brush = reinterpret_cast<HBRUSH>(Platform::SendMessage(hwnd, WM_CTLCOLORDLG, wParam, static_cast<LPARAM>(hwnd)));
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_INITDIALOG:
        return TRUE;
    case DM_GETDEFID: {
        DialogState* st = StateOf(hwnd);
        int id = st && st->defId ? st->defId : IDOK;
        return MAKELRESULT(static_cast<unsigned>(id), static_cast<unsigned>(DC_HASDEFID));
    }
    case DM_SETDEFID:
        if (DialogState* st = StateOf(hwnd)) st->defId = static_cast<int>(wParam);
        return TRUE;
    case WM_SETFOCUS:
        if (HWND first = GetNextDlgTabItem(hwnd, 0, FALSE)) SetFocus(first);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ---- navigation ----------------------------------------------------------------------------

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    std::vector<HWND> order;
    AppendTabOrder(dlg, order);
    if (order.empty()) return 0;
    // A window inside a control of the dialog (the edit field of an input control) moves
    // on from that control.
    while (ctl && IsChild(dlg, ctl) && std::find(order.begin(), order.end(), ctl) == order.end()) ctl = GetParent(ctl);
    if (previous) std::reverse(order.begin(), order.end());
    auto it = std::find(order.begin(), order.end(), ctl);
    std::size_t start = it == order.end() ? 0 : static_cast<std::size_t>(it - order.begin()) + 1;
    for (std::size_t k = 0; k < order.size(); ++k) {
        HWND h = order[(start + k) % order.size()];
        if (!IsControlParent(h) && IsTabStop(h)) return h;
    }
    return 0;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
    std::vector<HWND> kids = GetChildWindows(dlg);
    auto it = std::find(kids.begin(), kids.end(), ctl);
    if (it == kids.end()) return 0;
    std::size_t i = static_cast<std::size_t>(it - kids.begin());
    std::size_t first = i;
    while (first > 0 && !(GetWindowStyle(kids[first]) & WS_GROUP)) --first;
    std::size_t last = i + 1;
    while (last < kids.size() && !(GetWindowStyle(kids[last]) & WS_GROUP)) ++last;
    std::size_t n = last - first;
    for (std::size_t k = 1; k < n; ++k) {
        std::size_t j = previous ? first + (i - first + n - k) % n : first + (i - first + k) % n;
        if (IsWindowVisible(kids[j]) && IsWindowEnabled(kids[j])) return kids[j];
    }
    return ctl;
}

namespace {

// Alt and a letter: the control of the dialog whose text marks that letter. A button is
// pressed (a check box or radio button also takes the keyboard), a label gives the
// keyboard to the control after it; where several controls mark the letter, the keyboard
// goes on to the next of them and nothing is pressed. False when none marks it.
bool AnswerMnemonic(HWND dlg, HWND focus, UINT vk) {
    const HWND root = NavigationRoot(dlg);
    std::vector<HWND> order;
    AppendTabOrder(root, order);
    auto at = std::find(order.begin(), order.end(), focus);
    std::rotate(order.begin(), at == order.end() ? order.begin() : at + 1, order.end());
    std::vector<HWND> marked;
    for (HWND h : order) {
        if (!IsControlParent(h) && IsWindowVisible(h) && IsWindowEnabled(h) && MnemonicOf(h) == vk) marked.push_back(h);
    }
    if (marked.empty()) return false;
    const HWND target = marked.front();
    const LRESULT code = Platform::SendMessage(target, WM_GETDLGCODE, 0, 0);
    if (marked.size() > 1) {
        SetFocus(target);
    } else if (code & DLGC_STATIC) {
        if (HWND next = GetNextDlgTabItem(root, target, FALSE)) SetFocus(next);
    } else if (code & DLGC_BUTTON) {
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) SetFocus(target);
        Platform::SendMessage(target, BM_CLICK, 0, 0);
    } else {
        SetFocus(target);
    }
    return true;
}

}  // namespace

BOOL IsDialogMessage(HWND dlg, MSG* msg) {
    if (!msg || !IsWindow(dlg) || (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))) return FALSE;
    if (msg->message == WM_SYSKEYDOWN && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0) {
        const UINT vk = static_cast<UINT>(msg->wParam);
        const bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
        if (letter && AnswerMnemonic(dlg, msg->hwnd, vk)) return TRUE;
    }
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        LRESULT code = Platform::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        UINT vk = static_cast<UINT>(msg->wParam);
        if (msg->message == WM_CHAR) {
            bool control = vk == '\t' || vk == '\r' || vk == 0x1B;
            if (control && !(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTTAB))) return TRUE;
        } else if (!(code & DLGC_WANTALLKEYS)) {
            bool shift = GetKeyState(VK_SHIFT) < 0;
            switch (vk) {
            case VK_TAB: {
                if (code & DLGC_WANTTAB) break;
                const HWND root = NavigationRoot(dlg);
                if (HWND next = GetNextDlgTabItem(root, msg->hwnd == root ? 0 : msg->hwnd, shift)) {
                    SetFocus(next);
                    if (Platform::SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
                        Platform::SendMessage(next, EM_SETSEL, 0, -1);
                    }
                }
                return TRUE;
            }
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (code & DLGC_WANTARROWS) break;
                if (HWND next = GetNextDlgGroupItem(dlg, msg->hwnd, vk == VK_LEFT || vk == VK_UP)) {
                    SetFocus(next);
                    if ((Platform::SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                        (GetWindowStyle(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                        Platform::SendMessage(next, BM_CLICK, 0, 0);
                    }
                }
                return TRUE;
            case VK_RETURN: {
                int id = 0;
                HWND button = 0;
                if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                    button = msg->hwnd;
                    id = GetDlgCtrlID(button);
                } else {
                    LRESULT def = Platform::SendMessage(dlg, DM_GETDEFID, 0, 0);
                    id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
                    button = GetDlgItem(dlg, id);
                }
                if (button && !IsWindowEnabled(button)) {
                    MessageBeep(0);
                    return TRUE;
                }
                Platform::SendMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED), static_cast<LPARAM>(button));
                return TRUE;
            }
            case VK_ESCAPE: {
                HWND cancel = GetDlgItem(dlg, IDCANCEL);
                if (cancel && !IsWindowEnabled(cancel)) return TRUE;
                Platform::SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
                return TRUE;
            }
            default:
                break;
            }
        }
    }
    DispatchMessage(*msg);
    return TRUE;
}

void NotifyModalDialogShown(HWND dlg) {
    if (ITestSeam* seam = TestSeam()) seam->ModalDialogShown(dlg);
}

void MakeModalOnDesktop(HWND dlg) {
    WindowData* d = Data(dlg);
    if (d && d->owner && d->frame && d->frame->isWindow()) d->frame->setWindowModality(Qt::WindowModal);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
    HWND button = GetDlgItem(dlg, id);
    if (!button) return FALSE;
    Platform::SendMessage(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    HWND button = GetDlgItem(dlg, id);
    return button ? static_cast<UINT>(Platform::SendMessage(button, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dlg, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) CheckDlgButton(dlg, id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// ---- CDialogImpl ----------------------------------------------------------------------------

HWND CDialogImplRoot::CreateDialogImpl(int idd, HWND parent, LPARAM initParam) {
    const DialogTemplate* t = FindDialogTemplate(idd);
    if (!t) return 0;
    m_superProc = DefDlgProc;
    m_subclassed = false;
    m_bEnded = false;
    HWND h = CreateDialogParam(idd, parent, MakeProc(), initParam);
    if (!h) m_self.m_hWnd = 0;
    return h;
}

INT_PTR CDialogImplRoot::DoModalImpl(int idd, HWND parent, LPARAM initParam) {
    HWND owner = parent && IsWindow(parent) ? GetAncestor(parent, GA_ROOT) : 0;
    bool disabled = false;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled = true;
    }
    m_bModal = true;
    m_bEnded = false;
    m_nResult = 0;
    HWND dlg = CreateDialogImpl(idd, owner, initParam);
    if (!dlg) {
        if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
        m_bModal = false;
        return 0;
    }
    const CModalRun run;
    PushModalDialog(dlg);
    MakeModalOnDesktop(dlg);
    if (!m_bEnded) {
        ShowWindow(dlg, SW_SHOW);
        NotifyModalDialogShown(dlg);
    }
    RunModalLoopUntil([this, dlg] { return m_bEnded || !IsWindow(dlg); }, -1);
    INT_PTR result = m_bEnded ? m_nResult : IDCANCEL;
    PopModalDialog(dlg);
    // The owner is enabled again before the dialog goes, and takes the keyboard from it.
    if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dlg)) HideActivating(dlg, disabled && IsWindow(owner) ? owner : 0);
    if (IsWindow(dlg)) Platform::DestroyWindow(dlg);
    m_bModal = false;
    return result;
}

BOOL CDialogImplRoot::EndDialog(int result) {
    HWND h = m_self.m_hWnd;
    if (!h) return FALSE;
    m_nResult = result;
    m_bEnded = true;
    if (!m_bModal) return Platform::DestroyWindow(h);
    RequestDrain();  // wakes the modal loop
    return TRUE;
}

// ---- data exchange ------------------------------------------------------------------------

BOOL DDX_Text(HWND dlg, int id, std::string& value, BOOL save) {
    HWND ctl = GetDlgItem(dlg, id);
    if (!ctl) return FALSE;
    if (save) value = GetWindowText(ctl);
    else SetWindowText(ctl, value);
    return TRUE;
}

BOOL DDX_Int(HWND dlg, int id, int& value, BOOL save) {
    if (!GetDlgItem(dlg, id)) return FALSE;
    if (!save) return SetDlgItemInt(dlg, id, value, TRUE);
    BOOL ok = FALSE;
    int v = GetDlgItemInt(dlg, id, &ok, TRUE);
    if (ok) value = v;
    return ok;
}

BOOL DDX_Double(HWND dlg, int id, double& value, BOOL save) {
    HWND ctl = GetDlgItem(dlg, id);
    if (!ctl) return FALSE;
    if (!save) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", value);
        return SetWindowText(ctl, buf);
    }
    std::string t = GetWindowText(ctl);
    t.erase(0, t.find_first_not_of(" \t"));
    t.erase(t.find_last_not_of(" \t") + 1);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || !end || *end != 0 || !std::isfinite(v)) return FALSE;
    value = v;
    return TRUE;
}

BOOL DDX_Check(HWND dlg, int id, int& state, BOOL save) {
    HWND ctl = GetDlgItem(dlg, id);
    if (!ctl) return FALSE;
    if (save) state = static_cast<int>(Platform::SendMessage(ctl, BM_GETCHECK, 0, 0));
    else Platform::SendMessage(ctl, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    return TRUE;
}

BOOL DDX_Check(HWND dlg, int id, bool& value, BOOL save) {
    int state = value ? BST_CHECKED : BST_UNCHECKED;
    if (!DDX_Check(dlg, id, state, save)) return FALSE;
    if (save) value = state == static_cast<int>(BST_CHECKED);
    return TRUE;
}

BOOL DDX_Radio(HWND dlg, int firstId, int& index, BOOL save) {
    HWND first = GetDlgItem(dlg, firstId);
    if (!first) return FALSE;
    std::vector<HWND> kids = GetChildWindows(dlg);
    auto it = std::find(kids.begin(), kids.end(), first);
    int i = 0;
    int found = -1;
    for (; it != kids.end(); ++it) {
        if (*it != first && (GetWindowStyle(*it) & WS_GROUP)) break;
        if (GetClassName(*it) != "Button") continue;
        if (save) {
            if (found < 0 && Platform::SendMessage(*it, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED)) found = i;
        } else {
            Platform::SendMessage(*it, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++i;
    }
    if (save) index = found;
    return TRUE;
}

BOOL DDX_ComboIndex(HWND dlg, int id, int& index, BOOL save) {
    HWND ctl = GetDlgItem(dlg, id);
    if (!ctl) return FALSE;
    if (save) index = static_cast<int>(Platform::SendMessage(ctl, CB_GETCURSEL, 0, 0));
    else Platform::SendMessage(ctl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return TRUE;
}

}  // namespace Platform
