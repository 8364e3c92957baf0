// "brokers.xml" as the server-configuration dialog edits it: the brokers keyed by
// BrokerName(BrokerID), read from and written back to the file in GBK with a "GB2312"
// declaration, keeping the root element's attributes (the updater's "UpgradeURL").
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datatype/VxList.h"
#include "login/BrokerConfig.h"

using BrokerList = VxDataType::CVxList<BrokerConfig, std::string, &BrokerConfig::GetKey>;

struct BrokerFile {
    BrokerList brokers;
    // The root element's attributes, in file order; written back unchanged.
    std::vector<std::pair<std::string, std::string>> rootAttributes;
};

// Where the server dialog writes the trader's server list: "brokers.xml" in the user
// folder (an installed, read-only program folder is never written).
std::string GetUserBrokerFilePath();

// Where the server list the login box offers and the server dialog edits came from.
struct ServerListSource {
    std::string path;        // the file read; empty when no list could be read
    std::string unreadable;  // a file that is there but could not be read; empty when none
    std::string error;       // why it could not be read (the file, the line and the fault)
};
// Reads the server list with `read` (path, error → whether it was read): the trader's own
// list in the user folder when there is one (CConfigBase::GetBrokerListPath); when that
// cannot be read, the shipped one, so that the shipped servers stay offered. A file that
// cannot be read is left as it is and named in the result.
ServerListSource ReadServerList(const std::function<bool(const std::string& path, std::string* error)>& read);

// Reads every element below the root into a fresh broker stored under its key (a later
// broker with the same key replaces an earlier one). False, with `file` untouched and the
// reason in `error`, when the file cannot be read or parsed or has no root element.
bool ReadBrokerFile(const std::string& path, BrokerFile& file, std::string* error = nullptr);
// The same for a parsed document; false only when it has no root element.
bool ReadBrokerFile(const TiXmlDocument& doc, BrokerFile& file);
// Writes the root "root" with the attributes and one element "item" per broker in key
// order, atomically; false with the reason in `error` when it cannot be written.
bool WriteBrokerFile(const std::string& path, const BrokerFile& file, std::string* error = nullptr);
// The text image of the brokers (root "root" holding "brokers" with one "item" per
// broker, no declaration): equal images mean that writing would change nothing.
std::string BrokerListImage(const BrokerList& brokers);
