// A program folder holding exactly the shipped files, its broker list pointing at a
// simulated broker's fronts instead of the shipped ports (what a trader's server dialog
// would do), for tests that run the whole terminal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"

namespace VxTest {

// The shipped broker list with its server's fronts replaced, written to `list`.
inline void WriteShippedBrokerList(const std::string& list, const std::string& tradeFront, const std::string& mdFront) {
    std::string brokers;
    ASSERT_TRUE(Platform::ReadWholeFile(VX_SOURCE_DIR "/resources/brokers.xml", brokers));
    // Both places are found in the shipped text before either is replaced: a broker whose
    // trading front got 41213 (an ephemeral port like any) must not have it taken for the
    // shipped market-data front. The later place is replaced first, so the earlier stays put.
    struct Front {
        std::size_t at;
        std::string from, to;
    };
    std::vector<Front> fronts;
    for (const auto& [from, to] : {std::make_pair(std::string("tcp://127.0.0.1:41205"), tradeFront),
                                   std::make_pair(std::string("tcp://127.0.0.1:41213"), mdFront)}) {
        const std::size_t at = brokers.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        fronts.push_back({at, from, to});
    }
    std::sort(fronts.begin(), fronts.end(), [](const Front& a, const Front& b) { return a.at > b.at; });
    for (const Front& front : fronts) brokers.replace(front.at, front.from.size(), front.to);
    ASSERT_TRUE(Platform::WriteFileAtomic(list, brokers));
}

inline void CopyShippedFiles(const std::filesystem::path& folder, const std::string& tradeFront,
                             const std::string& mdFront) {
    std::filesystem::copy(std::filesystem::path(VX_SOURCE_DIR) / "resources", folder,
                          std::filesystem::copy_options::recursive);
    WriteShippedBrokerList((folder / "brokers.xml").string(), tradeFront, mdFront);
}

}  // namespace VxTest
