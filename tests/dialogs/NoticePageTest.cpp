// The notice pages: broker and trading notices are plain text, so markup in them is
// shown as text and line breaks become "<br/>".
#include <gtest/gtest.h>

#include <string>

#include "dialogs/data/NoticePage.h"

namespace {

TEST(NoticePage, PlainTextIsEscapedBeforeLinesAreBroken) {
    const struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"保证金 < 10% & 追加", "保证金 &lt; 10% &amp; 追加"},
        {"第一行\r\n第二行\x1b第三行", "第一行<br/>第二行<br/>第三行"},
        {"<b>\r\n</b>", "&lt;b&gt;<br/>&lt;/b&gt;"},
        {"第一行\n第二行\n\n第四行", "第一行<br/>第二行<br/><br/>第四行"},  // bare line feeds
        {"一\r\n\n二\r三", "一<br/><br/>二<br/>三"},
    };
    for (const auto& c : cases) EXPECT_EQ(NoticeTextToHtml(c.text), c.html) << c.text;

    // Held notices newest (greatest) first, then the broker notice below a rule.
    EXPECT_EQ(NoticeBody({"09:00: a<1", "10:00: b"}, "x&y"), "<p>10:00: b<p>09:00: a&lt;1<hr>x&amp;y");
    EXPECT_EQ(NoticeBody({}, "x"), "x");
}

}  // namespace
