// Reading a settlement statement: normalising the headings and titles, the section
// machine over the lines, the funds labels, and the rows of the open-lot and closed-lot
// tables with their product names and delivery months.
#include "dialogs/data/SettlementTextParser.h"

#include <cctype>

#include "dialogs/data/TextTools.h"
#include "settings/Config.h"

using namespace VxDataType;

namespace {

const char kDateLabel[] = "日期：";

// Headings become markers and titles lose the blanks and slashes that would split them.
const std::pair<const char*, const char*> kNormalisation[] = {
    {"资金状况", "READING_ACCOUNT"}, {"持仓明细", "READING_POSITION"}, {"平仓明细", "READING_CLOSE"},
    {"成交纪录", "READING_TRADE"},   {"成交记录", "READING_TRADE"},    {"出 入 金", "出入金"},
    {"手 续 费", "手续费"},          {"投/保", "投保"},                {"买/卖", "买卖"},
    {"开仓价格", "开仓价"},          {"持仓盯市盈亏", "持仓盈亏"},
};

const std::pair<const char*, const char*> kFixedProducts[] = {
    {"沪深300指数", "IF"}, {"硬冬白小麦", "WT"},    {"早籼稻", "ER"}, {"一号棉花", "CF"}, {"白砂糖", "SR"},
    {"优质强筋小麦", "WS"}, {"精对苯二甲酸", "TA"}, {"菜籽油", "RO"}, {"棕榈油", "p"},   {"线型低密度聚乙烯", "l"},
    {"豆油", "y"},          {"黄大豆2号", "b"},     {"黄大豆1号", "a"}, {"黄玉米", "c"},   {"豆粕", "m"},
    {"聚氯乙烯", "v"},      {"天然橡胶", "ru"},     {"锌", "zn"},     {"铜", "cu"},     {"铅", "pb"},
    {"铝", "al"},           {"螺纹钢", "rb"},       {"线材", "wr"},   {"燃料油", "fu"}, {"黄金", "au"},
};

bool IsCellBreak(char c) { return c == '|' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string> SplitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (IsCellBreak(c)) {
            if (!cell.empty()) cells.push_back(std::move(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    if (!cell.empty()) cells.push_back(std::move(cell));
    return cells;
}

std::vector<std::string> SplitPieces(const std::string& line) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

bool SameTitle(const std::string& title, const char* name) {
    const std::string other(name);
    if (title.size() != other.size()) return false;
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(title[i])) != std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    }
    return true;
}

// A date cell of eight digits, clamped as every date of the records is.
void SetDateCell(CVxTypeDateTime& date, const std::string& cell) {
    date.SetDateFromText(cell);
    date.kind = CVxTypeDateTime::KindCompactDate;
}

CVxEnumExchangeType ExchangeFromText(const std::string& cell) {
    CVxEnumExchangeType exchange;
    exchange.FromString(cell);
    return exchange;
}

// The month of delivery appended to the product code: CZCE, and upper-case codes still
// counted as SHFE (no exchange column before), print one digit of the year less.
void AppendDelivery(CVxTypeInstrumentID& id, const CVxEnumExchangeType& exchange, const std::string& cell) {
    std::string text = id.ToString();
    std::string_view suffix = cell;
    const char first = text.empty() ? '\0' : text[0];
    const bool upper = first >= 'A' && first <= 'Z' && first != 'I';
    if (exchange.code == CVxEnumExchangeType::CZCE || (exchange.code == CVxEnumExchangeType::SHFE && upper)) {
        if (!suffix.empty()) suffix.remove_prefix(1);
    }
    id = CVxTypeInstrumentID(text + std::string(suffix));
}

}  // namespace

SettlementTextParser::SettlementTextParser() : SettlementTextParser(CConfig::GetInstance().ProductShortChinese) {}

SettlementTextParser::SettlementTextParser(const std::vector<CVxStructProductAlias>& shortNames) {
    for (const CVxStructProductAlias& alias : shortNames) m_Products[alias.Alias] = alias.ProductName;
    for (const auto& [name, code] : kFixedProducts) m_Products[name] = code;
}

std::string SettlementTextParser::ProductCode(const std::string& name) const {
    auto it = m_Products.find(name);
    return it == m_Products.end() ? std::string() : it->second;
}

void SettlementTextParser::Parse(std::string_view input) {
    const std::size_t nul = input.find('\0');
    if (nul != std::string_view::npos) input = input.substr(0, nul);
    std::string text = DialogText::ToUtf8(input);
    for (const auto& [from, to] : kNormalisation) DialogText::ReplaceAll(text, from, to);

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) ParseLine(text.substr(start, end - start));
        start = end + 1;
    }
}

void SettlementTextParser::ParseLine(const std::string& line) {
    const std::size_t dateAt = line.find(kDateLabel);
    if (dateAt != std::string::npos) {
        ReadDate(line, dateAt);
        return;
    }
    if (line.find("READING_ACCOUNT") != std::string::npos) {
        m_State = State::Account;
    } else if (line.find("READING_TRADE") != std::string::npos) {
        m_State = State::Trade;
    } else if (line.find("READING_POSITION") != std::string::npos) {
        m_State = State::PositionTitles;
    } else if (line.find("READING_CLOSE") != std::string::npos) {
        m_State = State::CloseTitles;
    } else {
        switch (m_State) {
        case State::None:
        case State::Trade: break;
        case State::Account:
            if (ReadAccountLine(line)) m_bAccount = true;
            break;
        case State::PositionTitles:
            m_PositionTitles = SplitCells(line);
            if (m_PositionTitles.size() > 3) m_State = State::PositionRows;
            break;
        case State::CloseTitles:
            m_CloseTitles = SplitCells(line);
            if (m_CloseTitles.size() > 3) m_State = State::CloseRows;
            break;
        case State::PositionRows: ReadPositionRow(SplitCells(line)); break;
        case State::CloseRows: ReadCloseRow(SplitCells(line)); break;
        }
    }
}

// The eight digits right behind the label (blanks skipped); a line without them keeps
// the account's date.
void SettlementTextParser::ReadDate(const std::string& line, std::size_t labelAt) {
    std::size_t at = labelAt + sizeof(kDateLabel) - 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (line.size() - at < 8) return;
    const std::string digits = line.substr(at, 8);
    for (char c : digits) {
        if (c < '0' || c > '9') return;
    }
    m_Account.DateTime.SetDateFromText(digits);
    m_Account.DateTime.kind = CVxTypeDateTime::KindCompactDate;
}

bool SettlementTextParser::ReadAccountLine(const std::string& line) {
    static const std::pair<const char*, CVxTypeMoney CVxStructAccount::*> kLabels[] = {
        {"期初结存：", &CVxStructAccount::PreBalance},   {"期末结存：", &CVxStructAccount::Balance},
        {"保证金占用：", &CVxStructAccount::CurrMargin}, {"可用资金：", &CVxStructAccount::Available},
        {"出入金：", &CVxStructAccount::Deposit},        {"手续费：", &CVxStructAccount::Commission},
        {"持仓盈亏：", &CVxStructAccount::PositionProfit}, {"平仓盈亏", &CVxStructAccount::CloseProfit},
    };
    const std::vector<std::string> pieces = SplitPieces(line);
    bool found = false;
    for (const auto& [label, field] : kLabels) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].find(label) == std::string::npos) continue;
            if (i + 1 < pieces.size()) {
                (m_Account.*field).value = DialogText::ReadAmount(pieces[i + 1]);
                found = true;
            }
            break;
        }
    }
    // The statement's figures are the broker's: derived values return them as stored.
    if (found) m_Account.FromApi = 1;
    return found;
}

std::string SettlementTextParser::NextTradeId() { return std::to_string(++m_Counter); }

void SettlementTextParser::ReadPositionRow(const std::vector<std::string>& cells) {
    if (cells.size() != m_PositionTitles.size()) return;
    CVxStructPositionDetail detail;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        detail.TradeID = CVxTypeTradeID(NextTradeId());
        const std::string& title = m_PositionTitles[i];
        const std::string& cell = cells[i];
        if (SameTitle(title, "交易所")) detail.ExchangeID = ExchangeFromText(cell);
        else if (SameTitle(title, "合约")) detail.InstrumentID = CVxTypeInstrumentID(cell);
        else if (SameTitle(title, "品种")) detail.InstrumentID = CVxTypeInstrumentID(ProductCode(cell));
        else if (SameTitle(title, "交割期")) AppendDelivery(detail.InstrumentID, detail.ExchangeID, cell);
        else if (SameTitle(title, "开仓日期")) SetDateCell(detail.OpenDateTime, cell);
        else if (SameTitle(title, "投保")) detail.HedgeFlag = cell == "保" ? CVxEnumHedgeFlag::Hedge : CVxEnumHedgeFlag::Speculation;
        else if (SameTitle(title, "买卖")) detail.Direction = cell == "买" ? CVxEnumDirection::Buy : CVxEnumDirection::Sell;
        else if (SameTitle(title, "持仓量")) detail.Volume.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "开仓价")) detail.OpenPrice.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "盯市盈亏")) detail.PositionProfit.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "保证金")) detail.Margin.value = DialogText::ReadAmount(cell);
    }
    m_Positions.push_back(detail);
    m_bPositions = true;
}

void SettlementTextParser::ReadCloseRow(const std::vector<std::string>& cells) {
    if (cells.size() != m_CloseTitles.size()) return;
    CVxStructCloseDetail lot;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string& title = m_CloseTitles[i];
        const std::string& cell = cells[i];
        if (SameTitle(title, "开仓日期")) SetDateCell(lot.OpenDate, cell);
        else if (SameTitle(title, "平仓日期")) SetDateCell(lot.CloseDate, cell);
        else if (SameTitle(title, "交易所")) lot.ExchangeID = ExchangeFromText(cell);
        else if (SameTitle(title, "合约")) lot.InstrumentID = CVxTypeInstrumentID(cell);
        else if (SameTitle(title, "品种")) lot.InstrumentID = CVxTypeInstrumentID(ProductCode(cell));
        else if (SameTitle(title, "交割期")) AppendDelivery(lot.InstrumentID, lot.ExchangeID, cell);
        else if (SameTitle(title, "买卖")) lot.Direction = cell == "买" ? CVxEnumDirection::Buy : CVxEnumDirection::Sell;
        else if (SameTitle(title, "投保")) lot.HedgeFlag = cell == "保" ? CVxEnumHedgeFlag::Hedge : CVxEnumHedgeFlag::Speculation;
        else if (SameTitle(title, "手数")) lot.Volume.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "开仓价")) lot.OpenPrice.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "昨结算")) lot.PreSettlementPrice.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "成交价")) lot.TradePrice.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "平仓盈亏")) lot.CloseProfit.value = DialogText::ReadAmount(cell);
    }
    lot.TradeIDs[0] = CVxTypeTradeID(NextTradeId());
    // The row shows the side of the closing trade; the lot keeps the side it closed.
    lot.Direction = lot.Direction.Opposite();
    m_Closed.push_back(lot);
    m_bClosed = true;
}
