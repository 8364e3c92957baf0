// Where the private flow of a trader API stopped: the trading day, broker, user and the
// last sequence number received, kept in a small file beside the API's other flow
// files so that a later API object (or run) can resume after it.
#pragma once

#include <string>

namespace TradeApi {

struct FlowPosition {
    std::string tradingDay;
    std::string brokerID;
    std::string userID;
    int sequence = 0;
};

// The file for a flow path: the path is a prefix (a folder ends in '/').
std::string FlowFileName(const std::string& flowPath);
// False (and `pos` emptied) when the file is missing or not readable.
bool ReadFlowPosition(const std::string& file, FlowPosition& pos);
// Replaces the file through a temporary file and a rename; false on failure.
bool WriteFlowPosition(const std::string& file, const FlowPosition& pos);

}  // namespace TradeApi
