// What the login dialog hands to the login graph: its server choice over the broker
// list, the chosen broker and group, the front addresses (direct or through the proxy
// of the settings), the login payload, the connection time-out, the broker's rules for
// the trading core, and the start of the graph "LOGIN_Process" through the node manager.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxParam.h"
#include "datatype/VxTypes.h"
#include "login/BrokerConfig.h"

class CConfig;
class CVxCore;
class CVxNodeManager;

// The last entry of the server choice, which opens the server-configuration dialog.
extern const char kServerConfigEntry[];  // "代理及服务器配置..."
// Seconds the login may take per trading front before it counts as timed out.
constexpr double kLoginTimeoutPerFront = 20.0;
// Seconds a login may take from its connection to its end (log-in and start-up data).
constexpr double kLoginTimeout = 120.0;

// The proxy settings of the login (stored by the server-configuration dialog).
struct ProxySettings {
    bool use = false;
    std::string protocol;  // "http", "socks4", "socks5" or empty
    std::string host;
    std::string port;
    std::string user;
    std::string password;

    static ProxySettings FromConfig(const CConfig& config);
};

// The login dialog's copy of the list: the first "tcp://" and then the first "udp://"
// are removed from trading addresses and the first "tcp://" from market-data addresses
// (letter case ignored, found anywhere in the text).
void StripFrontSchemes(std::vector<BrokerConfig>& brokers);

// The entries of the server choice: one per server group of every broker in list order
// (the group name alone when the broker is hidden, else BrokerName-Name), then
// kServerConfigEntry.
std::vector<std::string> ServerChoiceTexts(const std::vector<BrokerConfig>& brokers);

// The fronts of one address held by the login dialog. Without proxy: a trading front is
// "tcp://" + address; a market-data front is the address when it starts with "udp://",
// else "tcp://" + address. With the proxy every front is protocol "://" address "/" user
// ":" password "@" host ":" port, user and password percent-encoded (so "@", ":" or "/"
// in them cannot redirect the connection).
std::string MakeTradingFront(const std::string& address, const ProxySettings& proxy);
std::string MakeMarketDataFront(const std::string& address, const ProxySettings& proxy);

// A login ready to start: the chosen broker (pointing into the list it was built from)
// and what the graph and the time-out need.
struct LoginRequest {
    const BrokerConfig* broker = nullptr;
    std::vector<std::string> tradingFronts;
    std::vector<std::string> marketDataFronts;
    // 20 seconds per trading front (0 for a group without one).
    double timeoutSeconds = 0;
};

// The server group counted `groupIndex` over all brokers' groups, with its fronts; false
// when no group has that index (the last entry, no selection, an empty list).
bool BuildLoginRequest(const std::vector<BrokerConfig>& brokers, int groupIndex, const ProxySettings& proxy,
                       LoginRequest& request);

// The in-pin "Login" payload: the tuple (trading fronts, market-data fronts, broker id of
// at most 10 characters, user id, password, one-time password).
VxDataType::CVxParam MakeLoginPayload(const LoginRequest& request, const std::string& userID,
                                      const VxDataType::CVxTypePassword& password,
                                      const VxDataType::CVxTypePassword& oneTimePassword);

// Whether a front's host is this machine (localhost, 127.x.x.x, ::1).
bool IsLoopbackHost(const std::string& host);

// When a login to servers on this machine finds nobody there, one line on starting the
// simulated broker that ships beside the program (its path in the program folder, with
// the data folder $XDG_DATA_HOME/vxsimbroker that keeps its accounts' days, and the
// group's own address and ports where they are not the broker's defaults);
// empty when the trading fronts are elsewhere or no simulated broker ships here.
std::string LocalServerDownHint(const LoginRequest& request);
// The command that starts the simulated broker of this machine's trader: the one beside
// the program (else "vxsimbroker" from the PATH) with the trader's own data folder
// $XDG_DATA_HOME/vxsimbroker, which keeps the accounts' days.
std::string SimBrokerCommand();

// What a failed login shows: the broker's reason, and for a refused log-in (a wrong user
// code or password, or a server that does not know them) what the trader should check;
// for logins paused after repeated failures, how long to wait.
VxDataType::CVxTypeMsg LoginFailureMessage(const VxDataType::CVxTypeMsg& brokerReason);

// Hands the broker's float-profit and margin algorithms and CZCE discount flag to the
// trading core and sets the old-risk-formula flag.
void ApplyBrokerRules(const BrokerConfig& broker, CVxCore& core);

// Destroys the graph instance of an earlier login (0: none), creates an instance of
// "LOGIN_Process" under a new id and calls its in-pin "Login" with the payload. Returns
// the new instance's id, 0 when the node manager knows no "LOGIN_Process".
long StartLoginGraph(CVxNodeManager& nodes, long previousInstance, const VxDataType::CVxParam& payload);
