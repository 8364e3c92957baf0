// The cache file "datas.xml": a round trip of the login identity, instruments and rates
// (GBK on disk, numbers exact), missing elements and fields, cut ids, a file that cannot
// be read (kept as .bad and ignored), and a file that cannot be written.
#include "CoreFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"

namespace CoreTest {
namespace {

// Reads in binary mode, so the bytes are compared as they lie on disk, without newline
// translation. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the whole content of the file. The stream is a temporary that closes at the end of the
// statement, so the bytes are written out before a caller loads the file.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The fixture's center does the saving, and a TestDataCenter built on a path loads that file in
// its constructor. Each test has its own temporary folder, so no file passes from one test to the
// next.
class CacheFile : public CoreFixture {
protected:
    VxTest::TempDir dir;
    // Must stay declared after dir: members are initialised in declaration order, and this one is
    // built from the folder.
    std::string path = dir / "datas.xml";
};

// Saves, checks the raw bytes, loads into a second center and saves again from there. Comparing
// the two files at the end also covers fields that have no check of their own.
TEST_F(CacheFile, RoundTripInGbk) {
    storage.SetBrokerID("9999");
    storage.SetInvestorID("00012345");
    AddInstrument("rb2410", 1, 10);
    CVxStructInstrument* tick = AddInstrument("IF2406", 4, 300);
    // Set on the stored instrument after it was added. Both the tick 0.2 and its 1 decimal have to
    // survive the reload.
    tick->PriceTick = CVxTypePrice(0.2, 1);
    AddInstrument("SP rb2410&rb2501", 1, 10, CVxEnumProductClass::Combination);
    SetMarginRate("rb2410", 0.000123456789, 0, 0.12, 1.5);
    // The same instrument under another hedge flag is a separate rate, which is why two margin
    // rates are expected after loading.
    SetMarginRate("rb2410", 0.08, 0, 0.08, 0, CVxEnumHedgeFlag::Hedge);
    SetCommissionRate("IF2406", 0.000023, 0, 0.000023, 0, 0.00069, 0);
    ASSERT_TRUE(center.SaveCache(path));

    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(0u, bytes.find("<?xml version=\"1.0\" encoding=\"GB2312\"")) << bytes.substr(0, 60);
    // The literal is UTF-8 in this source. Its GBK bytes must be in the file and its UTF-8 bytes
    // must not.
    EXPECT_NE(std::string::npos, bytes.find(Platform::Utf8ToGbk("投机")));
    EXPECT_EQ(std::string::npos, bytes.find("投机"));
    const char* order[] = {"<root>", "<m_BrokerID>", "<m_InvestorID>", "<m_Instruments>", "<m_MarginRateList>",
                           "<m_CommissionRateList>"};
    std::size_t at = 0;
    for (const char* element : order) {
        // Each search starts where the last one hit, so the elements must appear in the listed
        // order and not merely be present.
        const std::size_t next = bytes.find(element, at);
        ASSERT_NE(std::string::npos, next) << element;
        at = next;
    }
    // Masking with perms::all drops the set-id and sticky bits, so only the read, write and
    // execute bits are compared: read and write for the owner, nothing for others.
    EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
              std::filesystem::status(path).permissions() & std::filesystem::perms::all);
    // Written through a temporary file that is gone afterwards.
    ASSERT_TRUE(center.SaveCache(path));
    // The one entry left is datas.xml itself. A leftover temporary file would make it two.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()));

    TestDataCenter loaded(path);
    EXPECT_EQ("9999", loaded.GetBrokerID().ToString());
    EXPECT_EQ("00012345", loaded.GetInvestorID().ToString());
    ASSERT_EQ(3u, loaded.Instruments().size());
    const CVxStructInstrument* future = loaded.FindInstrument("IF2406");
    ASSERT_NE(nullptr, future);
    EXPECT_DOUBLE_EQ(300, future->VolumeMultiple.value);
    EXPECT_DOUBLE_EQ(0.2, future->PriceTick.value);
    EXPECT_EQ(1, future->PriceDecimals);
    EXPECT_EQ(4, future->ExchangeID.code);
    EXPECT_EQ("IF", future->ProductID.ToString());
    const CVxStructInstrument* combination = loaded.FindInstrument("SP rb2410&rb2501");
    ASSERT_NE(nullptr, combination);
    EXPECT_EQ("rb2501", combination->Leg2InstrumentID.ToString());

    ASSERT_EQ(2u, loaded.MarginRates().size());
    // The key's second part picks the rate that was set without a hedge flag, not the hedge rate
    // of 0.08.
    const CVxStructMarginRate& rate = loaded.MarginRates().At(CVxStructMarginRate::Key("rb2410", '1'));
    EXPECT_EQ(0.000123456789, rate.LongMarginRatioByMoney.value);  // exactly
    EXPECT_EQ(1.5, rate.ShortMarginRatioByVolume.value);
    EXPECT_EQ(0, rate.IsValid);  // to be asked for again
    const CVxStructCommissionRate& commission = loaded.CommissionRates().At("IF2406");
    EXPECT_EQ(0.00069, commission.CloseTodayRatioByMoney.value);
    EXPECT_EQ(0, commission.IsValid);

    // Saved again, the file is the same.
    VxTest::TempDir again;
    ASSERT_TRUE(loaded.SaveCache(again / "datas.xml"));
    EXPECT_EQ(bytes, ReadBytes(again / "datas.xml"));
}

// The text is pure ASCII, so it is valid in the declared encoding without conversion.
TEST_F(CacheFile, MissingPartsTakeTheirDefaults) {
    WriteBytes(path,
               "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root>\n"
               "<m_InvestorID>123456789012345</m_InvestorID>\n"
               "<m_Instruments><item><InstrumentID>m2409</InstrumentID><ExchangeID>2</ExchangeID></item>"
               "<item><InstrumentID>m2409</InstrumentID><ExchangeID>2</ExchangeID>"
               "<VolumeMultiple>10</VolumeMultiple></item></m_Instruments>\n"
               "<m_CommissionRateList><item><InstrumentID>m2409</InstrumentID>"
               "<OpenCommissionRatioByVolume>1.5</OpenCommissionRatioByVolume></item></m_CommissionRateList>\n"
               "</root>\n");
    TestDataCenter loaded(path);
    EXPECT_EQ("", loaded.GetBrokerID().ToString());
    // The 15 characters in the file are cut to the first 12.
    EXPECT_EQ("123456789012", loaded.GetInvestorID().ToString());
    ASSERT_EQ(1u, loaded.Instruments().size());
    EXPECT_DOUBLE_EQ(10, loaded.FindInstrument("m2409")->VolumeMultiple.value);  // the later item
    EXPECT_TRUE(loaded.MarginRates().empty());
    const CVxStructCommissionRate& rate = loaded.CommissionRates().At("m2409");
    EXPECT_EQ(1.5, rate.OpenRatioByVolume.value);
    // A rate field that is absent loads as -kNoValue and not as 0, so it stays distinct from a
    // rate that really is zero.
    EXPECT_EQ(-kNoValue, rate.CloseRatioByMoney.value);
}

TEST_F(CacheFile, BrokenFileIsKeptAsBadAndIgnored) {
    LogCapture log;
    // Cut in an element, and cut after its first line.
    for (const char* broken : {"<?xml version=\"1.0\"?><root><m_Instruments><item>", "<?xml version=\"1.0\"?>\n"}) {
        SCOPED_TRACE(broken);
        // Written anew in each round, because loading a broken file moves it away from this path.
        WriteBytes(path, broken);
        std::size_t before = log.lines.size();
        TestDataCenter loaded(path);
        EXPECT_TRUE(loaded.Instruments().empty());
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(broken, ReadBytes(path + ".bad"));
        EXPECT_EQ(before + 1, log.lines.size());
        // Removed so that the next round's .bad file can only come from that round.
        std::filesystem::remove(path + ".bad");
    }

    // A missing file is no error.
    std::size_t before = log.lines.size();
    TestDataCenter none(dir / "nothing.xml");
    EXPECT_TRUE(none.Instruments().empty());
    EXPECT_EQ(before, log.lines.size());
}

TEST_F(CacheFile, WriteFailureIsReported) {
    LogCapture log;
    // A file stands where the folder would be made.
    std::ofstream(dir / "not-a-folder") << "x";
    // Creating a folder where a plain file stands fails whatever rights the user has, so the test
    // does not depend on permissions.
    EXPECT_FALSE(center.SaveCache(dir / "not-a-folder/datas.xml"));
    ASSERT_EQ(1u, log.lines.size());
    // rfind with position 0 tests for a prefix only. The rest of the line, after the words for
    // "saving the instruments and rates cache failed", is left open.
    EXPECT_EQ(log.lines[0].rfind("保存合约及费率缓存失败: ", 0), 0u) << log.lines[0];
}

}  // namespace
}  // namespace CoreTest
