// The marks of the market steps that wrote to the journals, as a start reads them back: a
// line cut short by a stop in its write is no mark and goes from the file, so that the
// next mark is a line of its own; lines that are no mark are left out.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "TradingHelpers.h"
#include "sim/StepMarks.h"

using namespace SimTest;
using namespace TradeApi;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(StepMarksTest, OnlyWholeLinesThatAreMarksAreRead) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::int64_t> steps;
        std::size_t whole, damaged;
    };
    const Case cases[] = {
        {"none", "", {}, 0, 0},
        {"whole lines", "3\t-\n7\tDCE=2,SHFE=9\n", {3, 7}, 19, 0},
        {"a last line cut short", "3\t-\n7\tSHFE=9\n12\tSH", {3, 7}, 13, 0},
        {"a last line cut before its newline", "3\t-\n7\tSHFE=9", {3}, 4, 0},
        {"lines that are no mark", "3\t-\nx\t-\n5\tSHFE=\n6\tSHFE=1,\n-4\t-\n9\t-\n", {3, 9}, 35, 4},
        {"a step before the last one", "8\t-\n5\tSHFE=1\n9\tSHFE=2\n", {8, 9}, 22, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t whole = 0, damaged = 0;
        std::vector<std::int64_t> steps;
        for (const Sim::StepMark& m : Sim::ParseStepMarks(c.text, whole, damaged)) steps.push_back(m.step);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(damaged, c.damaged);
    }
    Sim::StepMark mark{12, {{"DCE", 2}, {"SHFE", 9}}};
    std::size_t whole = 0, damaged = 0;
    const auto back = Sim::ParseStepMarks(Sim::StepMarkLine(mark), whole, damaged);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].step, 12);
    EXPECT_EQ(back[0].ids, mark.ids);
}

class StepMarksFileTest : public DaysTest {};

// A broker stopped halfway through writing a mark left its line cut short: the next start
// goes on (the cut line never named a step it goes on from), cuts the line from the file,
// and the marks it writes are whole lines of their own.
TEST_F(StepMarksFileTest, ALineCutShortIsCutFromTheFileAndTheNextMarkStartsALine) {
    const std::string path = data.Path() + "/9999/market/20240102.steps";
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 100, 3801, 100);
    {
        auto c = LoggedIn();
        ASSERT_TRUE(WaitTrades(*c, Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1}), 1));
    }
    broker->Stop();
    broker.reset();
    const std::string written = ReadText(path);
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(written.back(), '\n');
    { std::ofstream(path, std::ios::binary | std::ios::app) << "99999\tSHFE=1"; }

    StartBroker(Day(2, data.Path()));
    EXPECT_EQ(ReadText(path), written) << "the line cut short stayed in the file";
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 100, 3801, 100);
    {
        auto c = LoggedIn();
        ASSERT_TRUE(WaitTrades(*c, Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1}), 1));
    }
    broker->Stop();
    broker.reset();
    const std::string after = ReadText(path);
    ASSERT_GT(after.size(), written.size()) << "no mark was written after the start";
    std::size_t whole = 0, damaged = 0;
    const auto marks = Sim::ParseStepMarks(after, whole, damaged);
    EXPECT_EQ(whole, after.size());
    EXPECT_EQ(damaged, 0u) << after;
    ASSERT_FALSE(marks.empty());
    EXPECT_LT(marks.back().step, 99999) << "the market went on from the step of the line cut short";
}

// The kept market names the trade ids it counts; one kept by an earlier version, which
// does not, is still read (and says nothing of its trades); damaged ids are no market.
TEST(StepMarksTest, TheKeptMarketNamesTheTradesItCountsAndAnEarlierOneStillReads) {
    const Sim::Universe universe = Sim::Universe::Build("20240102");
    Sim::Market market(universe, 7, "20240102", {}, 0);
    market.AdvanceAllTo(5, 2500);
    const Sim::TradeIds ids{{"DCE", 4}, {"SHFE", 17}};
    const std::string kept = market.SaveState(5, ids);
    const std::string head = kept.substr(0, kept.find('\n'));
    const std::string rest = kept.substr(kept.find('\n'));
    struct Case {
        const char* what;
        std::string text;
        bool read;
        std::optional<Sim::TradeIds> counted;
    };
    const Case cases[] = {
        {"this version's", kept, true, ids},
        {"no trades counted", market.SaveState(5, {}), true, Sim::TradeIds{}},
        {"an earlier version's", head.substr(0, head.rfind('\t')) + rest, true, std::nullopt},
        {"damaged ids", head.substr(0, head.rfind('\t')) + "\tSHFE=x" + rest, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sim::Market again(universe, 7, "20240102", {}, 0);
        std::int64_t step = 0;
        std::optional<Sim::TradeIds> counted = Sim::TradeIds{{"CZCE", 1}};
        ASSERT_EQ(again.RestoreState(c.text, step, &counted), c.read);
        if (!c.read) continue;
        EXPECT_EQ(step, 5);
        EXPECT_EQ(counted, c.counted);
    }
}
