// A disk that stops answering under the broker program: its data folder on an ext4 file
// system of its own (a file mounted through a loop device), frozen with fsfreeze while a
// client's order is on its way. The log names the write that waits, with the file and the
// device, and its return once the disk is thawed; the order is then acknowledged. Needs
// root and loop devices: skipped, saying why, where the machine has neither (a container).
// Beside it, the watch alone, a write's mark held past the lateness on any machine.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <mutex>

#include "BrokerProgram.h"
#include "FrozenDisk.h"
#include "TempDir.h"
#include "sim/DiskWatch.h"
#include "sim/SimLog.h"

using namespace SimTest;
using namespace TradeApi;
namespace fs = std::filesystem;

namespace {

// Thaws the disk when the test leaves the scope, however it does: declared after the
// program, so that the program, waiting in a write, can be killed.
struct ThawAtEnd {
    VxTest::FrozenDisk& disk;
    ~ThawAtEnd() { disk.Thaw(); }
};

// The line of `said` that holds `text`; "" when none does.
std::string LineWith(const std::string& said, const std::string& text) {
    const std::size_t at = said.find(text);
    if (at == std::string::npos) return "";
    const std::size_t begin = said.rfind('\n', at) + 1, end = said.find('\n', at);
    return said.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Waits up to `seconds` for the program to say `text`: the line, or "".
std::string AwaitLine(const Program& broker, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        const std::string line = LineWith(broker.Said(), text);
        if (!line.empty()) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

}  // namespace

TEST_F(BrokerTest, AWriteToADiskThatStopsAnsweringIsLoggedNamingTheFileAndTheDisk) {
    DataFolder base;
    const std::string mountPoint = base.Path() + "/disk", folder = mountPoint + "/data";
    fs::create_directories(mountPoint);
    VxTest::FrozenDisk disk(mountPoint);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    struct stat st {};
    ASSERT_EQ(::stat(mountPoint.c_str(), &st), 0);
    const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));

    const VxTest::PortHold trade, md;
    Program broker(Arguments(folder, trade.Port(), md.Port()));
    auto c = LoggedInTo(trade.Port());
    const double price = QuoteOf(*c, "rb2405").LowerLimitPrice;
    auto send = [&] {
        const int id = c->NextId() + 100;
        CThostFtdcInputOrderField f = InputOrder({"rb2405", Direction::Buy, OffsetFlag::Open, price, 1}, std::to_string(id));
        c->api->ReqOrderInsert(&f, id);
        return std::string(f.OrderRef);
    };
    ASSERT_TRUE(WaitStatus(*c, send(), OrderStatus::NoTradeQueueing)) << broker.Said();

    ThawAtEnd thaw{disk};
    if (!disk.Freeze()) GTEST_SKIP() << disk.Why();
    const std::string waiting = send();
    // The watch says it once a write has waited 5 s; a loaded machine may take longer (the
    // disk thaws itself after a minute).
    const std::string late = AwaitLine(broker, "has not returned for", 40);
    ASSERT_FALSE(late.empty()) << "nothing said of the disk: " << broker.Said();
    // The write that waits is the one the broker was at when the disk froze: the order's
    // record, a step mark, a save of the market or of the counts (all in the folder), or
    // the record it keeps beside the folder (folder.given), on the same disk here.
    EXPECT_TRUE(late.find("a write to " + folder + "/") != std::string::npos ||
                late.find("a write to " + folder + ".given ") != std::string::npos)
        << late;
    EXPECT_NE(late.find(device), std::string::npos) << late;
    EXPECT_NE(late.find("does not answer"), std::string::npos) << late;

    disk.Thaw();
    const std::string back = AwaitLine(broker, "answers again", 40);
    EXPECT_NE(back.find(device), std::string::npos) << broker.Said();
    EXPECT_TRUE(WaitStatus(*c, waiting, OrderStatus::NoTradeQueueing)) << broker.Said();
    c.reset();
    EXPECT_EQ(broker.Stop(), 0) << broker.Said();
}

// A write marked past the lateness is told once, by its file and its age, and its return
// after that; a write marked within it changes nothing, and a quick write after it is not
// told of.
TEST(DiskWatch, AWriteHeldPastTheLatenessIsToldOnceByItsFileThenItsReturn) {
    std::mutex mutex;
    std::vector<std::string> lines;
    Sim::SetLogSink([&](const std::string& line) {
        const std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    });
    auto said = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return lines;
    };
    const VxTest::TempDir dir;
    const int folder = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const std::string slow = dir / "slow.journal", within = dir / "within.journal", after = dir / "after.journal";
    bool told = false;
    {
        Sim::DiskWatch watch(folder);
        {
            const Sim::DiskWatch::Writing writing(&watch, slow);
            { const Sim::DiskWatch::Writing inner(&watch, within); }
            // Told once the write has waited 5 s; a loaded machine may take longer.
            for (int i = 0; i < 600 && !told; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                for (const std::string& line : said()) told = told || line.find("has not returned") != std::string::npos;
            }
        }
        { const Sim::DiskWatch::Writing quick(&watch, after); }
        // Two looks of the watch, which must tell nothing more.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    Sim::SetLogSink({});
    ::close(folder);
    const std::vector<std::string> all = said();
    ASSERT_TRUE(told) << "nothing said of a write held for a minute";
    ASSERT_EQ(all.size(), 2u) << ::testing::PrintToString(all);
    EXPECT_EQ(all[0].rfind("a write to " + slow + " has not returned for ", 0), 0u) << all[0];
    const long long seconds = std::stoll(all[0].substr(all[0].find(" for ") + 5));
    EXPECT_GE(seconds, 5) << all[0];
    EXPECT_LE(seconds, 60) << all[0];
    EXPECT_EQ(all[1].rfind("the write to " + slow + " returned after ", 0), 0u) << all[1];
    EXPECT_NE(all[1].find("answers again"), std::string::npos) << all[1];
}
