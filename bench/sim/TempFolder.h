// A folder of the benchmark's own under the temporary folder, removed with what it
// holds when the object goes: the API objects' flow files are written there.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class CBenchTempFolder {
public:
    CBenchTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxbenchXXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~CBenchTempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    CBenchTempFolder(const CBenchTempFolder&) = delete;
    CBenchTempFolder& operator=(const CBenchTempFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    // A flow path prefix inside the folder ("<folder>/<name>").
    std::string Flow(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
