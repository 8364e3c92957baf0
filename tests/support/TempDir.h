// A private temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace VxTest {

struct TempDir {
    std::filesystem::path path;

    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "vxtestXXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() {
        // A test may have made the folder read-only; give it back before removing.
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path / name).string(); }
    std::string operator/(const std::string& name) const { return File(name); }
};

}  // namespace VxTest
