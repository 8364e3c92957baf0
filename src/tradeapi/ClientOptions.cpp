// Process-wide settings of the client library and its log output.
#include "tradeapi/ClientOptions.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace TradeApi {
namespace {

std::atomic<int> g_reconnectDelay{1000};
std::mutex g_limitsMutex;
RequestLimits g_limits;
std::mutex g_logMutex;
LogHandler g_logHandler;
std::atomic<ReadEndHandler> g_readEndHandler{nullptr};
// One flag per thread, and a flag rather than a count: ReadDelivery objects must not nest on a
// thread, as the end of the inner one would clear it for the outer.
thread_local bool t_deliveringRead = false;

}  // namespace

void SetRequestLimits(RequestLimits limits) {
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    g_limits = limits;
}

RequestLimits GetRequestLimits() {
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    return g_limits;
}

void SetReconnectDelay(int milliseconds) { g_reconnectDelay = milliseconds < 10 ? 10 : milliseconds; }

int ReconnectDelay() { return g_reconnectDelay; }

void SetLogHandler(LogHandler handler) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logHandler = std::move(handler);
}

void Log(const std::string& line) {
    // Held while the handler runs, so lines come out one at a time; a handler must not call Log or
    // SetLogHandler itself, which would lock this mutex again on the same thread.
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logHandler) {
        g_logHandler(line);
    } else {
        std::fprintf(stderr, "tradeapi: %s\n", line.c_str());
    }
}

void SetReadEndHandler(ReadEndHandler handler) { g_readEndHandler = handler; }

bool DeliveringRead() { return t_deliveringRead; }

ReadDelivery::ReadDelivery() { t_deliveringRead = true; }

ReadDelivery::~ReadDelivery() {
    t_deliveringRead = false;
    // Loaded once, so the pointer tested is the one called. The flag is already down, so the
    // handler sees DeliveringRead() as false.
    if (ReadEndHandler handler = g_readEndHandler.load()) handler();
}

}  // namespace TradeApi
