// The margin-monitoring centre's menu command and what it says when nothing opens.
#include "app/shell/MarginMonitoring.h"

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include "api/ApiGateway.h"
#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "log/Logger.h"

namespace AppShell {

namespace {

using Dispatcher::CTopic;
using Dispatcher::Item;

// The mark the menu's request carries; the gateway's answer carries it back.
const Item kAskedFromTheMenu("GUI_MainFrame", "MarginMonitoringCentre");

std::string WhyNothingOpened(const VxDataType::CVxTypeMsg& failure) {
    if (failure.code == kGatewayEmptyField)
        return "期货公司没有为本账户提供保证金监控中心的登录密钥（模拟账户在保证金监控中心没有账户），"
               "所以无法打开保证金监控中心的网页。";
    return "查询保证金监控中心的登录密钥失败，无法打开保证金监控中心的网页：" + failure.text;
}

}  // namespace

void TellMarginMonitoringFailures(Dispatcher::CDispatcherAgent& agent) {
    // The request refused before it went out, and the broker's answer.
    for (const char* name : {"ReqQryCFMMCTradingAccountKey", "OnRspQryCFMMCTradingAccountKey"}) {
        agent.Subscribe(Dispatcher::set_of(Item("CThostApiGatewayError", name), kAskedFromTheMenu),
                        boost::function<void(const VxDataType::CVxTypeMsg&)>([&agent](const VxDataType::CVxTypeMsg& failure) {
                            const std::string text = WhyNothingOpened(failure);
                            VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", text);
                            agent.Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
                                       VxDataType::CVxParam(boost::tuple<std::string, std::string>(text, "保证金监控中心")));
                        }));
    }
}

void OpenMarginMonitoringCentre(Dispatcher::CDispatcherAgent& agent) {
    agent.Post(Dispatcher::set_of(Item("CThostApiGateway", "ReqQryCFMMCTradingAccountKey"), kAskedFromTheMenu));
}

}  // namespace AppShell
