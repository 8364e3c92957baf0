// Keyed lists: Set overwrites in place, Find copies out, At throws bad_key.
#include "datatype/VxList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Rec {
    std::string name;
    int value = 0;
    // Set is given no key. The list gets it from the record through this method, which is named in
    // the template arguments.
    std::string GetKey() const { return name; }
};
using List = VxDataType::CVxList<Rec, std::string, &Rec::GetKey>;

}  // namespace

TEST(VxList, SetInsertsOrOverwritesInPlace) {
    List list;
    Rec* first = list.Set({"b", 1});
    EXPECT_EQ(list.size(), 1u);
    Rec* again = list.Set({"b", 2});
    // The same address must come back, so a pointer kept from the first Set sees the new value 2.
    EXPECT_EQ(first, again);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(first->value, 2);
    list.Set({"a", 3});
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(first->value, 2);  // addresses survive other inserts

    std::vector<std::string> order;
    for (auto& kv : list) order.push_back(kv.first);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));  // key order, not insertion order
}

TEST(VxList, FindCopiesOutOrLeavesTheRecord) {
    List list;
    list.Set({"x", 7});
    Rec out{"unchanged", 1};
    EXPECT_TRUE(list.Find("x", out));
    EXPECT_EQ(out.value, 7);
    // With one argument the record is both question and answer: its name selects the entry, and
    // its value goes from 0 to 7.
    Rec byKey{"x", 0};
    EXPECT_TRUE(list.Find(byKey));
    EXPECT_EQ(byKey.value, 7);
    Rec absent{"y", 5};
    EXPECT_FALSE(list.Find(absent));
    EXPECT_EQ(absent.value, 5);
    EXPECT_FALSE(list.Find("y", out));
    EXPECT_EQ(out.value, 7);
}

TEST(VxList, AtThrowsBadKeyWithItsText) {
    List list;
    list.Set({"x", 7});
    EXPECT_EQ(list.At("x").value, 7);
    list.At("x").value = 8;
    EXPECT_EQ(list.At("x").value, 8);
    try {
        // Unlike operator[] of std::map, a failed At must not insert an empty record. The size
        // check at the end proves it.
        list.At("missing");
        FAIL() << "no exception";
    } catch (const List::bad_key& e) {
        EXPECT_STREQ(e.what(), "异常: 索引未找到");
    }
    EXPECT_EQ(list.size(), 1u);
}
