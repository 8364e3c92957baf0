// Shared by the login tests: broker files written in GBK from UTF-8 text, and a stand-in
// for the login graph "LOGIN_Process" that keeps what its in-pin "Login" received.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "VxTestNodes.h"
#include "platform/TextCodec.h"

namespace LoginTest {

// Writes UTF-8 XML text as a GBK file, as brokers.xml is stored.
inline void WriteGbkFile(const std::string& path, const std::string& utf8) {
    std::ofstream(path, std::ios::binary) << Platform::Utf8ToGbk(utf8);
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One broker element of a file, given its inner XML.
inline std::string BrokerFileText(const std::string& items, const std::string& rootAttributes = std::string()) {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<root" + rootAttributes + ">\n" + items + "</root>\n";
}

}  // namespace LoginTest
