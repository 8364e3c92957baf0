// The whole log-in without a window, as the login dialog starts it: the login graph
// "LOGIN_Process" of the shipped node graphs drives the gateway and the trading core
// against a simulated broker serving N instruments (20,000 and 100,000), from the
// click to "LoginSuccess" with the core all-inited (its instruments, quotes and book
// published to the views). The broker runs in a child process, so the figures are the
// terminal's alone: the time of a log-in and "peak_rss_mb", the highest resident memory
// of this process during it. Files go to a temporary folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LoginGraphRun.h"

namespace {

void BM_LoginGraph(benchmark::State& state) {
    LoginBench::PrepareProgramFolder();
    const auto universe = static_cast<std::size_t>(state.range(0));
    LoginBench::ChildBroker broker(universe);
    if (!broker.Started()) {
        state.SkipWithError("the broker did not start");
        return;
    }
    if (!CVxNodeFactory::GetInstance()->GetGraphFileError().empty()) {
        state.SkipWithError("the node graphs cannot be read");
        return;
    }
    double peak = 0;
    std::size_t instruments = 0;
    for (auto _ : state) {
        LoginBench::ResetPeakResident();
        const LoginBench::GraphLogin run = LoginBench::RunGraphLogin(broker);
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, LoginBench::PeakResidentMB());
        instruments = run.instruments;
        if (!run.done || instruments < universe) {
            state.SkipWithError("the log-in did not complete");
            break;
        }
    }
    state.counters["instruments"] = static_cast<double>(instruments);
    state.counters["peak_rss_mb"] = peak;
}
BENCHMARK(BM_LoginGraph)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
