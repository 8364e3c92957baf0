// The file of waiting and outgoing local orders and the lines it holds.
#include "views/logic/LocalOrderKeeper.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "log/Logger.h"
#include "platform/ShownText.h"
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

std::string NewLocalOrderMark() {
    static std::mutex mutex;
    static std::mt19937_64 generator{[] {
        std::random_device source;
        return (static_cast<std::uint64_t>(source()) << 32) ^ source();
    }()};
    std::lock_guard<std::mutex> lock(mutex);
    char mark[24];
    std::snprintf(mark, sizeof mark, "VxL%016llx", static_cast<unsigned long long>(generator()));
    return mark;
}

namespace {

constexpr char kWhat[] = "本地预埋单和条件单";

bool IsMark(std::string_view text) {
    if (text.size() != 19 || text.substr(0, 3) != "VxL") return false;
    for (char c : text.substr(3))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsDay(std::string_view text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string CKeptLocalOrder::ToLine() const {
    std::string line = text;
    if (!mark.empty()) line += "\t" + mark;
    if (!goingOutDay.empty()) line += "\t" + goingOutDay;
    return line;
}

CKeptLocalOrder CKeptLocalOrder::FromLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on another system
    CKeptLocalOrder order;
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    const bool readable = fields.size() <= 3 && !fields[0].empty() && Platform::IsShownAsIs(fields[0], Platform::TextLayout::Marked) &&
                          (fields.size() < 2 || IsMark(fields[1])) && (fields.size() < 3 || IsDay(fields[2]));
    if (!readable) {
        order.text = Platform::ShownText(line, Platform::TextLayout::Marked);
        order.damaged = true;
        return order;
    }
    order.text = std::string(fields[0]);
    if (fields.size() > 1) order.mark = std::string(fields[1]);
    if (fields.size() > 2) order.goingOutDay = std::string(fields[2]);
    return order;
}

std::vector<CKeptLocalOrder> CLocalOrderKeeper::Parse(const std::string& data) const {
    std::vector<CKeptLocalOrder> orders;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t end = std::min(data.find('\n', at), data.size());
        const std::string_view line(data.data() + at, end - at);
        if (!line.empty() && line != "\r") orders.push_back(CKeptLocalOrder::FromLine(line));
        at = end + 1;
    }
    return orders;
}

CLocalOrderKeeper::CLocalOrderKeeper(std::string path, std::function<void()> changed) : m_Path(std::move(path)) {
    if (changed) Utility::CUserFolder::Holding(m_Path).Follow(m_Path, std::move(changed));
}

CLocalOrderKeeper::~CLocalOrderKeeper() { Utility::CUserFolder::Holding(m_Path).Follow(m_Path, nullptr); }

std::vector<CKeptLocalOrder> CLocalOrderKeeper::ReadLost() {
    Utility::CUserFolder& files = Utility::CUserFolder::Holding(m_Path);
    std::string data, error;
    const Utility::UserFileRead read = files.Read(m_Path, data, &error);
    m_bUnread = read == Utility::UserFileRead::Unreadable;
    if (m_bUnread)
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "ORDER", "上次运行留下的本地预埋单和条件单无法读取: " + error);
    if (read != Utility::UserFileRead::Read) return {};
    std::vector<CKeptLocalOrder> lost = Parse(data);
    bool damaged = false;
    for (const CKeptLocalOrder& order : lost) damaged = damaged || order.damaged;
    if (damaged) {
        // Its bytes stay as they were for the trader; what could be made of them is told
        // and written anew.
        std::string keepError;
        const std::string kept = files.SetAside(m_Path, &keepError);
        m_SetAside = kept.empty() ? "无法改名保留 (" + keepError + ")" : kept;
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "ORDER",
                                   m_Path + " 中有无法读取的行, " + (kept.empty() ? m_SetAside : "已改名保留为 " + kept));
    }
    return lost;
}

void CLocalOrderKeeper::Keep(const std::vector<CKeptLocalOrder>& orders) {
    Utility::CUserFolder& files = Utility::CUserFolder::Holding(m_Path);
    std::vector<CKeptLocalOrder> kept = orders;
    std::string data;
    if (m_bUnread && files.TakeFound(m_Path, data)) {
        // The last session's lines, read by the door once they could be, are kept with
        // these before anything is written over them.
        m_bUnread = false;
        m_FoundLost = Parse(data);
        kept.insert(kept.begin(), m_FoundLost.begin(), m_FoundLost.end());
        m_bWritten = false;
    }
    if (m_bWritten && kept == m_Kept) return;
    m_Kept = kept;
    m_bWritten = true;
    if (kept.empty()) {
        files.Remove(m_Path, kWhat);
        return;
    }
    data.clear();
    for (const CKeptLocalOrder& order : kept) data += order.ToLine() + "\n";
    files.Write(m_Path, kWhat, data);
}

std::string CLocalOrderKeeper::TakeFailure() { return Utility::CUserFolder::Holding(m_Path).TakeUntoldFailure(m_Path); }

std::string CLocalOrderKeeper::NotRecorded() const { return Utility::CUserFolder::Holding(m_Path).NotWritten(m_Path); }

bool CLocalOrderKeeper::WillRecord() const { return Utility::CUserFolder::Holding(m_Path).IsPending(m_Path); }

bool CLocalOrderKeeper::Settled() const { return !WillRecord() || !NotRecorded().empty(); }
