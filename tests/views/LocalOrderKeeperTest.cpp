// The local orders kept on disk while they wait: what a session that ends with orders
// unsent leaves for the next start to tell, and nothing once none waits.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeParkedHost.h"
#include "TempDir.h"
#include "platform/AtomicFile.h"
#include "settings/UserFolder.h"
#include "views/logic/LocalOrderKeeper.h"

using namespace VxDataType;
using namespace ViewsTest;

namespace {

TEST(LocalOrderKeeper, WaitingOrdersAreKeptUntilNoneWaitsAndReadBackByTheNextStart) {
    VxTest::TempDir dir;
    const std::string path = dir / "localorders.txt";
    CVxStructOrder stop = ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490);
    CVxStructOrder parked = LocalRow(2, "IF2406", CVxEnumOrderKind::Parked, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open);
    EXPECT_TRUE(IsKeptLocalOrder(stop));
    EXPECT_TRUE(IsKeptLocalOrder(parked));
    CVxStructOrder sent = stop;
    sent.ParkedStatus = CVxEnumParkedStatus::SentFromPane;
    CVxStructOrder armed = stop;
    armed.ParkedStatus = CVxEnumParkedStatus::Armed;
    EXPECT_FALSE(IsKeptLocalOrder(sent));
    EXPECT_TRUE(IsKeptLocalOrder(armed));
    EXPECT_FALSE(IsKeptLocalOrder(ServerOrder(3, "rb2410", CVxEnumOrderStatus::NotTouched)));
    const std::string line = DescribeLocalOrder(stop);
    EXPECT_EQ(line.rfind("条件单(本地) rb2410 ", 0), 0u) << line;
    EXPECT_NE(line.find("当最新价≤3490时发出"), std::string::npos) << line;
    const std::string mark = NewLocalOrderMark();
    EXPECT_EQ(mark.size(), 19u) << mark;
    EXPECT_NE(mark, NewLocalOrderMark());
    const CKeptLocalOrder waiting{line, mark, "", false};
    const CKeptLocalOrder goingOut{DescribeLocalOrder(parked), NewLocalOrderMark(), "20240603", false};

    {
        CLocalOrderKeeper session(path);
        EXPECT_TRUE(session.ReadLost().empty());
        session.Keep({waiting, goingOut});
        // The session is killed here: nothing more happens to the file.
    }
    CLocalOrderKeeper next(path);
    EXPECT_EQ(next.ReadLost(), (std::vector<CKeptLocalOrder>{waiting, goingOut}));
    EXPECT_EQ(next.SetAsideAs(), "");
    next.Keep({waiting});
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    next.Keep({});  // none waits: nothing is left to tell
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(CLocalOrderKeeper(path).ReadLost().empty());
}

// The last session's file cannot be read at the start (here a loop of links, as a file of
// mode 000): nothing is written over it, and the orders kept meanwhile are not recorded,
// to be told; once it can be read the owner is asked to keep them again, its orders are
// handed on once, to be told, and kept with the waiting ones until they are.
TEST(LocalOrderKeeper, AFileUnreadableAtTheStartIsReadBeforeItIsWrittenOver) {
    VxTest::TempDir dir;
    const std::string path = dir / "localorders.txt";
    std::filesystem::create_symlink(path, path);
    int asked = 0;
    CLocalOrderKeeper session(path, [&] { ++asked; });
    EXPECT_TRUE(session.ReadLost().empty());
    const CKeptLocalOrder placed{"预埋单 m2705 买 开仓 2手 3000", NewLocalOrderMark(), "", false};
    session.Keep({placed});
    EXPECT_TRUE(session.TakeFoundLost().empty());
    EXPECT_TRUE(std::filesystem::is_symlink(path)) << "written over what could not be read";
    EXPECT_EQ(session.NotRecorded(), "保存本地预埋单和条件单失败: 无法读取 " + path + "（符号链接的层数太多），读取以前不写入它");
    EXPECT_TRUE(session.WillRecord());

    std::filesystem::remove(path);
    ASSERT_TRUE(Platform::WriteFileAtomic(path, "条件单(本地) rb2410 卖 平今 1手\n"));
    Utility::CUserFolder::Holding(path).WriteAgain();
    EXPECT_EQ(asked, 1) << "not asked once the file could be read";
    session.Keep({placed});
    EXPECT_EQ(session.NotRecorded(), "");
    const CKeptLocalOrder found{"条件单(本地) rb2410 卖 平今 1手", "", "", false};
    EXPECT_EQ(session.TakeFoundLost(), std::vector<CKeptLocalOrder>{found});
    EXPECT_TRUE(session.TakeFoundLost().empty()) << "handed on twice";
    EXPECT_EQ(CLocalOrderKeeper(path).ReadLost(), (std::vector<CKeptLocalOrder>{found, placed}));
    EXPECT_TRUE(session.TakeFailure().empty());
}

}  // namespace

namespace {

// A file with lines that cannot be read (a NUL, bytes that are not UTF-8, a field that is
// not what it should be) among good ones: every line is handed on, each damaged one as it
// stood with its bytes made visible; the file is set aside beside itself, after an
// earlier copy and never over it, and what is kept afterwards is written anew.
TEST(LocalOrderKeeper, AFileWithLinesThatCannotBeReadIsSetAsideAndEachLineHandedOn) {
    VxTest::TempDir dir;
    const std::string path = dir / "localorders.txt";
    const std::string good = "预埋单 m2705 买 开仓 2手 3000 手动发出\tVxL00000000000000aa\n";
    const std::string damaged = std::string("条件单(本地) rb2705 卖 平今 1手 3800") + '\0' + " 当最新价≤3790时发出\n" +
                                "预埋单 c2705 \xff\xfe 1手\n" + "条件单(本地) i2705 买 开仓 1手\tnot a mark\n" +
                                "条件单(本地) j2705 卖 平仓 1手 当最新价≥2000时发出\tVxL00000000000000bb\t20261214\r\n";
    ASSERT_TRUE(Platform::WriteFileAtomic(path, good + damaged));
    ASSERT_TRUE(Platform::WriteFileAtomic(path + ".bad", "an earlier copy"));
    CLocalOrderKeeper session(path);
    const std::vector<CKeptLocalOrder> lost = session.ReadLost();
    ASSERT_EQ(lost.size(), 5u);
    EXPECT_EQ(lost[0], (CKeptLocalOrder{"预埋单 m2705 买 开仓 2手 3000 手动发出", "VxL00000000000000aa", "", false}));
    EXPECT_EQ(lost[1], (CKeptLocalOrder{"条件单(本地) rb2705 卖 平今 1手 3800␀ 当最新价≤3790时发出", "", "", true}));
    EXPECT_EQ(lost[2], (CKeptLocalOrder{"预埋单 c2705 �� 1手", "", "", true}));
    EXPECT_EQ(lost[3], (CKeptLocalOrder{"条件单(本地) i2705 买 开仓 1手␉not a mark", "", "", true}));
    EXPECT_EQ(lost[4], (CKeptLocalOrder{"条件单(本地) j2705 卖 平仓 1手 当最新价≥2000时发出", "VxL00000000000000bb",
                                         "20261214", false}));
    EXPECT_EQ(session.SetAsideAs(), path + ".bad-2");
    std::string kept;
    ASSERT_TRUE(Platform::ReadWholeFile(path + ".bad-2", kept));
    EXPECT_EQ(kept, good + damaged) << "the damaged file was not kept as it was";
    ASSERT_TRUE(Platform::ReadWholeFile(path + ".bad", kept));
    EXPECT_EQ(kept, "an earlier copy");
    EXPECT_FALSE(std::filesystem::exists(path));

    // Kept until told, the lines are written as they were told.
    session.Keep(lost);
    const std::vector<CKeptLocalOrder> again = CLocalOrderKeeper(path).ReadLost();
    ASSERT_EQ(again.size(), lost.size());
    for (std::size_t i = 0; i < lost.size(); ++i) {
        EXPECT_EQ(again[i].text, lost[i].text);
        EXPECT_EQ(again[i].mark, lost[i].mark);
        EXPECT_FALSE(again[i].damaged) << again[i].text;
    }
}

}  // namespace
