// The two structures of the connection handshake between the client library and a
// front; they are not part of the API that callers see.
#pragma once

namespace TradeApi::Wire {

// Sent by the client right after connecting: which protocol it speaks and where its
// private flow should start (the resume modes of SubscribePrivateTopic and the last
// private-flow sequence number it saw for a trading day, broker and user).
struct ClientHelloField {
    int Version;
    int PrivateResume;
    int PublicResume;
    char FlowTradingDay[9];
    char FlowBrokerID[11];
    char FlowUserID[16];
    int FlowPrivateSeq;
};

// The front's answer: after it the client reports the front as connected.
struct ServerHelloField {
    int Version;
    int FrontID;
    int MaxQueriesInFlight;  // queries a session may have waiting for their answer
    int HeartbeatSeconds;    // each side sends a heartbeat after this much silence
    char TradingDay[9];
};

constexpr int kProtocolVersion = 1;

}  // namespace TradeApi::Wire
