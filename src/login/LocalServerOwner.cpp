// The owner of a loopback listener, and the question before logging in to another user's
// server on this machine.
#include "login/LocalServerOwner.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/PortListener.h"
#include "tradeapi/FrontAddress.h"

std::optional<uid_t> LoopbackListenerOwner(const std::string& table, int port) {
    const auto listener = Platform::LoopbackListener(table, port);
    return listener ? std::optional<uid_t>(listener->owner) : std::nullopt;
}

std::optional<uid_t> LoopbackListenerOwner(int port) {
    const auto listener = Platform::LoopbackListener(port);
    return listener ? std::optional<uid_t>(listener->owner) : std::nullopt;
}

std::string ForeignLocalServerQuestion(const LoginRequest& request) {
    std::vector<std::string> fronts = request.tradingFronts;
    fronts.insert(fronts.end(), request.marketDataFronts.begin(), request.marketDataFronts.end());
    for (const std::string& text : fronts) {
        const auto front = TradeApi::ParseFrontAddress(text);
        if (!front || front->ViaProxy() || !IsLoopbackHost(front->host)) continue;
        const auto owner = LoopbackListenerOwner(std::atoi(front->port.c_str()));
        if (!owner || *owner == ::geteuid()) continue;
        return "本机 " + front->host + ":" + front->port + " 上的服务器是另一个用户（" + Platform::UserName(*owner) +
               "）运行的，不是您自己的：登录后，您的账户及其报单和成交都保存在该用户那里。\n"
               "要使用自己的模拟柜台，请用其他端口启动它（" + SimBrokerCommand() + " --trade-port 端口 --md-port 端口），"
               "并在“代理及服务器配置”中改用这些端口。\n\n仍然登录该服务器吗？";
    }
    return std::string();
}
