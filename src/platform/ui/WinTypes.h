// Basic value types of the UI layer: integer aliases, rectangles, points and sizes with
// their helper classes, colours (0x00BBGGRR), parameter packing macros, the notification
// header, and the opaque handles of menus, graphics objects and hooks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/MessageCore.h"

namespace Platform {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using COLORREF = std::uint32_t;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Opaque handles: each points at an object of the UI layer (see Gdi.h, Menu.h).
struct HDC__;
// Fonts, brushes, pens, bitmaps, regions and icons all alias a pointer to this one type, so the
// compiler does not catch one passed for another.
struct HGDIOBJ__;
struct HMENU__;
struct HIMAGELIST__;
struct HCURSOR__;
struct HHOOK__;
struct HTREEITEM__;
using HDC = HDC__*;
using HGDIOBJ = HGDIOBJ__*;
using HFONT = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;
using HICON = HGDIOBJ;  // an icon is a picture with transparency
using HMENU = HMENU__*;
using HIMAGELIST = HIMAGELIST__*;
using HCURSOR = HCURSOR__*;
using HHOOK = HHOOK__*;
using HTREEITEM = HTREEITEM__*;

// Red sits in the lowest byte: RGB(255, 128, 0) gives 0x000080FF. Each part is cut to 8 bits, so
// 256 becomes 0, and the top byte stays zero.
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16; }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// RGB() leaves the top byte clear, so no colour it makes can equal this marker.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// Same value as CLR_INVALID: a comparison cannot tell the two apart.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// The result is unsigned, so a packed -1 reads as 65535; signed coordinates need GET_X_LPARAM and
// GET_Y_LPARAM.
constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Both halves are cut to 16 bits: a control id above 65535 loses its upper bits in WM_COMMAND.
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return static_cast<WPARAM>((lo & 0xFFFF) | (hi & 0xFFFF) << 16); }
// The masks keep a negative coordinate from spilling into the other half: (-5, 10) packs to
// 0x000AFFFB, and GET_X_LPARAM turns 0xFFFB back into -5. Coordinates survive the round trip only
// from -32768 to 32767.
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | (hi & 0xFFFF) << 16));
}
constexpr LRESULT MAKELRESULT(unsigned lo, unsigned hi) { return MAKELPARAM(lo, hi); }
// Signed coordinates packed in the low 32 bits of a parameter.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<std::int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }
// The cast through 16 bits restores the sign: a high word of 0xFF88 gives -120.
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<std::int16_t>((w >> 16) & 0xFFFF); }
constexpr unsigned GET_KEYSTATE_WPARAM(WPARAM w) { return w & 0xFFFF; }

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};
// The right and bottom edges lie outside the area: {10, 20, 30, 50} is 20 wide and 30 high, and x
// = 30 is not in it. The field order matters, since CWindow::ClientToScreen and ScreenToClient
// treat a RECT as two POINTs in a row.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rc);
// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* rc);
BOOL PtInRect(const RECT* rc, POINT pt);
BOOL OffsetRect(RECT* rc, int dx, int dy);
BOOL InflateRect(RECT* rc, int dx, int dy);
// Rectangles that only touch do not intersect: {0, 0, 10, 10} and {10, 0, 20, 10} give FALSE and a
// zeroed out. The result is built before out is written, so out may be a or b.
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
// An empty rectangle adds nothing, wherever it lies: the other one is copied. FALSE is returned
// only when both are empty.
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL CopyRect(RECT* out, const RECT* in);

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int x_, int y_) { x = x_; y = y_; }
    CPoint(POINT p) : POINT(p) {}
    // Explicit, so that a plain integer does not silently turn into a point.
    explicit CPoint(LPARAM l) { x = GET_X_LPARAM(l); y = GET_Y_LPARAM(l); }
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void SetPoint(int x_, int y_) { x = x_; y = y_; }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    CPoint operator+(const POINT& o) const { return CPoint(x + o.x, y + o.y); }
    CPoint operator-(const POINT& o) const { return CPoint(x - o.x, y - o.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint& operator+=(const POINT& o) { Offset(o.x, o.y); return *this; }
    CPoint& operator-=(const POINT& o) { Offset(-o.x, -o.y); return *this; }
};

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int cx_, int cy_) { cx = cx_; cy = cy_; }
    CSize(SIZE s) : SIZE(s) {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
};

// Adds no data to RECT and does not order its sides: Width() and Height() go negative when they
// are swapped, until NormalizeRect() is called.
class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& rc) : RECT(rc) {}
    CRect(POINT topLeft, SIZE size) { left = topLeft.x; top = topLeft.y; right = left + size.cx; bottom = top + size.cy; }
    CRect(POINT topLeft, POINT bottomRight) { left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y; }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // The division truncates toward zero: sides 0 and 5 give 2, sides -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than empty: {5, 5, 5, 5} is empty but not null.
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Each side moves, so the width grows by twice dx: 10..20 inflated by 2 becomes 8..22.
    void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Nothing is clamped: amounts larger than the rectangle leave its sides swapped.
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    // The right side must be set first, because Width() still needs the old left. Moving 10..30 to
    // 50 gives right = 50 + 20 = 70, then left = 50.
    void MoveToX(int x) { right = x + Width(); left = x; }
    void MoveToY(int y) { bottom = y + Height(); top = y; }
    void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
    void NormalizeRect();
    // The qualifier is needed: inside the class the plain name finds this member instead of the
    // free function.
    BOOL IntersectRect(const RECT& a, const RECT& b) { return Platform::IntersectRect(this, &a, &b); }
    BOOL UnionRect(const RECT& a, const RECT& b) { return Platform::UnionRect(this, &a, &b); }
    bool operator==(const RECT& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
    bool operator!=(const RECT& o) const { return !(*this == o); }
    // Lets a CRect be passed where a RECT* is expected, without an ampersand. The pointer is to
    // this object and is valid only as long as it lives.
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};

// The header of every WM_NOTIFY record.
struct NMHDR {
    HWND hwndFrom = 0;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;

}  // namespace Platform
