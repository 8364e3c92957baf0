// The shell's pieces that need no pane: the lock screen with its idle check and
// password, the configuration snapshots (saved atomically, loaded by group, a broken
// file refused and kept aside), the updater hand-over's files, and the generic input
// dialog.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "AppTestSupport.h"
#include "ProgramFolder.h"
#include "app/shell/AutoLock.h"
#include "app/shell/ConfigSnapshots.h"
#include "app/shell/GeneralInputDlg.h"
#include "app/shell/UpgradeHandOver.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/Folders.h"

namespace AppTest {
namespace {

namespace fs = std::filesystem;

// Base of the tests that show windows or dialogs. Dialogs are driven by hooks set through free
// functions, and a hook stays in place until it is replaced, so every test leaves the cleaning to
// TearDown.
class ShellUi : public UiFixture {
protected:
    static void SetUpTestSuite() {
        InitUiApplication();
        // The templates are read from the source tree, so the dialogs under test have the layout
        // kept in resources/ui/dialogs.
        AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/resources/ui/dialogs");
    }
    // The hooks hold references to locals of the test body, which are gone by the time this runs.
    // They are removed before the base class tears down, so nothing it does can call into a dead
    // stack frame.
    void TearDown() override {
        SetModalDialogHook(nullptr);
        SetMessageBoxTestHook(nullptr);
        SetCommonDialogTestHook(nullptr);
        UiFixture::TearDown();
    }
    // The texts in the order the boxes came up. Captions and box types are not kept, and a test
    // with several stages has to clear the list itself.
    std::vector<std::string> boxes;
    // Every box gets the same answer until the next call. The answer is copied into the hook, but
    // the list is reached through this, so the hook must not outlive the fixture.
    void RecordBoxes(int answer = IDOK) {
        SetMessageBoxTestHook([this, answer](const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return answer;
        });
    }
};

// ---- lock screen ---------------------------------------------------------------------------

TEST(ScreenLockIdle, LimitIsTakenModuloTheTickCounterWrap) {
    // Ticks are in milliseconds and the limit is in seconds; locks is the verdict expected for the
    // three.
    struct Case {
        DWORD now, last;
        int seconds;
        bool locks;
    };
    // Exactly 60000 ms is not yet past a 60 s limit, 61000 is. Across the wrap, 0x00001000 -
    // 0xFFFF0000 is 0x11000, or 69632 ms, and locks, while 0x00000100 - 0xFFFFFF00 is only 512 ms.
    // A limit of zero or less turns the check off. In the last row the unsigned difference would
    // be huge, so it has to be recognised as negative (-199000).
    const Case cases[] = {
        {61000, 0, 60, true},         {60000, 0, 60, false},     {0x00001000, 0xFFFF0000u, 60, true},
        {0x00000100, 0xFFFFFF00u, 60, false}, {100000, 0, 0, false}, {100000, 0, -5, false},
        {1000, 200000, 60, false},  // a tick from "the future" is no idleness
    };
    for (const Case& c : cases)
        EXPECT_EQ(CScreenLock::IsIdleLimitPassed(c.now, c.last, c.seconds), c.locks) << c.now << " " << c.last;
}

// Runs a whole lock from the idle timer to the right password, then the case where the timer must
// not lock. The callbacks only record, so the order of hiding, locking and showing again can be
// compared afterwards.
TEST_F(ShellUi, LockUnlocksOnlyWithTheLoginPassword) {
    CHostWindow frame;
    frame.CreateShown(400, 300);
    CScreenLock lock;
    std::vector<int> shows;
    std::vector<bool> popFrame;
    lock.m_fnShowFrame = [&](int cmd) { shows.push_back(cmd); };
    lock.m_fnSetLocked = [&](bool locked) { popFrame.push_back(locked); };
    lock.m_fnIsPassword = [](const std::string& typed) { return typed == "135790"; };
    RecordBoxes();

    bool frameDisabledWhileLocked = false, secondLockRefused = false;
    std::string leftAfterWrong = "?";
    // The hook runs while the lock dialog is open inside OnTimer, the only time the locked state
    // can be seen. It stores what it finds in locals, which are checked once the lock has ended.
    SetModalDialogHook([&](HWND dlg) {
        frameDisabledWhileLocked = !IsWindowEnabled(frame);
        // A timer tick may come while the lock is already up; a second Lock must return false
        // instead of opening another dialog.
        secondLockRefused = !lock.Lock(frame);
        HWND ok = GetDlgItem(dlg, IDOK);
        // The password control is a container, and keys must go to the edit that is its first
        // child.
        HWND edit = GetWindow(GetDlgItem(dlg, CDialogAutoLock::IDC_LOCK_PASSWORD), GW_CHILD);
        Testing::PressKey(edit, VK_ESCAPE);  // nothing ends the lock but the password
        Testing::ClickCenter(ok);            // empty input
        // All but the last digit of the password, so a match on the beginning alone would show up
        // as an early unlock.
        Testing::TypeText(edit, "13579");
        Testing::ClickCenter(ok);            // wrong: the field is emptied
        leftAfterWrong = GetWindowText(edit);
        // This works only because the field was emptied. With the wrong text left in it, the
        // content would be 13579135790 and the dialog would stay open.
        Testing::TypeText(edit, "135790");
        Testing::ClickCenter(ok);
    });
    // One second more than the limit of 60 passed below. OnTimer returns only after the dialog has
    // closed, so the checks that follow see the unlocked state.
    DWORD last = GetTickCount() - 61000;
    lock.OnTimer(last, GetTickCount(), 60, true, frame);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(frameDisabledWhileLocked);
    EXPECT_TRUE(secondLockRefused);
    EXPECT_EQ(leftAfterWrong, "");
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(boxes, (std::vector<std::string>{"您输入的密码有误！", "您输入的密码有误！"}));
    EXPECT_EQ(shows, (std::vector<int>{SW_HIDE, SW_SHOWNA}));  // back as it was, maximised or not
    EXPECT_EQ(popFrame, (std::vector<bool>{true, false}));
    // OnTimer changes the caller's variable. Had it left it alone, the difference would be at
    // least 61000; the 5000 only leaves room for a slow run.
    EXPECT_LE(GetTickCount() - last, 5000u);  // the next idle period starts now

    // Before the first show the check only restarts the idle period.
    bool ran = false;
    // 100 seconds idle is well past the limit, so the false passed as the fourth argument is all
    // that keeps the dialog from opening.
    SetModalDialogHook([&](HWND) { ran = true; });
    last = GetTickCount() - 100000;
    lock.OnTimer(last, GetTickCount(), 60, false, frame);
    EXPECT_FALSE(ran);
    EXPECT_LE(GetTickCount() - last, 5000u);
}

// ---- configuration snapshots ---------------------------------------------------------------

class Snapshots : public ShellUi {
protected:
    VxTest::OwnProgramFolder folder;  // the user's files (snapshots) land in it
    // Declared after the folder, so it is built when the folder is already in place and destroyed
    // before the folder goes. It is an object of its own, not the shared CConfig::GetInstance().
    CConfig config{false};
};

TEST(SnapshotNames, RefusedCharactersAndFileNames) {
    // The empty name, the blank, both slashes, and the characters that are special in file
    // patterns, quoting or markup.
    for (const char* bad : {"", "a b", "a/b", "a\\b", "a:b", "a,b", "a*", "a?", "a\"b", "a'b", "<a>", "a|b"})
        EXPECT_FALSE(ConfigSnapshots::IsValidName(bad)) << bad;
    // GBK trail bytes 0x5C and 0x7C do not exist in UTF-8 text.
    for (const char* good : {"日内", "表格", "丨", "a.VXCFG", "x-1"}) EXPECT_TRUE(ConfigSnapshots::IsValidName(good)) << good;
    // Exactly one lower-case .vxcfg is taken off, along with the folders. A doubled ending
    // therefore keeps its first half, and an upper-case one counts as part of the name.
    EXPECT_EQ(ConfigSnapshots::NameOfFile("/home/u/方案.vxcfg"), "方案");
    EXPECT_EQ(ConfigSnapshots::NameOfFile("/home/u/a.vxcfg.vxcfg"), "a.vxcfg");
    EXPECT_EQ(ConfigSnapshots::NameOfFile("/home/u/A.VXCFG"), "A.VXCFG");
}

// First one group is saved and loaded, then the other three. Between saving and loading the
// settings are changed, so a value that comes back can only have come from the file.
TEST_F(Snapshots, SavedGroupsLoadBackAndOthersStay) {
    config.m_CurrentCustomGroup = "自选一";
    config.m_MainFrameWidth = 1024;
    config.m_bPromptTrade = true;
    // All groups start as false, so only the custom instruments are written.
    ConfigSnapshots::Groups groups{};
    groups[ConfigSnapshots::GroupCustomInstruments] = true;
    ASSERT_TRUE(ConfigSnapshots::Save(config, "日内", groups));
    const std::string path = ConfigSnapshots::FilePath(config, "日内");
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // The file declares GB2312 although the program's strings are UTF-8, so the group name has to
    // survive a conversion in both directions.
    EXPECT_NE(bytes.find("encoding=\"GB2312\""), std::string::npos);
    // A group that was not chosen is left out of the file altogether; that is how Load can leave
    // its settings alone.
    EXPECT_EQ(bytes.find("m_MainFrameWidth"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner may read or write the snapshot.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    config.m_CurrentCustomGroup = "other";
    config.m_MainFrameWidth = 800;
    config.m_bPromptTrade = false;
    // Starts as true, so the false expected after loading shows that Load writes the flag even
    // when the layout is not in the file.
    bool layoutChanged = true;
    EXPECT_EQ(ConfigSnapshots::Load(config, path, layoutChanged), ConfigSnapshots::LoadResult::Loaded);
    EXPECT_FALSE(layoutChanged);
    EXPECT_EQ(config.m_CurrentCustomGroup, "自选一");
    EXPECT_EQ(config.m_MainFrameWidth, 800);
    EXPECT_FALSE(config.m_bPromptTrade);

    // Everything but the custom instruments. The width is saved as 1280 and the prompt flag as
    // false; both are then changed, and loading must bring both back and report a changed layout.
    groups = {true, true, false, true};
    config.m_MainFrameWidth = 1280;
    ASSERT_TRUE(ConfigSnapshots::Save(config, "全部", groups));
    config.m_MainFrameWidth = 640;
    config.m_bPromptTrade = true;
    EXPECT_EQ(ConfigSnapshots::Load(config, ConfigSnapshots::FilePath(config, "全部"), layoutChanged),
              ConfigSnapshots::LoadResult::Loaded);
    EXPECT_TRUE(layoutChanged);
    EXPECT_EQ(config.m_MainFrameWidth, 1280);
    EXPECT_FALSE(config.m_bPromptTrade);
}

// Three registered names are loaded in turn: a damaged file, one that does not exist and a good
// one. The counters tell which callbacks each outcome reaches.
TEST_F(Snapshots, BrokenOrMissingSnapshotIsRefusedAndNothingChanges) {
    ConfigSnapshots::CSnapshotCommands commands(config);
    int applied = 0, saved = 0, rebuilt = 0;
    CSettingsChangeFlags lastFlags;
    commands.m_fnApplySettings = [&](CSettingsChangeFlags* f) { ++applied; lastFlags = *f; };
    // The settings are saved through this callback with a null argument, so a handler must not
    // read flags from it.
    commands.m_fnSaveSettings = [&](CSettingsChangeFlags* f) { ++saved; EXPECT_EQ(f, nullptr); };
    commands.m_fnRebuildMenu = [&] { ++rebuilt; };
    RecordBoxes();

    config.m_SavedConfigs = {"坏", "无", "好"};
    // The opening tags take columns 1 to 24 and the 5 stands in column 25, so the end tag that
    // does not match starts in column 26, the place named in the message below.
    ASSERT_TRUE(WriteFileAtomic(ConfigSnapshots::FilePath(config, "坏"), "<root><m_MainFrameWidth>5</m"));
    config.m_MainFrameWidth = 900;
    // The good snapshot holds only the layout, with a width of 900. The width is then set to 700,
    // which tells a refused load (still 700) from a successful one.
    ASSERT_TRUE(ConfigSnapshots::Save(config, "好", ConfigSnapshots::Groups{false, true, false, false}));
    config.m_MainFrameWidth = 700;

    commands.LoadSaved("坏", 0);
    // Not 5, although that value comes before the fault: nothing is taken over from a file that
    // does not parse to its end.
    EXPECT_EQ(config.m_MainFrameWidth, 700);
    // The damaged file is moved aside under a new name, so its content is kept while the
    // registered name becomes free.
    EXPECT_TRUE(fs::exists(ConfigSnapshots::FilePath(config, "坏") + ".bad"));
    EXPECT_FALSE(fs::exists(ConfigSnapshots::FilePath(config, "坏")));
    commands.LoadSaved("无", 0);
    // Each is told with the file, and the line and column of the fault.
    const std::string broken = ConfigSnapshots::FilePath(config, "坏"), missing = ConfigSnapshots::FilePath(config, "无");
    EXPECT_EQ(boxes, (std::vector<std::string>{"加载配置失败:\n" + broken + ": 第 1 行第 26 列: 结束标记与开始标记不符\n该文件已改名保留为 " +
                                                   broken + ".bad。",
                                               "加载配置失败:\n" + missing + ": 文件不存在"}));
    // Both names that could not be loaded are dropped from the list, the missing file as well as
    // the damaged one.
    EXPECT_EQ(config.m_SavedConfigs, (std::set<std::string>{"好"}));
    EXPECT_EQ(applied, 0);

    commands.LoadSaved("好", 0);
    EXPECT_EQ(config.m_MainFrameWidth, 900);
    EXPECT_EQ(applied, 1);
    // All four parts are reported as changed although the file holds only the layout, so
    // everything is refreshed after a load.
    EXPECT_TRUE(lastFlags.bSkin && lastFlags.bLayout && lastFlags.bListColumns && lastFlags.bCustomInstruments);
    EXPECT_FALSE(lastFlags.bReset);
    // Three commands give three saves. The menu is rebuilt only twice, matching the two names
    // dropped, since the successful load leaves the list as it was.
    EXPECT_EQ(saved, 3);
    EXPECT_EQ(rebuilt, 2);
}

// Loading a file picked in the file dialog: a new name, a known name with another file behind it,
// the registered copy itself, a cancelled dialog and a name that cannot be registered.
TEST_F(Snapshots, ChosenFileIsRegisteredUnderItsNameAndCopied) {
    ConfigSnapshots::CSnapshotCommands commands(config);
    int applied = 0;
    commands.m_fnApplySettings = [&](CSettingsChangeFlags*) { ++applied; };
    // Declines every question, which matters only for the second file: the first has an unknown
    // name and nothing is asked.
    RecordBoxes(IDCANCEL);
    const fs::path outside = folder.path / "elsewhere";
    fs::create_directories(outside);
    config.m_CurrentCustomGroup = "甲";
    // Save writes only into the snapshot folder, so a genuine snapshot from elsewhere is made by
    // saving it as tmp and moving it out.
    ASSERT_TRUE(ConfigSnapshots::Save(config, "tmp", ConfigSnapshots::Groups{false, false, true, false}));
    fs::rename(ConfigSnapshots::FilePath(config, "tmp"), outside / "盘中.vxcfg");
    config.m_CurrentCustomGroup = "乙";

    std::string chosen = (outside / "盘中.vxcfg").string();
    // The hook refers to chosen, so a later assignment to that variable is enough to make the
    // dialog pick another file.
    SetCommonDialogTestHook([&](CommonDialogRequest& r) {
        r.file->file = chosen;
        return true;
    });
    commands.LoadFromFile(0);
    EXPECT_EQ(config.m_CurrentCustomGroup, "甲");
    EXPECT_EQ(config.m_SavedConfigs, std::set<std::string>{"盘中"});
    EXPECT_TRUE(fs::exists(ConfigSnapshots::FilePath(config, "盘中")));

    // Known name, another file: the overwrite question (declined) - the copy stays, the
    // chosen file is read all the same.
    config.m_CurrentCustomGroup = "丙";
    ASSERT_TRUE(ConfigSnapshots::Save(config, "tmp", ConfigSnapshots::Groups{false, false, true, false}));
    fs::create_directories(outside / "b");
    fs::rename(ConfigSnapshots::FilePath(config, "tmp"), outside / "b" / "盘中.vxcfg");
    config.m_CurrentCustomGroup = "乙";
    chosen = (outside / "b" / "盘中.vxcfg").string();
    commands.LoadFromFile(0);
    EXPECT_EQ(boxes, std::vector<std::string>{"配置文件已存在，是否覆盖?"});
    EXPECT_EQ(config.m_CurrentCustomGroup, "丙");
    bool dummy = false;
    config.m_CurrentCustomGroup = "乙";
    // Reads the registered copy directly, past the commands, to see its content: it still holds
    // the first group, and applied does not count this load.
    ConfigSnapshots::Load(config, ConfigSnapshots::FilePath(config, "盘中"), dummy);
    EXPECT_EQ(config.m_CurrentCustomGroup, "甲");

    // The registered copy itself: no question, no copy. A cancelled dialog: nothing.
    boxes.clear();
    chosen = ConfigSnapshots::FilePath(config, "盘中");
    commands.LoadFromFile(0);
    EXPECT_TRUE(boxes.empty());
    SetCommonDialogTestHook([](CommonDialogRequest&) { return false; });
    commands.LoadFromFile(0);
    // The new file, the one whose overwrite was declined and the registered copy make three; the
    // cancelled dialog adds nothing.
    EXPECT_EQ(applied, 3);

    // A file whose name the saving dialog would refuse (here a backslash, which is part of
    // the name on this system) is read but neither registered nor copied anywhere.
    config.m_CurrentCustomGroup = "丁";
    ASSERT_TRUE(ConfigSnapshots::Save(config, "tmp", ConfigSnapshots::Groups{false, false, true, false}));
    // The file is really called ..\盘后.vxcfg and lies in the outside folder. Its name must not be
    // split at the backslash, or a copy called 盘后 would turn up in the snapshot folder.
    fs::rename(ConfigSnapshots::FilePath(config, "tmp"), outside / "..\\盘后.vxcfg");
    config.m_CurrentCustomGroup = "乙";
    chosen = (outside / "..\\盘后.vxcfg").string();
    SetCommonDialogTestHook([&](CommonDialogRequest& r) {
        r.file->file = chosen;
        return true;
    });
    commands.LoadFromFile(0);
    EXPECT_EQ(applied, 4);
    EXPECT_EQ(config.m_CurrentCustomGroup, "丁");
    EXPECT_EQ(config.m_SavedConfigs, std::set<std::string>{"盘中"});
    // The parent of any snapshot's path is the snapshot folder, so this looks where a wrongly
    // registered copy would land.
    EXPECT_FALSE(fs::exists(fs::path(ConfigSnapshots::FilePath(config, "盘中")).parent_path() / "盘后.vxcfg"));
    SetCommonDialogTestHook(nullptr);
}

// A chosen file that is no snapshot is parsed before anything happens: the registered
// snapshot of its name is not overwritten, nothing is registered or copied, the user's
// own file is left as it is, and the settings do not change.
TEST_F(Snapshots, ABrokenChosenFileChangesNothingAnywhere) {
    ConfigSnapshots::CSnapshotCommands commands(config);
    int applied = 0;
    commands.m_fnApplySettings = [&](CSettingsChangeFlags*) { ++applied; };
    RecordBoxes(IDOK);  // would agree to overwrite, if asked
    config.m_CurrentCustomGroup = "甲";
    ASSERT_TRUE(ConfigSnapshots::Save(config, "盘中", ConfigSnapshots::Groups{false, false, true, false}));
    config.m_SavedConfigs = {"盘中"};
    // The bytes of the registered snapshot, compared after each case to show that it was not
    // rewritten.
    std::string good;
    ASSERT_TRUE(ReadWholeFile(ConfigSnapshots::FilePath(config, "盘中"), good));
    config.m_CurrentCustomGroup = "乙";

    const fs::path outside = folder.path / "elsewhere";
    fs::create_directories(outside);
    struct Case {
        const char* file;
        const char* bytes;
        const char* told;  // after the file's name
    } cases[] = {
        {"盘中.vxcfg", "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root><m_CurrentCustomGroup>丙</m_Cur",
         ": 第 2 行第 37 列（文件在此结束）: 元素内容写法有误"},
        {"盘中.vxcfg", "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n", ": 没有根元素"},  // cut after its first line
        {"新.vxcfg", "not xml at all", ": 第 1 行第 1 列: 不是 XML 内容"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.bytes);
        boxes.clear();
        const std::string chosen = (outside / c.file).string();
        ASSERT_TRUE(WriteFileAtomic(chosen, c.bytes));
        SetCommonDialogTestHook([&](CommonDialogRequest& r) {
            r.file->file = chosen;
            return true;
        });
        commands.LoadFromFile(0);
        // The failure is the only box. Had the overwrite question come first, it would be in the
        // list too, since every box is recorded.
        EXPECT_EQ(boxes, std::vector<std::string>{"加载配置失败:\n" + chosen + c.told});
        EXPECT_EQ(applied, 0);
        EXPECT_EQ(config.m_CurrentCustomGroup, "乙");
        EXPECT_EQ(config.m_SavedConfigs, std::set<std::string>{"盘中"});
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(chosen, bytes));
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_TRUE(ReadWholeFile(ConfigSnapshots::FilePath(config, "盘中"), bytes));
        EXPECT_EQ(bytes, good);
        EXPECT_FALSE(fs::exists(ConfigSnapshots::FilePath(config, "新")));
        // Unlike a damaged registered snapshot, a file the user picked is not renamed, so neither
        // folder may hold a .bad file.
        for (const fs::path& dir : {outside, fs::path(ConfigSnapshots::FilePath(config, "盘中")).parent_path()})
            for (const auto& entry : fs::directory_iterator(dir)) EXPECT_NE(entry.path().extension(), ".bad") << entry.path();
    }
    SetCommonDialogTestHook(nullptr);
}

// One run of the dialog covers deleting a known name, both refusals and a save that succeeds. The
// script runs inside SaveConfiguration, and a refused OK leaves the dialog open for the next step.
TEST_F(Snapshots, SavingDialogChecksNamesAndDeletesRemovedOnes) {
    config.m_SavedConfigs = {"旧"};
    ASSERT_TRUE(ConfigSnapshots::Save(config, "旧", ConfigSnapshots::Groups{true, false, false, false}));
    RecordBoxes();
    bool deleteEnabledForKnown = false, deleteDisabledForNew = false;
    SetModalDialogHook([&](HWND dlg) {
        HWND combo = GetDlgItem(dlg, CDialogSaveConfig::IDC_NAME);
        HWND edit = GetDlgItem(combo, 1001);
        Testing::TypeText(edit, "旧");
        // Deleting is possible only while the typed name is a registered one.
        deleteEnabledForKnown = IsWindowEnabled(GetDlgItem(dlg, CDialogSaveConfig::IDC_DELETE));
        Testing::ClickCenter(GetDlgItem(dlg, CDialogSaveConfig::IDC_DELETE));  // removed on OK
        Testing::TypeText(edit, "a b");
        deleteDisabledForNew = !IsWindowEnabled(GetDlgItem(dlg, CDialogSaveConfig::IDC_DELETE));
        Testing::ClickCenter(GetDlgItem(dlg, IDOK));  // invalid: stays open, deletion done
        SetWindowText(edit, "");
        // These three groups start ticked and the custom one does not, so after the three clicks
        // nothing is chosen and the next OK must be refused for that reason.
        Testing::ClickCenter(GetDlgItem(dlg, CDialogSaveConfig::IDC_LAYOUT));
        Testing::ClickCenter(GetDlgItem(dlg, CDialogSaveConfig::IDC_SKIN));
        Testing::ClickCenter(GetDlgItem(dlg, CDialogSaveConfig::IDC_ORDER));
        Testing::TypeText(edit, "新");
        Testing::ClickCenter(GetDlgItem(dlg, IDOK));  // no group chosen
        Testing::ClickCenter(GetDlgItem(dlg, CDialogSaveConfig::IDC_CUSTOM));
        Testing::ClickCenter(GetDlgItem(dlg, IDOK));
    });
    ConfigSnapshots::CSnapshotCommands commands(config);
    int rebuilt = 0;
    commands.m_fnRebuildMenu = [&] { ++rebuilt; };
    EXPECT_EQ(commands.SaveConfiguration(0), IDOK);
    EXPECT_TRUE(deleteEnabledForKnown);
    EXPECT_TRUE(deleteDisabledForNew);
    EXPECT_EQ(boxes, (std::vector<std::string>{"保存的配置名称非法", "请输至少选择保存一项"}));
    // The removed name is gone and the new one is in, and the files on disk agree with the list.
    // One rebuild of the menu covers both changes.
    EXPECT_EQ(config.m_SavedConfigs, std::set<std::string>{"新"});
    EXPECT_FALSE(fs::exists(ConfigSnapshots::FilePath(config, "旧")));
    EXPECT_TRUE(fs::exists(ConfigSnapshots::FilePath(config, "新")));
    EXPECT_EQ(rebuilt, 1);

    HMENU menu = CreatePopupMenu();
    ConfigSnapshots::RebuildMenu(menu, {"a", "b"});
    // Two names and the entry that loads a file, with one more item between them at position 2.
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetMenuItemID(menu, 1), 35403u);
    EXPECT_EQ(GetMenuString(menu, 3, MF_BYPOSITION), "加载文件...");
    ConfigSnapshots::RebuildMenu(menu, {});
    // Rebuilding replaces what was there: with no names one item is left, where appending would
    // have made more than four.
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    DestroyMenu(menu);
}

// The lock screen and the saving dialog show the program's icon.
TEST_F(Snapshots, LockAndSavingDialogsShowTheProgramIcon) {
    // The test's program folder is its own, so the icons have to be put there before a dialog
    // looks for them.
    fs::copy(fs::path(VX_SOURCE_DIR) / "resources" / "icons", folder.path / "icons", fs::copy_options::recursive);
    // Asks for both sizes, because a window can have one without the other; WM_GETICON gives zero
    // for an icon that is not set.
    auto shows = [](HWND window) {
        return SendMessage(window, WM_GETICON, ICON_SMALL, 0) != 0 && SendMessage(window, WM_GETICON, ICON_BIG, 0) != 0;
    };
    CHostWindow frame;
    frame.CreateShown(400, 300);
    CScreenLock lock;
    // Only the password check is set. Lock has to work with the callbacks for showing the frame
    // and for the locked state left empty.
    lock.m_fnIsPassword = [](const std::string& typed) { return typed == "1"; };
    bool lockShows = false;
    SetModalDialogHook([&](HWND dlg) {
        lockShows = shows(dlg);
        Testing::TypeText(GetWindow(GetDlgItem(dlg, CDialogAutoLock::IDC_LOCK_PASSWORD), GW_CHILD), "1");
        Testing::ClickCenter(GetDlgItem(dlg, IDOK));
    });
    EXPECT_TRUE(lock.Lock(frame));
    EXPECT_TRUE(lockShows);

    bool saveShows = false;
    SetModalDialogHook([&](HWND dlg) {
        saveShows = shows(dlg);
        Testing::ClickCenter(GetDlgItem(dlg, IDCANCEL));
    });
    ConfigSnapshots::CSnapshotCommands commands(config);
    commands.SaveConfiguration(0);
    EXPECT_TRUE(saveShows);
}

// ---- updater hand-over ------------------------------------------------------------------------

TEST(UpgradeHandOver, MarkerBecomesThePackageAndTheUpdaterStartsCleanlyOrNot) {
    VxTest::OwnProgramFolder folder;
    const std::string work = Upgrade::WorkFolder();
    ASSERT_FALSE(work.empty());
    struct stat st {};
    ASSERT_EQ(::stat(work.c_str(), &st), 0);
    // Only the owner may enter the work folder, since the updater's files are picked up from
    // there.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string marker = work + "/VxTest.complete", package = work + "/VxTest.xml";
    // Files left by an earlier run would change the first check, which needs the marker to be
    // absent.
    std::remove(marker.c_str());
    std::remove(package.c_str());

    EXPECT_FALSE(Upgrade::CheckUpgradePackage("VxTest", work));  // no marker
    // An older package is already there, so the check must replace it with the marker's content.
    // It returns true only when a marker was found, and the marker is used up by it.
    ASSERT_TRUE(WriteFileAtomic(package, "old"));
    ASSERT_TRUE(WriteFileAtomic(marker, "new"));
    EXPECT_TRUE(Upgrade::CheckUpgradePackage("VxTest", work));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(package, bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(Upgrade::CheckUpgradePackage("../VxTest", work));
    // An empty path is what WorkFolder gives for a folder it refuses, so that result can be passed
    // straight on and means no upgrade.
    EXPECT_FALSE(Upgrade::CheckUpgradePackage("VxTest", std::string()));

    // No updater anywhere: neither launch starts anything.
    EXPECT_FALSE(Upgrade::LaunchUpgraderUpgrade("VxTest", work));
    EXPECT_FALSE(Upgrade::LaunchUpgraderDownload("VxTest", work));
    // Each argument is a string of its own, so blanks and quotes go in as they are, without
    // escaping.
    EXPECT_EQ(Upgrade::UpgraderArguments("upgrade", "Vx \"A\"", "/p q"),
              (std::vector<std::string>{"mode=upgrade", "appid=Vx \"A\"", "targetdir=/p q"}));
    std::remove(package.c_str());

    // Someone else's (or a widened) folder is not used.
    ASSERT_EQ(::chmod(work.c_str(), 0777), 0);
    EXPECT_TRUE(Upgrade::WorkFolder().empty());
    ::chmod(work.c_str(), 0700);
}

// ---- generic input dialog -----------------------------------------------------------------------

TEST_F(ShellUi, InputDialogWritesOnlyOnOkAndGrowsPerRow) {
    std::string password = "old", second = "two";
    int height0 = 0, height2 = 0;
    {
        // A dialog without rows gives the base height, from which the growth per row is measured.
        GeneralInputDlg::CDialogInput empty("输入");
        SetModalDialogHook([&](HWND dlg) {
            CRect rc;
            GetWindowRect(dlg, &rc);
            height0 = rc.Height();
            Testing::ClickCenter(GetDlgItem(dlg, IDOK));
        });
        EXPECT_EQ(empty.Run(0), IDOK);
    }
    GeneralInputDlg::CDialogInput dialog("正在登录...");
    // The dialog keeps the address of each string and writes to it on OK, so the strings must
    // outlive Run. AddEdit returns the dialog, which lets the calls be chained.
    dialog.AddEdit("动态密码:", &password).AddEdit(std::string(), &second);
    SetModalDialogHook([&](HWND dlg) {
        CRect rc;
        GetWindowRect(dlg, &rc);
        height2 = rc.Height();
        EXPECT_EQ(GetWindowText(dlg), "正在登录...");
        // Something is typed first, so the unchanged string afterwards shows that cancelling drops
        // the edit rather than that there was nothing to write.
        Testing::TypeText(GetFocus(), "x");
        Testing::PressKey(GetFocus(), VK_ESCAPE);
    });
    EXPECT_EQ(dialog.Run(0), IDCANCEL);
    EXPECT_EQ(password, "old");
    EXPECT_EQ(height2 - height0, 2 * GeneralInputDlg::CDialogInput::kRowHeight);

    // Enter in a field confirms: the typed text reaches the bound string.
    SetModalDialogHook([&](HWND dlg) {
        HWND edit = 0;
        for (HWND child : GetChildWindows(dlg))
            if (GetClassName(child) == "Edit") edit = child;
        ASSERT_NE(edit, HWND(0));
        // The field starts with the content of the bound string, which is empty here.
        EXPECT_EQ(GetWindowText(edit), "");
        Testing::ClickCenter(edit);
        Testing::TypeText(edit, "864213");
        Testing::PressKey(edit, VK_RETURN);
    });
    std::string typed;
    GeneralInputDlg::CDialogInput ask("正在登录...");
    ask.AddEdit("动态密码:", &typed);
    EXPECT_EQ(ask.Run(0), IDOK);
    EXPECT_EQ(typed, "864213");
}

// A child window's rectangle in its parent's client coordinates.
CRect ChildRect(HWND child) { return CRect(WindowRectIn(child, GetParent(child))); }

// The first direct child of a class.
HWND ChildOfClass(HWND parent, const std::string& className) {
    for (HWND child : GetChildWindows(parent))
        if (GetClassName(child) == className) return child;
    // Zero when there is none, which the layout test uses to show that a row without a label makes
    // no label window.
    return 0;
}

TEST_F(ShellUi, InputRowsFollowTheLayoutTable) {
    // The label takes a quarter of the row, capped at 150; under 80 it takes 80, or half
    // the row when that is less. The edit fills the rest of the row, 22 pixels tall.
    struct Case {
        const char* label;
        int rowWidth;
        int labelWidth;  // 0: no label window, the edit spans the row
    };
    // A quarter of 250 is 62, so the label gets 80; a quarter of 400 is 100 and stays. For 700 the
    // quarter of 175 is cut to 150, which 600 reaches exactly. For 120 the quarter is 30 and half
    // the row, 60, is less than 80, so 60 is taken.
    const Case cases[] = {{"动态密码:", 250, 80}, {"动态密码:", 400, 100}, {"动态密码:", 700, 150},
                          {"动态密码:", 600, 150}, {"动态密码:", 120, 60}, {"", 250, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rowWidth) + " " + c.label);
        CStandInView host;
        host.Create(0, CRect(0, 0, 800, 100), std::string(), WS_POPUP);
        std::shared_ptr<GeneralInputDlg::CControlBindBase> row = GeneralInputDlg::CreateNoControlBind(c.label);
        ASSERT_TRUE(row->Create(host, CRect(10, 10, 10 + c.rowWidth, 32)));
        const HWND label = ChildOfClass(host, "Static");
        const HWND edit = ChildOfClass(host, "Edit");
        ASSERT_NE(edit, HWND(0));
        // For a row of 250 with a label the edit runs from 90 to 260; without one it starts at 10.
        EXPECT_EQ(ChildRect(edit), CRect(10 + c.labelWidth, 10, 10 + c.rowWidth, 32));
        if (c.labelWidth == 0) {
            EXPECT_EQ(label, HWND(0));
        } else {
            ASSERT_NE(label, HWND(0));
            // The label is inset by 3 pixels at the left and the top, but its right edge is
            // counted from the row's start, so it ends exactly where the edit begins.
            EXPECT_EQ(ChildRect(label), CRect(13, 13, 10 + c.labelWidth, 32));
            EXPECT_EQ(GetWindowText(label), c.label);
        }
        // The read-only row shows its fixed text and takes no typing.
        EXPECT_EQ(GetWindowText(edit), "无控件");
        EXPECT_TRUE(GetWindowStyle(edit) & ES_READONLY);
        // The row owns its windows: releasing the last pointer destroys the edit while the host
        // still exists.
        row.reset();
        EXPECT_FALSE(IsWindow(edit));
        host.DestroyWindow();
    }

    // In the dialog the rows start at y 10, 32 pixels apart, and the dialog grows by 32
    // pixels a row; OK writes the editable rows and nothing from the read-only one.
    // The buttons keep their distance from the bottom edge.
    int emptyHeight = 0, emptyGap = 0;
    // The distance from the bottom of the OK button to the bottom of the client area. It stays the
    // same only if the buttons move down as the dialog grows.
    auto buttonGap = [](HWND dlg) {
        CRect client;
        GetClientRect(dlg, &client);
        return client.bottom - ChildRect(GetDlgItem(dlg, IDOK)).bottom;
    };
    {
        GeneralInputDlg::CDialogInput empty("");
        SetModalDialogHook([&](HWND dlg) {
            CRect rc;
            GetWindowRect(dlg, &rc);
            emptyHeight = rc.Height();
            emptyGap = buttonGap(dlg);
            EXPECT_EQ(GetWindowText(dlg), "");  // the title given, never the template's
            Testing::ClickCenter(GetDlgItem(dlg, IDCANCEL));
        });
        EXPECT_EQ(empty.Run(0), IDCANCEL);
    }
    std::string first = "a", third = "c";
    GeneralInputDlg::CDialogInput dialog("参数");
    // The read-only row stands in the middle, so a row that is skipped when writing must not shift
    // the values of its neighbours.
    dialog.AddEdit("第一项:", &first).AddBinding(GeneralInputDlg::CreateNoControlBind("第二项:")).AddEdit("第三项:", &third);
    SetModalDialogHook([&](HWND dlg) {
        CRect rc;
        GetWindowRect(dlg, &rc);
        EXPECT_EQ(rc.Height() - emptyHeight, 3 * 32);
        EXPECT_EQ(buttonGap(dlg), emptyGap);
        EXPECT_EQ(ChildRect(GetDlgItem(dlg, IDCANCEL)).bottom, ChildRect(GetDlgItem(dlg, IDOK)).bottom);
        std::vector<HWND> edits;
        for (HWND child : GetChildWindows(dlg))
            if (GetClassName(child) == "Edit") edits.push_back(child);
        ASSERT_EQ(edits.size(), 3u);
        // The order in which child windows are listed need not be that of the rows, so they are
        // sorted from top to bottom before being used by index.
        std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) { return ChildRect(a).top < ChildRect(b).top; });
        CRect client;
        GetClientRect(dlg, &client);
        // 10, then 10 + 32 and 10 + 64.
        const int tops[] = {10, 42, 74};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ChildRect(edits[i]).top, tops[i]) << i;
            EXPECT_EQ(ChildRect(edits[i]).Height(), 22) << i;
            EXPECT_EQ(ChildRect(edits[i]).right, client.Width() - 10) << i;
        }
        EXPECT_EQ(GetWindowText(edits[1]), "无控件");
        Testing::ClickCenter(edits[1]);
        Testing::TypeText(edits[1], "x");
        EXPECT_EQ(GetWindowText(edits[1]), "无控件");
        SetWindowText(edits[0], "");
        Testing::ClickCenter(edits[2]);
        // The click in the middle of the field lands to the right of its single letter, so the
        // caret stands behind it and the d is appended, giving cd.
        Testing::TypeText(edits[2], "d");
        Testing::ClickCenter(GetDlgItem(dlg, IDOK));
    });
    EXPECT_EQ(dialog.Run(0), IDOK);
    EXPECT_EQ(first, "");  // an emptied row writes the empty text
    EXPECT_EQ(third, "cd");
}

}  // namespace
}  // namespace AppTest
