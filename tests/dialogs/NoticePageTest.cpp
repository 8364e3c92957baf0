// The notice pages: broker and trading notices are plain text, so markup in them is
// shown as text and line breaks become "<br/>"; the page file goes into the user's
// private temporary folder, readable by the user alone.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "TempDir.h"
#include "dialogs/data/NoticePage.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"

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

TEST(NoticePage, PageIsWrittenIntoThePrivateTemporaryFolder) {
    VxTest::TempDir tmp;
    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved ? saved : "";
    ::setenv("TMPDIR", tmp.path.c_str(), 1);

    const std::string path = WriteNoticePage("tdnotice.html", NoticeTextToHtml("通知 <i>"));
    const std::string folder = tmp / ("vxterminal-" + std::to_string(::getuid()));
    EXPECT_EQ(path, folder + "/tdnotice.html");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string bytes;
    ASSERT_TRUE(Platform::ReadWholeFile(path, bytes, nullptr));
    const std::string page = Platform::GbkToUtf8(bytes);
    EXPECT_NE(page.find("charset=gbk"), std::string::npos);
    EXPECT_NE(page.find("<body>通知 &lt;i&gt;</body>"), std::string::npos) << page;

    if (saved) ::setenv("TMPDIR", before.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

}  // namespace
