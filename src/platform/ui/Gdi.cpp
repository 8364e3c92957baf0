// Graphics objects (fonts, pens, brushes, bitmaps, regions), device contexts and the
// drawing calls, over QPainter. Contexts keep their state (objects, colours, origin,
// clipping) themselves and apply it to the painter for each call.
#include <QBuffer>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QWidget>
#include <array>

#include "platform/ShownText.h"
#include "platform/ui/GdiPrivate.h"
#include "platform/ui/UiPrivate.h"
#include "platform/ui/Window.h"

namespace Platform {
namespace UiPrivate {
namespace {

// Answers GDI-style calls with Qt: handles stand for heap objects (fonts, pens, brushes, bitmaps,
// regions) and for device contexts that wrap a QPainter. A context keeps its selected handles,
// colours, origin and clip in one state record; drawing calls turn those handles into a QPen,
// QBrush or QFont as they run, while ApplyGeometry pushes origin and clip to the painter whenever
// they change. Memory contexts paint on the QImage of the selected bitmap, paint contexts on a
// widget. A bitmap and the context it is selected in point at each other, so selecting, deleting
// and freeing must update both sides. Image lists and the CDC wrappers are built on the same
// calls.
struct SysColorEntry {
    int index;
    COLORREF color;
};
// The one palette behind GetSysColor, searched from the top by index. An index without an entry
// comes out as 0, which is black.
constexpr SysColorEntry kSysColors[] = {
    {COLOR_SCROLLBAR, RGB(200, 200, 200)},     {COLOR_BACKGROUND, RGB(0, 0, 0)},
    {COLOR_ACTIVECAPTION, RGB(153, 180, 209)}, {COLOR_INACTIVECAPTION, RGB(191, 205, 219)},
    {COLOR_MENU, RGB(240, 240, 240)},          {COLOR_WINDOW, RGB(255, 255, 255)},
    {COLOR_WINDOWFRAME, RGB(100, 100, 100)},   {COLOR_MENUTEXT, RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},          {COLOR_CAPTIONTEXT, RGB(0, 0, 0)},
    {COLOR_APPWORKSPACE, RGB(171, 171, 171)},  {COLOR_HIGHLIGHT, RGB(0, 102, 204)},
    {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_BTNFACE, RGB(240, 240, 240)},
    {COLOR_BTNSHADOW, RGB(160, 160, 160)},     {COLOR_GRAYTEXT, RGB(109, 109, 109)},
    {COLOR_BTNTEXT, RGB(0, 0, 0)},             {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, RGB(105, 105, 105)},    {COLOR_3DLIGHT, RGB(227, 227, 227)},
    {COLOR_INFOTEXT, RGB(0, 0, 0)},            {COLOR_INFOBK, RGB(255, 255, 225)},
    {COLOR_HOTLIGHT, RGB(0, 102, 204)},
};

// The stock flag makes DeleteObject refuse the brush, so one shared instance can be handed out
// again and again. With `null` set, the brush paints nothing and BrushOf turns it into Qt::NoBrush
// whatever its colour.
BrushObj* MakeStockBrush(COLORREF c, bool null = false) {
    auto* b = new BrushObj;
    b->color = c;
    b->null = null;
    b->stock = true;
    return b;
}

PenObj* MakeStockPen(COLORREF c, int style) {
    auto* p = new PenObj;
    p->color = c;
    p->style = style;
    p->stock = true;
    return p;
}

// Built once, on the first call, and kept for the life of the program. EnsureApplication runs
// before the QFont is made because Qt needs its application object for fonts. The LOGFONT is
// filled in beside the QFont so that GetFontLogFont describes the same face and size.
FontObj* DefaultFontObj() {
    static FontObj* font = [] {
        EnsureApplication();
        auto* f = new FontObj;
        f->stock = true;
        f->lf.lfHeight = -12;
        f->lf.lfFaceName = "WenQuanYi Micro Hei";
        f->font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
        f->font.setPixelSize(12);
        return f;
    }();
    return font;
}

// Never gives null: a null handle or one of another kind falls back to the default font, so the
// text calls can dereference the result at once.
const FontObj* FontObjOf(HFONT h) {
    GdiObject* o = Obj(h);
    if (o && o->kind == OBJ_FONT) return static_cast<FontObj*>(o);
    return DefaultFontObj();
}

// ---- applying the context's state to its painter ----

QPen PenOf(HPEN h) {
    // A null or foreign handle gives a solid black one-pixel pen, the same look as the BLACK_PEN
    // that GetCurrentObject reports when no pen is selected.
    GdiObject* o = Obj(h);
    if (!o || o->kind != OBJ_PEN) return QPen(Qt::black, 0);
    auto* p = static_cast<PenObj*>(o);
    if (p->style == PS_NULL) return QPen(Qt::NoPen);
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform. Widths of 1 and less take
    // it; a width of 3 stays 3.
    QPen pen(ToQColor(p->color), p->width <= 1 ? 0 : p->width);
    switch (p->style) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QBrush BrushOf(HBRUSH h) {
    COLORREF c;
    auto v = reinterpret_cast<std::uintptr_t>(h);
    // Small handle values are not pointers but a system colour index plus one, the Windows habit
    // of passing COLOR_x + 1 as a brush: a value of 6 paints with system colour 5. This has to be
    // tested before Obj, and DeleteObject and BrushColor use the same limit of 64.
    if (h && v <= 64) return QBrush(ToQColor(GetSysColor(static_cast<int>(v) - 1)));
    GdiObject* o = Obj(h);
    if (!o || o->kind != OBJ_BRUSH) return QBrush(Qt::white);
    auto* b = static_cast<BrushObj*>(o);
    // The order of these tests sets which property wins: a null brush paints nothing, then a
    // pattern hides colour and hatch, then a hatch, and a plain colour comes last.
    if (b->null) return QBrush(Qt::NoBrush);
    if (!b->pattern.isNull()) return QBrush(b->pattern);
    c = b->color;
    if (b->hatch >= 0) {
        static const Qt::BrushStyle styles[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
        // The remainder keeps the index inside the six styles, so a hatch of 7 draws as style 1.
        // It relies on hatch not being negative, which the test above ensures.
        return QBrush(ToQColor(c), styles[b->hatch % 6]);
    }
    return QBrush(ToQColor(c));
}

// Brings the painter in line with the context's origin and clip. It must be called after each
// change to either, and after a new painter is made, since a fresh QPainter knows nothing of the
// context's state. Without a painter the state is simply kept.
void ApplyGeometry(DcData& d) {
    if (!d.painter) return;
    d.painter->setTransform(QTransform::fromTranslate(d.st.origin.x(), d.st.origin.y()));
    QRegion clip;
    bool has = false;
    // The paint rectangle and the clip chosen by the program are both in device coordinates, and
    // what may be drawn is their overlap. An empty paintClip means no limit, whereas an empty
    // st.clip with hasClip set hides all drawing; that is why `has` is tracked apart from the
    // region.
    if (!d.paintClip.isEmpty()) clip = QRegion(d.paintClip), has = true;
    if (d.st.hasClip) clip = has ? clip.intersected(d.st.clip) : d.st.clip, has = true;
    // setClipRegion reads its region through the transform set above, so the origin is taken off
    // first. With the origin at (10, 20), a device clip starting at (10, 20) is passed as starting
    // at (0, 0) and lands where it was meant to.
    if (has) d.painter->setClipRegion(clip.translated(-d.st.origin));
    else d.painter->setClipping(false);
}

// Opens a new painter on the selected bitmap, or on the context's own 1 x 1 bitmap when none is
// selected. It is for memory contexts, since only they have a defaultBitmap to fall back on. The
// old painter goes first, because it may still be active on an image about to be deleted or
// painted by another. A null image leaves the context without a painter.
void BeginOnBitmap(DcData& d) {
    d.owned.reset();
    d.painter = nullptr;
    GdiObject* o = Obj(d.bitmap);
    QImage* img = o && o->kind == OBJ_BITMAP ? &static_cast<BitmapObj*>(o)->image : &d.defaultBitmap->image;
    if (img->isNull()) return;
    d.owned = std::make_unique<QPainter>(img);
    d.painter = d.owned.get();
    ApplyGeometry(d);
}

// The image a copy reads from. Only memory contexts have one; for a context on a widget or a
// borrowed painter the result is null, and the picture calls report failure.
QImage* SourceImage(HDC src) {
    DcData* s = Dc(src);
    if (!s || !s->memory) return nullptr;
    GdiObject* o = Obj(s->bitmap);
    if (o && o->kind == OBJ_BITMAP) return &static_cast<BitmapObj*>(o)->image;
    return &s->defaultBitmap->image;
}

// Source coordinates are logical, so the source's origin is added to reach image pixels: with the
// origin at (-100, -50), the point (100, 50) reads pixel (0, 0). Call it only after
// SourceImage(src) gave an image, because the context is not tested here.
QRect SourceRect(HDC src, int sx, int sy, int sw, int sh) {
    DcData* s = Dc(src);
    return QRect(sx + s->st.origin.x(), sy + s->st.origin.y(), sw, sh);
}

}  // namespace

QFont FontOf(HFONT font) { return FontObjOf(font)->font; }
HFONT DefaultGuiFont() { return Handle(DefaultFontObj()); }

QImage* ImageOfBitmap(HBITMAP bmp) {
    GdiObject* o = Obj(bmp);
    return o && o->kind == OBJ_BITMAP ? &static_cast<BitmapObj*>(o)->image : nullptr;
}

// Stores premultiplied ARGB, the format the other bitmaps here use. The caller owns the new handle
// and lets it go with DeleteObject.
HBITMAP BitmapFromImage(const QImage& img) {
    auto* b = new BitmapObj;
    b->image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return Handle(b);
}

// Gives the plain colour behind a brush, following the same small-value rule as BrushOf. A
// missing, foreign or null brush returns false and leaves `out` as it was.
bool BrushColor(HBRUSH brush, COLORREF& out) {
    auto v = reinterpret_cast<std::uintptr_t>(brush);
    if (!brush) return false;
    if (v <= 64) {
        out = GetSysColor(static_cast<int>(v) - 1);
        return true;
    }
    GdiObject* o = Obj(brush);
    if (!o || o->kind != OBJ_BRUSH) return false;
    auto* b = static_cast<BrushObj*>(o);
    if (b->null) return false;
    out = b->color;
    return true;
}

HDC MakePaintDc(QWidget* widget, const QRect& rect, HFONT font) {
    auto* d = new DcData;
    d->owned = std::make_unique<QPainter>(widget);
    // A painter that could not begin on the widget is treated as none. The context is still valid:
    // its state can be set and read, and calls such as FillRect return success without drawing.
    d->painter = d->owned->isActive() ? d->owned.get() : nullptr;
    d->paintClip = rect;
    d->st.font = font;
    ApplyGeometry(*d);
    return DcHandle(d);
}

// Wraps a painter that belongs to the caller: `owned` stays empty, so FreeDc neither ends nor
// deletes it. The painter's transform and clip are left as they came until a call here changes the
// origin or the clip, which then replaces them.
HDC MakePainterDc(QPainter* painter, HFONT font) {
    auto* d = new DcData;
    d->painter = painter;
    d->st.font = font;
    return DcHandle(d);
}

// Ends the painter while its device is still there, but only if the context owns it. The selected
// bitmap outlives the context, so its back pointer is cleared; otherwise a later DeleteObject on
// that bitmap would follow a pointer to a freed context.
void FreeDc(HDC dc) {
    DcData* d = Dc(dc);
    if (!d) return;
    if (d->painter && d->owned) d->owned->end();
    if (GdiObject* o = Obj(d->bitmap)) {
        if (o->kind == OBJ_BITMAP) static_cast<BitmapObj*>(o)->selectedIn = nullptr;
    }
    delete d;
}

}  // namespace UiPrivate

using namespace UiPrivate;

COLORREF GetSysColor(int index) {
    for (const auto& e : kSysColors) {
        if (e.index == index) return e.color;
    }
    return 0;
}

// Each brush is made on first use and shared from then on; being stock, it survives DeleteObject.
// The bound of 32 guards the array, and an index inside it but not in the palette gives a black
// brush.
HBRUSH GetSysColorBrush(int index) {
    static std::array<BrushObj*, 32> brushes{};
    if (index < 0 || index >= 32) return nullptr;
    if (!brushes[index]) brushes[index] = MakeStockBrush(GetSysColor(index));
    return Handle(brushes[index]);
}

// ---- objects ---------------------------------------------------------------------------

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    EnsureApplication();
    auto* f = new FontObj;
    // The request is kept as given, not as resolved below, so GetFontLogFont returns the caller's
    // own values, an empty face name or a zero height included.
    f->lf = *lf;
    // A fixed pitch gets the monospaced face, whose ideographs are two Latin letters
    // wide: texts laid out in columns (statements) line up as they were written.
    QFont font((lf->lfPitchAndFamily & 3) == FIXED_PITCH ? QStringLiteral("WenQuanYi Zen Hei Mono")
               : lf->lfFaceName.empty()                    ? QStringLiteral("WenQuanYi Micro Hei")
                                                           : ToQ(lf->lfFaceName));
    // The sign of the height is dropped, so -12 and 12 both give a 12 pixel font, and 0 takes the
    // default of 12. A pixel size must be above zero for Qt to accept it.
    int h = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight;
    font.setPixelSize(h == 0 ? 12 : h);
    // Unset weights become 400, the normal weight, and the rest are held between 100 and 900: 1000
    // becomes 900 and 50 becomes 100.
    int weight = lf->lfWeight <= 0 ? 400 : std::min(900, std::max(100, static_cast<int>(lf->lfWeight)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf->lfItalic != 0);
    font.setUnderline(lf->lfUnderline != 0);
    font.setStrikeOut(lf->lfStrikeOut != 0);
    if (lf->lfQuality == 3) font.setStyleStrategy(QFont::NoAntialias);
    f->font = font;
    return Handle(f);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const std::string& face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    lf.lfFaceName = face;
    return CreateFontIndirect(&lf);
}

// A handle that is not a font describes the default font instead of failing; only a null `out`
// returns FALSE.
BOOL GetFontLogFont(HFONT font, LOGFONT* out) {
    if (!out) return FALSE;
    *out = FontObjOf(font)->lf;
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto* p = new PenObj;
    p->style = style;
    p->width = width;
    p->color = color;
    return Handle(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new BrushObj;
    b->color = color;
    return Handle(b);
}

HBRUSH CreateHatchBrush(int style, COLORREF color) {
    auto* b = new BrushObj;
    b->color = color;
    // A hatch below zero is how a brush says it has none, so a negative style is raised to 0;
    // otherwise BrushOf would paint it as a solid colour.
    b->hatch = std::max(0, style);
    return Handle(b);
}

HBRUSH CreatePatternBrush(HBITMAP bmp) {
    QImage* img = ImageOfBitmap(bmp);
    if (!img) return nullptr;
    auto* b = new BrushObj;
    // The brush holds its own QImage value, so the bitmap may be deleted or drawn on afterwards
    // without changing the pattern.
    b->pattern = *img;
    return Handle(b);
}

// Makes a bitmap from tightly packed rows of four bytes a pixel (width * 4 with no padding, alpha
// not premultiplied), or a black one when no pixels are given. Sizes of zero or less give null.
HBITMAP CreateBitmap32(int width, int height, const void* bgra) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* b = new BitmapObj;
    if (bgra) {
        // This QImage only borrows the caller's buffer. The conversion to another format writes
        // new pixels, so the bitmap does not depend on the buffer once the call returns.
        QImage src(static_cast<const uchar*>(bgra), width, height, width * 4, QImage::Format_ARGB32);
        b->image = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        b->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        b->image.fill(Qt::black);
    }
    return Handle(b);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return CreateBitmap32(width, height); }

HBITMAP LoadBitmapFile(const std::string& path) {
    EnsureApplication();
    QImage img;
    if (!img.load(ToQ(path))) return nullptr;
    return BitmapFromImage(img);
}

BOOL GetBitmapSize(HBITMAP bmp, SIZE* size) {
    QImage* img = ImageOfBitmap(bmp);
    if (!img || !size) return FALSE;
    size->cx = img->width();
    size->cy = img->height();
    return TRUE;
}

bool SaveBitmapFile(HBITMAP bmp, const std::string& path) {
    QImage* img = ImageOfBitmap(bmp);
    return img && img->save(ToQ(path), "PNG");
}

bool EncodeBitmapPng(HBITMAP bmp, std::string& png) {
    QImage* img = ImageOfBitmap(bmp);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image is tested before it is used, and `png` is written only after encoding succeeded,
    // so a failure leaves the caller's string untouched.
    if (!img || !buffer.open(QIODevice::WriteOnly) || !img->save(&buffer, "PNG")) return false;
    png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

COLORREF GetBitmapPixel(HBITMAP bmp, int x, int y) {
    QImage* img = ImageOfBitmap(bmp);
    if (!img || !img->valid(x, y)) return CLR_INVALID;
    return FromQColor(img->pixelColor(x, y));
}

HRGN CreateRectRgn(int l, int t, int r, int b) {
    auto* o = new RegionObj;
    // An inverted rectangle becomes an empty region: l = 10 with r = 4 would be a width of -6 and
    // is raised to 0.
    o->region = QRegion(QRect(l, t, std::max(0, r - l), std::max(0, b - t)));
    return Handle(o);
}
HRGN CreateRectRgnIndirect(const RECT* rc) { return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom); }
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    QPainterPath path;
    // `w` and `h` are the full width and height of the corner ellipse while Qt wants radii, hence
    // the halves: a corner of 10 by 10 becomes a radius of 5.
    path.addRoundedRect(QRectF(l, t, r - l, b - t), w / 2.0, h / 2.0);
    auto* o = new RegionObj;
    o->region = QRegion(path.toFillPolygon().toPolygon());
    return Handle(o);
}
HRGN CreateEllipticRgn(int l, int t, int r, int b) {
    auto* o = new RegionObj;
    o->region = QRegion(QRect(l, t, r - l, b - t), QRegion::Ellipse);
    return Handle(o);
}

// Writes the result into an existing region. Each Qt operation returns a new region before it is
// assigned, so `dest` may also be one of the sources. The result tells whether the region is
// empty, one rectangle or several.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    auto* d = static_cast<RegionObj*>(Obj(dest));
    auto* ra = static_cast<RegionObj*>(Obj(a));
    auto* rb = static_cast<RegionObj*>(Obj(b));
    if (!d || !ra || d->kind != kRegionKind || ra->kind != kRegionKind) return RGN_ERROR;
    // RGN_COPY takes the first source alone, so the second may be null or of another kind in that
    // mode; the other modes need both.
    if (mode != RGN_COPY && (!rb || rb->kind != kRegionKind)) return RGN_ERROR;
    switch (mode) {
    case RGN_AND: d->region = ra->region.intersected(rb->region); break;
    case RGN_OR: d->region = ra->region.united(rb->region); break;
    case RGN_XOR: d->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: d->region = ra->region.subtracted(rb->region); break;
    default: d->region = ra->region; break;
    }
    if (d->region.isEmpty()) return NULLREGION;
    return d->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    QPolygon polygon;
    // Null points or a count of zero or less skip the loop and yield an empty region, still with a
    // handle the caller must delete.
    for (int i = 0; points && i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    auto* o = new RegionObj;
    o->region = QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return Handle(o);
}

// Gives the window the region's shape, or its full rectangle back when `rgn` is null. On success
// the region is consumed, as on Windows, and the caller must not use or delete it again; when 0 is
// returned it still belongs to the caller.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
    WindowData* d = Data(hwnd);
    auto* r = static_cast<RegionObj*>(Obj(rgn));
    if (!d || !d->frame || (rgn && (!r || r->kind != kRegionKind))) return 0;
    if (r) d->frame->setMask(r->region);
    else d->frame->clearMask();
    if (redraw) d->frame->update();
    if (rgn) DeleteObject(rgn);
    return 1;
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    auto* r = static_cast<RegionObj*>(Obj(rgn));
    return r && r->kind == kRegionKind && r->region.contains(QPoint(x, y));
}

// The region as rectangles that do not overlap, in QRegion's own order. A foreign or null handle
// and an empty region both give an empty list.
std::vector<RECT> GetRegionRects(HRGN rgn) {
    std::vector<RECT> rects;
    auto* r = static_cast<RegionObj*>(Obj(rgn));
    if (!r || r->kind != kRegionKind) return rects;
    rects.reserve(static_cast<std::size_t>(r->region.rectCount()));
    for (const QRect& part : r->region) rects.push_back(FromQRect(part));
    return rects;
}

HGDIOBJ GetStockObject(int index) {
    // The table is built on the first call and the objects are shared by all callers. Slots that
    // are not filled below stay null, and both font slots hold the same default font.
    static std::array<GdiObject*, 20> stock = [] {
        std::array<GdiObject*, 20> s{};
        s[WHITE_BRUSH] = MakeStockBrush(RGB(255, 255, 255));
        s[LTGRAY_BRUSH] = MakeStockBrush(RGB(192, 192, 192));
        s[GRAY_BRUSH] = MakeStockBrush(RGB(128, 128, 128));
        s[DKGRAY_BRUSH] = MakeStockBrush(RGB(64, 64, 64));
        s[BLACK_BRUSH] = MakeStockBrush(RGB(0, 0, 0));
        s[NULL_BRUSH] = MakeStockBrush(0, true);
        s[WHITE_PEN] = MakeStockPen(RGB(255, 255, 255), PS_SOLID);
        s[BLACK_PEN] = MakeStockPen(0, PS_SOLID);
        s[NULL_PEN] = MakeStockPen(0, PS_NULL);
        s[SYSTEM_FONT] = DefaultFontObj();
        s[DEFAULT_GUI_FONT] = DefaultFontObj();
        return s;
    }();
    if (index < 0 || index >= static_cast<int>(stock.size())) return nullptr;
    return Handle(stock[index]);
}

// Refuses null, the small values that stand for system colours, and stock objects, so code may
// pass whatever SelectObject gave back without harming shared objects.
BOOL DeleteObject(HGDIOBJ h) {
    GdiObject* o = Obj(h);
    auto v = reinterpret_cast<std::uintptr_t>(h);
    if (!o || v <= 64 || o->stock) return FALSE;
    if (o->kind == OBJ_BITMAP) {
        auto* b = static_cast<BitmapObj*>(o);
        // The bitmap is still the surface of a live painter. The context is first turned back to
        // its own 1 x 1 bitmap, which closes that painter, and only then is the image freed; the
        // other order would leave a QPainter on a destroyed image.
        if (DcData* d = b->selectedIn) {
            d->bitmap = nullptr;
            BeginOnBitmap(*d);
        }
    }
    delete o;
    return TRUE;
}

// ---- contexts ------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC) {
    EnsureApplication();
    auto* d = new DcData;
    d->memory = true;
    d->defaultBitmap = std::make_unique<BitmapObj>();
    d->defaultBitmap->stock = true;  // the context's own: DeleteObject leaves it
    d->defaultBitmap->image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    d->defaultBitmap->image.fill(Qt::black);
    BeginOnBitmap(*d);
    return DcHandle(d);
}

BOOL DeleteDC(HDC dc) {
    if (!dc) return FALSE;
    FreeDc(dc);
    return TRUE;
}

// Puts an object into the context and returns the one it replaces, to be selected back when the
// drawing is done. The context stores the handle, not a copy, so the object must outlive its
// selection; a region is the exception, since its shape is copied into the clip.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    DcData* d = Dc(dc);
    GdiObject* o = Obj(obj);
    if (!d || !o) return nullptr;
    HGDIOBJ old = nullptr;
    switch (o->kind) {
    // The previous object is what the context really used (a stock object when nothing
    // was selected), so selecting the returned handle back always restores it.
    case OBJ_FONT: old = GetCurrentObject(dc, OBJ_FONT); d->st.font = obj; break;
    case OBJ_PEN: old = GetCurrentObject(dc, OBJ_PEN); d->st.pen = obj; break;
    case OBJ_BRUSH: old = GetCurrentObject(dc, OBJ_BRUSH); d->st.brush = obj; break;
    case OBJ_BITMAP: {
        // A fresh memory context holds its own 1 x 1 bitmap; selecting the handle it
        // returns back lets the other bitmap go, and with it this context's painter.
        if (!d->memory) return nullptr;
        old = GetCurrentObject(dc, OBJ_BITMAP);
        // The bitmap on its way out forgets this context, so deleting it later will not disturb
        // the drawing that goes on here.
        if (GdiObject* prev = Obj(d->bitmap)) static_cast<BitmapObj*>(prev)->selectedIn = nullptr;
        d->owned.reset();
        d->painter = nullptr;
        // The context's own bitmap is recorded as null. Selecting its handle back therefore
        // restores the starting state, and FreeDc and DeleteObject have no back pointer to deal
        // with for it.
        d->bitmap = o == d->defaultBitmap.get() ? nullptr : obj;
        if (d->bitmap) static_cast<BitmapObj*>(o)->selectedIn = d;
        BeginOnBitmap(*d);
        break;
    }
    case kRegionKind:
        SelectClipRgn(dc, obj);
        // For a region the return value is a region kind dressed as a handle, not a previous
        // object, so it must not be selected back. SelectClipRgn(dc, nullptr) is the way to remove
        // the clip.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(SIMPLEREGION));
    default: return nullptr;
    }
    return old;
}

// A null field in the state means that nothing was selected, and the stock object really used for
// drawing is reported in its place. For a bitmap, a memory context reports its own one, and a
// context without a defaultBitmap gives null.
HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
    DcData* d = Dc(dc);
    if (!d) return nullptr;
    switch (kind) {
    case OBJ_FONT: return d->st.font ? d->st.font : DefaultGuiFont();
    case OBJ_PEN: return d->st.pen ? d->st.pen : GetStockObject(BLACK_PEN);
    case OBJ_BRUSH: return d->st.brush ? d->st.brush : GetStockObject(WHITE_BRUSH);
    case OBJ_BITMAP: return d->bitmap || !d->defaultBitmap ? d->bitmap : Handle(d->defaultBitmap.get());
    default: return nullptr;
    }
}

// Pushes a copy of the state and returns its level, counted from 1, for RestoreDC. The selected
// bitmap is held outside that state, so it is neither saved nor restored.
int SaveDC(HDC dc) {
    DcData* d = Dc(dc);
    if (!d) return 0;
    d->saved.push_back(d->st);
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    DcData* d = Dc(dc);
    if (!d || d->saved.empty()) return FALSE;
    // A negative number counts back from the newest save: with three saved, -1 gives 3 + 1 - 1 =
    // level 3. Counting back too far wraps round to a huge unsigned value, which the next test
    // rejects together with level 0.
    std::size_t level = saved < 0 ? d->saved.size() + 1 + saved : static_cast<std::size_t>(saved);
    if (level < 1 || level > d->saved.size()) return FALSE;
    d->st = d->saved[level - 1];
    // The restored level and the ones above it are dropped: restoring level 1 of three leaves no
    // saves. ApplyGeometry must follow, since the painter still has the origin and clip of the
    // state just left.
    d->saved.resize(level - 1);
    ApplyGeometry(*d);
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
    DcData* d = Dc(dc);
    if (!d) return CLR_INVALID;
    // The swap leaves the old colour in `c`, which is then returned. The other setters below work
    // in the same way.
    std::swap(d->st.text, c);
    return c;
}
bool GetBrushColor(HBRUSH brush, COLORREF* colour) { return colour && BrushColor(brush, *colour); }

COLORREF GetTextColor(HDC dc) { return Dc(dc) ? Dc(dc)->st.text : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF c) {
    DcData* d = Dc(dc);
    if (!d) return CLR_INVALID;
    std::swap(d->st.bk, c);
    return c;
}
COLORREF GetBkColor(HDC dc) { return Dc(dc) ? Dc(dc)->st.bk : CLR_INVALID; }
int SetBkMode(HDC dc, int mode) {
    DcData* d = Dc(dc);
    if (!d) return 0;
    std::swap(d->st.bkMode, mode);
    return mode;
}
int GetBkMode(HDC dc) { return Dc(dc) ? Dc(dc)->st.bkMode : 0; }
UINT SetTextAlign(HDC dc, UINT align) {
    DcData* d = Dc(dc);
    if (!d) return 0;
    std::swap(d->st.align, align);
    return align;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
    DcData* d = Dc(dc);
    if (!d) return FALSE;
    // The old origin is read before it is replaced. The clip is held in device coordinates and
    // does not move with the origin; ApplyGeometry only re-expresses it for the painter.
    if (old) *old = POINT{d->st.origin.x(), d->st.origin.y()};
    d->st.origin = QPoint(x, y);
    ApplyGeometry(*d);
    return TRUE;
}
BOOL GetViewportOrgEx(HDC dc, POINT* org) {
    DcData* d = Dc(dc);
    if (!d || !org) return FALSE;
    *org = POINT{d->st.origin.x(), d->st.origin.y()};
    return TRUE;
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
    DcData* d = Dc(dc);
    if (!d) return FALSE;
    return SetViewportOrgEx(dc, d->st.origin.x() + dx, d->st.origin.y() + dy, old);
}

namespace {
int ClipKind(const DcData& d) {
    if (!d.st.hasClip) return SIMPLEREGION;
    if (d.st.clip.isEmpty()) return NULLREGION;
    return d.st.clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// The region that clip changes start from, in device coordinates: the program's clip, else the
// paint rectangle, else a square reaching 100000 pixels each way. The last one gives
// ExcludeClipRect something to cut a hole in when the context has no limit at all.
QRegion CurrentClipDevice(const DcData& d) {
    if (d.st.hasClip) return d.st.clip;
    if (!d.paintClip.isEmpty()) return QRegion(d.paintClip);
    return QRegion(QRect(-100000, -100000, 200000, 200000));
}
}  // namespace

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
    DcData* d = Dc(dc);
    if (!d) return ERROR_REGION;
    // The rectangle arrives in logical coordinates and is moved to device ones before it meets the
    // stored clip: with the origin at (10, 0), a left edge of 5 clips at 15.
    QRegion rect(QRect(l, t, r - l, b - t).translated(d->st.origin));
    d->st.clip = CurrentClipDevice(*d).intersected(rect);
    d->st.hasClip = true;
    ApplyGeometry(*d);
    return ClipKind(*d);
}

int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
    DcData* d = Dc(dc);
    if (!d) return ERROR_REGION;
    QRegion rect(QRect(l, t, r - l, b - t).translated(d->st.origin));
    d->st.clip = CurrentClipDevice(*d).subtracted(rect);
    d->st.hasClip = true;
    ApplyGeometry(*d);
    return ClipKind(*d);
}

// Replaces the clip rather than narrowing it. The region is taken in device coordinates, so the
// origin is not added as it is in IntersectClipRect. A null or foreign handle removes the
// program's clip, but the paint rectangle of a paint context still holds through ApplyGeometry.
int SelectClipRgn(HDC dc, HRGN rgn) {
    DcData* d = Dc(dc);
    if (!d) return ERROR_REGION;
    auto* r = static_cast<RegionObj*>(Obj(rgn));
    if (!r || r->kind != kRegionKind) {
        d->st.hasClip = false;
        d->st.clip = QRegion();
    } else {
        d->st.hasClip = true;
        d->st.clip = r->region;
    }
    ApplyGeometry(*d);
    return ClipKind(*d);
}

// Takes the box of the program's clip, else the paint rectangle, else the whole device, and gives
// it in logical coordinates by subtracting the origin. A caller can compare it directly with the
// rectangles it is about to draw.
int GetClipBox(HDC dc, RECT* rc) {
    DcData* d = Dc(dc);
    if (!d || !rc) return ERROR_REGION;
    QRect box;
    if (d->st.hasClip) box = d->st.clip.boundingRect();
    else if (!d->paintClip.isEmpty()) box = d->paintClip;
    else if (d->painter && d->painter->device()) box = QRect(0, 0, d->painter->device()->width(), d->painter->device()->height());
    *rc = FromQRect(box.translated(-d->st.origin));
    return box.isEmpty() ? NULLREGION : SIMPLEREGION;
}

// ---- filling and shapes ------------------------------------------------------------------

int FillRect(HDC dc, const RECT* rc, HBRUSH brush) {
    DcData* d = Dc(dc);
    if (!d || !rc) return 0;
    if (d->painter) d->painter->fillRect(ToQRect(*rc), BrushOf(brush));
    return 1;
}

// Draws four one-pixel strips inside the rectangle. QRect's right() and bottom() are the last
// column and row within it, so for a rectangle from 0 to 10 the far strips lie on 9.
int FrameRect(HDC dc, const RECT* rc, HBRUSH brush) {
    DcData* d = Dc(dc);
    if (!d || !rc) return 0;
    if (d->painter) {
        QBrush b = BrushOf(brush);
        QRect r = ToQRect(*rc);
        d->painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), b);
        d->painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), b);
        d->painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), b);
        d->painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), b);
    }
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rc) {
    DcData* d = Dc(dc);
    if (!d || !rc) return FALSE;
    if (d->painter) {
        d->painter->save();
        // XOR with white flips the colour bits, so inverting the same rectangle twice restores it.
        // The save and restore around it keep this mode from leaking into the next drawing call.
        d->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        d->painter->fillRect(ToQRect(*rc), Qt::white);
        d->painter->restore();
    }
    return TRUE;
}

void FillSolidRect(HDC dc, const RECT* rc, COLORREF color) {
    DcData* d = Dc(dc);
    if (!d || !rc) return;
    if (d->painter) d->painter->fillRect(ToQRect(*rc), ToQColor(color));
    d->st.bk = color;  // as the opaque text-out it stands for
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
    DcData* d = Dc(dc);
    if (!d) return FALSE;
    if (old) *old = POINT{d->st.pos.x(), d->st.pos.y()};
    d->st.pos = QPoint(x, y);
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DcData* d = Dc(dc);
    if (!d) return FALSE;
    QPoint from = d->st.pos, to(x, y);
    // The current position moves even when nothing is drawn, for want of a painter or because of a
    // null pen, so that a chain of LineTo calls goes on from the right point.
    d->st.pos = to;
    if (!d->painter || from == to) return TRUE;
    QPen pen = PenOf(d->st.pen);
    if (pen.style() == Qt::NoPen) return TRUE;
    // The end point is not part of the line.
    int dx = to.x() - from.x(), dy = to.y() - from.y();
    QPoint end = to;
    // Qt's drawLine paints both ends, so a straight line is shortened by one pixel: from (0, 0) to
    // (10, 0) it draws columns 0 to 9, and the next LineTo starts at 10.
    if (std::abs(dx) >= std::abs(dy)) end.rx() -= dx > 0 ? 1 : -1;
    else end.ry() -= dy > 0 ? 1 : -1;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) end = to;
    d->painter->setPen(pen);
    d->painter->drawLine(from, end);
    return TRUE;
}

namespace {
// The common path of the closed shapes: the fill runs first with no pen, the outline second with
// no brush, so the border lies on top of the fill and neither pass draws the other's part. A null
// brush or a null pen skips its own pass.
void Shape(DcData& d, const std::function<void(QPainter&)>& fill, const std::function<void(QPainter&)>& outline) {
    if (!d.painter) return;
    QBrush b = BrushOf(d.st.brush ? d.st.brush : GetStockObject(WHITE_BRUSH));
    QPen pen = PenOf(d.st.pen ? d.st.pen : GetStockObject(BLACK_PEN));
    if (b.style() != Qt::NoBrush) {
        d.painter->setPen(Qt::NoPen);
        d.painter->setBrush(b);
        fill(*d.painter);
    }
    if (pen.style() != Qt::NoPen) {
        d.painter->setPen(pen);
        d.painter->setBrush(Qt::NoBrush);
        outline(*d.painter);
    }
}
}  // namespace

BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
    DcData* d = Dc(dc);
    if (!d) return FALSE;
    // The fill covers the whole rectangle, while drawRect gets one pixel less each way because its
    // outline reaches one past the given size: for 0 to 10 a width of 9 touches columns 0 to 9.
    // RoundRect and Ellipse shorten their rectangles for the same reason.
    Shape(*d, [&](QPainter& p) { p.fillRect(QRect(l, t, r - l, b - t), p.brush()); },
          [&](QPainter& p) { p.drawRect(QRect(l, t, r - l - 1, b - t - 1)); });
    return TRUE;
}

BOOL RoundRect(HDC dc, int l, int t, int r, int b, int w, int h) {
    DcData* d = Dc(dc);
    if (!d) return FALSE;
    QRectF rect(l, t, r - l - 1, b - t - 1);
    Shape(*d, [&](QPainter& p) { p.drawRoundedRect(rect, w / 2.0, h / 2.0); },
          [&](QPainter& p) { p.drawRoundedRect(rect, w / 2.0, h / 2.0); });
    return TRUE;
}

BOOL Ellipse(HDC dc, int l, int t, int r, int b) {
    DcData* d = Dc(dc);
    if (!d) return FALSE;
    QRect rect(l, t, r - l - 1, b - t - 1);
    Shape(*d, [&](QPainter& p) { p.drawEllipse(rect); }, [&](QPainter& p) { p.drawEllipse(rect); });
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int n) {
    DcData* d = Dc(dc);
    if (!d || !pts || n < 2) return FALSE;
    QPolygon poly;
    for (int i = 0; i < n; ++i) poly << QPoint(pts[i].x, pts[i].y);
    Shape(*d, [&](QPainter& p) { p.drawPolygon(poly); }, [&](QPainter& p) { p.drawPolygon(poly); });
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* pts, int n) {
    DcData* d = Dc(dc);
    if (!d || !pts || n < 2) return FALSE;
    // Built on MoveToEx and LineTo, so the context's current position ends on the last point, and
    // each joint is painted once, by the segment that starts there.
    MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
    for (int i = 1; i < n; ++i) LineTo(dc, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
    DcData* d = Dc(dc);
    auto* r = static_cast<RegionObj*>(Obj(rgn));
    if (!d || !r || r->kind != kRegionKind) return FALSE;
    if (d->painter) {
        for (const QRect& rect : r->region) d->painter->fillRect(rect, BrushOf(brush));
    }
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF c) {
    DcData* d = Dc(dc);
    if (!d) return CLR_INVALID;
    if (d->painter) d->painter->fillRect(QRect(x, y, 1, 1), ToQColor(c));
    return c;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    DcData* d = Dc(dc);
    // Reads from the image of a memory context; for a context on a widget the answer is
    // CLR_INVALID, as it is for a point outside the bitmap.
    QImage* img = SourceImage(dc);
    if (!d || !img) return CLR_INVALID;
    QPoint p(x + d->st.origin.x(), y + d->st.origin.y());
    if (!img->valid(p)) return CLR_INVALID;
    return FromQColor(img->pixelColor(p));
}

// A dotted frame in the context's text colour: round a caption it reads as the caption
// does, on a dark face as on a light one (a frame of one fixed colour disappears into a
// face of about its own brightness).
BOOL DrawFocusRect(HDC dc, const RECT* rc) {
    DcData* d = Dc(dc);
    if (!d || !rc) return FALSE;
    if (d->painter) {
        d->painter->save();
        QPen pen(ToQColor(d->st.text), 0, Qt::DotLine);
        d->painter->setPen(pen);
        d->painter->setBrush(Qt::NoBrush);
        d->painter->drawRect(ToQRect(*rc).adjusted(0, 0, -1, -1));
        d->painter->restore();
    }
    return TRUE;
}

// Draws up to two one-pixel rings, the outer from the BDR_..OUTER bits and the inner from the
// BDR_..INNER bits, on the sides named by the BF_ flags. BF_ADJUST hands back what is left inside:
// 0, 0, 100, 30 with a raised edge on four sides becomes 2, 2, 98, 28.
BOOL DrawEdge(HDC dc, RECT* rc, UINT edge, UINT flags) {
    DcData* d = Dc(dc);
    if (!d || !rc) return FALSE;
    RECT r = *rc;
    // Draws one ring and then shrinks `r`, which it holds by reference, so the next call draws
    // just inside. The shrinking does not depend on a painter, which keeps BF_ADJUST right for a
    // context that cannot draw. Bottom and right are drawn last and own the corners they share.
    auto line = [&](UINT part, COLORREF topLeft, COLORREF bottomRight) {
        if (!part) return;
        if (d->painter) {
            if (flags & BF_TOP) d->painter->fillRect(QRect(r.left, r.top, r.right - r.left, 1), ToQColor(topLeft));
            if (flags & BF_LEFT) d->painter->fillRect(QRect(r.left, r.top, 1, r.bottom - r.top), ToQColor(topLeft));
            if (flags & BF_BOTTOM) d->painter->fillRect(QRect(r.left, r.bottom - 1, r.right - r.left, 1), ToQColor(bottomRight));
            if (flags & BF_RIGHT) d->painter->fillRect(QRect(r.right - 1, r.top, 1, r.bottom - r.top), ToQColor(bottomRight));
        }
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_BOTTOM) --r.bottom;
        if (flags & BF_RIGHT) --r.right;
    };
    COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    if (flags & BF_FLAT) {
        line(edge & 0x3, shadow, shadow);
        line(edge & 0xC, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    } else {
        if (edge & BDR_RAISEDOUTER) line(1, light, dark);
        else if (edge & BDR_SUNKENOUTER) line(1, shadow, hi);
        if (edge & BDR_RAISEDINNER) line(1, hi, shadow);
        else if (edge & BDR_SUNKENINNER) line(1, dark, light);
    }
    if ((flags & BF_MIDDLE) && d->painter) d->painter->fillRect(ToQRect(r), ToQColor(GetSysColor(COLOR_BTNFACE)));
    if (flags & BF_ADJUST) *rc = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rc, UINT type, UINT state) {
    DcData* d = Dc(dc);
    if (!d || !rc) return FALSE;
    if (!d->painter) return TRUE;
    QPainter& p = *d->painter;
    QRect r = ToQRect(*rc);
    p.save();
    // Check boxes and radio buttons draw their own face; push buttons, scroll arrows and caption
    // buttons take the branch with an edge and, where there is one, a glyph.
    if (type == DFC_BUTTON && !(state & DFCS_BUTTONPUSH)) {
        QRect box = r.adjusted(0, 0, -1, -1);
        p.fillRect(r, (state & DFCS_INACTIVE) ? ToQColor(GetSysColor(COLOR_BTNFACE)) : QColor(Qt::white));
        p.setPen(QPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)), 0));
        if (state & DFCS_BUTTONRADIO) p.drawEllipse(box);
        else p.drawRect(box);
        if (state & DFCS_CHECKED) {
            p.setPen(QPen(Qt::black, 2));
            if (state & DFCS_BUTTONRADIO) {
                p.setBrush(Qt::black);
                p.drawEllipse(box.adjusted(box.width() / 3, box.height() / 3, -box.width() / 3, -box.height() / 3));
            } else {
                QPolygon tick;
                tick << QPoint(r.left() + r.width() / 5, r.top() + r.height() / 2)
                     << QPoint(r.left() + r.width() * 2 / 5, r.top() + r.height() * 3 / 4)
                     << QPoint(r.left() + r.width() * 4 / 5, r.top() + r.height() / 4);
                p.drawPolyline(tick);
            }
        }
    } else {
        // DrawEdge works on a copy, so the caller's rectangle is not changed.
        RECT e = *rc;
        p.fillRect(r, ToQColor(GetSysColor(COLOR_BTNFACE)));
        if (state & DFCS_FLAT) {
            // Flat: a thin frame instead of the raised or sunken edge.
            p.setPen(QPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)), 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else {
            // The saved state is given back before DrawEdge paints through the same context, then
            // saved anew for the glyph, so that the restore at the end still has its matching
            // save.
            p.restore();
            DrawEdge(dc, &e, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
            p.save();
        }
        if (type == DFC_SCROLL) {
            QPolygon arrow;
            // A pushed button's glyph sits one pixel right and down.
            QPoint c = r.center() + ((state & DFCS_PUSHED) ? QPoint(1, 1) : QPoint(0, 0));
            // Half the glyph's breadth, a quarter of the shorter side but at least 2 so that it
            // stays visible. A 16 x 16 button at (0, 0) has its centre at (7, 7) and s = 4, so the
            // up arrow runs from (3, 9) and (11, 9) to the tip at (7, 5).
            int s = std::max(2, std::min(r.width(), r.height()) / 4);
            switch (state & 0xF) {
            case DFCS_SCROLLUP: arrow << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2) << QPoint(c.x(), c.y() - s / 2); break;
            case DFCS_SCROLLDOWN: arrow << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2) << QPoint(c.x(), c.y() + s / 2); break;
            case DFCS_SCROLLLEFT: arrow << QPoint(c.x() + s / 2, c.y() - s) << QPoint(c.x() + s / 2, c.y() + s) << QPoint(c.x() - s / 2, c.y()); break;
            default: arrow << QPoint(c.x() - s / 2, c.y() - s) << QPoint(c.x() - s / 2, c.y() + s) << QPoint(c.x() + s / 2, c.y()); break;
            }
            p.setPen(Qt::NoPen);
            p.setBrush((state & DFCS_INACTIVE) ? ToQColor(GetSysColor(COLOR_GRAYTEXT)) : QColor(Qt::black));
            p.drawPolygon(arrow);
        } else if (type == DFC_CAPTION) {
            p.setPen(QPen(Qt::black, 1));
            QRect x = r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4);
            p.drawLine(x.topLeft(), x.bottomRight());
            p.drawLine(x.topRight(), x.bottomLeft());
        }
    }
    p.restore();
    return TRUE;
}

// ---- text ----------------------------------------------------------------------------------

namespace {

// Turns the caller's bytes into the text to draw, as the DT_ flags ask. `count` is in bytes; a
// negative one, or one past the end, takes the whole string.
QString PrepareText(const std::string& text, int count, UINT format) {
    std::string part = count < 0 || static_cast<std::size_t>(count) >= text.size() ? text : text.substr(0, static_cast<std::size_t>(count));
    // Drawn whole, a NUL or control byte of a file's or the wire's text as its picture.
    QString s = ToQ(ShownText(part));
    if (!(format & DT_NOPREFIX)) s = StripMnemonic(s);
    if (format & DT_EXPANDTABS) s.replace(QLatin1Char('\t'), QStringLiteral("        "));
    if (format & DT_SINGLELINE) {
        // The pair goes first so that a CR LF becomes one space; replacing the single characters
        // first would turn it into two.
        s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    } else {
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    return s;
}

int QtFlags(UINT format) {
    int f = 0;
    if (format & DT_CENTER) f |= Qt::AlignHCenter;
    else if (format & DT_RIGHT) f |= Qt::AlignRight;
    else f |= Qt::AlignLeft;
    // Vertical centring and bottom alignment apply to single lines only, so text of several lines
    // starts at the top whatever else the flags say.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) f |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM) f |= Qt::AlignBottom;
        else f |= Qt::AlignTop;
        f |= Qt::TextSingleLine;
    } else {
        f |= Qt::AlignTop;
        if (format & DT_WORDBREAK) f |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS) f |= Qt::TextExpandTabs;
    return f;
}

// One line of text in a font, laid out once and kept with the font.
const FontObj::Line& LaidOutLine(const FontObj& font, const QString& s) {
    auto it = font.lines.constFind(s);
    if (it != font.lines.constEnd()) return *it;
    constexpr int kMaxLines = 4096;
    // A full table is emptied at once instead of dropping single entries. This bounds the memory
    // used by texts that keep changing, such as numbers, at the price of laying out the visible
    // ones again.
    if (font.lines.size() >= kMaxLines) font.lines.clear();
    FontObj::Line line;
    line.text.setText(s);
    line.text.setTextFormat(Qt::PlainText);
    line.text.prepare(QTransform(), font.font);
    line.width = qRound(line.text.size().width());
    return *font.lines.insert(s, line);
}

}  // namespace

// Draws or measures text in a rectangle and returns its height. Single lines go through the
// layouts kept with the font and are placed by hand; the rest is left to Qt's own text layout.
// With DT_CALCRECT nothing is drawn: only the right and bottom of `rc` change, and they do so
// without a painter too.
int DrawText(HDC dc, const std::string& text, int count, RECT* rc, UINT format) {
    DcData* d = Dc(dc);
    if (!d || !rc) return 0;
    const FontObj& fontObj = *FontObjOf(d->st.font);
    const QFont& font = fontObj.font;
    QFontMetrics fm(font);
    QString s = PrepareText(text, count, format);
    QRect r = ToQRect(*rc);
    int flags = QtFlags(format);
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
    QRect bounds;
    const FontObj::Line* laid = nullptr;  // a single line drawn as laid out before
    if (single) {
        // One line: laid out once (and kept for the next time), placed by hand (the
        // common case of list cells).
        laid = &LaidOutLine(fontObj, s);
        int width = laid->width;
        // Text is cut only when it is to be drawn; measuring reports the full width, so that the
        // caller can make room for it. `laid` and `width` are then both taken again from the
        // shortened text.
        if (ellipsis && width > r.width() && !(format & DT_CALCRECT)) {
            s = fm.elidedText(s, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, std::max(0, r.width()));
            laid = &LaidOutLine(fontObj, s);
            width = laid->width;
        }
        if (format & DT_CALCRECT) {
            rc->right = rc->left + width;
            rc->bottom = rc->top + fm.height();
            return fm.height();
        }
        int x = r.left();
        // Centring shares the spare width: a text 40 wide in a rectangle 100 wide starts 30 in.
        // Text wider than the rectangle gives a negative offset and sticks out on both sides.
        if (format & DT_CENTER) x = r.left() + (r.width() - width) / 2;
        else if (format & DT_RIGHT) x = r.right() + 1 - width;
        int y = r.top();
        if (format & DT_VCENTER) y = r.top() + (r.height() - fm.height()) / 2;
        else if (format & DT_BOTTOM) y = r.bottom() + 1 - fm.height();
        bounds = QRect(x, y, width, fm.height());
    } else {
        if (ellipsis && !(format & DT_WORDBREAK) && !(format & DT_CALCRECT)) {
            Qt::TextElideMode mode = (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
            QStringList lines = s.split(QLatin1Char('\n'));
            // Each line is shortened by itself, so one long line does not cost the others their
            // ends.
            for (QString& line : lines) line = fm.elidedText(line, mode, std::max(0, r.width()));
            s = lines.join(QLatin1Char('\n'));
        }
        if ((format & DT_CALCRECT) && !(format & DT_WORDBREAK)) {
            // Lines as the text breaks them, each as high as the font.
            int width = 0;
            QStringList lines = s.split(QLatin1Char('\n'));
            for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
            rc->right = rc->left + width;
            // Splitting yields at least one piece, so an empty text still measures one line high,
            // with width 0.
            rc->bottom = rc->top + static_cast<LONG>(lines.size()) * fm.height();
            return rc->bottom - rc->top;
        }
        if (format & DT_CALCRECT) {
            QRect limit = r;
            // The height given is practically without limit, so only the width of `rc` decides
            // where words wrap. The alignment bits are removed next because a centred or
            // right-aligned box would start away from the corner it is measured from.
            limit.setHeight(100000);
            int f = flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom);
            bounds = fm.boundingRect(limit, f | Qt::AlignLeft | Qt::AlignTop, s);
            // An empty text still takes up one line, so a caller that stacks measured texts keeps
            // its spacing.
            if (s.isEmpty()) bounds.setSize(QSize(0, fm.height()));
            rc->right = rc->left + bounds.width();
            rc->bottom = rc->top + bounds.height();
            return bounds.height();
        }
        bounds = fm.boundingRect(r, flags, s);
    }
    if (d->painter) {
        QPainter& p = *d->painter;
        p.save();
        // A line inside the rectangle needs no clipping.
        if (!(format & DT_NOCLIP) && !(single && r.contains(bounds)))
            p.setClipRect(r, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        // An opaque background covers the text's own box, not the whole rectangle, and is cut to
        // the rectangle where the text is larger.
        if (d->st.bkMode == OPAQUE) p.fillRect(bounds.intersected(r), ToQColor(d->st.bk));
        p.setFont(font);
        p.setPen(TextColor(ToQColor(d->st.text)));
        if (single) p.drawStaticText(bounds.topLeft(), laid->text);
        else p.drawText(r, flags, s);
        p.restore();
    }
    // For a line centred or set at the bottom, the result counts from the top of the rectangle to
    // the foot of the text: 16 high in a rectangle of 30 starts at 7 and returns 23.
    return single && (format & (DT_VCENTER | DT_BOTTOM)) ? bounds.bottom() + 1 - r.top() : bounds.height();
}

// Draws one line at a point, placed by the text alignment of the context. The text is taken as it
// stands: a mnemonic mark is drawn and not stripped, unlike in DrawText.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rc, const std::string& text) {
    DcData* d = Dc(dc);
    if (!d) return FALSE;
    if (!d->painter) return TRUE;
    QPainter& p = *d->painter;
    p.save();
    if (rc && (options & ETO_CLIPPED)) p.setClipRect(ToQRect(*rc), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (rc && (options & ETO_OPAQUE)) p.fillRect(ToQRect(*rc), ToQColor(d->st.bk));
    if (!text.empty()) {
        // One line, laid out once and kept with the font, as DrawText's single lines.
        const FontObj& fontObj = *FontObjOf(d->st.font);
        const QFont& font = fontObj.font;
        QFontMetrics fm(font);
        const FontObj::Line& laid = LaidOutLine(fontObj, ToQ(text));
        const int w = laid.width;
        int left = x;
        // TA_CENTER contains the bit of TA_RIGHT, so the whole value is compared, and before the
        // right-hand test. For x = 100 and a width of 40, centred text starts at 80 and
        // right-aligned text at 60.
        if ((d->st.align & TA_CENTER) == TA_CENTER) left = x - w / 2;
        else if (d->st.align & TA_RIGHT) left = x - w;
        int top = y;
        // TA_BASELINE contains the bit of TA_BOTTOM in the same way and has to be tested first.
        // The painter places the text by its top, so the ascent is taken off to put the baseline
        // on y.
        if ((d->st.align & TA_BASELINE) == TA_BASELINE) top = y - fm.ascent();
        else if (d->st.align & TA_BOTTOM) top = y - fm.height();
        if (d->st.bkMode == OPAQUE && !(options & ETO_OPAQUE)) p.fillRect(QRect(left, top, w, fm.height()), ToQColor(d->st.bk));
        p.setFont(font);
        p.setPen(TextColor(ToQColor(d->st.text)));
        p.drawStaticText(QPoint(left, top), laid.text);
    }
    p.restore();
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, const std::string& text) { return ExtTextOut(dc, x, y, 0, nullptr, text); }

// Measures the raw text in the context's font, mnemonic marks included, which matches what
// ExtTextOut draws rather than what DrawText shows.
BOOL GetTextExtentPoint32(HDC dc, const std::string& text, SIZE* size) {
    DcData* d = Dc(dc);
    if (!d || !size) return FALSE;
    QFontMetrics fm(FontOf(d->st.font));
    size->cx = fm.horizontalAdvance(ToQ(text));
    size->cy = fm.height();
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    DcData* d = Dc(dc);
    if (!d || !tm) return FALSE;
    QFont font = FontOf(d->st.font);
    QFontMetrics fm(font);
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // The part of the line height beyond the font's pixel size: 17 high at 12 pixels gives 5. A
    // font without a pixel size gives 0.
    tm->tmInternalLeading = std::max(0, fm.height() - (font.pixelSize() > 0 ? font.pixelSize() : fm.height()));
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = font.weight();
    return TRUE;
}

// ---- pictures ----------------------------------------------------------------------------

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    DcData* d = Dc(dest);
    if (!d) return FALSE;
    if (!d->painter) return TRUE;
    QPainter& p = *d->painter;
    QRect target(x, y, w, h);
    // These three operations use no source, so they are settled before `src` is looked at and work
    // with a null one.
    if (rop == BLACKNESS || rop == WHITENESS) {
        p.fillRect(target, rop == BLACKNESS ? Qt::black : Qt::white);
        return TRUE;
    }
    if (rop == PATCOPY) {
        p.fillRect(target, BrushOf(d->st.brush ? d->st.brush : GetStockObject(WHITE_BRUSH)));
        return TRUE;
    }
    QImage* img = SourceImage(src);
    if (!img) return FALSE;
    p.save();
    switch (rop) {
    case SRCAND: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCPAINT: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case SRCINVERT: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    // Plain copies, and codes not listed, replace the target pixels outright, alpha included,
    // instead of blending over them.
    default: p.setCompositionMode(QPainter::CompositionMode_Source); break;
    }
    p.drawImage(target, *img, SourceRect(src, sx, sy, sw, sh));
    p.restore();
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    // Equal sizes on both sides mean that the picture is copied without scaling.
    return StretchBlt(dest, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, COLORREF transparent) {
    DcData* d = Dc(dest);
    QImage* img = SourceImage(src);
    if (!d || !img) return FALSE;
    if (!d->painter) return TRUE;
    // Works on a copy, so the source bitmap is not changed. Alpha that is not premultiplied keeps
    // the colour bits as they were set, which the comparison with the key needs.
    QImage part = img->copy(SourceRect(src, sx, sy, sw, sh)).convertToFormat(QImage::Format_ARGB32);
    QRgb key = ToQColor(transparent).rgb() & 0xFFFFFF;
    for (int row = 0; row < part.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
        for (int col = 0; col < part.width(); ++col) {
            // The key is compared without its alpha byte, and a match becomes fully transparent.
            // This is done before scaling, so the key itself is not blended into the edges.
            if ((line[col] & 0xFFFFFF) == key) line[col] = 0;
        }
    }
    d->painter->drawImage(QRect(x, y, w, h), part);
    return TRUE;
}

BOOL AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend) {
    DcData* d = Dc(dest);
    QImage* img = SourceImage(src);
    if (!d || !img) return FALSE;
    if (!d->painter) return TRUE;
    QPainter& p = *d->painter;
    QRect from = SourceRect(src, sx, sy, sw, sh);
    p.save();
    p.setOpacity(blend.SourceConstantAlpha / 255.0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // With AC_SRC_ALPHA the alpha of each pixel counts as well as the constant one. Without it the
    // picture goes through RGB32, which has no alpha, so only the constant applies: 128 gives
    // about half strength.
    if (blend.AlphaFormat & AC_SRC_ALPHA) p.drawImage(QRect(x, y, w, h), *img, from);
    else p.drawImage(QRect(x, y, w, h), img->copy(from).convertToFormat(QImage::Format_RGB32));
    p.restore();
    return TRUE;
}

BOOL GradientFill(HDC dc, const TRIVERTEX* v, UINT nv, const GRADIENT_RECT* rects, UINT nr, UINT mode) {
    DcData* d = Dc(dc);
    if (!d || !v || !rects) return FALSE;
    if (!d->painter) return TRUE;
    for (UINT i = 0; i < nr; ++i) {
        // A rectangle that names a vertex outside the array ends the call with FALSE; those before
        // it in the list are already painted.
        if (rects[i].UpperLeft >= nv || rects[i].LowerRight >= nv) return FALSE;
        const TRIVERTEX& a = v[rects[i].UpperLeft];
        const TRIVERTEX& b = v[rects[i].LowerRight];
        // The corners may come in either order. The right and bottom edges are left out, so x from
        // 0 to 100 fills columns 0 to 99.
        QRect r(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1));
        // The gradient runs along one axis only, from the first vertex to the second, so swapped
        // corners also swap the direction of the colours. Components have 16 bits, and the shifts
        // below keep the upper eight: 0xFF00 becomes 255.
        QLinearGradient g(QPointF(a.x, a.y), mode == GRADIENT_FILL_RECT_V ? QPointF(a.x, b.y) : QPointF(b.x, a.y));
        g.setColorAt(0, QColor(a.Red >> 8, a.Green >> 8, a.Blue >> 8));
        g.setColorAt(1, QColor(b.Red >> 8, b.Green >> 8, b.Blue >> 8));
        d->painter->fillRect(r, QBrush(g));
    }
    return TRUE;
}

BOOL DrawBitmap(HDC dc, int x, int y, HBITMAP bmp, int w, int h) {
    DcData* d = Dc(dc);
    QImage* img = ImageOfBitmap(bmp);
    if (!d || !img) return FALSE;
    if (!d->painter) return TRUE;
    // A negative width or height asks for the picture's own size. DrawIconEx uses this by turning
    // sizes of zero or less into -1.
    if (w < 0 || h < 0) d->painter->drawImage(QPoint(x, y), *img);
    else d->painter->drawImage(QRect(x, y, w, h), *img);
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h) {
    return DrawBitmap(dc, x, y, icon, w > 0 ? w : -1, h > 0 ? h : -1);
}

// ---- image lists ---------------------------------------------------------------------------

namespace UiPrivate {
// A list of equally sized pictures, each cx by cy, held as separate images, so an index is simply
// a place in the vector.
struct ImageListObj {
    int cx = 0;
    int cy = 0;
    std::vector<QImage> images;
};
}  // namespace UiPrivate

namespace {
ImageListObj* Il(HIMAGELIST h) { return reinterpret_cast<ImageListObj*>(h); }
}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
    if (cx <= 0 || cy <= 0) return nullptr;
    auto* il = new ImageListObj;
    il->cx = cx;
    il->cy = cy;
    return reinterpret_cast<HIMAGELIST>(il);
}

// Cuts a strip into pictures from left to right and returns the index of the first one added, or
// -1 on failure. Pixels of the mask colour become transparent; CLR_NONE skips that step.
int ImageList_AddMasked(HIMAGELIST h, HBITMAP bmp, COLORREF mask) {
    ImageListObj* il = Il(h);
    QImage* img = ImageOfBitmap(bmp);
    if (!il || !img || img->isNull()) return -1;
    QImage src = img->convertToFormat(QImage::Format_ARGB32);
    if (mask != CLR_NONE) {
        QRgb key = ToQColor(mask).rgb() & 0xFFFFFF;
        for (int row = 0; row < src.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(src.scanLine(row));
            for (int col = 0; col < src.width(); ++col) {
                if ((line[col] & 0xFFFFFF) == key) line[col] = 0;
            }
        }
    }
    int first = static_cast<int>(il->images.size());
    // A strip of 64 with cells of 16 gives four pictures. A leftover narrower than a cell is
    // dropped, but a bitmap narrower than one cell still gives one, filled out with transparent
    // pixels by the copy.
    int n = std::max(1, src.width() / il->cx);
    for (int i = 0; i < n; ++i) {
        il->images.push_back(src.copy(i * il->cx, 0, il->cx, il->cy).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return first;
}

int ImageList_Add(HIMAGELIST h, HBITMAP bmp, HBITMAP) { return ImageList_AddMasked(h, bmp, CLR_NONE); }

HIMAGELIST ImageList_LoadFile(const std::string& path, int count, COLORREF mask) {
    HBITMAP bmp = LoadBitmapFile(path);
    if (!bmp) return nullptr;
    SIZE s;
    GetBitmapSize(bmp, &s);
    int n = std::max(1, count);
    // `count` only sets the width of a cell, 64 / 4 = 16 for example, and the height is that of
    // the file. Both are at least 1 here, so the list is created and can be filled at once.
    HIMAGELIST il = ImageList_Create(std::max<LONG>(1, s.cx / n), s.cy, ILC_COLOR32 | ILC_MASK, n, 1);
    ImageList_AddMasked(il, bmp, mask);
    // The list holds copies of the cells, so the loaded bitmap is no longer needed.
    DeleteObject(bmp);
    return il;
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC dc, int x, int y, UINT style) {
    ImageListObj* il = Il(h);
    DcData* d = Dc(dc);
    if (!il || !d || index < 0 || index >= static_cast<int>(il->images.size())) return FALSE;
    if (!d->painter) return TRUE;
    d->painter->drawImage(QPoint(x, y), il->images[static_cast<std::size_t>(index)]);
    // A selected picture gets a see-through wash of the highlight colour over its whole cell,
    // about 38 percent strong (96 of 255), transparent parts included.
    if (style & ILD_SELECTED) {
        QColor hl = ToQColor(GetSysColor(COLOR_HIGHLIGHT));
        hl.setAlpha(96);
        d->painter->fillRect(QRect(x, y, il->cx, il->cy), hl);
    }
    return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST h, int index, HDC dc, int x, int y, int w, int hgt, COLORREF, COLORREF, UINT style) {
    ImageListObj* il = Il(h);
    DcData* d = Dc(dc);
    if (!il || !d || index < 0 || index >= static_cast<int>(il->images.size())) return FALSE;
    if (w <= 0 || hgt <= 0) return ImageList_Draw(h, index, dc, x, y, style);
    if (d->painter) d->painter->drawImage(QRect(x, y, w, hgt), il->images[static_cast<std::size_t>(index)]);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h) { return Il(h) ? static_cast<int>(Il(h)->images.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
    ImageListObj* il = Il(h);
    if (!il) return FALSE;
    if (cx) *cx = il->cx;
    if (cy) *cy = il->cy;
    return TRUE;
}

// A negative index empties the list. Removing a single picture moves the later ones down by one,
// so indexes that callers have kept must be adjusted.
BOOL ImageList_Remove(HIMAGELIST h, int index) {
    ImageListObj* il = Il(h);
    if (!il) return FALSE;
    if (index < 0) {
        il->images.clear();
        return TRUE;
    }
    if (index >= static_cast<int>(il->images.size())) return FALSE;
    il->images.erase(il->images.begin() + index);
    return TRUE;
}

BOOL ImageList_Destroy(HIMAGELIST h) {
    delete Il(h);
    return h ? TRUE : FALSE;
}

// Returns a new bitmap for the picture, which the caller deletes; drawing on it does not change
// the list.
HBITMAP ImageList_GetBitmap(HIMAGELIST h, int index) {
    ImageListObj* il = Il(h);
    if (!il || index < 0 || index >= static_cast<int>(il->images.size())) return nullptr;
    return BitmapFromImage(il->images[static_cast<std::size_t>(index)]);
}

// ---- wrappers ---------------------------------------------------------------------------

CDC::~CDC() {
    if (m_owned) DeleteDC();
}

HDC CDC::CreateCompatibleDC(HDC dc) {
    // A context made earlier by this object is freed before the handle is overwritten. A handle it
    // does not own is only replaced, and stays the business of whoever made it.
    if (m_owned) DeleteDC();
    m_hDC = Platform::CreateCompatibleDC(dc);
    m_owned = true;
    return m_hDC;
}

// Frees the context whether or not it is marked as owned, then clears the handle and the mark, so
// a second call or the destructor finds nothing left to free.
BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    Platform::DeleteDC(m_hDC);
    m_hDC = nullptr;
    m_owned = false;
    return TRUE;
}

CPaintDC::CPaintDC(HWND hwnd) : m_hWnd(hwnd) { m_hDC = BeginPaint(hwnd, &m_ps); }
// EndPaint closes what the constructor began, so the object must live exactly as long as the
// painting. The handle is cleared because its context is finished.
CPaintDC::~CPaintDC() {
    EndPaint(m_hWnd, &m_ps);
    m_hDC = nullptr;
}

CClientDC::CClientDC(HWND hwnd) : m_hWnd(hwnd) { m_hDC = GetDC(hwnd); }
CClientDC::~CClientDC() {
    ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}

// Draws off screen for the part `rc` of the target. The moved origin lets callers use the target's
// coordinates: for rc = 100, 50, 300, 90 the bitmap is 200 x 40 and the point (100, 50) lands on
// its pixel (0, 0).
CMemoryDC::CMemoryDC(HDC target, const RECT& rc) : m_hDCOriginal(target), m_rcPaint(rc) {
    CreateCompatibleDC(target);
    // An empty rectangle still gets a bitmap of one pixel, since a size of zero would give a null
    // handle and leave nothing to select.
    m_bmp = CreateCompatibleBitmap(target, std::max<LONG>(1, rc.right - rc.left), std::max<LONG>(1, rc.bottom - rc.top));
    m_bmpOld = SelectObject(m_bmp);
    SetViewportOrg(-rc.left, -rc.top);
    // Font, text colour and background colour are carried over so that drawing looks as it would
    // on the target. Pen, brush, background mode and alignment are not, and start at their
    // defaults.
    if (DcData* t = Dc(target)) {
        Dc(m_hDC)->st.font = t->st.font;
        Dc(m_hDC)->st.text = t->st.text;
        Dc(m_hDC)->st.bk = t->st.bk;
    }
}

CMemoryDC::~CMemoryDC() {
    // Copies the finished picture to the target in one step, so the work has to be done by the
    // time this object goes. The source point is given in the target's coordinates too, and the
    // moved origin brings it back to pixel (0, 0).
    Platform::BitBlt(m_hDCOriginal, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right - m_rcPaint.left,
                     m_rcPaint.bottom - m_rcPaint.top, m_hDC, m_rcPaint.left, m_rcPaint.top, SRCCOPY);
    // After the copy the order is to unselect, free the context, then delete the bitmap, so the
    // bitmap is no longer under a painter when its image goes.
    SelectObject(m_bmpOld);
    DeleteDC();
    Platform::DeleteObject(m_bmp);
}

}  // namespace Platform
