// Painting: device contexts over the layer's painter (BeginPaint/EndPaint in WM_PAINT,
// memory DCs over bitmaps for double buffering), fonts from LOGFONT fields, pens,
// brushes, bitmaps (BMP/PNG files), regions, image lists, and the drawing calls the GUI
// code uses (FillRect, DrawText with DT_* flags, TextOut, lines, shapes, 3D edges, focus
// rectangles, BitBlt, StretchBlt, AlphaBlend, GradientFill, clipping). Text is UTF-8.
// Handles made by Create* are owned by the caller and freed with DeleteObject; the
// C* classes own theirs unless detached.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/WinTypes.h"

namespace Platform {

// ---- objects ---------------------------------------------------------------------
constexpr int LF_FACESIZE = 32;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
// lfPitchAndFamily: the pitch in the low two bits, the family above.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE GB2312_CHARSET = 134;
struct LOGFONT {
    LONG lfHeight = 0;  // < 0: character height in pixels; > 0: cell height
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    std::string lfFaceName;  // UTF-8
};
HFONT CreateFontIndirect(const LOGFONT* lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const std::string& face);
BOOL GetFontLogFont(HFONT font, LOGFONT* out);

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;
HBRUSH CreateHatchBrush(int style, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bmp);

// Bitmaps hold 32-bit pixels with alpha.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap32(int width, int height, const void* bgraPixels = nullptr);
// Reads a BMP, PNG (or any picture the platform reads); null when it cannot.
HBITMAP LoadBitmapFile(const std::string& path);
BOOL GetBitmapSize(HBITMAP bmp, SIZE* size);
// Writes a bitmap as PNG; false on failure.
bool SaveBitmapFile(HBITMAP bmp, const std::string& path);
// The bitmap as the bytes of a PNG file (for writing it atomically); false on failure.
bool EncodeBitmapPng(HBITMAP bmp, std::string& png);
// One pixel of a bitmap (0x00BBGGRR), CLR_INVALID outside.
COLORREF GetBitmapPixel(HBITMAP bmp, int x, int y);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
// The inside of the closed polygon through the points.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = 0;
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN rgn, int x, int y);
// The rectangles the region is made of, top to bottom and left to right (none for an
// empty or unknown region).
std::vector<RECT> GetRegionRects(HRGN rgn);
// A top-level window's shape: only the region (window coordinates) shows and takes the
// mouse; null takes the shape away. The window owns the region from then on (the handle
// is freed). 0 on failure.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
// Stock objects are never freed (DeleteObject ignores them).
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ obj);

// ---- device contexts ---------------------------------------------------------------
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
// Inside WM_PAINT: a context over the window's client area clipped to what needs
// painting; sends WM_ERASEBKGND first. Outside WM_PAINT the context measures only.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// What a WM_PAINT handler that draws part by part (each through an off-screen bitmap of
// its own) draws: the rectangles of the update region, or only the rectangle around
// them when they are more than maxParts. Asked before BeginPaint.
std::vector<RECT> GetUpdateParts(HWND hwnd, std::size_t maxParts = 32);
// A context for measuring text with the window's font (drawing through it does nothing:
// windows paint in WM_PAINT).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// A memory context: draws into the bitmap selected into it (1 x 1 until then).
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selecting returns the previous object of that kind (or null); a region is copied as
// the clipping region.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);  // -1: the last saved

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
// The colour of a solid brush (a stock or a made one); false for a null or pattern brush.
bool GetBrushColor(HBRUSH brush, COLORREF* colour);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
UINT SetTextAlign(HDC dc, UINT align);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* org);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);

// Clipping (logical coordinates).
constexpr int ERROR_REGION = 0;
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN rgn);  // null removes the clipping
int GetClipBox(HDC dc, RECT* rc);

// Filling and shapes.
int FillRect(HDC dc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rc, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rc);
void FillSolidRect(HDC dc, const RECT* rc, COLORREF color);
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL LineTo(HDC dc, int x, int y);  // the end point is not drawn
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int w, int h);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* pts, int count);
BOOL Polyline(HDC dc, const POINT* pts, int count);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
COLORREF GetPixel(HDC dc, int x, int y);  // memory contexts only
BOOL DrawFocusRect(HDC dc, const RECT* rc);  // dotted, in the text colour

// 3D edges.
constexpr UINT BDR_RAISEDOUTER = 0x1;
constexpr UINT BDR_SUNKENOUTER = 0x2;
constexpr UINT BDR_RAISEDINNER = 0x4;
constexpr UINT BDR_SUNKENINNER = 0x8;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x1;
constexpr UINT BF_TOP = 0x2;
constexpr UINT BF_RIGHT = 0x4;
constexpr UINT BF_BOTTOM = 0x8;
constexpr UINT BF_RECT = 0xF;
constexpr UINT BF_MIDDLE = 0x800;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
BOOL DrawEdge(HDC dc, RECT* rc, UINT edge, UINT flags);
constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_SCROLLUP = 0x0;
constexpr UINT DFCS_SCROLLDOWN = 0x1;
constexpr UINT DFCS_SCROLLLEFT = 0x2;
constexpr UINT DFCS_SCROLLRIGHT = 0x3;
constexpr UINT DFCS_CAPTIONCLOSE = 0x0;
constexpr UINT DFCS_BUTTONCHECK = 0x0;
constexpr UINT DFCS_BUTTONRADIO = 0x4;
constexpr UINT DFCS_BUTTONPUSH = 0x10;
constexpr UINT DFCS_INACTIVE = 0x100;
constexpr UINT DFCS_PUSHED = 0x200;
constexpr UINT DFCS_CHECKED = 0x400;
constexpr UINT DFCS_FLAT = 0x4000;
// DFCS_FLAT draws a thin frame in place of the 3-D edge; a pushed button's glyph is
// moved one pixel right and down.
BOOL DrawFrameControl(HDC dc, RECT* rc, UINT type, UINT state);

// Text.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_EXPANDTABS = 0x40;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_EDITCONTROL = 0x2000;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;
constexpr UINT DT_HIDEPREFIX = 0x100000;
// Draws UTF-8 text in the rectangle (count -1: the whole string). With DT_CALCRECT it
// only measures, setting rc's right and bottom. Returns the text height.
int DrawText(HDC dc, const std::string& text, int count, RECT* rc, UINT format);
BOOL TextOut(HDC dc, int x, int y, const std::string& text);
constexpr UINT ETO_OPAQUE = 0x2;
constexpr UINT ETO_CLIPPED = 0x4;
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rc, const std::string& text);
BOOL GetTextExtentPoint32(HDC dc, const std::string& text, SIZE* size);
struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
};
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);

// Copying pictures.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
// Copies leaving the pixels of one colour out.
BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, COLORREF transparent);
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;
struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;  // AC_SRC_ALPHA: use the source's own alpha too
};
BOOL AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend);
struct TRIVERTEX {
    LONG x = 0;
    LONG y = 0;
    WORD Red = 0;  // 0x0000..0xFF00
    WORD Green = 0;
    WORD Blue = 0;
    WORD Alpha = 0;
};
struct GRADIENT_RECT {
    UINT UpperLeft = 0;
    UINT LowerRight = 1;
};
constexpr UINT GRADIENT_FILL_RECT_H = 0;
constexpr UINT GRADIENT_FILL_RECT_V = 1;
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, UINT nVertices, const GRADIENT_RECT* rects, UINT nRects, UINT mode);
// Draws a bitmap (or icon) at its size, or stretched when w and h are given.
BOOL DrawBitmap(HDC dc, int x, int y, HBITMAP bmp, int w = -1, int h = -1);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h);

// ---- image lists ----------------------------------------------------------------------
constexpr UINT ILC_MASK = 0x1;
constexpr UINT ILC_COLOR32 = 0x20;
constexpr UINT ILD_NORMAL = 0x0;
constexpr UINT ILD_TRANSPARENT = 0x1;
constexpr UINT ILD_SELECTED = 0x4;
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// Adds the bitmap's images (its width / cx of them); pixels of the mask colour become
// transparent when mask != CLR_NONE. Returns the index of the first, -1 on failure.
int ImageList_AddMasked(HIMAGELIST il, HBITMAP bmp, COLORREF mask);
int ImageList_Add(HIMAGELIST il, HBITMAP bmp, HBITMAP maskBmp);
// A strip of `count` images side by side from a picture file; null when unreadable.
HIMAGELIST ImageList_LoadFile(const std::string& path, int count, COLORREF mask = CLR_NONE);
BOOL ImageList_Draw(HIMAGELIST il, int index, HDC dc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST il, int index, HDC dc, int x, int y, int w, int h, COLORREF bk, COLORREF fg, UINT style);
int ImageList_GetImageCount(HIMAGELIST il);
BOOL ImageList_GetIconSize(HIMAGELIST il, int* cx, int* cy);
BOOL ImageList_Remove(HIMAGELIST il, int index);  // -1: all
BOOL ImageList_Destroy(HIMAGELIST il);
// A copy of one image as a bitmap (owned by the caller).
HBITMAP ImageList_GetBitmap(HIMAGELIST il, int index);

// ---- wrappers ---------------------------------------------------------------------------
// A context; owns what it made (CreateCompatibleDC) unless made from a handle.
class CDC {
public:
    HDC m_hDC = nullptr;

    CDC(HDC dc = nullptr, bool owned = false) : m_hDC(dc), m_owned(owned) {}
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    operator HDC() const { return m_hDC; }
    void Attach(HDC dc) { m_hDC = dc; m_owned = false; }
    HDC Detach() { HDC d = m_hDC; m_hDC = nullptr; m_owned = false; return d; }
    HDC CreateCompatibleDC(HDC dc = nullptr);
    BOOL DeleteDC();

    HGDIOBJ SelectObject(HGDIOBJ o) { return Platform::SelectObject(m_hDC, o); }
    HFONT SelectFont(HFONT f) { return SelectObject(f); }
    HPEN SelectPen(HPEN p) { return SelectObject(p); }
    HBRUSH SelectBrush(HBRUSH b) { return SelectObject(b); }
    HBITMAP SelectBitmap(HBITMAP b) { return SelectObject(b); }
    HGDIOBJ SelectStockFont(int i) { return SelectObject(GetStockObject(i)); }
    int SaveDC() { return Platform::SaveDC(m_hDC); }
    BOOL RestoreDC(int s) { return Platform::RestoreDC(m_hDC, s); }
    COLORREF SetTextColor(COLORREF c) { return Platform::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) { return Platform::SetBkColor(m_hDC, c); }
    int SetBkMode(int m) { return Platform::SetBkMode(m_hDC, m); }
    UINT SetTextAlign(UINT a) { return Platform::SetTextAlign(m_hDC, a); }
    BOOL SetViewportOrg(int x, int y, POINT* old = nullptr) { return SetViewportOrgEx(m_hDC, x, y, old); }
    int IntersectClipRect(const RECT* rc) { return Platform::IntersectClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
    int ExcludeClipRect(const RECT* rc) { return Platform::ExcludeClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
    int SelectClipRgn(HRGN r) { return Platform::SelectClipRgn(m_hDC, r); }
    int GetClipBox(RECT* rc) const { return Platform::GetClipBox(m_hDC, rc); }
    int FillRect(const RECT* rc, HBRUSH b) { return Platform::FillRect(m_hDC, rc, b); }
    int FrameRect(const RECT* rc, HBRUSH b) { return Platform::FrameRect(m_hDC, rc, b); }
    void FillSolidRect(const RECT* rc, COLORREF c) { Platform::FillSolidRect(m_hDC, rc, c); }
    void FillSolidRect(int x, int y, int w, int h, COLORREF c) {
        RECT rc{x, y, x + w, y + h};
        Platform::FillSolidRect(m_hDC, &rc, c);
    }
    BOOL MoveTo(int x, int y, POINT* old = nullptr) { return MoveToEx(m_hDC, x, y, old); }
    BOOL LineTo(int x, int y) { return Platform::LineTo(m_hDC, x, y); }
    BOOL Rectangle(int l, int t, int r, int b) { return Platform::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(const RECT* rc) { return Rectangle(rc->left, rc->top, rc->right, rc->bottom); }
    BOOL RoundRect(const RECT* rc, POINT p) { return Platform::RoundRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom, p.x, p.y); }
    BOOL Ellipse(const RECT* rc) { return Platform::Ellipse(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
    BOOL Polygon(const POINT* p, int n) { return Platform::Polygon(m_hDC, p, n); }
    BOOL Polyline(const POINT* p, int n) { return Platform::Polyline(m_hDC, p, n); }
    BOOL DrawFocusRect(const RECT* rc) { return Platform::DrawFocusRect(m_hDC, rc); }
    BOOL DrawEdge(RECT* rc, UINT edge, UINT flags) { return Platform::DrawEdge(m_hDC, rc, edge, flags); }
    int DrawText(const std::string& t, int n, RECT* rc, UINT f) { return Platform::DrawText(m_hDC, t, n, rc, f); }
    BOOL TextOut(int x, int y, const std::string& t) { return Platform::TextOut(m_hDC, x, y, t); }
    BOOL GetTextExtent(const std::string& t, int n, SIZE* s) const {
        return GetTextExtentPoint32(m_hDC, n < 0 ? t : t.substr(0, static_cast<std::size_t>(n)), s);
    }
    BOOL GetTextMetrics(TEXTMETRIC* tm) const { return Platform::GetTextMetrics(m_hDC, tm); }
    BOOL BitBlt(int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
        return Platform::BitBlt(m_hDC, x, y, w, h, src, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
        return Platform::StretchBlt(m_hDC, x, y, w, h, src, sx, sy, sw, sh, rop);
    }
    BOOL AlphaBlend(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION bf) {
        return Platform::AlphaBlend(m_hDC, x, y, w, h, src, sx, sy, sw, sh, bf);
    }
    COLORREF SetPixel(int x, int y, COLORREF c) { return Platform::SetPixel(m_hDC, x, y, c); }

protected:
    bool m_owned = false;
};

// BeginPaint/EndPaint for the lifetime of the object (inside WM_PAINT).
class CPaintDC : public CDC {
public:
    explicit CPaintDC(HWND hwnd);
    ~CPaintDC();
    HWND m_hWnd;
    PAINTSTRUCT m_ps;
};

// GetDC/ReleaseDC for the lifetime of the object (measuring).
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND hwnd);
    ~CClientDC();
    HWND m_hWnd;
};

// Double buffering: drawing goes to an off-screen bitmap of the rectangle's size (in
// the target's coordinates); the destructor copies it to the target in one go.
class CMemoryDC : public CDC {
public:
    CMemoryDC(HDC target, const RECT& rc);
    ~CMemoryDC();
    HDC m_hDCOriginal;
    RECT m_rcPaint;
    HBITMAP m_bmp = nullptr;
    HGDIOBJ m_bmpOld = nullptr;
};

// Owning wrappers of one object each; the destructor frees it unless detached.
template <class Derived>
class CGdiObjectT {
public:
    HGDIOBJ m_hObject = nullptr;
    CGdiObjectT(HGDIOBJ h = nullptr) : m_hObject(h) {}
    ~CGdiObjectT() { DeleteObject(); }
    CGdiObjectT(const CGdiObjectT&) = delete;
    CGdiObjectT& operator=(const CGdiObjectT&) = delete;
    operator HGDIOBJ() const { return m_hObject; }
    bool IsNull() const { return m_hObject == nullptr; }
    void Attach(HGDIOBJ h) { DeleteObject(); m_hObject = h; }
    HGDIOBJ Detach() { HGDIOBJ h = m_hObject; m_hObject = nullptr; return h; }
    BOOL DeleteObject() {
        if (!m_hObject) return FALSE;
        Platform::DeleteObject(m_hObject);
        m_hObject = nullptr;
        return TRUE;
    }
};
class CFont : public CGdiObjectT<CFont> {
public:
    using CGdiObjectT::CGdiObjectT;
    HFONT CreateFontIndirect(const LOGFONT* lf) { Attach(Platform::CreateFontIndirect(lf)); return m_hObject; }
    BOOL GetLogFont(LOGFONT* lf) const { return GetFontLogFont(m_hObject, lf); }
};
class CPen : public CGdiObjectT<CPen> {
public:
    using CGdiObjectT::CGdiObjectT;
    HPEN CreatePen(int style, int width, COLORREF c) { Attach(Platform::CreatePen(style, width, c)); return m_hObject; }
};
class CBrush : public CGdiObjectT<CBrush> {
public:
    using CGdiObjectT::CGdiObjectT;
    HBRUSH CreateSolidBrush(COLORREF c) { Attach(Platform::CreateSolidBrush(c)); return m_hObject; }
};
class CBitmap : public CGdiObjectT<CBitmap> {
public:
    using CGdiObjectT::CGdiObjectT;
    HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h) { Attach(Platform::CreateCompatibleBitmap(dc, w, h)); return m_hObject; }
    HBITMAP LoadFromFile(const std::string& path) { Attach(LoadBitmapFile(path)); return m_hObject; }
    BOOL GetSize(SIZE& s) const { return GetBitmapSize(m_hObject, &s); }
};
class CRgn : public CGdiObjectT<CRgn> {
public:
    using CGdiObjectT::CGdiObjectT;
    HRGN CreateRectRgn(int l, int t, int r, int b) { Attach(Platform::CreateRectRgn(l, t, r, b)); return m_hObject; }
};
class CImageList {
public:
    HIMAGELIST m_hImageList = nullptr;
    CImageList(HIMAGELIST h = nullptr) : m_hImageList(h) {}
    ~CImageList() { Destroy(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    operator HIMAGELIST() const { return m_hImageList; }
    bool IsNull() const { return m_hImageList == nullptr; }
    void Attach(HIMAGELIST h) { Destroy(); m_hImageList = h; }
    HIMAGELIST Detach() { HIMAGELIST h = m_hImageList; m_hImageList = nullptr; return h; }
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
        Attach(ImageList_Create(cx, cy, flags, initial, grow));
        return m_hImageList != nullptr;
    }
    BOOL Destroy() {
        if (!m_hImageList) return FALSE;
        ImageList_Destroy(m_hImageList);
        m_hImageList = nullptr;
        return TRUE;
    }
    int Add(HBITMAP bmp, COLORREF mask) { return ImageList_AddMasked(m_hImageList, bmp, mask); }
    BOOL Draw(HDC dc, int i, int x, int y, UINT style) { return ImageList_Draw(m_hImageList, i, dc, x, y, style); }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL GetIconSize(int& cx, int& cy) const { return ImageList_GetIconSize(m_hImageList, &cx, &cy); }
};

}  // namespace Platform
