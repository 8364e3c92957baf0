// The stored form of the program's value types comes with the types: this file includes
// nothing but the value types and the binding layer, and still money, rates, volumes and
// ids are written as values that read back the same, never as their display text.
#include <gtest/gtest.h>

#include "datatype/VxTypes.h"
#include "xmltie/TiXmlTie.h"

using namespace VxDataType;

TEST(ValueForms, TypedValuesAreStoredInTheirOwnFormWhateverIsIncluded) {
    struct Values {
        CVxTypeMoney money{1234.5};
        CVxTypePercent share{0.0525};
        CVxTypeVolume volume{1000000};
        CVxTypePrice price{3801.2};
        CVxTypeDouble ratio{0.00012345678};
        CVxTypeInstrumentID combination{"SP m2401&m2403"};
        void Tie(Utility::TieList& ties) {
            Utility::AddTie(ties, "money", money, CVxTypeMoney());
            Utility::AddTie(ties, "share", share, CVxTypePercent());
            Utility::AddTie(ties, "volume", volume, CVxTypeVolume());
            Utility::AddTie(ties, "price", price, CVxTypePrice());
            Utility::AddTie(ties, "ratio", ratio, CVxTypeDouble());
            Utility::AddTie(ties, "combination", combination, CVxTypeInstrumentID());
        }
    } written;
    Utility::TieList out;
    written.Tie(out);
    std::string text;
    ASSERT_TRUE(Utility::SaveTiesToString(out, "root", text));
    for (const char* stored : {"<money>1234.5</money>", "<share>0.0525</share>", "<volume>1e+06</volume>",
                               "<price>3801.2</price>", "<ratio>0.00012345678</ratio>",
                               "<combination>SP m2401&amp;m2403</combination>"})
        EXPECT_NE(text.find(stored), std::string::npos) << stored << " in " << text;

    Values read;
    read.money = CVxTypeMoney(1);
    read.share = CVxTypePercent(1);
    read.volume = CVxTypeVolume(1);
    Utility::TieList in;
    read.Tie(in);
    ASSERT_TRUE(Utility::LoadTiesFromString(text, in));
    EXPECT_EQ(read.money.value, 1234.5);
    EXPECT_EQ(read.share.value, 0.0525);
    EXPECT_EQ(read.volume.value, 1000000);
    EXPECT_EQ(read.price.value, 3801.2);
    EXPECT_EQ(read.ratio.value, 0.00012345678);
    EXPECT_EQ(read.combination, CVxTypeInstrumentID("SP m2401&m2403"));
}
