// Column accessors over a row holding one member of each value kind: cell texts, edits
// taken and refused (a refused edit leaves the row as it was), and row order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "datatype/VxDescriptors.h"
#include "datatype/VxEnums.h"
#include "datatype/VxTypes.h"
#include "listctrl/columns/ItemPtr.h"

using namespace VxDataType;

namespace {

// Checks how list columns read, write and order the fields of a row, with one sample row type
// standing for the value kinds. Columns() binds a name to each member or getter of Row,
// AllColumns() keeps that map for the whole run, and Accessor() picks one column's accessor from
// it. Most tests walk a table of cases, set up fresh rows, call GetText, SetText or Less on the
// named column, and report the column name when a check fails. The last two look at the column
// entry itself: its alignment and the accessor it shares with its copies.
struct Row {
    CVxTypePrice Price;
    CVxTypeMoney Money;
    CVxTypeVolume Volume;
    CVxTypeMultiple Multiple;
    CVxTypeOrderSeqID SeqID;
    CVxTypeBool Flag;
    CVxTypeInstrumentID InstrumentID;
    CVxTypeInstrumentName Name;
    CVxTypeOrderSysID SysID;
    CVxTypeDate Date;
    // The kind matters for the round trip of taken edits: the cell's text is fed back through
    // SetText, which refuses a date alone, so a default row has to show both date and time.
    CVxTypeDateTime Time{CVxTypeDateTime::kDefaultTime, 0, CVxTypeDateTime::KindDateTime};
    CVxEnumDirection Direction = CVxEnumDirection::Buy;
    CVxEnumHedgeFlag Hedge = CVxEnumHedgeFlag::Speculation;
    CVxDescriptorPrice PriceDesc;
    CVxDescriptorVolume VolumeDesc;
    std::string Text;
    int Count = 0;
    bool On = false;
    CMultiKey Key;
    CVxTypeVolumeMultiple Factor;

    // The four computed columns all work from Money, so a case sets Money to drive them: 0.0123
    // reads "1.23%" in the ratio column, and 1000 reads "2,000.00" in the double column.
    CVxTypePercent GetRatio() const { return CVxTypePercent(Money.value); }
    CVxTypeSRatioByMoney GetRate() const { return CVxTypeSRatioByMoney(Money.value); }
    CVxTypeSRatioByVolume GetFee() const { return CVxTypeSRatioByVolume(Money.value); }
    CVxTypeMoney GetDouble() const { return CVxTypeMoney(Money.value * 2); }
};

// The row's accessors by name, made the way the list-column tables make them.
std::map<std::string, CVxListColumnInfo<Row>> Columns() {
    std::map<std::string, CVxListColumnInfo<Row>> c;
    // The binding's type is deduced, so one helper takes pointers to data members and to const
    // getters alike. The name becomes both the map key and the column's caption. As emplace keeps
    // an existing entry, a second add under the same name would be dropped without notice.
    auto add = [&c](const char* name, auto binding) { c.emplace(name, CVxListColumnInfo<Row>(name, binding)); };
    add("price", &Row::Price);
    add("money", &Row::Money);
    add("volume", &Row::Volume);
    add("multiple", &Row::Multiple);
    add("seq", &Row::SeqID);
    add("flag", &Row::Flag);
    add("instrument", &Row::InstrumentID);
    add("name", &Row::Name);
    add("sysid", &Row::SysID);
    add("date", &Row::Date);
    add("time", &Row::Time);
    add("direction", &Row::Direction);
    add("hedge", &Row::Hedge);
    add("pricedesc", &Row::PriceDesc);
    add("volumedesc", &Row::VolumeDesc);
    add("text", &Row::Text);
    add("count", &Row::Count);
    add("on", &Row::On);
    add("key", &Row::Key);
    add("factor", &Row::Factor);
    // From here on the bindings are getters, which leave nothing to write to: SetText on "ratio"
    // or "double" has to return false.
    add("ratio", &Row::GetRatio);
    add("rate", &Row::GetRate);
    add("fee", &Row::GetFee);
    add("double", &Row::GetDouble);
    return c;
}

const std::map<std::string, CVxListColumnInfo<Row>>& AllColumns() {
    // Built on the first call and kept until the program ends, so the references that Accessor()
    // hands out stay valid in every test.
    static const auto columns = Columns();
    return columns;
}

// An unknown name makes at() throw, which fails the test; a mistyped column in a case table cannot
// pass unnoticed.
const CVxStructItemPtrBase<Row>& Accessor(const std::string& name) { return *AllColumns().at(name).Accessor; }

// 2024-03-05 09:30:15 China time.
constexpr std::int64_t kMorning = 1709602215;

// The text has two roles: the expected cell text in CellTexts, the typed input in the edit tests.
// Since fill is a plain function pointer, its lambdas cannot capture anything; only CellTexts
// calls it.
struct TextCase {
    const char* column;
    void (*fill)(Row&);
    const char* text;
};

}  // namespace

TEST(ColumnAccessor, CellTexts) {
    // Some texts differ from the stored value on purpose. A sequence number is shown as unsigned
    // 32 bits, so -1 reads 4294967295. A flag of 5 reads "1". A combination id loses its "SP "
    // prefix and gets a slash for the ampersand. A rate of zero is blank, while a rate without a
    // value is "-".
    const TextCase cases[] = {
        {"price", [](Row&) {}, "-"},  // unset
        {"price", [](Row& r) { r.Price = CVxTypePrice(3500.5); }, "3500.50"},
        {"money", [](Row& r) { r.Money = CVxTypeMoney(1234567.89); }, "1,234,567.89"},
        {"volume", [](Row& r) { r.Volume = CVxTypeVolume(12); }, "12"},
        {"ratio", [](Row& r) { r.Money = CVxTypeMoney(0.0123); }, "1.23%"},
        {"ratio", [](Row& r) { r.Money = CVxTypeMoney(kNoValue); }, "-%"},  // the percent's own text of no value
        {"rate", [](Row& r) { r.Money = CVxTypeMoney(0.0005); }, "0.05%"},
        {"rate", [](Row& r) { r.Money = CVxTypeMoney(0); }, ""},
        {"rate", [](Row& r) { r.Money = CVxTypeMoney(kNoValue); }, "-"},
        {"fee", [](Row& r) { r.Money = CVxTypeMoney(2.5); }, "2.5"},
        {"seq", [](Row& r) { r.SeqID = CVxTypeOrderSeqID(-1); }, "4294967295"},
        {"flag", [](Row& r) { r.Flag = CVxTypeBool(5); }, "1"},
        {"instrument", [](Row& r) { r.InstrumentID = "SP a2405&a2409"; }, "a2405/a2409"},
        {"sysid", [](Row& r) { r.SysID = "    123"; }, "123"},
        {"time", [](Row& r) { r.Time = CVxTypeDateTime(kMorning, 500, CVxTypeDateTime::KindTime); }, "09:30:15"},
        {"time", [](Row& r) { r.Time = CVxTypeDateTime(kMorning, 0, CVxTypeDateTime::KindDate); }, "2024/03/05"},
        {"time", [](Row& r) { r.Time = CVxTypeDateTime(kMorning, 0, 1); }, "2024/03/05 09:30:15"},
        {"direction", [](Row&) {}, "买　"},
        {"direction", [](Row& r) { r.Direction = CVxEnumDirection::Sell; }, "　卖"},
        {"direction", [](Row& r) { r.Direction = 7; }, "7"},  // a code without a name
        {"hedge", [](Row& r) { r.Hedge = CVxEnumHedgeFlag::Hedge; }, "保值"},
        {"pricedesc", [](Row& r) { r.PriceDesc.kind = CVxDescriptorPrice::DescType::Opposite; r.PriceDesc.adjustment = 2; },
         "对手价+2T"},
        {"volumedesc", [](Row& r) { r.VolumeDesc.kind = CVxDescriptorVolume::DescType::All; }, "全部"},
        {"count", [](Row& r) { r.Count = -3; }, "-3"},
        {"on", [](Row& r) { r.On = true; }, "1"},
        {"double", [](Row& r) { r.Money = CVxTypeMoney(1000); }, "2,000.00"},
    };
    for (const TextCase& c : cases) {
        // A new row for each case keeps one case's fill from showing up in the next.
        Row row;
        c.fill(row);
        EXPECT_EQ(Accessor(c.column).GetText(row), c.text) << c.column;
    }
}

TEST(ColumnAccessor, EditsThatAreValuesAreTaken) {
    const TextCase cases[] = {
        {"price", [](Row&) {}, "3500"},
        {"price", [](Row&) {}, " -12.5 "},
        {"price", [](Row&) {}, "+7"},
        {"money", [](Row&) {}, "1,234,567.89"},
        {"volume", [](Row&) {}, "1e2"},
        {"multiple", [](Row&) {}, "300"},
        {"seq", [](Row&) {}, "4294967295"},
        {"flag", [](Row&) {}, "0"},
        {"instrument", [](Row&) {}, "IF2403"},
        {"name", [](Row&) {}, "沪深300"},
        {"sysid", [](Row&) {}, "991"},
        {"date", [](Row&) {}, "20240305"},
        {"time", [](Row&) {}, "2024/03/05 09:30:15"},
        {"direction", [](Row&) {}, "　卖"},
        {"hedge", [](Row&) {}, "保值"},
        {"pricedesc", [](Row&) {}, "对手价"},
        {"pricedesc", [](Row&) {}, "3500"},
        {"volumedesc", [](Row&) {}, "全部"},
        {"volumedesc", [](Row&) {}, "5"},
        {"text", [](Row&) {}, "任意文字"},
        {"count", [](Row&) {}, "-42"},
        {"on", [](Row&) {}, "1"},
        {"key", [](Row&) {}, "Ctrl + F1"},
        {"key", [](Row&) {}, ""},  // an emptied key cell unassigns the key
        {"key", [](Row&) {}, "未设置"},
        {"factor", [](Row&) {}, "1.5"},
    };
    // The fill functions are not called here, so each edit starts from a default row.
    for (const TextCase& c : cases) {
        Row row;
        const CVxStructItemPtrBase<Row>& column = Accessor(c.column);
        EXPECT_TRUE(column.SetText(row, c.text)) << c.column << " " << c.text;
        // What was taken reads back as the same value (its own text form).
        Row again;
        // A cell's own text must be acceptable as an edit, or a user who opens a cell and confirms
        // it untouched would be refused. The assertion stops the test here because the comparison
        // below means nothing if the second row was not written.
        ASSERT_TRUE(column.SetText(again, column.GetText(row))) << c.column << " " << c.text;
        // Equality is tested as neither row sorting before the other. That covers only what the
        // column's order looks at; the parts it ignores, such as decimals, are checked in the next
        // test.
        EXPECT_FALSE(column.Less(row, again) || column.Less(again, row)) << c.column << " " << c.text;
    }
    // A key cell names its key, or says that none is set (never a blank).
    Row row;
    EXPECT_EQ(Accessor("key").GetText(row), "未设置");
    // 112 is the virtual key code of F1, and the first of the three flags is Ctrl.
    row.Key = CMultiKey(112, true, false, false);
    EXPECT_EQ(Accessor("key").GetText(row), "Ctrl + F1");
}

TEST(ColumnAccessor, EditedValuesKeepTheRestOfTheValue) {
    Row row;
    // Three decimals without grouping differ from what CVxTypeMoney(1234567.89) shows by default,
    // so an edit that replaced the whole object instead of just its number would be caught below.
    row.Money = CVxTypeMoney(1.0, 3, false);
    ASSERT_TRUE(Accessor("money").SetText(row, "1,234,567.89"));
    EXPECT_DOUBLE_EQ(row.Money.value, 1234567.89);
    EXPECT_EQ(row.Money.decimals, 3);  // decimals and grouping stay
    EXPECT_FALSE(row.Money.grouping);

    row.SeqID = CVxTypeOrderSeqID(0);
    ASSERT_TRUE(Accessor("seq").SetText(row, "4294967295"));
    // Compared as unsigned 32 bits, so the check holds whether the field keeps the largest number
    // as 4294967295 or as -1.
    EXPECT_EQ(static_cast<std::uint32_t>(row.SeqID.value), 4294967295u);

    row.Flag = CVxTypeBool(0);
    ASSERT_TRUE(Accessor("flag").SetText(row, "5"));
    EXPECT_EQ(row.Flag.value, 5);  // stored as read

    row.Direction = CVxEnumDirection::Buy;
    ASSERT_TRUE(Accessor("direction").SetText(row, "2"));  // a code in digits
    EXPECT_EQ(row.Direction.code, 2);

    // A kind name keeps price and adjustment and clears the fixed flag; a number is a
    // fixed limit price that keeps the adjustment.
    row.PriceDesc = CVxDescriptorPrice(CVxTypePrice(3400, 1));
    row.PriceDesc.adjustment = 2;
    ASSERT_TRUE(Accessor("pricedesc").SetText(row, "对手价"));
    EXPECT_EQ(row.PriceDesc.kind.code, CVxDescriptorPrice::DescType::Opposite);
    EXPECT_FALSE(row.PriceDesc.fixed);
    EXPECT_DOUBLE_EQ(row.PriceDesc.price.value, 3400);
    // This edit builds on what the name edit left: kind Opposite, not fixed, price 3400 with one
    // decimal, adjustment 2. The number has to turn the kind to Limit and set the fixed flag
    // again, while the decimals and the adjustment survive both edits.
    ASSERT_TRUE(Accessor("pricedesc").SetText(row, "3,500"));
    EXPECT_EQ(row.PriceDesc.kind.code, CVxDescriptorPrice::DescType::Limit);
    EXPECT_TRUE(row.PriceDesc.fixed);
    EXPECT_DOUBLE_EQ(row.PriceDesc.price.value, 3500);
    EXPECT_EQ(row.PriceDesc.price.decimals, 1);
    EXPECT_EQ(row.PriceDesc.adjustment.value, 2);

    row.VolumeDesc = CVxDescriptorVolume(CVxTypeVolume(3));
    ASSERT_TRUE(Accessor("volumedesc").SetText(row, "全部"));
    EXPECT_EQ(row.VolumeDesc.kind.code, CVxDescriptorVolume::DescType::All);
    EXPECT_FALSE(row.VolumeDesc.fixed);
    EXPECT_DOUBLE_EQ(row.VolumeDesc.volume.value, 3);
    // Starts from kind All with the old volume 3 still inside. A typed number selects the kind
    // Given, where the price descriptor selects Limit.
    ASSERT_TRUE(Accessor("volumedesc").SetText(row, "5"));
    EXPECT_EQ(row.VolumeDesc.kind.code, CVxDescriptorVolume::DescType::Given);
    EXPECT_TRUE(row.VolumeDesc.fixed);

    // Date-times keep milliseconds and display kind.
    row.Time = CVxTypeDateTime(0, 250, CVxTypeDateTime::KindTime);
    // The full date and time is needed even though this cell shows only the time. The text is read
    // as China time, eight hours ahead of UTC: 09:30:15 there is 01:30:15 UTC, which is 1709602215
    // seconds since 1970.
    ASSERT_TRUE(Accessor("time").SetText(row, "2024/03/05 09:30:15"));
    EXPECT_EQ(row.Time.time, kMorning);
    EXPECT_EQ(row.Time.milliseconds, 250);
    EXPECT_EQ(row.Time.kind, CVxTypeDateTime::KindTime);

    // Texts longer than the field are cut to it.
    ASSERT_TRUE(Accessor("instrument").SetText(row, std::string(40, 'x')));
    // Forty characters go in and thirty stay; the edit still counts as taken.
    EXPECT_EQ(row.InstrumentID.ToString(), std::string(30, 'x'));
}

TEST(ColumnAccessor, EditsThatAreNoValueLeaveTheRowUnchanged) {
    // The fill pointers are null and must not be called; the loop sets up its own row. Several
    // inputs sit just past a limit: 4294967296 is one more than 32 unsigned bits hold, and
    // 99999999999 does not fit an int. The plain bool refuses "2", although the flag column takes
    // "5".
    const TextCase cases[] = {
        {"price", nullptr, "-"},
        {"price", nullptr, ""},
        {"price", nullptr, "abc"},
        {"price", nullptr, "12abc"},
        {"price", nullptr, "1e50"},   // beyond any usable number
        {"price", nullptr, "nan"},
        {"price", nullptr, "inf"},
        {"price", nullptr, "0x10"},
        {"price", nullptr, "+-1"},
        {"money", nullptr, "1 234"},
        {"volume", nullptr, "5手"},
        {"seq", nullptr, "-1"},
        {"seq", nullptr, "1.5"},
        {"seq", nullptr, "4294967296"},
        {"flag", nullptr, "yes"},
        {"count", nullptr, "99999999999"},
        {"on", nullptr, "2"},
        {"direction", nullptr, "买"},  // the display text is "买　"
        {"direction", nullptr, "buy"},
        {"hedge", nullptr, ""},
        {"time", nullptr, "2024/03/05"},
        {"time", nullptr, "2024/13/05 09:30:15"},
        {"time", nullptr, "2024/03/05 24:00:00"},
        {"time", nullptr, "2024/03/05 09:30:15 extra"},
        {"time", nullptr, "1989/12/31 00:00:00"},
        {"pricedesc", nullptr, "对手"},
        {"pricedesc", nullptr, "3500元"},
        {"pricedesc", nullptr, "-"},
        {"volumedesc", nullptr, "all"},
        {"key", nullptr, "Ctrl + Nothing"},
        {"factor", nullptr, "x2"},
        {"double", nullptr, "5"},  // computed columns cannot be written
        {"ratio", nullptr, "5"},
    };
    for (const TextCase& c : cases) {
        Row row;
        // The fields get values other than their defaults, so an edit that clears its target
        // before refusing the text would show up as a difference.
        row.Price = CVxTypePrice(3500);
        row.Money = CVxTypeMoney(10);
        row.Volume = CVxTypeVolume(2);
        row.SeqID = CVxTypeOrderSeqID(7);
        row.Flag = CVxTypeBool(1);
        row.Count = 4;
        row.Direction = CVxEnumDirection::Sell;
        row.Time = CVxTypeDateTime(kMorning, 0, 6);
        row.PriceDesc = CVxDescriptorPrice(CVxTypePrice(3400));
        row.VolumeDesc = CVxDescriptorVolume(CVxTypeVolume(3));
        row.Key = CMultiKey(112, true, false, false);
        row.Factor = 3;
        // Copied after the setup and before the edit, as the reference for the comparison below.
        Row before = row;
        EXPECT_FALSE(Accessor(c.column).SetText(row, c.text)) << c.column << " " << c.text;
        // Every column is compared, not just the edited one, so a refused edit that spills into
        // another field is noticed too. The message names the edited column and its input, not the
        // column whose text differs.
        for (const auto& [name, column] : AllColumns()) {
            EXPECT_EQ(column.Accessor->GetText(row), column.Accessor->GetText(before)) << c.column << " " << c.text;
        }
    }
}

TEST(ColumnAccessor, RowOrder) {
    struct LessCase {
        const char* column;
        void (*smaller)(Row&);
        void (*larger)(Row&);
    };
    // An empty function leaves the default row: an unset price, direction Buy, a flag that is off.
    // "SP z1&a2" comes before "a1" because 'S' is a smaller byte than 'a'; by its shown text
    // "z1/a2" it would come after. Sequence -1 counts as 4294967295 and so follows 5. For
    // descriptors the kind decides before the number, so a limit price of 9000 precedes the kind
    // Last. For keys the code decides before the modifiers, so 112 with all three precedes 113
    // with none.
    const LessCase cases[] = {
        // An unset price sorts after every set price.
        {"price", [](Row& r) { r.Price = CVxTypePrice(1e19); }, [](Row&) {}},
        {"money", [](Row& r) { r.Money = CVxTypeMoney(-5, 4, false); }, [](Row& r) { r.Money = CVxTypeMoney(1); }},
        // Exchange numbers: shorter first, whether padded with blanks or not.
        {"sysid", [](Row& r) { r.SysID = "   99"; }, [](Row& r) { r.SysID = "  123"; }},
        {"sysid", [](Row& r) { r.SysID = "99"; }, [](Row& r) { r.SysID = "123"; }},
        // The combination sorts by its stored id, not its "a/b" text.
        {"instrument", [](Row& r) { r.InstrumentID = "SP z1&a2"; }, [](Row& r) { r.InstrumentID = "a1"; }},
        // Byte-wise, unsigned: Chinese after ASCII.
        {"name", [](Row& r) { r.Name = "zz"; }, [](Row& r) { r.Name = "铜"; }},
        {"text", [](Row& r) { r.Text = "ab"; }, [](Row& r) { r.Text = "abc"; }},
        {"seq", [](Row& r) { r.SeqID = CVxTypeOrderSeqID(5); }, [](Row& r) { r.SeqID = CVxTypeOrderSeqID(-1); }},
        // By time, then milliseconds, whatever is shown.
        {"time", [](Row& r) { r.Time = CVxTypeDateTime(kMorning, 1, CVxTypeDateTime::KindDate); },
         [](Row& r) { r.Time = CVxTypeDateTime(kMorning, 2, CVxTypeDateTime::KindDate); }},
        {"direction", [](Row&) {}, [](Row& r) { r.Direction = CVxEnumDirection::Sell; }},
        {"pricedesc", [](Row& r) { r.PriceDesc = CVxDescriptorPrice(CVxTypePrice(9000)); },
         [](Row& r) { r.PriceDesc.kind = CVxDescriptorPrice::DescType::Last; }},
        {"pricedesc", [](Row& r) { r.PriceDesc = CVxDescriptorPrice(CVxTypePrice(1)); },
         [](Row& r) { r.PriceDesc = CVxDescriptorPrice(CVxTypePrice(2)); }},
        {"volumedesc", [](Row& r) { r.VolumeDesc = CVxDescriptorVolume(CVxTypeVolume(9)); },
         [](Row& r) { r.VolumeDesc.kind = CVxDescriptorVolume::DescType::Preset; }},
        {"double", [](Row& r) { r.Money = CVxTypeMoney(1); }, [](Row& r) { r.Money = CVxTypeMoney(2); }},
        {"on", [](Row&) {}, [](Row& r) { r.On = true; }},
        {"key", [](Row& r) { r.Key = CMultiKey(112, true, true, true); }, [](Row& r) { r.Key = CMultiKey(113, false, false, false); }},
    };
    for (const LessCase& c : cases) {
        Row a, b;
        c.smaller(a);
        c.larger(b);
        const CVxStructItemPtrBase<Row>& column = Accessor(c.column);
        EXPECT_TRUE(column.Less(a, b)) << c.column;
        EXPECT_FALSE(column.Less(b, a)) << c.column;
        // Sorting needs a strict order: a row must never come before itself, or std::sort and its
        // relatives have undefined behaviour.
        EXPECT_FALSE(column.Less(a, a)) << c.column;
    }
}

TEST(ColumnAccessor, ValuesThatDifferOnlyInWhatIsNotComparedAreEqual) {
    Row a, b;
    // Same kind and price, different tick adjustment: different texts, equal order.
    a.PriceDesc.kind = b.PriceDesc.kind = CVxDescriptorPrice::DescType::Opposite;
    a.PriceDesc.adjustment = 1;
    b.PriceDesc.adjustment = 3;
    a.Money = CVxTypeMoney(5, 2, true);
    b.Money = CVxTypeMoney(5, 0, false);
    a.Time = CVxTypeDateTime(kMorning, 0, CVxTypeDateTime::KindTime);
    b.Time = CVxTypeDateTime(kMorning, 0, CVxTypeDateTime::KindDate);
    for (const char* name : {"pricedesc", "money", "time"}) {
        const CVxStructItemPtrBase<Row>& column = Accessor(name);
        // Shows that the two rows really differ in something visible; without it the equality
        // check below could pass on identical rows.
        EXPECT_NE(column.GetText(a), column.GetText(b)) << name;
        EXPECT_FALSE(column.Less(a, b) || column.Less(b, a)) << name;
    }
}

// With a plain "<", NaN would seem equal to both 1 and 5 although 1 is less than 5. That
// contradiction breaks the strict weak ordering that sorting relies on, so the accessor has to
// give NaN a fixed place.
TEST(ColumnAccessor, NotANumberOrdersAsNoValue) {
    // Above every usable number and equal to an unset value, so a sort stays consistent.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CVxStructItemPtrBase<Row>& money = Accessor("money");
    const CVxStructItemPtrBase<Row>& price = Accessor("pricedesc");
    Row notANumber, unset, usable;
    notANumber.Money = CVxTypeMoney(nan);
    // Only the price inside the descriptor is set, so the kinds are equal and the comparison gets
    // as far as the price.
    notANumber.PriceDesc.price = CVxTypePrice(nan);
    unset.Money = CVxTypeMoney(kNoValue);
    // 1e19 still counts as a usable number, so the place of "no value" has to lie above it.
    usable.Money = CVxTypeMoney(1e19);
    usable.PriceDesc.price = CVxTypePrice(3500);
    for (const CVxStructItemPtrBase<Row>* column : {&money, &price}) {
        EXPECT_TRUE(column->Less(usable, notANumber));
        EXPECT_FALSE(column->Less(notANumber, usable));
    }
    EXPECT_FALSE(money.Less(notANumber, unset) || money.Less(unset, notANumber));

    std::vector<Row> rows(5);
    const double values[] = {5, nan, 1, nan, 3};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].Money = CVxTypeMoney(values[i]);
    // 5, NaN, 1, NaN, 3 has to come out as 1, 3, 5 and then the two NaN rows, which show "-" like
    // an unset value.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) { return money.Less(x, y); });
    std::vector<std::string> texts;
    for (const Row& row : rows) texts.push_back(money.GetText(row));
    EXPECT_EQ(texts, (std::vector<std::string>{"1.00", "3.00", "5.00", "-", "-"}));
}

TEST(ColumnAccessor, AlignmentFollowsTheValueType) {
    // The type of the bound value decides, not whether it is a number: the plain int "count" gets
    // 0 while the volume gets 2. A getter's column goes by its return type, so "double" is aligned
    // like "money".
    const std::map<std::string, int> expected = {
        {"price", 2}, {"money", 2}, {"volume", 2}, {"multiple", 2}, {"seq", 2}, {"flag", 0}, {"instrument", 0},
        {"name", 0}, {"sysid", 0}, {"date", 0}, {"time", 0}, {"direction", 0}, {"hedge", 0}, {"pricedesc", 2},
        {"volumedesc", 2}, {"text", 0}, {"count", 0}, {"on", 0}, {"key", 0}, {"factor", 2}, {"ratio", 2},
        {"rate", 2}, {"fee", 2}, {"double", 2},
    };
    // The loop runs over the real columns, so a column added to Columns() without an entry here
    // makes at() throw and the test fail.
    for (const auto& [name, column] : AllColumns()) EXPECT_EQ(column.Alignment, expected.at(name)) << name;
}

TEST(ColumnAccessor, EntriesShareTheirAccessor) {
    CVxListColumnInfo<Row> entry("price", &Row::Price);
    CVxListColumnInfo<Row> copy = entry;
    EXPECT_EQ(copy.Accessor.get(), entry.Accessor.get());
    // Exactly two owners, the entry and its copy: copying adds a reference instead of cloning the
    // accessor, and nothing else holds on to it.
    EXPECT_EQ(entry.Accessor.use_count(), 2);
    EXPECT_EQ(copy.Caption, "price");
}
