// A program folder holding exactly the shipped files, its broker list pointing at a
// simulated broker's fronts instead of the shipped ports (what a trader's server dialog
// would do), for tests that run the whole terminal.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"

namespace VxTest {

inline void CopyShippedFiles(const std::filesystem::path& folder, const std::string& tradeFront,
                             const std::string& mdFront) {
    std::filesystem::copy(std::filesystem::path(VX_SOURCE_DIR) / "resources", folder,
                          std::filesystem::copy_options::recursive);
    const std::string list = (folder / "brokers.xml").string();
    std::string brokers;
    ASSERT_TRUE(Platform::ReadWholeFile(list, brokers));
    for (const auto& [from, to] : {std::make_pair(std::string("tcp://127.0.0.1:41205"), tradeFront),
                                   std::make_pair(std::string("tcp://127.0.0.1:41213"), mdFront)}) {
        const std::size_t at = brokers.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        brokers.replace(at, from.size(), to);
    }
    ASSERT_TRUE(Platform::WriteFileAtomic(list, brokers));
}

}  // namespace VxTest
