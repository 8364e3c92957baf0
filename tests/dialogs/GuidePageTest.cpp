// A guide page's choices: which inputs count, what a click ticks (a radio button as the
// one choice of its group), what the page ticks itself, and the page as it is shown.
#include <gtest/gtest.h>

#include "dialogs/data/GuidePage.h"

namespace {

const char kPage[] = R"(<p>开始</p>
<p><input type="checkbox" name="A" value="fast"> 快</p>
<p><INPUT TYPE='Radio' NAME='A' VALUE='confirm' checked> 确认</p>
<p><input type=radio name=A value=noconfirm> 不确认</p>
<!-- <input type="checkbox" name="A" value="commented"> -->
<p><input type="checkbox" name="B" value="othername"><input type="text" name="A" value="text">
<input type="checkbox" name="a" value="lowercase"><inputs type="checkbox" name="A" value="tag"></p>
<p><input type="checkbox" name="A" checked value="a&amp;b"> 与</p>
<p><input type="checkbox" name="A"> 无值</p>
)";

TEST(GuidePage, OnlyCheckBoxesAndRadioButtonsNamedACount) {
    const CGuidePage page(kPage);
    struct Expected {
        const char* item;
        bool exclusive;
        bool checked;
    };
    const Expected expected[] = {{"fast", false, false},    {"confirm", true, true}, {"noconfirm", true, false},
                                 {"a&b", false, true},      {"on", false, false}};
    ASSERT_EQ(page.Choices().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(page.Choices()[i].item, expected[i].item) << i;
        EXPECT_EQ(page.Choices()[i].exclusive, expected[i].exclusive) << i;
        EXPECT_EQ(page.Choices()[i].checkedInPage, expected[i].checked) << i;
    }
    EXPECT_EQ(page.InitiallyTicked(), (std::set<std::string>{"confirm", "a&b"}));
}

TEST(GuidePage, ARadioButtonIsTheOneChoiceOfItsGroupAndACheckBoxTogglesAlone) {
    const CGuidePage page(kPage);
    struct Step {
        std::size_t click;
        std::set<std::string> after;
    };
    const Step steps[] = {
        {2, {"noconfirm"}},               // the other radio button goes off
        {2, {"noconfirm"}},               // a ticked radio button stays ticked
        {0, {"fast", "noconfirm"}},       // a check box leaves the group alone
        {1, {"confirm", "fast"}},         // and the group leaves the check box alone
        {0, {"confirm"}},                 // a second click unticks a check box
        {9, {"confirm"}},                 // no such choice
    };
    std::set<std::string> ticked;
    for (const Step& step : steps) {
        EXPECT_EQ(page.Click(step.click, ticked), step.click < page.Choices().size());
        EXPECT_EQ(ticked, step.after) << step.click;
    }
    // Two radio buttons the page ticks itself: the last one holds, as in a browser.
    EXPECT_EQ(CGuidePage(R"(<input type="radio" name="A" value="x" checked><input type="radio" name="A" value="y" checked>)")
                  .InitiallyTicked(),
              (std::set<std::string>{"y"}));
}

// Each choice is a link around the view's picture of a radio button or check box, ticked
// or not, with its mark as the picture's alternative text.
TEST(GuidePage, ChoicesAreShownAsControlPictureLinksInTheirPlaces) {
    const CGuidePage page(R"(<p><input type="radio" name="A" value="x"> X</p><p><input type="radio" name="A" value="y"> Y</p>)"
                          R"(<p><input type="checkbox" name="A" value="z"> Z</p><input name="q">)");
    auto link = [](int choice, const std::string& picture, const std::string& mark) {
        return "<a href=\"choice:" + std::to_string(choice) + "\"><img src=\"control:" + picture + "\" alt=\"" + mark +
               "\" style=\"vertical-align: middle\"/></a>";
    };
    EXPECT_EQ(page.Render({"y", "z"}), "<p>" + link(0, "radio", "○") + " X</p><p>" + link(1, "radio-checked", "●") +
                                           " Y</p><p>" + link(2, "checkbox-checked", "■") + R"( Z</p><input name="q">)");
    EXPECT_EQ(page.Render({}).find("-checked"), std::string::npos);
    EXPECT_EQ(CGuidePage("<p>无选项</p>").Render({"x"}), "<p>无选项</p>");
}

}  // namespace
