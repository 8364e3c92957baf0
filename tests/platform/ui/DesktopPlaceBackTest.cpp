// A window put away and given back comes back where it was, on an X desktop whose window
// manager reads a place asked for a window as its gravity says (north-west: the place of the
// frame's corner) and shows a window before it hangs the title bar over it: the program runs
// on an X server of its own (Xvfb, no window manager), and a second X client plays the
// window manager, with a frame of 1 pixel and a title bar of 22 drawn nowhere but told
// (_NET_FRAME_EXTENTS). The window the program placed by its frame's corner before it was
// framed (the toolkit then gives it north-west gravity) is let go where its frame was as it
// is hidden, as awesome does; shown again, it is first mapped there. The program asks for
// its place back then, as the frame's corner. One the program heard was let go there it
// places back itself while hidden (the toolkit then gives it static gravity): the window
// manager maps it where it is, its frame around it, as awesome does. A window the program
// placed anew while it was hidden (a box centred again on the dialog that raised it) is
// mapped there once, and stays where the window manager mapped it. Skipped only when no X
// server can be started.
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ConfigureAsAsked.h"
#include "UiTestSupport.h"
#include "XvfbEnvironment.h"
#include "platform/ui/Window.h"

namespace UiTest {
namespace {
namespace PlaceBack {

using VxTest::CXvfbEnvironment;

const auto* const kXvfbOfPlaces = ::testing::AddGlobalTestEnvironment(new CXvfbEnvironment);

constexpr int kBorder = 1, kTitleBar = 22;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// How the window manager maps a window of static gravity: where the window is, the frame
// around it, as ICCCM has it (awesome), or lower by its title bar, as fvwm maps one a few
// pixels below its place. A window of any other gravity has its frame's corner there.
enum class StaticMapping { InPlace, Lower };

// The window manager's part, on an X connection of its own. A window it frames has its
// frame's corner where it maps it, and the window below the title bar once that is hung.
class CFramingWindowManager {
public:
    explicit CFramingWindowManager(StaticMapping staticMapping)
        : m_connection(xcb_connect(CXvfbEnvironment::display.c_str(), nullptr)), m_staticMapping(staticMapping) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_extents = Atom("_NET_FRAME_EXTENTS");
        const xcb_atom_t supported = m_extents;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1,
                            &supported);
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        Sync();
    }
    ~CFramingWindowManager() {
        xcb_delete_property(m_connection, m_root, Atom("_NET_SUPPORTED"));
        Sync();
        xcb_disconnect(m_connection);
    }
    CFramingWindowManager(const CFramingWindowManager&) = delete;
    CFramingWindowManager& operator=(const CFramingWindowManager&) = delete;

    // Whether it tells a window it lets go where it left it (a configure notice sent to the
    // window), as a window manager may, or lets the program find out later or never.
    void TellWhereLetGo(bool tell) { m_tellWhereLetGo = tell; }

    // Carries out what the program asked for so far; the title bars hung where asked.
    void Answer(bool hangTitleBars) {
        Sync();
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection), &std::free}) {
            const std::uint8_t kind = event->response_type & 0x7F;
            if (kind == XCB_MAP_REQUEST) Manage(reinterpret_cast<const xcb_map_request_event_t*>(event.get())->window);
            if (kind == XCB_CONFIGURE_REQUEST) Configure(*reinterpret_cast<const xcb_configure_request_event_t*>(event.get()));
            // Withdrawn as the program hides it: the window goes where its frame was.
            if (kind == XCB_UNMAP_NOTIFY) {
                const xcb_window_t window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get())->window;
                if (const auto framed = m_frames.find(window); framed != m_frames.end()) {
                    xcb_reparent_window(m_connection, window, m_root, static_cast<std::int16_t>(framed->second.x),
                                        static_cast<std::int16_t>(framed->second.y));
                    if (m_tellWhereLetGo) Tell(window, framed->second.x, framed->second.y);
                    m_frames.erase(framed);
                }
            }
        }
        if (hangTitleBars)
            for (auto& [window, frame] : m_frames)
                if (!frame.titled) Title(window, frame);
        Sync();
    }
    // Where the X server has the window.
    bool Where(xcb_window_t window, int& x, int& y) {
        Reply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr),
            &std::free);
        if (!at) return false;
        x = at->dst_x;
        y = at->dst_y;
        return true;
    }

private:
    struct Frame {
        int x = 0, y = 0;  // its corner
        bool titled = false;
    };

    // Maps the window where it is, the title bar not hung yet: the frame's corner there, or
    // for a window of static gravity mapped in place, the frame around it.
    void Manage(xcb_window_t window) {
        int x = 0, y = 0;
        Where(window, x, y);
        const bool around = m_staticMapping == StaticMapping::InPlace && StaticGravity(window);
        m_frames[window] = Frame{x - (around ? kBorder : 0), y - (around ? kTitleBar : 0), false};
        const std::uint32_t extents[] = {kBorder, kBorder, kTitleBar, kBorder};  // left, right, top, bottom
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_extents, XCB_ATOM_CARDINAL, 32, 4, extents);
        xcb_map_window(m_connection, window);
    }
    void Title(xcb_window_t window, Frame& frame) {
        frame.titled = true;
        const std::uint32_t at[] = {static_cast<std::uint32_t>(frame.x + kBorder),
                                    static_cast<std::uint32_t>(frame.y + kTitleBar)};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    }
    // A window it does not frame gets what it asked for; a framed one has the place asked
    // for read as its gravity says, its size as asked.
    void Configure(const xcb_configure_request_event_t& request) {
        const auto framed = m_frames.find(request.window);
        if (framed == m_frames.end()) {
            ConfigureAsAsked(m_connection, request);
            return;
        }
        Frame& frame = framed->second;
        const bool byCorner = !StaticGravity(request.window);
        if (request.value_mask & XCB_CONFIG_WINDOW_X) frame.x = request.x - (byCorner ? 0 : kBorder);
        if (request.value_mask & XCB_CONFIG_WINDOW_Y) frame.y = request.y - (byCorner ? 0 : kTitleBar);
        const std::uint16_t sized = request.value_mask & (XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT);
        std::vector<std::uint32_t> size;
        if (sized & XCB_CONFIG_WINDOW_WIDTH) size.push_back(request.width);
        if (sized & XCB_CONFIG_WINDOW_HEIGHT) size.push_back(request.height);
        if (sized) xcb_configure_window(m_connection, request.window, sized, size.data());
        if (request.value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) Title(request.window, frame);
    }
    // A configure notice sent to the window: the place the window is at, its size unchanged.
    void Tell(xcb_window_t window, int x, int y) {
        Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr),
                                             &std::free);
        if (!size) return;
        xcb_configure_notify_event_t told{};
        told.response_type = XCB_CONFIGURE_NOTIFY;
        told.event = told.window = window;
        told.x = static_cast<std::int16_t>(x);
        told.y = static_cast<std::int16_t>(y);
        told.width = size->width;
        told.height = size->height;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&told));
    }
    bool StaticGravity(xcb_window_t window) {
        Reply<xcb_get_property_reply_t> hints(
            xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr),
            &std::free);
        if (!hints || hints->format != 32 || xcb_get_property_value_length(hints.get()) < 18 * 4) return false;
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(hints.get()));
        return (values[0] & (1u << 9)) && values[17] == XCB_GRAVITY_STATIC;
    }
    xcb_atom_t Atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    void Sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    const StaticMapping m_staticMapping;
    xcb_window_t m_root = 0;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
    std::map<xcb_window_t, Frame> m_frames;
    bool m_tellWhereLetGo = false;
};

xcb_window_t X(HWND top) { return static_cast<xcb_window_t>(Testing::NativeWindow(top)); }

// What the program asked of the X server so far has reached it.
void Flush() {
    xcb_connection_t* program = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
}

// The window manager answers while the program runs, until the condition holds.
bool AnswerUntil(CFramingWindowManager& manager, bool hangTitleBars, const std::function<bool()>& done) {
    return Testing::PumpUntil([&] {
        Flush();
        manager.Answer(hangTitleBars);
        return done();
    });
}

// Placed by its frame's corner before it was framed, shown, then hidden (the lock) and
// shown again three times: the window comes back each time where it was, not lower by the
// title bar.
TEST(DesktopPlaceBack, AWindowPlacedByItsFrameComesBackWhereItWasUnderAWindowManagerThatFramesItLate) {
    if (CXvfbEnvironment::display.empty()) GTEST_SKIP() << CXvfbEnvironment::why;
    CRecorderWindow screen, dialog;
    ASSERT_TRUE(screen.Create(0, CRect(200, 150, 600, 450), "screen", WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(dialog.Create(screen, CRect(20, 20, 220, 120), "dialog", WS_POPUP | WS_CAPTION));
    CFramingWindowManager manager(StaticMapping::InPlace);
    // A window it owns shown first (the statement before the trading screen) makes its X
    // window: placed then, it is placed by its frame's corner.
    ShowWindow(dialog, SW_SHOWNA);
    ASSERT_TRUE(AnswerUntil(manager, true, [&] { return Testing::ShownByDesktop(dialog); })) << "the dialog did not show";
    FitWindowToWorkArea(screen);
    ShowWindow(screen, SW_SHOW);
    ASSERT_TRUE(AnswerUntil(manager, true, [&] { return Testing::ShownByDesktop(screen); })) << "the screen did not show";
    // Framed, the program may place it once more with the frame's widths: where it is once
    // that is done (no move for longer than the program waits for a window manager).
    int x = -1, y = -1;
    QElapsedTimer still;
    still.start();
    ASSERT_TRUE(AnswerUntil(manager, true, [&] {
        int nowX = 0, nowY = 0;
        if (!manager.Where(X(screen), nowX, nowY)) return false;
        if (nowX != x || nowY != y) x = nowX, y = nowY, still.restart();
        return still.elapsed() > 400;
    })) << "the screen did not stay in its place";
    // Hidden, the program hears where the window manager let the window go or not (it may
    // hear it late, the window shown again meanwhile): the window comes back where it was.
    int round = 0;
    for (const bool told : {false, true, false}) {
        SCOPED_TRACE("shown again " + std::to_string(++round) + (told ? ", told where it was let go" : ""));
        manager.TellWhereLetGo(told);
        ShowWindow(screen, SW_HIDE);
        ASSERT_TRUE(AnswerUntil(manager, false, [&] { return !IsWindowVisible(screen); }));
        if (told) {
            RECT heard{};
            ASSERT_TRUE(Testing::PumpUntil([&] { return GetWindowRect(screen, &heard) && heard.left != x; }))
                << "the program did not hear where its window was let go";
        }
        Testing::Pump();
        ShowWindow(screen, SW_SHOWNA);
        // Shown before the title bar is hung: the program asks for its place meanwhile.
        ASSERT_TRUE(AnswerUntil(manager, false, [&] { return Testing::ShownByDesktop(screen); })) << "the screen did not show";
        Testing::Pump();
        ASSERT_TRUE(AnswerUntil(manager, true, [] { return true; }));
        Testing::Pump();
        int backX = 0, backY = 0;
        ASSERT_TRUE(AnswerUntil(manager, true,
                                [&] { return manager.Where(X(screen), backX, backY) && backX == x && backY == y; }))
            << "the screen was at " << x << "," << y << ", came back at " << backX << "," << backY;
    }
    dialog.DestroyWindow();
    screen.DestroyWindow();
    Testing::Pump();
}

// A box shown, hidden, placed anew while hidden and shown again is mapped where the window
// manager maps it (this one: lower by its title bar, as fvwm maps a window a few pixels
// below the place asked) and never moved after: a move once mapped would take it from
// under the pointer, and a desktop whose keyboard follows the pointer would give the
// keyboard to the window beneath it.
TEST(DesktopPlaceBack, ABoxPlacedAnewWhileHiddenIsMappedWhereItIsShownAndNeverMovedAfter) {
    if (CXvfbEnvironment::display.empty()) GTEST_SKIP() << CXvfbEnvironment::why;
    CRecorderWindow box;
    ASSERT_TRUE(box.Create(0, CRect(300, 200, 500, 300), "box", WS_POPUP | WS_CAPTION));
    CFramingWindowManager manager(StaticMapping::Lower);
    ShowWindow(box, SW_SHOWNA);
    ASSERT_TRUE(AnswerUntil(manager, true, [&] { return Testing::ShownByDesktop(box); })) << "the box did not show";
    ShowWindow(box, SW_HIDE);
    ASSERT_TRUE(AnswerUntil(manager, true, [&] { return !IsWindowVisible(box); }));
    Testing::Pump();
    constexpr int kNewX = 340, kNewY = 260;
    SetWindowPos(box, 0, kNewX, kNewY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(box, SW_SHOWNA);
    ASSERT_TRUE(AnswerUntil(manager, true, [&] { return Testing::ShownByDesktop(box); })) << "the box did not show again";
    // Where this window manager maps a window placed by its own corner.
    const int mappedX = kNewX + kBorder, mappedY = kNewY + kTitleBar;
    int x = 0, y = 0;
    bool moved = false;
    QElapsedTimer shown;
    shown.start();
    // Longer than the program waits for a window manager's answer to what it asked.
    ASSERT_TRUE(AnswerUntil(manager, true, [&] {
        if (!manager.Where(X(box), x, y)) return false;
        moved = moved || x != mappedX || y != mappedY;
        return moved || shown.elapsed() > 800;
    }));
    EXPECT_FALSE(moved) << "the box was mapped at " << mappedX << "," << mappedY << ", then moved to " << x << "," << y;
    box.DestroyWindow();
    Testing::Pump();
}

}  // namespace PlaceBack
}  // namespace
}  // namespace UiTest
