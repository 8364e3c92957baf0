// Shared vocabulary of the owner-drawn list and its companions: the column record, the
// notification record, cell formats, item flags, notification codes, the private window
// messages the list exchanges with its editors and hosts, and the system message font.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "skin/MsgMapNames.h"
#include "skin/SkinMessages.h"

namespace ListCtrl {

using Platform::COLORREF;
using Platform::HWND;
using Platform::LPARAM;
using Platform::LRESULT;
using Platform::UINT;
using Platform::WPARAM;

// Cell formats (what a column's cells hold and how they are edited).
enum : int {
    ITEM_FORMAT_NONE = 0,        // text
    ITEM_FORMAT_EDIT = 1,        // text, edit box
    ITEM_FORMAT_DATETIME = 2,    // 14 digits, date picker
    ITEM_FORMAT_COMBO = 3,       // text, combo box of the column's items
    ITEM_FORMAT_CHECKBOX = 4,    // "0"/"1"
    ITEM_FORMAT_CHECKBOX3 = 5,   // "-1"/"0"/"1"
    ITEM_FORMAT_HYPERLINK = 6,   // link
    ITEM_FORMAT_PROGRESS = 7,    // percentage bar
    ITEM_FORMAT_ENDROW = 8,      // the row's drawing stops here
    ITEM_FORMAT_NUMERIC = 9,     // price or volume input
};

// Item flags.
enum : int {
    ITEM_FLAGS_LEFT = 0x1,
    ITEM_FLAGS_RIGHT = 0x2,
    ITEM_FLAGS_CENTRE = 0x4,
    ITEM_FLAGS_READ_ONLY = 0x8,
    ITEM_FLAGS_EDIT_UPPER = 0x10,
    ITEM_FLAGS_EDIT_NUMBER = 0x20,
    ITEM_FLAGS_EDIT_FLOAT = 0x40,
    ITEM_FLAGS_EDIT_NEGATIVE = 0x80,
    ITEM_FLAGS_EDIT_OPERATOR = 0x100,
    ITEM_FLAGS_COMBO_EDIT = 0x200,
    ITEM_FLAGS_DATE_ONLY = 0x400,
    ITEM_FLAGS_TIME_ONLY = 0x800,
    ITEM_FLAGS_DATETIME_NONE = 0x1000,
    ITEM_FLAGS_KEY_CAPTURE = 0x4000,
    ITEM_FLAGS_DELAY_EDIT = 0x8000,
    ITEM_FLAGS_PRICE = 0x10000,     // format 9: price input; edit box: select the tail
    ITEM_FLAGS_VOLUME = 0x20000,    // format 9: volume input
    // Only Enter or Tab stores the edit; a focus loss, a scroll or a cancel drops it.
    // Owners set it on cells whose commit acts at once (such as modifying an order).
    ITEM_FLAGS_COMMIT_ON_KEY = 0x40000,
};

// WM_NOTIFY codes of the list (and of its editors, -1505).
enum : int {
    LCN_SELECTED = -1501,
    LCN_LEFTCLICK = -1502,
    LCN_RIGHTCLICK = -1503,
    LCN_DBLCLICK = -1504,
    LCN_ENDEDIT = -1505,
    LCN_MODIFIED = -1506,
    LCN_HYPERLINK = -1507,
};

// Keys that end an edit (CListNotify::exitKey).
enum : int {
    EXIT_FOCUS = 0,
    EXIT_TAB = 9,
    EXIT_ENTER = 13,
    EXIT_ESCAPE = 27,
    EXIT_DELETE = 46,
};

// Skinned scroll bar to its host, posted: repaint the bars.
constexpr UINT WM_SCROLLBAR_REDRAW = 0x5243;

// A list column. Its position is its place in the display order; its index is fixed
// when it is added and names the owner's data field.
struct CListColumn {
    std::string title;  // header text; key of the column's skin style and the CSV header
    int width = 0;      // pixels; 0 hides the column
    int fixed = 0;      // nonzero: no resizing and no sort arrow
    int format = ITEM_FORMAT_NONE;
    int flags = 0;
    int image = -1;     // header image in the list's image list, -1 none
    int index = 0;
    std::vector<std::string> comboItems;
};

// The WM_NOTIFY record of the list and its editors.
struct CListNotify {
    Platform::NMHDR hdr;
    int item = -1;
    int subItem = -1;  // column index for the list's own codes; position for -1505
    int exitKey = EXIT_FOCUS;
    const char* text = nullptr;
    Platform::SYSTEMTIME* date = nullptr;
};

// The system message font.
void GetMessageFont(Platform::LOGFONT& lf);

// Normalises item flags as a column is added or its combo list set.
int NormaliseColumnFlags(int flags);

}  // namespace ListCtrl
