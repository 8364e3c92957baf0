// Arbitrary bytes as "brokers.xml": read by the login dialog's list reader and by the
// server dialog's keyed reader. Every broker read carries algorithm choices the core
// knows, and the text image of what was read reads back to the same image.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "login/BrokerFile.h"
#include "xmltie/TiXmlTie.h"
#include "xmltie/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TiXmlDocument doc;
    if (!Utility::ParseXmlBytes(std::string(reinterpret_cast<const char*>(data), size), doc)) return 0;

    std::vector<BrokerConfig> list;
    if (!ReadBrokerList(doc, list)) return 0;
    for (const BrokerConfig& broker : list) {
        if (!broker.FloatProfitAlgorithm.GetTextMap().count(broker.FloatProfitAlgorithm.code)) __builtin_trap();
        if (!broker.MarginAlgorithm.GetTextMap().count(broker.MarginAlgorithm.code)) __builtin_trap();
    }

    BrokerFile file;
    if (!ReadBrokerFile(doc, file)) __builtin_trap();
    const std::string image = BrokerListImage(file.brokers);
    TiXmlDocument again;
    if (!Utility::ParseXml(image, again)) __builtin_trap();
    BrokerList back;
    Utility::TieList ties;
    Utility::AddTie(ties, "brokers", back, BrokerList());
    Utility::LoadTies(ties, again.RootElement());
    if (BrokerListImage(back) != image) __builtin_trap();
    return 0;
}
