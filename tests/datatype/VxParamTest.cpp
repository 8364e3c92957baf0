// Type-erased parameters: exact type identity, copies, swaps, empty parameters.
#include "datatype/VxParam.h"

#include <gtest/gtest.h>

#include <boost/tuple/tuple.hpp>
#include <memory>
#include <string>
#include <vector>

using VxDataType::bad_param_cast;
using VxDataType::CVxParam;
using VxDataType::param_cast;

TEST(VxParam, EmptyParameterIsVoidAndCastsFail) {
    CVxParam p;
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.type(), typeid(void));
    EXPECT_EQ(param_cast<int>(&p), nullptr);
    EXPECT_EQ(param_cast<int>(static_cast<const CVxParam*>(nullptr)), nullptr);
    EXPECT_THROW(param_cast<int>(p), bad_param_cast);
    try {
        param_cast<int>(p);
    } catch (const std::bad_cast& e) {  // catchable as the standard base too
        EXPECT_STREQ(e.what(), "bad_param_cast: failed conversion using bad_param_cast");
    }
}

TEST(VxParam, IdentityIsExactWithoutConversions) {
    const std::string s = "text";
    const std::string& ref = s;
    CVxParam fromRef(ref);
    EXPECT_EQ(fromRef.type(), typeid(std::string));
    EXPECT_EQ(param_cast<std::string>(fromRef), "text");

    CVxParam i(5);
    EXPECT_EQ(param_cast<long>(&i), nullptr);
    EXPECT_EQ(param_cast<double>(&i), nullptr);
    EXPECT_THROW(param_cast<long>(i), bad_param_cast);
    EXPECT_EQ(*param_cast<int>(&i), 5);

    CVxParam v(std::vector<int>{1, 2});
    EXPECT_EQ(param_cast<std::vector<long>>(&v), nullptr);
}

TEST(VxParam, TuplesOfReferencesAndOfValuesAreDifferentTypes) {
    std::string a = "a", b = "b";
    CVxParam refs(boost::tuples::tuple<const std::string&, const std::string&>(a, b));
    CVxParam vals(boost::tuples::tuple<std::string, std::string>(a, b));
    using Refs = boost::tuples::tuple<const std::string&, const std::string&>;
    using Vals = boost::tuples::tuple<std::string, std::string>;
    EXPECT_NE(param_cast<Refs>(&refs), nullptr);
    EXPECT_EQ(param_cast<Vals>(&refs), nullptr);
    EXPECT_NE(param_cast<Vals>(&vals), nullptr);
    EXPECT_EQ(param_cast<Refs>(&vals), nullptr);
    // The tuple of references still refers to the caller's objects.
    a = "changed";
    EXPECT_EQ(param_cast<Refs>(&refs)->get<0>(), "changed");
}

TEST(VxParam, CopiesOwnTheirValueAndSwapMovesWithoutCopying) {
    CVxParam copy;
    {
        CVxParam original(std::string("kept"));
        copy = original;
        *original.get<std::string>() = "changed";
    }
    EXPECT_EQ(param_cast<std::string>(copy), "kept");

    CVxParam empty;
    const std::string* held = param_cast<std::string>(&copy);
    empty.swap(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(param_cast<std::string>(&empty), held);  // same object, not a copy

    CVxParam e1, e2(CVxParam{});
    EXPECT_TRUE(e2.empty());
    e1.swap(e2);
    EXPECT_TRUE(e1.empty());
}

// A temporary is moved into the parameter; a named value is copied and left as it was.
TEST(VxParam, TemporariesAreMovedInAndNamedValuesCopied) {
    std::vector<int> named{1, 2, 3};
    const int* data = named.data();
    CVxParam copied(named);
    EXPECT_EQ(named.size(), 3u);
    EXPECT_NE(param_cast<std::vector<int>>(&copied)->data(), data);
    const std::vector<int> constant{4};
    CVxParam fromConst(std::move(constant));  // a const value cannot be moved from: copied
    EXPECT_EQ(constant.size(), 1u);
    CVxParam moved(std::move(named));
    ASSERT_NE(param_cast<std::vector<int>>(&moved), nullptr);
    EXPECT_EQ(param_cast<std::vector<int>>(&moved)->data(), data);
    EXPECT_EQ(moved.type(), typeid(std::vector<int>));
    CVxParam again(std::move(moved));  // a parameter is moved as a parameter, not held in one
    EXPECT_EQ(again.type(), typeid(std::vector<int>));
}

// A referring parameter reads as one holding the value, without a copy of it; a copy of
// the parameter (a receiver keeping it) owns a copy that outlives the referred value.
TEST(VxParam, ReferringReadsTheValueItselfAndCopiesOwnACopy) {
    CVxParam kept;
    {
        auto list = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"a", "b"});
        const CVxParam referring = CVxParam::Referring(*list);
        EXPECT_EQ(referring.type(), typeid(std::vector<std::string>));
        EXPECT_EQ(param_cast<std::vector<std::string>>(&referring), list.get());
        EXPECT_EQ(param_cast<std::vector<std::string>>(referring), *list);
        EXPECT_EQ(param_cast<std::vector<int>>(&referring), nullptr);
        list->push_back("c");  // seen through the parameter: it is the value itself
        EXPECT_EQ(param_cast<std::vector<std::string>>(&referring)->size(), 3u);

        kept = referring;
        EXPECT_NE(param_cast<std::vector<std::string>>(&kept), list.get());
        list->clear();
    }
    ASSERT_NE(param_cast<std::vector<std::string>>(&kept), nullptr);
    EXPECT_EQ(*param_cast<std::vector<std::string>>(&kept), (std::vector<std::string>{"a", "b", "c"}));
}
