// The file of waiting local orders and the lines it holds.
#include "views/logic/LocalOrderKeeper.h"

#include <cstdio>
#include <sstream>

#include "log/Logger.h"
#include "platform/AtomicFile.h"

using namespace VxDataType;

bool IsKeptLocalOrder(const CVxStructOrder& row) {
    const bool local = row.OrderKind == CVxEnumOrderKind::Parked || row.OrderKind == CVxEnumOrderKind::ParkedOther ||
                       row.OrderKind == CVxEnumOrderKind::LocalCondition;
    return local &&
           (row.ParkedStatus == CVxEnumParkedStatus::NotSent || row.ParkedStatus == CVxEnumParkedStatus::Armed);
}

std::string DescribeLocalOrder(const CVxStructOrder& row) {
    return row.GetKindText() + " " + row.InstrumentID.ToString() + " " + row.Direction.ToWord() + " " +
           row.Offset.ToString() + " " + row.Volume.ToString() + "手 " + row.GetPriceText() + " " +
           row.GetConditionText();
}

std::vector<std::string> CLocalOrderKeeper::ReadLost() const {
    std::vector<std::string> lines;
    std::string data;
    if (!Platform::ReadWholeFile(m_Path, data)) return lines;
    std::istringstream in(data);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

void CLocalOrderKeeper::Keep(const std::vector<std::string>& lines) {
    if (m_bWritten && lines == m_Kept) return;
    m_Kept = lines;
    m_bWritten = true;
    if (lines.empty()) {
        std::remove(m_Path.c_str());
        return;
    }
    std::string data;
    for (const std::string& line : lines) data += line + "\n";
    std::string error;
    if (Platform::WriteFileAtomic(m_Path, data, &error, 0600)) {
        m_bFailed = false;
        return;
    }
    m_bWritten = false;  // tried again at the next change
    if (!m_bFailed)
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "ORDER",
                                   "本地预埋单和条件单无法记录到 " + m_Path + ": " + error);
    m_bFailed = true;
}
