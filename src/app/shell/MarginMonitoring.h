// 系统 → 保证金监控中心: the trading screen asks the gateway for the account's login key to
// the margin-monitoring centre, and the gateway opens the centre's login page with it in
// the browser. A broker that hands out no key (the simulated broker, whose accounts the
// centre does not know) or a query that fails opens nothing: the trader is told why, in
// the message box and the log. The query the settlement confirmation sends by itself stays
// silent: its answers are not this request's.
#pragma once

namespace Dispatcher {
class CDispatcherAgent;
}

namespace AppShell {

// Subscribes the agent (the trading screen) to the failures of its own requests.
void TellMarginMonitoringFailures(Dispatcher::CDispatcherAgent& agent);
// The menu command: the request, marked as the agent's own.
void OpenMarginMonitoringCentre(Dispatcher::CDispatcherAgent& agent);

}  // namespace AppShell
