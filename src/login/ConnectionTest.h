// The connection test of the server-configuration dialog: for one address row, on a
// worker thread of its own, how long resolving the host and opening a TCP connection to
// it takes. The finished row copy goes back to the dialog in message 0x594C. One test
// runs per row at a time, a bounded number at all, and all are stopped and waited for
// at shutdown, so no worker outlives the message core.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "login/FrontServer.h"

// Posted to the copy's window when its test has finished: wParam 0, lParam the copy's
// address, payload the copy itself (a std::shared_ptr<FrontServer>), so a copy whose
// window is gone is freed by the message core.
constexpr Platform::UINT WM_SERVER_TEST_RESULT = 0x594C;

// How long one connect may take before it counts as failed.
constexpr int kConnectTimeoutMs = 10000;

// Tests running at once at most.
constexpr std::size_t kMaxConnectionTests = 32;

// True when a TCP connection to the host's first IPv4 address and the port could be
// opened within the time-out (and before StopServerConnectTests). Host names are
// resolved with getaddrinfo (safe on many threads at once). Nothing is sent.
bool TryConnect(const std::string& host, unsigned short port, int timeoutMs = kConnectTimeoutMs);

// The worker's procedure: tries the copy's host (without a scheme such as tcp://) and
// port, sets its status to the elapsed milliseconds followed by "ms", or "连接失败", and
// posts it to its window (not when the tests were stopped meanwhile).
void ServerConnectTest(std::shared_ptr<FrontServer> copy);

// Runs ServerConnectTest for the copy on a thread of its own; false (and nothing runs)
// while a test of the same row (window, list, showing of the group, address and port)
// runs, or kMaxConnectionTests do.
bool StartServerConnectTest(std::shared_ptr<FrontServer> copy);
// Tests whose thread still runs.
std::size_t RunningServerConnectTests();
// Stops the running tests (a connect under way ends at once; a name look-up is waited
// for) and joins their threads. Tests may start again afterwards.
void StopServerConnectTests();

// Inside the handler of WM_SERVER_TEST_RESULT: the finished copy, or null when the
// message carries none (the skinned dialogs use the same number for other messages).
std::shared_ptr<FrontServer> CurrentTestResult(Platform::LPARAM lParam);
