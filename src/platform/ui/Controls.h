// Standard controls: their messages, notification codes and records, and thin wrapper
// classes whose methods send those messages. Each control is a window of a built-in
// class; it reports to its parent with WM_COMMAND (BN_, EN_, CBN_, LBN_, STN_ codes)
// or WM_NOTIFY (NM_, TVN_, TCN_, UDN_, DTN_, TTN_ codes), and WM_HSCROLL/WM_VSCROLL
// for trackbars, up-downs and scroll bars. Text is UTF-8; positions in text count
// characters; limits of edit fields count GBK bytes, as the program's field sizes do.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace Platform {

// ---- owner draw -------------------------------------------------------------------
constexpr UINT ODT_MENU = 1;
// ODT_ values go into DRAWITEMSTRUCT::CtlType, so that a parent drawing for several kinds of
// control can tell which one is asking.
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
// ODA_ values are bits saying why a drawing is wanted: the whole item, a change of selection or a
// change of focus. Test them with &.
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr UINT ODA_SELECT = 2;
constexpr UINT ODA_FOCUS = 4;
// ODS_ values are bits that come together in itemState: a selected item with the focus has 0x1 |
// 0x10 = 0x11, so comparing with == misses it.
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_GRAYED = 0x2;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_CHECKED = 0x8;
constexpr UINT ODS_FOCUS = 0x10;
constexpr UINT ODS_HOTLIGHT = 0x40;
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    // Index of the item in a list box or combo box; as in Win32, an empty list asks with -1, which
    // as a UINT is the largest value and must not be used as an index.
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = 0;
    // Lent for the duration of the message; the drawing has to leave its selected objects and
    // modes as it found them.
    HDC hDC = nullptr;
    RECT rcItem;
    // The value attached to the item with LB_SETITEMDATA or CB_SETITEMDATA.
    UINT_PTR itemData = 0;
};

// ---- common notifications ------------------------------------------------------------
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
// These codes count down from zero and wrap as unsigned: -3 becomes 0xFFFFFFFD in 32 bits. Compare
// them as UINT, since a signed or wider copy of the code may not match.
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RETURN = static_cast<UINT>(-4);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT NM_RDBLCLK = static_cast<UINT>(-6);
constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);
constexpr UINT CCM_SETBKCOLOR = 0x2001;

// ---- button ---------------------------------------------------------------------------
constexpr UINT BM_GETCHECK = 0xF0;
constexpr UINT BM_SETCHECK = 0xF1;
// Answers the BST_ bits together, while BM_GETCHECK answers the check state alone.
constexpr UINT BM_GETSTATE = 0xF2;
constexpr UINT BM_SETSTATE = 0xF3;
constexpr UINT BM_SETSTYLE = 0xF4;
constexpr UINT BM_CLICK = 0xF5;
constexpr UINT BM_GETIMAGE = 0xF6;
constexpr UINT BM_SETIMAGE = 0xF7;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;
// Pushed and focus are bits above the check value: a checked, pushed button with the focus has
// state 1 + 4 + 8 = 13, and 13 & 3 gives back BST_CHECKED.
constexpr UINT BST_PUSHED = 4;
constexpr UINT BST_FOCUS = 8;
// Codes of this kind travel in the high word of WM_COMMAND's wParam. As this one is 0, a menu
// command looks the same there; a control's message differs by carrying its window in lParam.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;
// Passed in wParam of STM_SETIMAGE and BM_SETIMAGE to say what kind of handle lParam holds.
constexpr WPARAM IMAGE_BITMAP = 0;
constexpr WPARAM IMAGE_ICON = 1;

// ---- static ----------------------------------------------------------------------------
constexpr UINT STM_SETIMAGE = 0x172;
constexpr UINT STM_GETIMAGE = 0x173;
constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;

// ---- edit -------------------------------------------------------------------------------
constexpr UINT EM_GETSEL = 0xB0;
// Start goes in wParam and end in lParam; 0 and -1 select the whole text, and a start of -1 drops
// the selection.
constexpr UINT EM_SETSEL = 0xB1;
constexpr UINT EM_LINESCROLL = 0xB6;
constexpr UINT EM_SCROLLCARET = 0xB7;
constexpr UINT EM_GETMODIFY = 0xB8;
constexpr UINT EM_SETMODIFY = 0xB9;
constexpr UINT EM_GETLINECOUNT = 0xBA;
constexpr UINT EM_REPLACESEL = 0xC2;
constexpr UINT EM_LIMITTEXT = 0xC5;
// The same number as EM_LIMITTEXT, so one switch cannot have a case for both names.
constexpr UINT EM_SETLIMITTEXT = 0xC5;
constexpr UINT EM_UNDO = 0xC7;
constexpr UINT EM_SETPASSWORDCHAR = 0xCC;
constexpr UINT EM_SETREADONLY = 0xCF;
constexpr UINT EM_SETMARGINS = 0xD3;
constexpr UINT EM_GETLIMITTEXT = 0xD5;
// Single-line fields: the client coordinates of a character's left edge and the top of
// its line, as MAKELRESULT(x, y); an index at or past the end gives the end of the text.
constexpr UINT EM_POSFROMCHAR = 0xD6;
// Bits for wParam of EM_SETMARGINS: a margin whose bit is missing keeps its width, whatever lParam
// says.
constexpr WPARAM EC_LEFTMARGIN = 1;
constexpr WPARAM EC_RIGHTMARGIN = 2;
constexpr UINT EN_SETFOCUS = 0x100;
constexpr UINT EN_KILLFOCUS = 0x200;
constexpr UINT EN_CHANGE = 0x300;
// Comes before the changed text is drawn, EN_CHANGE after it.
constexpr UINT EN_UPDATE = 0x400;
constexpr UINT EN_MAXTEXT = 0x501;
// A balloon tip under the field saying why it refused what was typed (lParam: the tip);
// while it shows the field takes no characters, until Backspace, Delete, a caret key, a
// click, a new text or the loss of the focus closes it. EM_HIDEBALLOONTIP closes it and
// answers TRUE when one was shown.
constexpr UINT EM_SHOWBALLOONTIP = 0x1503;
constexpr UINT EM_HIDEBALLOONTIP = 0x1504;
// The size field fills itself in, so the caller sets just the texts and the icon. The two texts
// are plain pointers and must stay valid at least until the send returns.
struct EDITBALLOONTIP {
    DWORD cbStruct = sizeof(EDITBALLOONTIP);
    const char* pszTitle = nullptr;
    const char* pszText = nullptr;
    int ttiIcon = 0;
};

// ---- combo box ----------------------------------------------------------------------------
constexpr UINT CB_GETEDITSEL = 0x140;
constexpr UINT CB_LIMITTEXT = 0x141;
// Unlike EM_SETSEL, both ends are packed into lParam: start in the low word, end in the high word.
constexpr UINT CB_SETEDITSEL = 0x142;
constexpr UINT CB_ADDSTRING = 0x143;
constexpr UINT CB_DELETESTRING = 0x144;
constexpr UINT CB_GETCOUNT = 0x146;
constexpr UINT CB_GETCURSEL = 0x147;
constexpr UINT CB_GETLBTEXT = 0x148;
constexpr UINT CB_GETLBTEXTLEN = 0x149;
constexpr UINT CB_INSERTSTRING = 0x14A;
constexpr UINT CB_RESETCONTENT = 0x14B;
// Matches the beginning of an item's text without regard to case, from the item after wParam and
// round to the start; -1 searches from the first item. CB_FINDSTRINGEXACT wants the whole text to
// match.
constexpr UINT CB_FINDSTRING = 0x14C;
constexpr UINT CB_SELECTSTRING = 0x14D;
// An index of -1 clears the selection. A selection made by this message brings no CBN_SELCHANGE,
// so code that depends on it must be run by the caller.
constexpr UINT CB_SETCURSEL = 0x14E;
constexpr UINT CB_SHOWDROPDOWN = 0x14F;
constexpr UINT CB_GETITEMDATA = 0x150;
constexpr UINT CB_SETITEMDATA = 0x151;
constexpr UINT CB_SETITEMHEIGHT = 0x153;
constexpr UINT CB_GETDROPPEDSTATE = 0x157;
constexpr UINT CB_FINDSTRINGEXACT = 0x158;
constexpr UINT CB_SETDROPPEDWIDTH = 0x160;
constexpr UINT CB_GETCOMBOBOXINFO = 0x164;  // lParam COMBOBOXINFO*
// Stands for failure and also for no selection, so an answer has to be tested before it is used as
// an index.
constexpr LRESULT CB_ERR = -1;
// The codes of different controls overlap: 1 is CBN_SELCHANGE, LBN_SELCHANGE and STN_DBLCLK, and 4
// is CBN_KILLFOCUS but LBN_SETFOCUS. A handler must look at the control's id or window first.
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
// Sent as the list is about to open, which makes it the place to fill the list late.
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;

// The parts of a combo box, in its client coordinates; an editable combo's edit field
// is its first child window (id 1001).
struct COMBOBOXINFO {
    // Filled in by default; code that clears the record as raw memory has to set it again.
    DWORD cbSize = sizeof(COMBOBOXINFO);
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton = 0;
    HWND hwndCombo = 0;
    HWND hwndItem = 0;
    HWND hwndList = 0;
};
// The combo box writes through the pointer while the message is being sent, so the record may be a
// local of the caller. The answer is the control's own, and the record counts as filled when it is
// nonzero.
inline BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
    return static_cast<BOOL>(SendMessage(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)));
}

// ---- list box -----------------------------------------------------------------------------
constexpr UINT LB_ADDSTRING = 0x180;
constexpr UINT LB_INSERTSTRING = 0x181;
constexpr UINT LB_DELETESTRING = 0x182;
constexpr UINT LB_RESETCONTENT = 0x184;
// For list boxes with multiple selection; the others use LB_SETCURSEL. The flag is in wParam and
// the index in lParam, where -1 means all the items.
constexpr UINT LB_SETSEL = 0x185;
constexpr UINT LB_SETCURSEL = 0x186;
constexpr UINT LB_GETSEL = 0x187;
constexpr UINT LB_GETCURSEL = 0x188;
constexpr UINT LB_GETTEXT = 0x189;
constexpr UINT LB_GETTEXTLEN = 0x18A;
constexpr UINT LB_GETCOUNT = 0x18B;
constexpr UINT LB_SELECTSTRING = 0x18C;
constexpr UINT LB_GETTOPINDEX = 0x18E;
constexpr UINT LB_FINDSTRING = 0x18F;
// Answers LB_ERR for a list box with single selection, so a count below zero is possible.
constexpr UINT LB_GETSELCOUNT = 0x190;
constexpr UINT LB_GETSELITEMS = 0x191;
constexpr UINT LB_SETTOPINDEX = 0x197;
constexpr UINT LB_GETITEMDATA = 0x199;
constexpr UINT LB_SETITEMDATA = 0x19A;
constexpr UINT LB_FINDSTRINGEXACT = 0x1A2;
// Shares its value with CB_ERR and is signed, so an answer stored in an unsigned variable no
// longer tests as below zero.
constexpr LRESULT LB_ERR = -1;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

// ---- scroll bar control --------------------------------------------------------------------
constexpr UINT SBM_SETPOS = 0xE0;
// The SBM_ messages go to a scroll bar that is a window of its own, not to the bars at the edge of
// another window.
constexpr UINT SBM_GETPOS = 0xE1;
constexpr UINT SBM_SETRANGE = 0xE2;
constexpr UINT SBM_SETSCROLLINFO = 0xE9;
constexpr UINT SBM_GETSCROLLINFO = 0xEA;

// ---- tree view ----------------------------------------------------------------------------
constexpr UINT TV_FIRST = 0x1100;
// Tree messages are an offset on TV_FIRST: TVM_GETITEM is 0x1100 + 12 = 0x110C. Tab messages start
// at 0x1300 and so stay clear of them.
constexpr UINT TVM_INSERTITEM = TV_FIRST + 0;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETITEM = TV_FIRST + 12;
constexpr UINT TVM_SETITEM = TV_FIRST + 13;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
// These four are marks and not items: small negative numbers dressed as handles, which must not be
// followed as pointers. They are inline const variables because reinterpret_cast is not allowed in
// a constant expression.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));
// Places the new item among its siblings by its text; it does not sort those already there.
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFD));
constexpr WPARAM TVGN_ROOT = 0;
constexpr WPARAM TVGN_NEXT = 1;
constexpr WPARAM TVGN_PREVIOUS = 2;
constexpr WPARAM TVGN_PARENT = 3;
constexpr WPARAM TVGN_CHILD = 4;
// Used in two messages: with TVM_GETNEXTITEM it asks for the selected item, with TVM_SELECTITEM it
// sets it.
constexpr WPARAM TVGN_CARET = 9;
constexpr WPARAM TVE_COLLAPSE = 1;
constexpr WPARAM TVE_EXPAND = 2;
constexpr WPARAM TVE_TOGGLE = 3;
// TVIF_ bits in TVITEM::mask say which fields of the record count; a field set without its bit is
// passed over.
constexpr UINT TVIF_TEXT = 0x1;
constexpr UINT TVIF_IMAGE = 0x2;
constexpr UINT TVIF_PARAM = 0x4;
constexpr UINT TVIF_STATE = 0x8;
constexpr UINT TVIF_HANDLE = 0x10;
constexpr UINT TVIF_SELECTEDIMAGE = 0x20;
constexpr UINT TVIF_CHILDREN = 0x40;
constexpr UINT TVIS_SELECTED = 0x2;
constexpr UINT TVIS_BOLD = 0x10;
constexpr UINT TVIS_EXPANDED = 0x20;
// Carries item data both ways: the mask names the fields to read or write, and hItem the item.
// Unlike the Win32 record, the text is a string held by the record, so there is no buffer and no
// length to supply.
struct TVITEM {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    // Names the state bits that take part. To end bold type, set TVIS_BOLD here and leave state at
    // 0; with stateMask 0 nothing would change.
    UINT stateMask = 0;
    std::string text;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};
// A default record puts the item last at the root, but its item.mask is 0, so the bits for the
// text and the data still have to be set.
struct TVINSERTSTRUCT {
    HTREEITEM hParent = nullptr;  // null or TVI_ROOT: a root item
    HTREEITEM hInsertAfter = nullptr;  // TVI_FIRST, TVI_LAST (null), TVI_SORT or an item
    TVITEM item;
};
// Three bits together (0x2 + 0x4 + 0x40) for the parts of an item, so the test is flags &
// TVHT_ONITEM; an == test would fail for a hit on one part.
constexpr UINT TVHT_ONITEM = 0x46;
constexpr UINT TVHT_NOWHERE = 0x1;
// The caller fills in pt, in the tree's client coordinates; the control answers in flags and
// hItem.
struct TVHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    HTREEITEM hItem = nullptr;
};
// Values of NMTREEVIEW::action, which tell a choice made by the user from one with another cause.
constexpr UINT TVC_UNKNOWN = 0;
constexpr UINT TVC_BYMOUSE = 1;
constexpr UINT TVC_BYKEYBOARD = 2;
constexpr UINT TVN_SELCHANGING = static_cast<UINT>(-401);  // nonzero answer keeps the old item
constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-402);
constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(-406);
struct NMTREEVIEW {
    // Must stay the first member: WM_NOTIFY delivers an NMHDR pointer, and the receiver casts it
    // to this record once the code has told it which one it is.
    NMHDR hdr;
    UINT action = 0;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};

// ---- tab control ----------------------------------------------------------------------------
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
// Changes the tab without sending TCN_SELCHANGE, so the caller has to switch the page itself.
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
// With wParam TRUE the rectangle is a display area and becomes the window needed around it; with
// FALSE it is the window and becomes the area left for the page.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCIF_TEXT = 0x1;
constexpr UINT TCIF_IMAGE = 0x2;
// 0x8 here, whereas TVIF_PARAM is 0x4: the mask bits of trees and tabs cannot be exchanged.
constexpr UINT TCIF_PARAM = 0x8;
struct TCITEM {
    UINT mask = 0;
    std::string text;
    // -1 means no image. It differs from the 0 in TVITEM, which is the first image of the list.
    int iImage = -1;
    LPARAM lParam = 0;
};
struct TCHITTESTINFO {
    POINT pt;
    UINT flags = 0;
};
// Sent when the new tab is already current, whereas TCN_SELCHANGING comes while the old one still
// is; the page is therefore shown on this one.
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);  // nonzero answer keeps the tab

// ---- up-down ------------------------------------------------------------------------------
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // wParam int* low, lParam int* high
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);  // nonzero answer refuses the step
// Sent before the step is taken: iPos is the present value and iDelta the change proposed. With
// iPos 5 and iDelta -1 the control is about to go to 4, and the handler may alter iDelta.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

// ---- progress bar -----------------------------------------------------------------------------
constexpr UINT PBM_SETRANGE = WM_USER + 1;
// Numbers above WM_USER have a meaning for one window class alone: WM_USER + 1 is PBM_SETRANGE,
// TBM_GETRANGEMIN and TTM_ACTIVATE. Sent to the wrong kind of control they do something else
// without an error.
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;

// ---- trackbar -----------------------------------------------------------------------------------
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
// wParam says whether to redraw and lParam holds the position, the other way round from
// PBM_SETPOS, which takes the position in wParam.
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
// These arrive in the low word of wParam with WM_HSCROLL or WM_VSCROLL. The high word holds the
// position just for TB_THUMBPOSITION and TB_THUMBTRACK; for the other codes ask with TBM_GETPOS.
constexpr int TB_LINEUP = 0;
constexpr int TB_LINEDOWN = 1;
constexpr int TB_PAGEUP = 2;
constexpr int TB_PAGEDOWN = 3;
constexpr int TB_THUMBPOSITION = 4;
constexpr int TB_THUMBTRACK = 5;
constexpr int TB_TOP = 6;
constexpr int TB_BOTTOM = 7;
constexpr int TB_ENDTRACK = 8;

// ---- date-time picker ------------------------------------------------------------------------------
struct SYSTEMTIME {
    WORD wYear = 0;
    // Counts from 1 for January, so a record left at its default zeros is not a date.
    WORD wMonth = 0;
    // Counts from 0 for Sunday and follows from the date; it is no substitute for wDay.
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};
constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;  // lParam SYSTEMTIME*; answers GDT_*
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;  // wParam GDT_VALID / GDT_NONE
constexpr UINT DTM_SETFORMAT = DTM_FIRST + 5;      // lParam const char*: "yyyy-MM-dd HH:mm:ss" style
constexpr UINT DTM_SETMCFONT = DTM_FIRST + 9;
constexpr LRESULT GDT_ERROR = -1;
// Valid is 0, so the answer cannot be tested as a truth value: both GDT_NONE and GDT_ERROR are
// nonzero. Compare with GDT_VALID.
constexpr LRESULT GDT_VALID = 0;
constexpr LRESULT GDT_NONE = 1;
constexpr UINT DTN_DROPDOWN = static_cast<UINT>(-754);
constexpr UINT DTN_CLOSEUP = static_cast<UINT>(-753);
constexpr UINT DTN_DATETIMECHANGE = static_cast<UINT>(-759);
// st holds a date just when dwFlags is GDT_VALID; with GDT_NONE the user has cleared the field and
// st is to be ignored.
struct NMDATETIMECHANGE {
    NMHDR hdr;
    DWORD dwFlags = 0;
    SYSTEMTIME st;
};

// ---- tooltips --------------------------------------------------------------------------------------
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOL = WM_USER + 4;
constexpr UINT TTM_DELTOOL = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECT = WM_USER + 6;
// Needed when the tool was added without TTF_SUBCLASS: the owner must then pass on the mouse
// messages, or the tip does not learn that the pointer rests on the tool.
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
// Also switches on line breaking: without a width the tip keeps its text on one line, and -1 goes
// back to that.
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTF_IDISHWND = 0x1;
constexpr UINT TTF_CENTERTIP = 0x2;
constexpr UINT TTF_SUBCLASS = 0x10;
// hwnd and uId together identify a tool. Removing it, changing its text or moving its rectangle
// takes a record with the same pair as the one it was added with.
struct TOOLINFO {
    UINT uFlags = 0;
    HWND hwnd = 0;        // the window that holds the tool
    UINT_PTR uId = 0;     // the tool's id, or its window with TTF_IDISHWND
    RECT rect;            // in hwnd's client coordinates (ignored with TTF_IDISHWND)
    std::string text;
    bool textCallback = false;  // ask the holder with TTN_GETDISPINFO each time
    LPARAM lParam = 0;
};
constexpr UINT TTN_GETDISPINFO = static_cast<UINT>(-520);
// The holder answers by writing the text into this record during the notification.
struct NMTTDISPINFO {
    NMHDR hdr;  // idFrom: the tool's id
    std::string text;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};

// ---- rich edit (text view) -------------------------------------------------------------------
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;  // wParam 0: lParam colour; nonzero: system colour
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;  // wParam SCF_*, lParam CHARFORMAT*
// Formats the selected characters, or with nothing selected what is inserted next at the caret;
// SCF_ALL formats the whole text.
constexpr WPARAM SCF_SELECTION = 0x1;
constexpr WPARAM SCF_ALL = 0x4;
// CFM_ bits in dwMask say which attributes to change, CFE_ bits in dwEffects what they become. To
// turn bold off, set CFM_BOLD and leave CFE_BOLD out; with neither, bold stays as it is.
constexpr DWORD CFM_BOLD = 0x1;
constexpr DWORD CFM_ITALIC = 0x2;
constexpr DWORD CFM_UNDERLINE = 0x4;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
// The top bit of 32, so the mask has to stay in an unsigned type.
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x1;
constexpr DWORD CFE_ITALIC = 0x2;
constexpr DWORD CFE_UNDERLINE = 0x4;
struct CHARFORMAT {
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    // A twip is a twentieth of a point: 9 point type is 9 * 20 = 180.
    LONG yHeight = 0;  // twips
    COLORREF crTextColor = 0;
    std::string faceName;
};

// ---- HTML view -------------------------------------------------------------------------------
// A simple HTML viewer (no scripts, no web engine): local files and text. Its pages may show
// the desktop's own check boxes and radio buttons as pictures: <img src="control:checkbox">,
// "control:checkbox-checked", "control:radio" and "control:radio-checked". A page given as
// text shows pictures given from memory (HVM_SETPICTURE) under the names its <img> use, so
// nothing it shows needs a file. In a dialog Tab walks its links before going on, and
// Enter or Space follows the link it is on.
constexpr UINT HVM_SETHTML = WM_USER + 300;     // lParam const char* HTML
constexpr UINT HVM_APPENDHTML = WM_USER + 301;  // lParam const char* HTML
constexpr UINT HVM_NAVIGATE = WM_USER + 302;    // lParam const char* file path or file: URL; TRUE on success
constexpr UINT HVM_SETPICTURE = WM_USER + 303;  // wParam const char* name, lParam const std::string* bytes (PNG; empty: none)
constexpr UINT HVN_LINKCLICKED = static_cast<UINT>(-3001);  // NMHTMLVIEW; nonzero answer: handled
constexpr UINT HVN_DOCUMENTCOMPLETE = static_cast<UINT>(-3002);
// The receiver gets it as an NMHDR pointer, so hdr has to stay first.
struct NMHTMLVIEW {
    NMHDR hdr;
    std::string url;
};

// ---- wrappers -------------------------------------------------------------------------------
#define PLATFORM_CONTROL_BASICS(Cls, ClassName)                                                         \
    Cls(HWND h = 0) : CWindow(h) {}                                                                    \
    Cls& operator=(HWND h) { m_hWnd = h; return *this; }                                               \
    static const char* GetWndClassName() { return ClassName; }                                         \
    HWND Create(HWND parent, const RECT& rc, const std::string& text = std::string(), DWORD style = 0, \
                DWORD exStyle = 0, UINT_PTR id = 0) {                                                  \
        return CWindow::Create(ClassName, parent, rc, text, style | WS_CHILD, exStyle, id);            \
    }

// Like the other wrappers here it adds no data members of its own: it is a typed view of a window
// handle, and assigning an HWND points it at another control.
class CStatic : public CWindow {
public:
    // Create adds WS_CHILD to whatever style is given, so it needs a parent window; WS_VISIBLE is
    // not added, and a control created without it stays hidden.
    PLATFORM_CONTROL_BASICS(CStatic, "Static")
    HBITMAP SetBitmap(HBITMAP bmp) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp))); }
};

// The height a static control needs to show the whole of its text, broken into lines as
// it breaks them at its present width; its own height when it is no text control.
int StaticTextHeight(HWND control);
// The size a static control's text takes, frame included, laid out as the control lays it
// out at `width` (broken into lines there when the control breaks its lines; 0: on the
// lines of the text alone), in the font it paints in: larger than the control where the
// control cuts it. {0, 0} for no text or no text control.
SIZE StaticTextExtent(HWND control, int width);

// SetCheck changes the mark without telling the parent, while Click goes through the button's own
// click and leads to BN_CLICKED.
class CButton : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CButton, "Button")
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    // A set of BST_ bits; mask it before comparing, as the focus or a press changes the number.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(pushed)); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    // The low 16 bits hold the styles private to the control's class; WS_ styles such as WS_CHILD
    // and WS_VISIBLE lie above. 0x5000000B gives 0xB. Flags beside the button's type are still in
    // the result.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void Click() { SendMessage(BM_CLICK); }
    // Returns the bitmap shown before. Neither that one nor the new one is freed by this wrapper.
    HBITMAP SetBitmap(HBITMAP bmp) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp))); }
};

class CEdit : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CEdit, "Edit")
    void SetSel(int start, int end, BOOL noScroll = FALSE) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); (void)noScroll; }
    // Gives both ends through the references; equal values mean a bare caret with nothing
    // selected.
    void GetSel(int& start, int& end) const;
    // Replaces the selection, or inserts at the caret when there is none. The text goes as a C
    // string and so ends at its first zero byte.
    void ReplaceSel(const std::string& text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text.c_str())); }
    // Sends the same message as LimitText. A Chinese character takes two bytes in GBK, so a limit
    // of 10 leaves room for five of them, although each is three bytes in the UTF-8 text.
    void SetLimitText(UINT maxBytes) { SendMessage(EM_LIMITTEXT, maxBytes); }
    void LimitText(int maxBytes) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxBytes)); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    BOOL SetReadOnly(BOOL ro = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, ro)); }
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL m = TRUE) { SendMessage(EM_SETMODIFY, m); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    // Zero takes the masking away and shows the text itself.
    void SetPasswordChar(unsigned ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
    // Sets both margins at once, each cut to 16 bits: left 4 and right 6 travel as 0x00060004.
    void SetMargins(UINT left, UINT right) { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right)); }
    // Deletes the selected text and not the whole content; to empty the field, set an empty text
    // or select everything first.
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
    BOOL ShowBalloonTip(const std::string& title, const std::string& text);
    BOOL HideBalloonTip() { return static_cast<BOOL>(SendMessage(EM_HIDEBALLOONTIP)); }
};

// The text of the balloon tip an edit field shows now ("" when none).
std::string EditBalloonTipText(HWND edit);

// For fields that hold a password. CopyEditSecret writes the field's text as UTF-8 into
// `out` (at most `size` - 1 bytes, cut at a character's end, zero-terminated) without
// any other copy of it; returns the bytes written. WipeEditSecret overwrites the
// field's own buffer of the text, then empties the field.
std::size_t CopyEditSecret(HWND edit, char* out, std::size_t size);
// Has to come after CopyEditSecret, since nothing is left in the field to copy afterwards.
void WipeEditSecret(HWND edit);

class CComboBox : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CComboBox, "ComboBox")
    int AddString(const std::string& s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()))); }
    // Puts the item at the index given even in a sorted box, where AddString would look for its
    // place; -1 appends.
    int InsertString(int i, const std::string& s) { return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.c_str()))); }
    // Later items move down by one, so indexes kept elsewhere are out of date; the answer is the
    // number of items left.
    int DeleteString(int i) { return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(i))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    // -1 when nothing is chosen, which is also the case in an editable box whose text was typed.
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
    std::string GetLBText(int i) const;
    // Takes the first item that begins with the text, so "10" can find "100"; use FindStringExact
    // to look up a value. Pass -1 as after to begin at the top.
    int FindString(int after, const std::string& s) const { return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s.c_str()))); }
    int FindStringExact(int after, const std::string& s) const { return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s.c_str()))); }
    int SelectString(int after, const std::string& s) { return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s.c_str()))); }
    // A stored value of -1 cannot be told from CB_ERR, so items should not carry it when failure
    // matters.
    LPARAM GetItemData(int i) const { return SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i)); }
    int SetItemData(int i, LPARAM d) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), d)); }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    BOOL LimitText(int maxBytes) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(maxBytes))); }
    // The ends are cut to 16 bits. SetEditSel(0, -1) sends 0xFFFF in the high word, which stands
    // for -1 and selects everything.
    BOOL SetEditSel(int start, int end) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
};

// Works much like the combo box wrapper, but the selection calls depend on the box's style:
// SetCurSel is for single selection, SetSel and GetSelItems for multiple.
class CListBox : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CListBox, "ListBox")
    int AddString(const std::string& s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()))); }
    int InsertString(int i, const std::string& s) { return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.c_str()))); }
    // Later items move down, so remove several from the highest index: of items 2 and 5, delete 5
    // first.
    int DeleteString(int i) { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(i))); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i))); }
    // Positive when selected, 0 when not, -1 for a bad index; test for > 0, because -1 also counts
    // as true.
    int GetSel(int i) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(i))); }
    // The argument order differs from the message: the flag travels in wParam and the index in
    // lParam.
    int SetSel(int i, BOOL select = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, select, i)); }
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    std::vector<int> GetSelItems() const;
    std::string GetText(int i) const;
    int FindStringExact(int after, const std::string& s) const { return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s.c_str()))); }
    LPARAM GetItemData(int i) const { return SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i)); }
    int SetItemData(int i, LPARAM d) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(i), d)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int i) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(i))); }
};

class CScrollBar : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CScrollBar, "ScrollBar")
    BOOL SetScrollInfo(const SCROLLINFO* si, BOOL redraw = TRUE) { return static_cast<BOOL>(SendMessage(SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si))); }
    // si->fMask must name the wanted fields before the call, as it does for the window function of
    // the same name.
    BOOL GetScrollInfo(SCROLLINFO* si) const { return static_cast<BOOL>(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si))); }
    int GetScrollPos() const { return static_cast<int>(SendMessage(SBM_GETPOS)); }
    // Returns the position held before the change.
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(pos), redraw)); }
};

class CTreeViewCtrl : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CTreeViewCtrl, "SysTreeView32")
    HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM data = 0);
    HTREEITEM InsertItem(const TVINSERTSTRUCT* tvis) { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(tvis))); }
    // The item's whole branch goes with it, so handles kept to its children are no longer usable
    // either.
    BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
    // TVI_ROOT stands for the parent of the root items, so deleting it empties the tree.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    BOOL Expand(HTREEITEM item, UINT code = TVE_EXPAND) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
    // The relation goes in wParam and the item in lParam. For the root and the selected item there
    // is nothing to start from, which is why the callers below pass null.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item))); }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    // Gives the first child, or null for a leaf. To visit all children go on with
    // GetNextSiblingItem until null; when deleting on the way, fetch the next sibling first.
    HTREEITEM GetChildItem(HTREEITEM i) const { return GetNextItem(i, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM i) const { return GetNextItem(i, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM i) const { return GetNextItem(i, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    // A selection made by the program also sends TVN_SELCHANGING and TVN_SELCHANGED, so a handler
    // that selects items can be entered again.
    BOOL SelectItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }
    // Set mask and hItem before the call; the fields named by the mask are filled in.
    BOOL GetItem(TVITEM* item) const { return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(TVITEM* item) { return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    std::string GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const std::string& text);
    LPARAM GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, LPARAM data);
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    BOOL EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))); }
    HTREEITEM HitTest(TVHITTESTINFO* info) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
};

class CTabCtrl : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CTabCtrl, "SysTabControl32")
    int InsertItem(int i, const std::string& text, LPARAM data = 0);
    // Returns the index of the new tab, or -1 on failure. Tabs from that place on move up by one,
    // so their old indexes no longer fit.
    int InsertItem(int i, const TCITEM* item) { return static_cast<int>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item))); }
    BOOL DeleteItem(int i) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(i))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    // The caller sets item->mask first; with the default mask of 0 nothing is asked for.
    BOOL GetItem(int i, TCITEM* item) const { return static_cast<BOOL>(SendMessage(TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(int i, TCITEM* item) { return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item))); }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    int SetCurSel(int i) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(i))); }
    BOOL GetItemRect(int i, RECT* rc) const { return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(rc))); }
    // Takes a point in the control's client coordinates and returns the tab under it, or -1
    // between and beside the tabs.
    int HitTest(TCHITTESTINFO* info) const { return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    void AdjustRect(BOOL larger, RECT* rc) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rc)); }
};

class CUpDownCtrl : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CUpDownCtrl, "msctls_updown32")
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    // The control writes both limits through the addresses in wParam and lParam, so the variables
    // are filled when the call returns.
    void GetRange32(int& lower, int& upper) const { SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper)); }
    int SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
    int GetPos32() const { return static_cast<int>(SendMessage(UDM_GETPOS32)); }
    // Ties the control to the window whose value it steps, usually an edit field, and returns the
    // former one.
    HWND SetBuddy(HWND buddy) { return static_cast<HWND>(SendMessage(UDM_SETBUDDY, buddy)); }
    HWND GetBuddy() const { return static_cast<HWND>(SendMessage(UDM_GETBUDDY)); }
};

class CProgressBarCtrl : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CProgressBarCtrl, "msctls_progress32")
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    // Returns the previous position, not the one just set.
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int OffsetPos(int d) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(d))); }
    int SetStep(int s) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(s))); }
    // Advances by the amount given with SetStep; OffsetPos moves by an amount of its own and
    // leaves that step alone.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
    COLORREF SetBarColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, c)); }
};

class CTrackBarCtrl : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CTrackBarCtrl, "msctls_trackbar32")
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    // TRUE asks for the redraw that shows the thumb at its new place.
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
    // Two messages, so that the limits keep their full width: a top of 100000 would not fit the
    // 16-bit halves of TBM_SETRANGE. The first is sent without a redraw, which leaves at most one
    // asked for.
    void SetRange(int lo, int hi, BOOL redraw = TRUE) { SendMessage(TBM_SETRANGEMIN, FALSE, lo); SendMessage(TBM_SETRANGEMAX, redraw, hi); }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    void SetTicFreq(int f) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(f)); }
    int SetPageSize(int s) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, s)); }
    // The step of the arrow keys, while SetPageSize sets that of Page Up, Page Down and a click
    // beside the thumb.
    int SetLineSize(int s) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, s)); }
};

class CDateTimePickerCtrl : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CDateTimePickerCtrl, "SysDateTimePick32")
    LRESULT GetSystemTime(SYSTEMTIME* st) const { return SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(st)); }
    // With GDT_NONE the field is cleared and st does not matter; with GDT_VALID st must hold a
    // complete date and time.
    BOOL SetSystemTime(WPARAM flag, const SYSTEMTIME* st) { return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, flag, reinterpret_cast<LPARAM>(st))); }
    BOOL SetFormat(const std::string& fmt) { return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(fmt.c_str()))); }
};

// Does without the shared macro because a tip is a popup and not a child: as a child it would be
// cut off at its parent's edges.
class CToolTipCtrl : public CWindow {
public:
    CToolTipCtrl(HWND h = 0) : CWindow(h) {}
    static const char* GetWndClassName() { return "tooltips_class32"; }
    // The rectangle is empty because the tip takes its size and place from the text and the tool
    // when it appears. Tools still have to be added before anything shows.
    HWND Create(HWND owner, DWORD style = TTS_ALWAYSTIP | TTS_NOPREFIX) {
        return CWindow::Create("tooltips_class32", owner, RECT{}, std::string(), WS_POPUP | style, WS_EX_TOPMOST, 0);
    }
    BOOL AddTool(const TOOLINFO* ti) { return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(ti))); }
    void DelTool(const TOOLINFO* ti) { SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(ti)); }
    // Finds the tool by hwnd and uId and takes the new text from the same record.
    void UpdateTipText(const TOOLINFO* ti) { SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(ti)); }
    void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active); }
    int SetMaxTipWidth(int w) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, w)); }
    void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    void Pop() { SendMessage(TTM_POP); }
    void SetToolRect(const TOOLINFO* ti) { SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(ti)); }
};

class CRichEditCtrl : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CRichEditCtrl, "RichEdit20W")
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    // FALSE: the replacement cannot be undone by the user.
    void ReplaceSel(const std::string& text) { SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str())); }
    BOOL SetReadOnly(BOOL ro = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, ro)); }
    // The 0 in wParam makes the colour in lParam count; a nonzero value would choose the system
    // colour.
    COLORREF SetBackgroundColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, 0, c)); }
    // What changes is decided by cf.dwMask, the stretch of text by flags: a record with a colour
    // but without CFM_COLOR has no effect.
    BOOL SetCharFormat(CHARFORMAT& cf, WPARAM flags) { return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, flags, reinterpret_cast<LPARAM>(&cf))); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    // Uses the message that takes the limit in lParam, unlike CEdit, where it goes in wParam.
    void LimitText(int maxBytes) { SendMessage(EM_EXLIMITTEXT, 0, maxBytes); }
    // Appends text at the end and scrolls to it.
    void AppendText(const std::string& text);
};

class CHtmlView : public CWindow {
public:
    PLATFORM_CONTROL_BASICS(CHtmlView, "VxHtmlView")
    void SetHtml(const std::string& html) { SendMessage(HVM_SETHTML, 0, reinterpret_cast<LPARAM>(html.c_str())); }
    // Adds to the page shown, where SetHtml replaces it.
    void AppendHtml(const std::string& html) { SendMessage(HVM_APPENDHTML, 0, reinterpret_cast<LPARAM>(html.c_str())); }
    BOOL Navigate(const std::string& pathOrUrl) { return static_cast<BOOL>(SendMessage(HVM_NAVIGATE, 0, reinterpret_cast<LPARAM>(pathOrUrl.c_str()))); }
    // The picture the page's <img src="name"> shows from now on; empty bytes: none.
    void SetPicture(const std::string& name, const std::string& bytes) {
        // The bytes go as a pointer to the string and not as a C string, because a PNG contains
        // zero bytes and would be cut at the first. Both pointers have to hold just for the send,
        // which returns after the control has handled the message.
        SendMessage(HVM_SETPICTURE, reinterpret_cast<WPARAM>(name.c_str()), reinterpret_cast<LPARAM>(&bytes));
    }
};



}  // namespace Platform
