// The reasons of failed system calls as the trader reads them.
#include "platform/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(SystemErrorText, TheErrorsOfFilesAndFoldersAreToldInChinese) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOSPC, "磁盘已满"},
        {EDQUOT, "超出了磁盘配额"},
        {EACCES, "没有访问权限"},
        {EPERM, "不允许此操作"},
        {EROFS, "文件系统只读"},
        {ENOENT, "文件或文件夹不存在"},
        {EIO, "磁盘读写出错"},
        {ENOTDIR, "路径中的一项不是文件夹"},
        {EISDIR, "这是一个文件夹"},
        {EEXIST, "已经存在"},
        {ENAMETOOLONG, "文件名太长"},
        {EFBIG, "文件超出了允许的大小"},
        {0x7531, "系统错误（错误码 30001）"},  // none the system knows
    };
    for (const auto& c : cases) EXPECT_EQ(Platform::SystemErrorText(c.error), c.text) << c.error;
}

// Whatever the value, the text is the trader's: never the C library's English words.
TEST(SystemErrorText, NoValueIsToldInEnglish) {
    for (int error = 0; error < 200; ++error) {
        const std::string text = Platform::SystemErrorText(error);
        for (char c : text) ASSERT_FALSE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << error << ": " << text;
    }
}

}  // namespace
