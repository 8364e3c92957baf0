// Painting through device contexts: a double-buffered WM_PAINT, DrawText flags and
// picture copies produce the expected pixels (a few pixels are checked, not images).
#include "UiTestSupport.h"

#include "TempDir.h"
#include "platform/ui/Gdi.h"

namespace UiTest {
namespace {

constexpr COLORREF kBack = RGB(200, 30, 30);
constexpr COLORREF kInk = RGB(0, 0, 255);

bool IsInk(COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 120; }

// Paints into a memory context: background, a framed box, text at the right edge of
// the top band, an alpha-blended square and a gradient band.
class CPainter : public CWindowImpl<CPainter> {
public:
    BEGIN_MSG_MAP(CPainter)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnErase)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    LRESULT OnErase(UINT, WPARAM, LPARAM, BOOL&) { return ++erases, 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        CPaintDC paint(m_hWnd);
        CRect client;
        GetClientRect(&client);
        CMemoryDC dc(paint, client);
        dc.FillSolidRect(&client, back);

        CPen pen;
        pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        CBrush brush;
        brush.CreateSolidBrush(RGB(0, 200, 0));
        HGDIOBJ oldPen = dc.SelectPen(pen);
        HGDIOBJ oldBrush = dc.SelectBrush(brush);
        dc.Rectangle(10, 50, 40, 80);
        dc.SelectPen(oldPen);
        dc.SelectBrush(oldBrush);

        LOGFONT lf;
        lf.lfHeight = -20;
        lf.lfWeight = FW_BOLD;
        CFont font;
        font.CreateFontIndirect(&lf);
        HGDIOBJ oldFont = dc.SelectFont(font);
        dc.SetTextColor(kInk);
        dc.SetBkMode(TRANSPARENT);
        CRect band(0, 0, client.right, 40);
        dc.DrawText("WW", -1, &band, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        dc.SelectFont(oldFont);

        CDC src;
        src.CreateCompatibleDC(dc);
        CBitmap white;
        white.CreateCompatibleBitmap(dc, 20, 20);
        HGDIOBJ oldBmp = src.SelectBitmap(white);
        CRect all(0, 0, 20, 20);
        src.FillSolidRect(&all, RGB(255, 255, 255));
        BLENDFUNCTION half;
        half.SourceConstantAlpha = 128;
        dc.AlphaBlend(60, 50, 20, 20, src, 0, 0, 20, 20, half);
        dc.BitBlt(90, 50, 20, 20, src, 0, 0, SRCCOPY);
        src.SelectBitmap(oldBmp);

        TRIVERTEX v[2];
        v[0].x = 0, v[0].y = 100, v[0].Red = 0, v[0].Green = 0, v[0].Blue = 0;
        v[1].x = 100, v[1].y = 110, v[1].Red = 0xFF00, v[1].Green = 0xFF00, v[1].Blue = 0xFF00;
        GRADIENT_RECT gr;
        GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
        ++paints;
        return 0;
    }
    COLORREF back = kBack;
    int paints = 0;
    int erases = 0;
};

class Painting : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(w.Create(0, CRect(20, 20, 220, 140), "paint", WS_POPUP | WS_VISIBLE));
        ASSERT_TRUE(Testing::PumpUntil([&] { return w.paints > 0; }));
    }
    void TearDown() override {
        if (w.IsWindow()) w.DestroyWindow();
        UiFixture::TearDown();
    }
    CPainter w;
};

TEST_F(Painting, DoubleBufferedPaintProducesTheExpectedPixels) {
    HBITMAP shot = Testing::CaptureWindow(w);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(GetBitmapPixel(shot, 5, 45), kBack);
    EXPECT_EQ(GetBitmapPixel(shot, 10, 50), RGB(0, 0, 0));   // the pen's outline
    EXPECT_EQ(GetBitmapPixel(shot, 39, 79), RGB(0, 0, 0));   // last pixel of the outline
    EXPECT_EQ(GetBitmapPixel(shot, 40, 80), kBack);          // right and bottom are exclusive
    EXPECT_EQ(GetBitmapPixel(shot, 25, 65), RGB(0, 200, 0)); // the brush inside
    COLORREF blended = GetBitmapPixel(shot, 70, 60);
    EXPECT_NEAR(GetRValue(blended), (200 + 255) / 2, 3);
    EXPECT_NEAR(GetGValue(blended), (30 + 255) / 2, 3);
    EXPECT_EQ(GetBitmapPixel(shot, 100, 60), RGB(255, 255, 255));
    EXPECT_LT(GetRValue(GetBitmapPixel(shot, 2, 105)), 20);
    EXPECT_GT(GetRValue(GetBitmapPixel(shot, 97, 105)), 230);
    // Right-aligned, vertically centred text: ink only in the right part of the band.
    int inkLeft = 0, inkRight = 0, inkTop = 1000, inkBottom = -1;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (!IsInk(GetBitmapPixel(shot, x, y))) continue;
            (x < 140 ? inkLeft : inkRight)++;
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y);
        }
    }
    EXPECT_EQ(inkLeft, 0);
    EXPECT_GT(inkRight, 20);
    EXPECT_GT(inkTop, 3);
    EXPECT_LT(inkBottom, 37);
    EXPECT_NEAR((inkTop + inkBottom) / 2.0, 20, 4);
    DeleteObject(shot);
    EXPECT_GT(w.erases, 0);

    VxTest::TempDir dir;
    EXPECT_TRUE(Testing::SaveWindowImage(w, dir / "paint.png"));
    HBITMAP loaded = LoadBitmapFile(dir / "paint.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetBitmapPixel(loaded, 5, 45), kBack);
    DeleteObject(loaded);
}

TEST_F(Painting, InvalidateRepaintsAndUpdateWindowPaintsAtOnce) {
    int before = w.paints;
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_GT(w.paints, before);
}

// The screen keeps what was last painted: a change nobody repaints is not shown there,
// although a fresh picture of the window has it; once invalidated, the screen has it too.
TEST_F(Painting, TheScreenShowsAChangeOnlyOnceTheWindowIsRepainted) {
    constexpr COLORREF kOther = RGB(20, 160, 90);
    EXPECT_EQ(Testing::GetShownPixel(w, 5, 45), kBack);
    w.back = kOther;
    EXPECT_EQ(Testing::GetWindowPixel(w, 5, 45), kOther);
    EXPECT_EQ(Testing::GetShownPixel(w, 5, 45), kBack);
    w.Invalidate();
    EXPECT_TRUE(Testing::PumpUntil([&] { return Testing::GetShownPixel(w, 5, 45) == kOther; }));
    EXPECT_EQ(Testing::GetShownPixel(w, 200, 45), CLR_INVALID);
}

struct MeasureCase {
    std::string text;
    UINT format;
    int width;  // rectangle width given
};

TEST_F(Painting, DrawTextMeasuresSingleLinesWrappedTextAndEllipses) {
    HDC dc = GetDC(w);
    auto measure = [&](const std::string& text, UINT format, int width) {
        RECT rc{0, 0, width, 0};
        DrawText(dc, text, -1, &rc, format | DT_CALCRECT);
        return rc;
    };
    RECT shortText = measure("ABC", DT_SINGLELINE, 500);
    RECT longText = measure("ABCDEF", DT_SINGLELINE, 500);
    EXPECT_GT(shortText.right, 0);
    EXPECT_GT(longText.right, shortText.right);
    EXPECT_EQ(shortText.bottom, longText.bottom);
    RECT wrapped = measure("持仓 委托 成交 资金 行情 合约", DT_WORDBREAK, 60);
    EXPECT_LE(wrapped.right, 60);
    EXPECT_GE(wrapped.bottom, 3 * shortText.bottom);
    RECT twoLines = measure("一\r\n二", 0, 500);
    EXPECT_EQ(twoLines.bottom, 2 * shortText.bottom);
    RECT prefix = measure("&&A", DT_SINGLELINE, 500);
    RECT noPrefix = measure("&&A", DT_SINGLELINE | DT_NOPREFIX, 500);
    EXPECT_LT(prefix.right, noPrefix.right);  // "&&" shows one "&" unless DT_NOPREFIX
    SIZE s;
    ASSERT_TRUE(GetTextExtentPoint32(dc, "ABC", &s));
    EXPECT_EQ(s.cx, shortText.right);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, s.cy);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    ReleaseDC(w, dc);
}

TEST_F(Painting, FixedPitchFontsKeepTextInColumns) {
    // Statements line up only when every Latin letter has one width and an ideograph two.
    HDC dc = GetDC(w);
    auto width = [&](const std::string& text) {
        SIZE s{};
        GetTextExtentPoint32(dc, text, &s);
        return s.cx;
    };
    for (const char* face : {"新宋体", "Courier New", ""}) {
        LOGFONT lf;
        lf.lfHeight = -12;
        lf.lfFaceName = face;
        if (!*face) lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        CFont font;
        font.CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SCOPED_TRACE(face);
        EXPECT_EQ(width("iiii"), width("WWWW"));
        EXPECT_EQ(width("合约"), width("abcd"));
        SelectObject(dc, old);
    }
    ReleaseDC(w, dc);
}

TEST_F(Painting, EllipsisKeepsLongTextInsideItsRectangle) {
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(mem, 200, 30);
    HGDIOBJ old = mem.SelectBitmap(bmp);
    CRect all(0, 0, 200, 30);
    mem.FillSolidRect(&all, RGB(255, 255, 255));
    mem.SetTextColor(RGB(0, 0, 0));
    mem.SetBkMode(TRANSPARENT);
    CRect cell(0, 0, 60, 30);
    mem.DrawText("这是一段很长很长的合约名称说明文字", -1, &cell, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP | DT_VCENTER);
    int outside = 0, inside = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool dark = GetRValue(GetPixel(mem, x, y)) < 128;
            (x < 62 ? inside : outside) += dark;
        }
    }
    mem.SelectBitmap(old);
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

// A memory context gives its own bitmap back when asked: the picture drawn in it is let
// go, and another context draws on it (one painter per picture at a time).
TEST_F(Painting, APictureLetGoByOneContextIsDrawnOnByTheNext) {
    CBitmap picture;
    CDC first, second;
    first.CreateCompatibleDC(nullptr);
    second.CreateCompatibleDC(nullptr);
    picture.CreateCompatibleBitmap(first, 20, 10);
    CRect all(0, 0, 20, 10);
    const HBITMAP own = first.SelectBitmap(picture);
    ASSERT_NE(own, nullptr) << "the context's own bitmap";
    EXPECT_FALSE(DeleteObject(own)) << "the context's own bitmap is not the caller's";
    first.FillSolidRect(&all, RGB(255, 0, 0));
    EXPECT_EQ(first.SelectBitmap(own), static_cast<HBITMAP>(picture));
    const HBITMAP secondOwn = second.SelectBitmap(picture);
    second.FillSolidRect(&all, RGB(0, 0, 255));
    EXPECT_EQ(GetBitmapPixel(picture, 5, 5), RGB(0, 0, 255));
    second.SelectBitmap(secondOwn);
}

TEST_F(Painting, ImageListsSplitStripsAndDropTheMaskColour) {
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap strip;
    strip.CreateCompatibleBitmap(mem, 32, 16);
    HGDIOBJ old = mem.SelectBitmap(strip);
    CRect left(0, 0, 16, 16), right(16, 0, 32, 16);
    mem.FillSolidRect(&left, RGB(255, 0, 255));
    mem.FillSolidRect(&right, RGB(0, 0, 255));
    mem.SelectBitmap(old);
    CImageList il;
    ASSERT_TRUE(il.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1));
    EXPECT_EQ(il.Add(strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(il.GetImageCount(), 2);

    CBitmap target;
    target.CreateCompatibleBitmap(mem, 40, 20);
    old = mem.SelectBitmap(target);
    CRect all(0, 0, 40, 20);
    mem.FillSolidRect(&all, RGB(10, 20, 30));
    il.Draw(mem, 0, 0, 0, ILD_TRANSPARENT);
    il.Draw(mem, 1, 20, 0, ILD_TRANSPARENT);
    EXPECT_EQ(GetPixel(mem, 5, 5), RGB(10, 20, 30));  // masked out
    EXPECT_EQ(GetPixel(mem, 25, 5), RGB(0, 0, 255));
    mem.SelectBitmap(old);
}

}  // namespace
}  // namespace UiTest
