// Shared pieces of the skin library's tests: the application and a private program
// folder, skins built in code with pictures written at run time, a window that records
// what it receives, and tasks run from inside a nested loop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFolder.h"
#include "TaskWindow.h"
#include "TestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/SkinElement.h"

namespace SkinTest {

using namespace Platform;

// The program folder of the test process, as a text.
inline const std::string& ProgramFolder() {
    static const std::string path = VxTest::ProgramFolder().path.string();
    return path;
}

// Writes a PNG of the size whose pixels come from `color(x, y)` into the program folder;
// returns its path relative to that folder.
inline std::string WritePicture(const std::string& name, int width, int height,
                                const std::function<COLORREF(int, int)>& color) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = color(x, y);
            pixels[static_cast<std::size_t>(y * width + x)] =
                0xFF000000u | static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
                GetBValue(c);
        }
    }
    HBITMAP bmp = CreateBitmap32(width, height, pixels.data());
    EXPECT_TRUE(SaveBitmapFile(bmp, ProgramFolder() + "/" + name));
    DeleteObject(bmp);
    return name;
}

// Rests the pointer on a window, as it is when the user clicks it (a soft keyboard
// closes when the pointer is away from it and its owner).
inline void PointAt(HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    SetCursorPos(rc.left + 5, rc.top + 5);
}

// Values of a skin element set in code.
inline void SetColor(Skin::CSkinElement& e, const std::string& name, COLORREF c) { e.m_Colors[name] = c; }
inline void SetInt(Skin::CSkinElement& e, const std::string& name, int v) { e.m_Ints[name] = v; }
inline void SetPoint(Skin::CSkinElement& e, const std::string& name, int x, int y) { e.m_Points[name] = {x, y}; }
inline void SetBrush(Skin::CSkinElement& e, const std::string& name, COLORREF c) {
    e.m_Brushes[name] = std::make_shared<const Skin::CSkinItemBrush>(Skin::CSkinItemBrush{c});
}
inline void SetFont(Skin::CSkinElement& e, const std::string& name, int height, int weight = 400) {
    Skin::CSkinItemFont f;
    f.height = height;
    f.face = "宋体";
    f.weight = weight;
    f.charSet = 134;
    e.m_Fonts[name] = std::make_shared<const Skin::CSkinItemFont>(f);
}
inline void SetBitmap(Skin::CSkinElement& e, const std::string& name, const std::string& path) {
    e.m_Bitmaps[name] = std::make_shared<const Skin::CSkinItemBitmap>(Skin::CSkinItemBitmap{path});
}
inline void SetImageList(Skin::CSkinElement& e, const std::string& name, const std::string& path, int count) {
    Skin::CSkinItemImageList l;
    l.path = path;
    l.count = count;
    e.m_ImageLists[name] = std::make_shared<const Skin::CSkinItemImageList>(l);
}
inline Skin::CSkinElement& Child(Skin::CSkinElement& parent, const std::string& name) {
    auto& slot = parent.m_Children[name];
    if (!slot) slot = std::make_shared<Skin::CSkinElement>();
    return *slot;
}

// A window that records every message and answers what its handler says (0 by default).
class CRecorder : public CWindowImpl<CRecorder> {
public:
    DECLARE_WND_CLASS("VxSkinTestRecorder")
    struct Entry {
        UINT msg;
        WPARAM w;
        LPARAM l;
    };

    BEGIN_MSG_MAP(CRecorder)
        MESSAGE_RANGE_HANDLER(0, 0xFFFF, OnAny)
    END_MSG_MAP()

    LRESULT OnAny(UINT msg, WPARAM w, LPARAM l, BOOL& handled) {
        log.push_back(Entry{msg, w, l});
        if (msg == WM_NOTIFY && l) notifyCodes.push_back(reinterpret_cast<NMHDR*>(l)->code);
        if (answer) {
            LRESULT r = 0;
            if (answer(msg, w, l, r)) return r;
        }
        if (reflect && (msg == WM_COMMAND || msg == WM_DRAWITEM)) {
            BOOL reflected = TRUE;
            LRESULT r = ReflectNotifications(msg, w, l, reflected);
            if (reflected) return r;
        }
        handled = FALSE;
        return 0;
    }
    std::vector<Entry> Of(UINT msg) const {
        std::vector<Entry> out;
        for (const Entry& e : log) {
            if (e.msg == msg) out.push_back(e);
        }
        return out;
    }
    int Count(UINT msg) const { return static_cast<int>(Of(msg).size()); }

    std::vector<Entry> log;
    std::vector<UINT> notifyCodes;
    bool reflect = false;
    // Answers a message itself when it returns true.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> answer;
};

using VxTest::CTaskWindow;

// Sets up the application, the program folder and an empty skin root for each test.
class SkinFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramFolder();
        ASSERT_TRUE(InitUiApplication());
        CConfig::GetInstance();  // roots the settings' skin once; the tests replace it
        saved_ = Skin::g_pSkinRoot;
        Skin::g_pSkinRoot = &skin;
    }
    void TearDown() override {
        Testing::Pump();
        Skin::g_pSkinRoot = saved_;
    }

    Skin::CSkinElement skin;

private:
    Skin::CSkinElement* saved_ = nullptr;
};

}  // namespace SkinTest
