// Building the login: server choice, fronts, payload, broker rules and the login graph.
#include "login/LoginRequest.h"

#include <boost/tuple/tuple.hpp>

#include <unistd.h>

#include <cctype>
#include <optional>

#include "core/VxCore.h"
#include "datatype/VxTypes.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "tradeapi/FrontAddress.h"
#include "vxnodes/VxNode.h"
#include "vxnodes/VxNodeManager.h"

const char kServerConfigEntry[] = "代理及服务器配置...";

namespace {

// Where the simulated broker listens when started without options.
const char kSimBrokerHost[] = "127.0.0.1";
const char kSimBrokerTradePort[] = "41205";
const char kSimBrokerMdPort[] = "41213";

// Position of the first occurrence of an ASCII pattern, letter case ignored.
std::size_t FindNoCase(const std::string& text, const std::string& pattern) {
    if (pattern.size() > text.size()) return std::string::npos;
    for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < pattern.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == pattern[k]) ++k;
        if (k == pattern.size()) return i;
    }
    return std::string::npos;
}

void EraseFirst(std::string& text, const std::string& pattern) {
    const std::size_t at = FindNoCase(text, pattern);
    if (at != std::string::npos) text.erase(at, pattern.size());
}

// Every byte outside the unreserved characters of a URI as %XX.
std::string PercentEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string ViaProxy(const std::string& address, const ProxySettings& proxy) {
    return proxy.protocol + "://" + address + "/" + PercentEncode(proxy.user) + ":" + PercentEncode(proxy.password) +
           "@" + proxy.host + ":" + proxy.port;
}

}  // namespace

bool IsLoopbackHost(const std::string& host) { return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0; }

std::string LocalServerDownHint(const LoginRequest& request) {
    if (request.tradingFronts.empty()) return std::string();
    for (const std::string& text : request.tradingFronts) {
        const auto front = TradeApi::ParseFrontAddress(text);
        if (!front || front->ViaProxy()) return std::string();
        if (!IsLoopbackHost(front->host)) return std::string();
    }
    if (::access(Utility::GetModulePath("vxsimbroker").c_str(), X_OK) != 0) return std::string();
    // The command of the README, for the group's own fronts (the broker's defaults left
    // out): a broker started with a data folder keeps the accounts' days across restarts.
    const auto trade = TradeApi::ParseFrontAddress(request.tradingFronts.front());
    const auto md = request.marketDataFronts.empty() ? std::nullopt
                                                     : TradeApi::ParseFrontAddress(request.marketDataFronts.front());
    std::string options;
    if (trade->host.rfind("127.", 0) == 0 && trade->host != kSimBrokerHost) options += " --listen " + trade->host;
    if (trade->port != kSimBrokerTradePort) options += " --trade-port " + trade->port;
    if (md && !md->ViaProxy() && md->host == trade->host && md->port != kSimBrokerMdPort)
        options += " --md-port " + md->port;
    return "本机的服务器没有运行：使用模拟柜台时，请先在终端中运行 " + SimBrokerCommand() + options + "，再登录。";
}

std::string SimBrokerCommand() {
    const std::string beside = Utility::GetModulePath("vxsimbroker");
    return (::access(beside.c_str(), X_OK) == 0 ? beside : std::string("vxsimbroker")) + " --data " +
           Utility::GetDataHomePath("vxsimbroker");
}

VxDataType::CVxTypeMsg LoginFailureMessage(const VxDataType::CVxTypeMsg& brokerReason) {
    VxDataType::CVxTypeMsg message = brokerReason;
    // The trading API's errors of a log-in refused for its user code or password, and of
    // one refused unchecked while the failures before it pause the investor's logins.
    constexpr int kInvalidLogin = 3;
    constexpr int kLoginLocked = 75;
    if (brokerReason.code == kInvalidLogin)
        message.text += "\n请检查用户代码和交易密码是否输入正确，以及所选服务器是否是您开户的期货公司的服务器。";
    // How long the pause lasts is the server's: its own text above may say.
    if (brokerReason.code == kLoginLocked)
        message.text += "\n这不是永久禁止：连续输错密码后，服务器暂停受理该账户的登录一段时间，时长由服务器决定。"
                        "请核对交易密码，稍后再登录。";
    return message;
}

ProxySettings ProxySettings::FromConfig(const CConfig& config) {
    ProxySettings proxy;
    proxy.use = config.m_ProxyUseProxy != 0;
    proxy.protocol = config.m_ProxyProtocol;
    proxy.host = config.m_ProxyIP;
    proxy.port = config.m_ProxyPort;
    proxy.user = config.m_ProxyUsername;
    proxy.password = config.m_ProxyPassword;
    return proxy;
}

void StripFrontSchemes(std::vector<BrokerConfig>& brokers) {
    for (BrokerConfig& broker : brokers) {
        for (ServerConfig& group : broker.Servers) {
            for (std::string& address : group.Trading) {
                EraseFirst(address, "tcp://");
                EraseFirst(address, "udp://");
            }
            for (std::string& address : group.MarketData) EraseFirst(address, "tcp://");
        }
    }
}

std::vector<std::string> ServerChoiceTexts(const std::vector<BrokerConfig>& brokers) {
    std::vector<std::string> texts;
    for (const BrokerConfig& broker : brokers)
        for (const ServerConfig& group : broker.Servers)
            texts.push_back(broker.Hide ? group.Name : broker.BrokerName + "-" + group.Name);
    texts.push_back(kServerConfigEntry);
    return texts;
}

std::string MakeTradingFront(const std::string& address, const ProxySettings& proxy) {
    return proxy.use ? ViaProxy(address, proxy) : "tcp://" + address;
}

std::string MakeMarketDataFront(const std::string& address, const ProxySettings& proxy) {
    if (proxy.use) return ViaProxy(address, proxy);
    return FindNoCase(address, "udp://") == 0 ? address : "tcp://" + address;
}

bool BuildLoginRequest(const std::vector<BrokerConfig>& brokers, int groupIndex, const ProxySettings& proxy,
                       LoginRequest& request) {
    int count = 0;
    for (const BrokerConfig& broker : brokers) {
        for (const ServerConfig& group : broker.Servers) {
            if (count++ != groupIndex) continue;
            request = LoginRequest();
            request.broker = &broker;
            for (const std::string& address : group.Trading)
                request.tradingFronts.push_back(MakeTradingFront(address, proxy));
            for (const std::string& address : group.MarketData)
                request.marketDataFronts.push_back(MakeMarketDataFront(address, proxy));
            request.timeoutSeconds = kLoginTimeoutPerFront * static_cast<double>(group.Trading.size());
            return true;
        }
    }
    return false;
}

VxDataType::CVxParam MakeLoginPayload(const LoginRequest& request, const std::string& userID,
                                      const VxDataType::CVxTypePassword& password,
                                      const VxDataType::CVxTypePassword& oneTimePassword) {
    using namespace VxDataType;
    return CVxParam(boost::make_tuple(request.tradingFronts, request.marketDataFronts,
                                      CVxTypeBrokerID(request.broker->BrokerID), CVxTypeUserID(userID), password,
                                      oneTimePassword));
}

void ApplyBrokerRules(const BrokerConfig& broker, CVxCore& core) {
    core.SetFloatProfitAlgorithm(broker.FloatProfitAlgorithm);
    core.SetMarginAlgorithm(broker.MarginAlgorithm);
    core.SetDiscountCZCE(broker.IsDiscountCZCE);
    VxDataType::OldRiskAlgFlag = broker.IsOldRiskAlg != 0;
}

long StartLoginGraph(CVxNodeManager& nodes, long previousInstance, const VxDataType::CVxParam& payload) {
    if (previousInstance) nodes.DestroyInstance(previousInstance);
    CVxNode* instance = nodes.CreateAndCall("LOGIN_Process", "Login", payload, Dispatcher::CTopic(), "", nullptr);
    return instance ? instance->GetId() : 0;
}
