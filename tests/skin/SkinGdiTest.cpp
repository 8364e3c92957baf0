// Graphics objects made from skin items: font fields, pictures from the program folder,
// image lists cut into images, and objects freed once their items are gone.
#include "skin/SkinGdi.h"

#include "SkinTestSupport.h"

namespace SkinTest {
namespace {

using SkinGdi = SkinFixture;

// The packed italic value 257 is 256 + 1: the 1 sets lfItalic, the 256 sets lfUnderline, and
// nothing is left for lfStrikeOut. The precision, quality and pitch fields are not set here, so
// they show the item's defaults.
TEST_F(SkinGdi, FontFieldsFollowTheSkinItem) {
    Skin::CSkinItemFont f;
    f.height = -14;
    f.face = "微软雅黑";
    f.weight = 700;
    f.italic = 257;  // italic and underlined
    f.charSet = 134;
    LOGFONT lf = Skin::MakeLogFont(f);
    EXPECT_EQ(-14, lf.lfHeight);
    EXPECT_EQ(700, lf.lfWeight);
    EXPECT_EQ(1, lf.lfItalic);
    EXPECT_EQ(1, lf.lfUnderline);
    EXPECT_EQ(0, lf.lfStrikeOut);
    EXPECT_EQ(134, lf.lfCharSet);
    EXPECT_EQ(3, lf.lfOutPrecision);
    EXPECT_EQ(2, lf.lfClipPrecision);
    EXPECT_EQ(1, lf.lfQuality);
    EXPECT_EQ(0x22, lf.lfPitchAndFamily);
    EXPECT_EQ("微软雅黑", lf.lfFaceName);

    f.face = std::string(40, 'A');
    // A LOGFONT face name has room for 32 characters with its terminator, so 40 are cut to 31.
    EXPECT_EQ(31u, Skin::MakeLogFont(f).lfFaceName.size());
}

TEST_F(SkinGdi, PicturesAndImageListsComeFromTheProgramFolder) {
    std::string strip = WritePicture("gdi_strip.png", 64, 10, [](int x, int) { return x < 16 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    SetBitmap(skin, "pic", strip);
    // The item itself is present in the skin. What fails is loading its file, and the look-up must
    // report that as a miss.
    SetBitmap(skin, "missing", "no/such.png");
    SetImageList(skin, "list", strip, 4);

    HBITMAP bmp = nullptr;
    ASSERT_TRUE(Skin::FindBitmap(&skin, "pic", bmp));
    SIZE size;
    ASSERT_TRUE(GetBitmapSize(bmp, &size));
    EXPECT_EQ(64, size.cx);
    HBITMAP again = nullptr;
    Skin::FindBitmap(&skin, "pic", again);
    // Every caller gets the same handle, so one that deleted it would break the others.
    EXPECT_EQ(bmp, again) << "made once, then handed out";

    // A marker that is only compared, never used as a bitmap: it shows that a failed look-up
    // leaves the argument alone.
    HBITMAP untouched = reinterpret_cast<HBITMAP>(0x1);
    EXPECT_FALSE(Skin::FindBitmap(&skin, "missing", untouched));
    EXPECT_EQ(reinterpret_cast<HBITMAP>(0x1), untouched);

    HIMAGELIST list = nullptr;
    ASSERT_TRUE(Skin::FindImageList(&skin, "list", list));
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    // The strip is 64 wide and holds 4 images, so each is 64 / 4 = 16 wide and keeps the full
    // height of 10.
    EXPECT_EQ(16, cx);
    EXPECT_EQ(10, cy);
    EXPECT_EQ(4, ImageList_GetImageCount(list));
}

TEST_F(SkinGdi, LookUpsAcrossElementsTakeTheFirstHit) {
    Skin::CSkinElement own, dialog, kind;
    SetBrush(kind, "bgbrush", RGB(1, 2, 3));
    SetColor(dialog, "textcolor", RGB(9, 9, 9));
    SetColor(kind, "textcolor", RGB(7, 7, 7));
    HBRUSH b = nullptr;
    // An empty element and a null one are both passed over before kind supplies the brush.
    EXPECT_TRUE(Skin::FindBrushInElements(&own, "bgbrush", b, nullptr, &kind));
    COLORREF c = 0;
    EXPECT_TRUE(Skin::FindColorInElements(&own, "textcolor", c, &dialog, &kind));
    // Both dialog and kind have this colour; dialog comes earlier in the argument list, so its
    // value is used.
    EXPECT_EQ(RGB(9, 9, 9), c);
    HFONT f = nullptr;
    EXPECT_FALSE(Skin::FindFontInElements(nullptr, "textfont", f, &dialog, nullptr));
}

TEST_F(SkinGdi, ObjectsOfReplacedItemsAreFreed) {
    // The count covers the whole process, so objects left from earlier tests may be in it.
    const std::size_t before = Skin::SkinGraphicsCount();
    {
        // The element holds its items, so leaving this scope destroys them. The graphics objects
        // must not keep the items alive, or they could never be recognised as stale.
        Skin::CSkinElement temporary;
        for (int i = 0; i < 100; ++i) {
            SetBrush(temporary, "b" + std::to_string(i), RGB(i, 0, 0));
            HBRUSH b = nullptr;
            ASSERT_TRUE(Skin::FindBrush(&temporary, "b" + std::to_string(i), b));
        }
        // Compared with 100 and not before + 100, since these look-ups may themselves free older
        // leftovers.
        EXPECT_GE(Skin::SkinGraphicsCount(), 100u);
    }
    // Later look-ups free the objects whose items are gone.
    for (int i = 0; i < 70; ++i) {
        SetBrush(skin, "n" + std::to_string(i), RGB(0, i, 0));
        HBRUSH b = nullptr;
        ASSERT_TRUE(Skin::FindBrush(&skin, "n" + std::to_string(i), b));
    }
    // Without any freeing the count would reach before + 170, so this bound holds only if at least
    // 100 objects went. The lower bound checks that the 70 brushes still held by skin were spared.
    EXPECT_LE(Skin::SkinGraphicsCount(), before + 70);
    EXPECT_GE(Skin::SkinGraphicsCount(), 70u);
}

}  // namespace
}  // namespace SkinTest
