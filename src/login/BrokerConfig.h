// The broker list: a broker with its display names, the calculation choices the trading
// core must follow and its server groups, each group a named set of trading-front and
// market-data-front addresses; their XML forms in "brokers.xml", and the list reader of
// the login dialog.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxEnums.h"
#include "datatype/VxTypes.h"

class TiXmlDocument;
namespace Utility {
class TieList;
}

// One server group of a broker.
struct ServerConfig {
    std::string Name;
    std::vector<std::string> Trading;     // trading-front addresses, in file order
    std::vector<std::string> MarketData;  // market-data-front addresses, in file order

    // The group's key in the server dialog's group list.
    std::string GetKey() const { return Name; }
    // Appends the ties of "Name", "Trading" and "MarketData", in this order.
    static void DeclareTies(Utility::TieList& ties, ServerConfig& server);
    void BindXml(Utility::TieList& ties) { DeclareTies(ties, *this); }
};

// One broker of the list.
struct BrokerConfig {
    std::string BrokerID;
    std::string BrokerName;
    std::string BrokerEName;
    VxDataType::CVxTypeBool Hide = 0;  // non-zero: the server choice shows only the group name
    std::string TitleBarText;
    VxDataType::CVxEnumFloatProfitAlgorithm FloatProfitAlgorithm = VxDataType::CVxEnumFloatProfitAlgorithm::LossOnly;
    VxDataType::CVxEnumMarginAlgorithm MarginAlgorithm = VxDataType::CVxEnumMarginAlgorithm::OpenPrice;
    // A broker made here gets 1; one read from a file without the element gets 0.
    VxDataType::CVxTypeIsDiscountCZCE IsDiscountCZCE = 1;
    VxDataType::CVxTypeBool IsOldRiskAlg = 0;
    std::vector<ServerConfig> Servers;

    // BrokerName + "(" + BrokerID + ")".
    std::string GetKey() const { return BrokerName + "(" + BrokerID + ")"; }
    // Appends the ten ties in member order: five attributes, then the child elements.
    static void DeclareTies(Utility::TieList& ties, BrokerConfig& broker);
    void BindXml(Utility::TieList& ties) { DeclareTies(ties, *this); }
};

// Reads every broker element below the root of the file, in document order, into
// `brokers` (replacing its contents). Children of the root that are not elements
// (comments, text) are skipped. False, with `brokers` untouched and the reason in
// `error`, when the file cannot be read or parsed or has no root element.
bool LoadBrokerList(const std::string& path, std::vector<BrokerConfig>& brokers, std::string* error = nullptr);
// The same for a parsed document; false only when it has no root element.
bool ReadBrokerList(const TiXmlDocument& doc, std::vector<BrokerConfig>& brokers);
