// The flow-position file: one line "day broker user sequence".
#include "tradeapi/FlowFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace TradeApi {

// The path is joined with no separator, so "flow/" gives "flow/TradePrivate.flow" while "flow"
// gives "flowTradePrivate.flow".
std::string FlowFileName(const std::string& flowPath) { return flowPath + "TradePrivate.flow"; }

bool ReadFlowPosition(const std::string& file, FlowPosition& pos) {
    pos = FlowPosition{};
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    std::istringstream fields(line);
    // Parsed into a local first, so a line that breaks off halfway or has a negative sequence
    // leaves the caller's position empty rather than half filled.
    FlowPosition p;
    if (!(fields >> p.tradingDay >> p.brokerID >> p.userID >> p.sequence) || p.sequence < 0)
        return false;
    pos = p;
    return true;
}

bool WriteFlowPosition(const std::string& file, const FlowPosition& pos) {
    if (pos.tradingDay.empty() || pos.brokerID.empty() || pos.userID.empty()) return false;
    // ReadFlowPosition splits the line at whitespace, so a blank inside a value would shift every
    // value after it.
    for (const std::string* s : {&pos.tradingDay, &pos.brokerID, &pos.userID})
        for (char c : *s)
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') return false;
    const std::string tmp = file + ".tmp";
    const std::string line =
        pos.tradingDay + ' ' + pos.brokerID + ' ' + pos.userID + ' ' + std::to_string(pos.sequence) + '\n';
    // Readable by its owner only, wherever the folder is: it names the account.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open counts only when the file is created; fchmod also narrows a leftover
    // temporary file. A short write counts as failure.
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (::close(fd) != 0 || !written) {
        std::remove(tmp.c_str());
        return false;
    }
    // The old file stays in place until the complete new one takes over its name.
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace TradeApi
