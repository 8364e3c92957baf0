// The flow-position file: one line "day broker user sequence".
#include "tradeapi/FlowFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace TradeApi {

std::string FlowFileName(const std::string& flowPath) { return flowPath + "TradePrivate.flow"; }

bool ReadFlowPosition(const std::string& file, FlowPosition& pos) {
    pos = FlowPosition{};
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    std::istringstream fields(line);
    FlowPosition p;
    if (!(fields >> p.tradingDay >> p.brokerID >> p.userID >> p.sequence) || p.sequence < 0)
        return false;
    pos = p;
    return true;
}

bool WriteFlowPosition(const std::string& file, const FlowPosition& pos) {
    if (pos.tradingDay.empty() || pos.brokerID.empty() || pos.userID.empty()) return false;
    for (const std::string* s : {&pos.tradingDay, &pos.brokerID, &pos.userID})
        for (char c : *s)
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') return false;
    std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << pos.tradingDay << ' ' << pos.brokerID << ' ' << pos.userID << ' ' << pos.sequence
            << '\n';
        if (!out.flush()) return false;
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace TradeApi
