// The connection named as holding a loopback port, read from a kernel socket table.
#include "platform/PortListener.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One row of /proc/net/tcp: a connection from 127.0.0.1:0xA0F5 (41205) in the state
// given as the kernel's two hex digits, toward the remote port given.
std::string Row(const char* state, const char* remotePort) {
    return std::string("   0: 0100007F:A0F5 0100007F:") + remotePort + " " + state +
           " 00000000:00000000 00:00000000 00000000  1001        0 7 1\n";
}

// Several connections may share one local port toward different peers (the system reuses
// an outgoing port so); the one named is the one that keeps a listener off the port
// longest, whatever order the kernel lists them in.
TEST(PortConnectionState, OfSeveralConnectionsOnAPortTheOneHoldingItMostIsNamed) {
    const std::string titles =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    const struct {
        std::string rows;
        std::optional<std::string> named;
    } cases[] = {
        {Row("06", "9C40") + Row("05", "9C41"), "FIN_WAIT2"},                      // TIME_WAIT then closing
        {Row("06", "9C40") + Row("05", "9C41") + Row("01", "9C42"), "ESTABLISHED"},  // an open one before all
        {Row("08", "9C40") + Row("04", "9C41"), "CLOSE_WAIT"},                     // two closing: the first
        {Row("06", "9C40"), "TIME_WAIT"},                                          // nothing else there
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Platform::PortConnectionState(titles + c.rows, 41205), c.named) << c.rows;
}

}  // namespace
