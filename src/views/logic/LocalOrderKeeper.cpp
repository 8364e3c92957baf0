// The file of waiting local orders and the lines it holds.
#include "views/logic/LocalOrderKeeper.h"

#include <sstream>

#include "log/Logger.h"
#include "settings/UserFolder.h"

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

namespace {

constexpr char kWhat[] = "本地预埋单和条件单";

std::vector<std::string> Lines(const std::string& data) {
    std::vector<std::string> lines;
    std::istringstream in(data);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

CLocalOrderKeeper::CLocalOrderKeeper(std::string path, std::function<void()> changed) : m_Path(std::move(path)) {
    if (changed) Utility::CUserFolder::Holding(m_Path).Follow(m_Path, std::move(changed));
}

CLocalOrderKeeper::~CLocalOrderKeeper() { Utility::CUserFolder::Holding(m_Path).Follow(m_Path, nullptr); }

std::vector<std::string> CLocalOrderKeeper::ReadLost() {
    std::string data, error;
    const Utility::UserFileRead read = Utility::CUserFolder::Holding(m_Path).Read(m_Path, data, &error);
    m_bUnread = read == Utility::UserFileRead::Unreadable;
    if (m_bUnread)
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "ORDER", "上次运行留下的本地预埋单和条件单无法读取: " + error);
    return read == Utility::UserFileRead::Read ? Lines(data) : std::vector<std::string>();
}

void CLocalOrderKeeper::Keep(const std::vector<std::string>& lines) {
    Utility::CUserFolder& files = Utility::CUserFolder::Holding(m_Path);
    std::vector<std::string> kept = lines;
    if (m_bUnread) {
        // The last session's lines are read before anything is written over them.
        std::string data;
        const Utility::UserFileRead read = files.Read(m_Path, data);
        if (read != Utility::UserFileRead::Unreadable) {
            m_bUnread = false;
            m_FoundLost = Lines(data);
            kept.insert(kept.begin(), m_FoundLost.begin(), m_FoundLost.end());
            m_bWritten = false;
        }
    }
    if (m_bWritten && kept == m_Kept) return;
    m_Kept = kept;
    m_bWritten = true;
    if (kept.empty()) {
        files.Remove(m_Path, kWhat);
        return;
    }
    std::string data;
    for (const std::string& line : kept) data += line + "\n";
    files.Write(m_Path, kWhat, data);
}

std::string CLocalOrderKeeper::TakeFailure() { return Utility::CUserFolder::Holding(m_Path).TakeUntoldFailure(m_Path); }

std::string CLocalOrderKeeper::NotRecorded() const { return Utility::CUserFolder::Holding(m_Path).NotWritten(m_Path); }

bool CLocalOrderKeeper::WillRecord() const { return Utility::CUserFolder::Holding(m_Path).IsPending(m_Path); }
