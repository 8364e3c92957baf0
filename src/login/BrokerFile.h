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

// What reading one server list gave: there is none, it could not be read, it reads but does
// not parse (or has no root element), it reads but lists no server group (so the login box
// would offer none: "<root />", or a list whose last broker was deleted), or it lists at
// least one.
enum class ListRead { Missing, Unreadable, Broken, NoServer, Read };

// Where the server list the login box offers and the server dialog edits came from.
struct ServerListSource {
    std::string path;      // the file read; empty when no usable list could be read
    std::string unusable;  // a file that is there but could not be used; empty when none
    std::string error;     // why: the file, the line and the fault, or that it lists no server
    bool noServer = false; // `unusable` reads but lists no server
    // The trader's own list that does not parse is set aside as brokers.xml.bad: the name
    // it has now (empty when it stayed, and why in setAsideError).
    std::string setAside;
    std::string setAsideError;
};
// Reads the server list with `read`: the trader's own list in the user folder when there
// is one (CConfigBase::GetBrokerListPath); when that cannot be used, the shipped one
// (ShippedBrokerListPath), so that the shipped servers stay offered. A file that cannot be
// used is named in the result; the trader's own list that does not parse is set aside as
// brokers.xml.bad, as every file the trader keeps is, and one that cannot be read is left
// as it is (read again at the next reading). `setAside` sets that list aside: at once by
// default, `source` naming what came of it; the server dialog's open hands it to the user
// folder's reader thread, so that a disk that holds the rename never holds the windows.
using SetListAside = std::function<void(const std::string& path, ServerListSource& source)>;
void SetListAsideNow(const std::string& path, ServerListSource& source);
ServerListSource ReadServerList(const std::function<ListRead(const std::string& path, std::string* error)>& read,
                                const SetListAside& setAside = SetListAsideNow);
// The server list as the login box offers it (ReadServerList's, in file order; none where
// no list could be read), and where it came from.
struct LoginServerList {
    ServerListSource source;
    std::vector<BrokerConfig> brokers;
};
LoginServerList ReadLoginServerList();
// The server list as shipped: brokers.xml in the program folder; where the program folder
// is the user folder too (a copy run where it was built, whose server dialog saves there)
// the build's own copy of it, "shipped/brokers.xml", which each build brings up to date.
std::string ShippedBrokerListPath();
// The readers ReadServerList takes: into the login box's list (file order) or into the
// server dialog's keyed list; the list is left as it was when the file cannot be read.
ListRead ReadServerListFile(const std::string& path, std::vector<BrokerConfig>& brokers, std::string* error);
ListRead ReadServerListFile(const std::string& path, BrokerFile& file, std::string* error);
// Whether a list holds a server group the login box can offer.
bool ListsAServer(const std::vector<BrokerConfig>& brokers);
bool ListsAServer(const BrokerList& brokers);

// Reads every element below the root into a fresh broker stored under its key (a later
// broker with the same key replaces an earlier one). False, with `file` untouched and the
// reason in `error`, when the file cannot be read or parsed or has no root element.
bool ReadBrokerFile(const std::string& path, BrokerFile& file, std::string* error = nullptr);
// The same for a parsed document; false only when it has no root element.
bool ReadBrokerFile(const TiXmlDocument& doc, BrokerFile& file);
// Writes the root "root" with the attributes and one element "item" per broker in key
// order, atomically and readable by its owner only (0600, as every file of the user
// folder); false with the reason in `error` when it cannot be written.
bool WriteBrokerFile(const std::string& path, const BrokerFile& file, std::string* error = nullptr);
// The text image of the brokers (root "root" holding "brokers" with one "item" per
// broker, no declaration): equal images mean that writing would change nothing.
std::string BrokerListImage(const BrokerList& brokers);
