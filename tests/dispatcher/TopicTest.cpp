// Items and topics: order, identity, lookups, copies, inclusion and text forms.
#include "dispatcher/Topic.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using Dispatcher::CTopic;
using Dispatcher::Item;
using Dispatcher::set_of;

// Each row is checked in both directions and for inequality. The second row shows that the number
// outranks the key: Z with 0 comes before A with 1. Numbers compare as signed, so -1 precedes 0;
// key bytes compare as unsigned, or 0xE4 would sort before the letters where char is signed. A key
// that is a prefix of another comes first.
TEST(Topic, ItemOrderIsNumberThenKeyThenValue) {
    struct Case {
        Item lo, hi;
    } cases[] = {
        {Item("A", "x", 1), Item("A", "x", 2)},
        {Item("Z", "z", 0), Item("A", "x", 1)},
        {Item("A", "x", -1), Item("A", "x", 0)},
        {Item("Z", "z", INT_MIN), Item("A", "a", -5)},  // 0x80000000 sorts first of all
        {Item("AB", "v"), Item("ABC", "v")},
        {Item("Z", "v"), Item("\xE4\xB9\xB0", "v")},  // a byte above 0x7F after every ASCII key
        {Item("K", "a"), Item("K", "b")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.lo < c.hi) << c.lo.ToString() << " < " << c.hi.ToString();
        EXPECT_FALSE(c.hi < c.lo);
        EXPECT_NE(c.lo, c.hi);
    }
}

TEST(Topic, NumberIsPartOfIdentity) {
    CTopic t(Item("k", "v"));
    // The same key, value and number again adds nothing; with number 3 it is a second item beside
    // the first.
    t.AddItem(Item("k", "v"));
    EXPECT_EQ(t.size(), 1u);
    t.AddItem(Item("k", "v", 3));
    EXPECT_EQ(t.size(), 2u);
    // Inclusion compares numbers too, so items that differ only in 1 against 0 don't match.
    EXPECT_FALSE(CTopic(Item("GUI_MainFrame", "Show", 1)).IsSubsetOf(CTopic(Item("GUI_MainFrame", "Show", 0))));
}

TEST(Topic, LookupsReadTheFirstItemInSetOrder) {
    // The number sorts before the value, so the item with "b" and 0 comes ahead of the one with
    // "a" and 5, although it is given second. Lookups of "k" therefore answer "b" and 0.
    CTopic t = set_of(Item("k", "a", 5), Item("k", "b", 0), Item("TID", "", 30001));
    EXPECT_EQ(t.GetValue("k"), "b");
    EXPECT_EQ(t.GetInt("k"), 0);
    EXPECT_TRUE(t.HasKey("k"));
    EXPECT_FALSE(t.HasKey("x"));
    // A missing key reads as an empty value and 0, which an item can also hold, so only HasKey
    // tells the two apart.
    EXPECT_EQ(t.GetValue("x"), "");
    EXPECT_EQ(t.GetInt("x"), 0);
    // The TID is the item's number; its value is empty here.
    EXPECT_EQ(t.GetTID(), 30001);
    EXPECT_EQ(t.GetAgentName(), "");
}

TEST(Topic, CopyWithItemLeavesExactlyOneItemOfTheKey) {
    // Two items share the key under different numbers, and both have to go. The new one has the
    // default number 0, not the 1 of an item it replaces.
    CTopic t = set_of(Item("_AgentName", "a", 1), Item("_AgentName", "b"), Item("X", "y"));
    CTopic stamped = t.CopyWithItem("_AgentName", "me");
    EXPECT_EQ(stamped, set_of(Item("_AgentName", "me"), Item("X", "y")));
    EXPECT_EQ(stamped.GetAgentName(), "me");
    EXPECT_EQ(t.CopyWithout("_AgentName"), CTopic(Item("X", "y")));
    EXPECT_EQ(t.size(), 3u);  // the original is untouched
}

TEST(Topic, SetOfBuilders) {
    Item a("a", "1"), b("b", "2"), d("d", "4");
    // With four arguments an empty item ends the list: `d` comes after it and is left out, too.
    EXPECT_EQ(set_of(a, b, Item(), d), set_of(a, b));
    EXPECT_EQ(set_of(a, Item()).size(), 2u);  // the short forms add empty items too
    // A topic is a set, so the repeated `a` counts once.
    EXPECT_EQ(set_of(a, a, b).size(), 2u);
    EXPECT_EQ(set_of(a, b, d, Item("e", "5"), Item("f", "6"), Item("g", "7"), Item("h", "8"), Item("i", "9"),
                     Item("j", "10"))
                  .size(),
              9u);
}

TEST(Topic, InclusionAndEquality) {
    CTopic empty;
    CTopic pub = set_of(Item("GUI_MainFrame", "Show"), Item("_AgentName", "sender"));
    // The empty topic is included in every topic tried, itself among them.
    EXPECT_TRUE(empty.IsSubsetOf(pub));
    EXPECT_TRUE(empty.IsSubsetOf(empty));
    EXPECT_EQ(empty, CTopic());
    EXPECT_NE(empty, pub);
    // Extra items such as the sender's name don't hinder inclusion, but the direction matters: the
    // larger topic isn't included in the smaller.
    EXPECT_TRUE(CTopic(Item("GUI_MainFrame", "Show")).IsSubsetOf(pub));
    EXPECT_FALSE(pub.IsSubsetOf(CTopic(Item("GUI_MainFrame", "Show"))));
    EXPECT_TRUE(pub.IsSubsetOf(pub));
}

// SetItem leaves one item of the key, the given one, and the other items as they were.
TEST(Topic, SetItemReplacesEveryItemOfTheKey) {
    const Item show("GUI_MainFrame", "Show"), id("InstrumentID", "rb2501");
    // The rows cover a key not there yet, one item replaced, a longer value with a number, two
    // items of the key reduced to one, and an empty value, which still makes an item.
    struct Case {
        CTopic topic;
        std::string value;
        int number;
        CTopic expected;
    } cases[] = {
        {CTopic(show), "rb2505", 0, set_of(show, Item("InstrumentID", "rb2505"))},
        {set_of(show, id), "rb2505", 0, set_of(show, Item("InstrumentID", "rb2505"))},
        {set_of(show, id), "a much longer value than the old one", 3,
         set_of(show, Item("InstrumentID", "a much longer value than the old one", 3))},
        {set_of(show, id, Item("InstrumentID", "m2409", 2)), "x", 0, set_of(show, Item("InstrumentID", "x"))},
        {CTopic(), "", 0, CTopic(Item("InstrumentID", ""))},
    };
    for (auto& c : cases) {
        // Taken before the call, because SetItem changes the topic in place and a failure message
        // should show what it started from.
        const std::string before = c.topic.ToString();
        // The call's result is compared first, then the topic itself is read, so both the returned
        // topic and the changed one are covered.
        EXPECT_EQ(c.topic.SetItem("InstrumentID", c.value, c.number), c.expected) << before;
        EXPECT_EQ(c.topic.GetValue("InstrumentID"), c.value) << before;
    }
}

TEST(Topic, TextForms) {
    // The number is written only when it isn't 0.
    EXPECT_EQ(Item("k", "v").ToString(), "Item(\"k\", \"v\")");
    EXPECT_EQ(Item("k", "v", -2).ToString(), "Item(\"k\", \"v\", -2)");
    EXPECT_EQ(CTopic().ToString(), "set_of(  )");
    // Items are written in set order, not in the order given: number -1 puts "a" first.
    EXPECT_EQ(set_of(Item("b", "2"), Item("a", "1", -1)).ToString(),
              "set_of( Item(\"a\", \"1\", -1), Item(\"b\", \"2\") )");
}

// A revision names the items: a copy keeps its original's, each change takes a new one,
// and a topic moved from is empty, with the empty topic's revision.
TEST(Topic, RevisionFollowsTheItems) {
    CTopic a = set_of(Item("K", "1"), Item("L", "1"));
    const CTopic copy = a;
    EXPECT_EQ(copy.Revision(), a.Revision());
    // Equal items built separately have different revisions. An equal revision means equal items,
    // but a different one doesn't mean that the items differ.
    EXPECT_NE(a.Revision(), set_of(Item("K", "1"), Item("L", "1")).Revision()) << "built again";

    std::vector<std::uint64_t> seen{a.Revision()};
    a.SetItem("K", "2");
    seen.push_back(a.Revision());
    a.AddItem(Item("M", "1"));
    seen.push_back(a.Revision());
    // Without "M" the items are again those of the second entry in `seen`, K 2 and L 1, yet the
    // revision must be a new one.
    const CTopic without = a.CopyWithout("M");
    seen.push_back(without.Revision());
    const CTopic with = a.CopyWithItem("K", "3");
    seen.push_back(with.Revision());
    // Compares every pair of the five revisions, ten in all, so a number that came back later
    // would be caught too.
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (std::size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << i << " " << j;
    EXPECT_EQ(copy.Revision(), seen[0]) << "the copy did not change";

    CTopic moved = std::move(a);
    // A move carries the revision along. It is the third entry, from AddItem, because the two
    // copies made since then left `a` unchanged.
    EXPECT_EQ(moved.Revision(), seen[2]);
    EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): what a moved-from topic holds
    EXPECT_EQ(a.Revision(), CTopic().Revision());
    CTopic assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Revision(), seen[2]);
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.Revision(), CTopic().Revision());
    // Empty topics share one revision, and removing a key from an empty topic doesn't take a new
    // one.
    EXPECT_EQ(CTopic().CopyWithout("K").Revision(), CTopic().Revision());
}
