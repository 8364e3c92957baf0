// Menus, message boxes and common dialogs answered by test hooks, the menu bar,
// sound requests, and opening files or addresses.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "UiTestSupport.h"

#include "ScopedEnv.h"
#include "SoundRecorder.h"
#include "TempDir.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"

namespace UiTest {
namespace {

// Runs the UI layer's menus, dialogs, sounds, openers, tray icons and locale helpers against an
// owner window that records its messages. Test hooks stand in for the user: a call that would wait
// for an answer passes its request to the hook, and the hook's return value becomes the call's
// result. Tests then check that result and, where a service also sends messages, what the owner
// recorded. Hooks and the sound player are set through free functions rather than on the window,
// so a test's settings must be undone before the next one.
class Shell : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(owner.Create(0, CRect(50, 50, 350, 250), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    }
    // Also runs when an ASSERT ended the test early. Several hooks capture the test body's locals
    // by reference, and those are gone by now, so the hooks are cleared before destroying the
    // window or pumping can run more code.
    void TearDown() override {
        SetMenuTestHook(nullptr);
        SetMessageBoxTestHook(nullptr);
        SetCommonDialogTestHook(nullptr);
        SetShellExecuteTestHook(nullptr);
        if (owner.IsWindow()) owner.DestroyWindow();
        UiFixture::TearDown();
    }
    CRecorderWindow owner;
};

TEST_F(Shell, PopupMenusAreBuiltInspectedAndAnsweredByTheHook) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 1001, "撤单(&C)\tDel");
    menu.AppendMenu(MF_SEPARATOR);
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 1101, "按对手价改单");
    sub.AppendMenu(MF_STRING | MF_GRAYED, 1102, "按最新价改单");
    // Detach gives up sub's handle, so the popup belongs to the parent menu alone. With MF_POPUP
    // the ID argument carries that handle instead of a command.
    menu.AppendMenu(MF_POPUP, sub.Detach(), "改单");
    menu.CheckMenuItem(1001, MF_CHECKED);
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    // 1101 sits in the submenu: lookup by command searches nested popups, while lookup by position
    // sees one level.
    EXPECT_EQ(menu.GetMenuString(1101, MF_BYCOMMAND), "按对手价改单");
    EXPECT_TRUE(menu.GetMenuState(1102, MF_BYCOMMAND) & MF_GRAYED);

    std::vector<std::string> seen;
    // The hook's return value is the command chosen; 0 means the menu was dismissed.
    SetMenuTestHook([&](HMENU m, HWND o) -> UINT {
        EXPECT_EQ(o, owner.m_hWnd);
        for (int i = 0; i < GetMenuItemCount(m); ++i) seen.push_back(GetMenuString(m, static_cast<UINT>(i), MF_BYPOSITION));
        EXPECT_TRUE(GetMenuState(m, 1001, MF_BYCOMMAND) & MF_CHECKED);
        return 1101;
    });
    // TPM_RETURNCMD makes the return value the command itself, here an item of the submenu.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, owner), 1101);
    EXPECT_EQ(seen, (std::vector<std::string>{"撤单(&C)\tDel", "", "改单"}));
    EXPECT_NE(owner.Last(WM_INITMENUPOPUP), nullptr);

    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND.
    EXPECT_TRUE(menu.TrackPopupMenu(0, 100, 100, owner));
    // The command may still be queued when TrackPopupMenu returns, so messages are pumped until it
    // reaches the owner.
    ASSERT_TRUE(Testing::PumpUntil([&] { return owner.Last(WM_COMMAND) != nullptr; }));
    EXPECT_EQ(LOWORD(owner.Last(WM_COMMAND)->w), 1101);
    SetMenuTestHook([](HMENU, HWND) -> UINT { return 0; });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, owner), 0);

    EXPECT_TRUE(menu.DeleteMenu(2, MF_BYPOSITION));
    EXPECT_EQ(menu.GetMenuItemCount(), 2);
    // Deleting the popup item at position 2 takes its submenu's commands along. Not found is all
    // bits set, so testing a single flag such as MF_GRAYED would wrongly succeed; compare with -1
    // first.
    EXPECT_EQ(menu.GetMenuState(1101, MF_BYCOMMAND), static_cast<UINT>(-1));
}

// A menu bar's popup opened by the keyboard marks its first item (past separators and
// grayed items), so Enter at once chooses it; opened by the mouse it marks none.
TEST_F(Shell, AMenuBarPopupOpenedByTheKeyboardMarksItsFirstItem) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 3001, "保证金监控中心");
    menu.AppendMenu(MF_STRING, 3002, "查历史结算单");
    menu.AppendMenu(MF_STRING, 3003, "退出(&Q)");
    for (const bool byKeys : {true, false}) {
        bool pressed = false;
        // Arranged beforehand because TrackMenuBarPopup returns only once the popup has closed.
        // The callback closes a popup that Enter left open; otherwise the mouse case would hang.
        Testing::PressKeysInPopupMenus({{VK_RETURN, 0}}, [&](bool ok) {
            pressed = ok;
            Testing::CloseOpenPopup();  // when Enter chose nothing
        });
        int step = 0;
        // By keyboard the mark skips the separator and the grayed 3001 and lands on 3002, which
        // Enter chooses. By mouse nothing is marked, so Enter does nothing and closing yields 0.
        EXPECT_EQ(TrackMenuBarPopup(menu, 100, 100, owner, &step, byKeys), byKeys ? 3002u : 0u) << byKeys;
        EXPECT_TRUE(pressed);
    }

    // Typed ahead: Down and Enter already wait when the popup opens. Down goes on from the
    // marked first item, so Enter chooses the item below it, not the first.
    QTimer::singleShot(0, qApp, [] {
        for (int key : {Qt::Key_Down, Qt::Key_Return}) {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(type, key, Qt::NoModifier);
                // The popup is looked up again for each event, since the Return press may already
                // have closed it; the release then has no target and is dropped.
                if (QWidget* open = QApplication::activePopupWidget()) QApplication::sendEvent(open, &e);
            }
        }
    });
    // A single-shot timer with a context object is dropped when that object dies, so the fallback
    // cannot fire later and close another test's popup.
    QObject guard;  // takes the fallback with it
    QTimer::singleShot(5000, &guard, [] { Testing::CloseOpenPopup(); });  // when the keys found no menu
    int step = 0;
    EXPECT_EQ(TrackMenuBarPopup(menu, 100, 100, owner, &step, true), 3003u);
}

TEST_F(Shell, AMenuBarTakesRoomFromTheClientArea) {
    RECT before;
    owner.GetClientRect(&before);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 2001, "退出");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "系统");
    ASSERT_TRUE(SetMenu(owner, bar));
    RECT after;
    owner.GetClientRect(&after);
    EXPECT_LT(after.bottom, before.bottom);
    EXPECT_EQ(after.right, before.right);
    // WM_SIZE carries the client height in its high word, so the owner must have been told the
    // height left below the bar.
    EXPECT_EQ(HIWORD(owner.Last(WM_SIZE)->l), after.bottom);
    EXPECT_EQ(GetMenu(owner), bar);
}

TEST_F(Shell, MessageBoxesAreAnsweredByTheHook) {
    std::string text, caption;
    UINT type = 0;
    SetMessageBoxTestHook([&](const std::string& t, const std::string& c, UINT ty) {
        text = t, caption = c, type = ty;
        return IDYES;
    });
    EXPECT_EQ(MessageBox(owner, "确定要退出吗？", "注意", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(text, "确定要退出吗？");
    EXPECT_EQ(caption, "注意");
    EXPECT_EQ(type, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(Shell, CommonDialogsAreAnsweredByTheHook) {
    // The hook fills in the structure that belongs to the request's kind and returns true for OK.
    // False counts as cancel, which is how the font dialog below ends in IDCANCEL.
    SetCommonDialogTestHook([](CommonDialogRequest& r) {
        switch (r.kind) {
        case CommonDialogRequest::SaveFile: r.file->file = "/tmp/委托.csv"; return true;
        case CommonDialogRequest::Color: r.color->rgbResult = RGB(1, 2, 3); return true;
        default: return false;
        }
    });
    CFileDialog save(FALSE, "csv", "委托_240101.csv", OFN_OVERWRITEPROMPT, "CSV 文件 (*.csv)|*.csv|", owner);
    EXPECT_EQ(save.DoModal(), IDOK);
    // The path is the hook's answer, not the file name suggested to the constructor.
    EXPECT_EQ(save.GetPathName(), "/tmp/委托.csv");
    CColorDialog color(RGB(9, 9, 9));
    EXPECT_EQ(color.DoModal(owner), IDOK);
    EXPECT_EQ(color.GetColor(), RGB(1, 2, 3));
    CFontDialog font;
    EXPECT_EQ(font.DoModal(owner), IDCANCEL);
}

TEST_F(Shell, SoundsGoToThePlayerInUse) {
    auto recorder = std::make_shared<CSoundRecorder>();
    SetSoundPlayer(recorder);
    EXPECT_TRUE(PlaySound("sounds/trade.wav", SND_FILENAME | SND_ASYNC));
    EXPECT_TRUE(Beep(1000, 50));
    EXPECT_FALSE(Beep(5, 50));  // outside the audible range
    EXPECT_TRUE(PlaySound("", SND_PURGE));
    auto events = recorder->Events();
    // Four calls leave three events: the 5 Hz beep is refused before it reaches the player.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, CSoundRecorder::Event::Wave);
    EXPECT_EQ(events[0].path, "sounds/trade.wav");
    EXPECT_EQ(events[1].kind, CSoundRecorder::Event::Tone);
    EXPECT_EQ(events[1].frequency, 1000u);
    EXPECT_EQ(events[2].kind, CSoundRecorder::Event::Stop);
    // The system player is put back so that later sounds don't go to this test's recorder. It must
    // report a missing file at the call itself, even with SND_ASYNC.
    SetSoundPlayer(MakeSystemSoundPlayer());
    EXPECT_FALSE(PlaySound("/no/such/sound.wav", SND_ASYNC));
}

// Tones are written to, and played from, this user's private temporary folder; a file of
// the shared temporary folder (where anyone may put one) is never played.
TEST(SystemSound, TonesArePlayedFromTheUsersPrivateTemporaryFolder) {
    VxTest::TempDir tmp, bin;
    VxTest::ScopedEnv tmpdir("TMPDIR", tmp.path.string());
    const std::string played = bin / "played";
    WriteFileAtomic(bin / "aplay", "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\necho \"$last\" >> " + played + "\n", nullptr,
                    0755);
    VxTest::ScopedEnv path("PATH", bin.path.string() + ":" + std::getenv("PATH"));
    const std::string shared = tmp / ("vxtone_440_20_" + std::to_string(::getuid()) + ".wav");
    const std::string planted = tmp / "vxtone_440_20.wav";
    // Decoys with tone-like names lie directly in the shared folder; the log and the RIFF check
    // below show that neither was used.
    for (const std::string& f : {shared, planted}) WriteFileAtomic(f, "not the tone", nullptr, 0644);

    const std::string tone = ToneFilePath(440, 20);
    // For user 1000 this is vxterminal-1000/vxtone_440_20.wav under TMPDIR: frequency, then
    // duration.
    EXPECT_EQ(tone, tmp / ("vxterminal-" + std::to_string(::getuid()) + "/vxtone_440_20.wav"));
    MakeSystemSoundPlayer()->Beep(440, 20);
    std::string log, bytes;
    // Read straight after Beep with no waiting, so the test relies on the player having finished
    // when Beep returns.
    ASSERT_TRUE(ReadWholeFile(played, log));
    EXPECT_EQ(log, tone + "\n");
    ASSERT_TRUE(ReadWholeFile(tone, bytes));
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    struct stat st {};
    ASSERT_EQ(::stat(std::filesystem::path(tone).parent_path().c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: access for the owner and nobody
    // else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(Shell, OpeningReportsMissingFilesAndUnknownVerbs) {
    EXPECT_EQ(ShellExecute(owner, "open", "/no/such/file.html", "", "", SW_SHOWNORMAL), SE_ERR_FNF);
    VxTest::TempDir dir;
    // The folder exists, so the error comes from the verb and not from a missing file.
    EXPECT_EQ(ShellExecute(owner, "explore", dir.path.string(), "", "", SW_SHOWNORMAL), SE_ERR_NOASSOC);
    std::string file;
    // Set only after the two calls above, which have to take the real path. By the ShellExecute
    // convention results above 32 mean success, so 42 merely stands for one.
    SetShellExecuteTestHook([&](const std::string& verb, const std::string& f, const std::string&) -> INT_PTR {
        file = f;
        return verb == "open" ? 42 : SE_ERR_NOASSOC;
    });
    EXPECT_GT(ShellExecute(owner, "open", "https://example.com/?a=1&b=2", "", "", SW_SHOWNORMAL), 32);
    EXPECT_EQ(file, "https://example.com/?a=1&b=2");
    EXPECT_EQ(RegisterWindowMessage("WM_TRAYICON"), RegisterWindowMessage("WM_TRAYICON"));
    EXPECT_NE(RegisterWindowMessage("WM_TRAYICON"), RegisterWindowMessage("OTHER"));
}

TEST_F(Shell, TrayIconsAreRememberedWhetherOrNotTheDesktopHasATray) {
    NOTIFYICONDATA nid;
    nid.hWnd = owner;
    nid.uID = 1;
    nid.uFlags = NIF_MESSAGE | NIF_TIP;
    nid.uCallbackMessage = RegisterWindowMessage("WM_TRAYICON");
    nid.szTip = "期货交易终端";
    // The result goes unchecked because it depends on the desktop having a tray. The repeated add
    // and delete below must fail either way, as the layer keeps its own record of icons.
    Shell_NotifyIcon(NIM_ADD, &nid);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));  // already there
    nid.szTip = "已锁定";
    Shell_NotifyIcon(NIM_MODIFY, &nid);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
}

TEST_F(Shell, MonitorsAndChineseDateFormats) {
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_GT(work.right - work.left, 0);
    MONITORINFO mi;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &mi));
    EXPECT_TRUE(mi.dwFlags & MONITORINFOF_PRIMARY);
    // The point lies far outside the screens: DEFAULTTONULL gives null, DEFAULTTONEAREST still
    // finds a monitor.
    EXPECT_EQ(MonitorFromPoint(POINT{-50000, -50000}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_NE(MonitorFromPoint(POINT{-50000, -50000}, MONITOR_DEFAULTTONEAREST), nullptr);

    SYSTEMTIME st;
    st.wYear = 2024, st.wMonth = 3, st.wDay = 5, st.wHour = 21, st.wMinute = 7, st.wSecond = 9;
    EXPECT_EQ(GetDateFormat(DATE_SHORTDATE, st), "2024/3/5");
    EXPECT_EQ(GetDateFormat(DATE_LONGDATE, st), "2024年3月5日");
    EXPECT_EQ(GetDateFormat(0, st, "yyyy-MM-dd"), "2024-03-05");
    EXPECT_EQ(GetTimeFormat(0, st), "21:07:09");
    EXPECT_EQ(GetTimeFormat(TIME_NOSECONDS, st), "21:07");
    // hh is the 12-hour clock, so 21 becomes 09, and tt adds the Chinese afternoon mark.
    EXPECT_EQ(GetTimeFormat(0, st, "hh:mm tt"), "09:07 下午");
    st.wMonth = 13;
    // An invalid date, here month 13, formats to an empty string.
    EXPECT_EQ(GetDateFormat(0, st), "");
}

// The desktop's language as gettext reads the environment, and Qt's own controls in
// Chinese once its translations are loaded.
TEST_F(Shell, DesktopLanguageAndQtsOwnTextsInChinese) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* expected;
    };
    // The first non-empty of LC_ALL, LC_MESSAGES and LANG decides, without its encoding suffix.
    // LANGUAGE then overrides it with its first entry, so en_US.UTF-8 with zh_CN:en gives zh_CN.
    // It is ignored when the locale is C or unset: LC_ALL=C with LANGUAGE=zh_CN gives an empty
    // string.
    const Case cases[] = {
        {"", "", "zh_CN.UTF-8", "", "zh_CN"},     {"", "", "en_US.UTF-8", "", "en_US"},
        {"zh_TW.UTF-8", "", "en_US", "", "zh_TW"}, {"", "zh_CN", "en_US", "", "zh_CN"},
        {"", "", "en_US.UTF-8", "zh_CN:en", "zh_CN"}, {"C", "", "zh_CN", "zh_CN", ""},
        {"", "", "C.UTF-8", "", ""},               {"", "", "", "zh_CN", ""},
    };
    for (const Case& c : cases) {
        // All four variables are set for every case, so the language of the machine running the
        // test has no influence.
        VxTest::ScopedEnv lcAll("LC_ALL", c.lcAll);
        VxTest::ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        VxTest::ScopedEnv lang("LANG", c.lang);
        VxTest::ScopedEnv language("LANGUAGE", c.language);
        EXPECT_EQ(DesktopLanguage(), c.expected) << c.lcAll << "|" << c.lcMessages << "|" << c.lang << "|" << c.language;
    }

    CEdit edit;
    ASSERT_TRUE(edit.Create(owner, CRect(10, 10, 200, 34), "价格", WS_VISIBLE));
    EXPECT_FALSE(LoadQtTranslations("xx_YY"));
    EXPECT_FALSE(LoadQtTranslations(""));
    ASSERT_TRUE(LoadQtTranslations("zh_CN")) << "Qt's Chinese translations (qt6-translations-l10n) are installed";
    const std::vector<std::string> texts = Testing::EditContextMenuTexts(edit);
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : texts) {
        // In UTF-8 every byte of a Chinese character is 0x80 or above. One such byte is enough,
        // since a text may also hold ASCII. The cast matters where char is signed: such bytes
        // would be negative and never pass.
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
            << text << " is not Chinese";
    }
}

}  // namespace
}  // namespace UiTest
