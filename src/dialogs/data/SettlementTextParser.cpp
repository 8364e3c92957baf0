// Reading a settlement statement: normalising the headings and titles, the section
// machine over the lines, the labelled figures of the header and the account summary
// (Chinese labels, alone or followed by their English names), and the rows of the
// open-lot, closed-lot and delivered-lot tables with their product names and delivery
// months.
#include "dialogs/data/SettlementTextParser.h"

#include <cctype>

#include "dialogs/data/TextTools.h"
#include "settings/Config.h"

using namespace VxDataType;

namespace {

// Headings become markers and titles lose the blanks and slashes that would split them.
const std::pair<const char*, const char*> kNormalisation[] = {
    {"资金状况", "READING_ACCOUNT"}, {"持仓明细", "READING_POSITION"}, {"平仓明细", "READING_CLOSE"},
    {"成交纪录", "READING_TRADE"},   {"成交记录", "READING_TRADE"},    {"持仓汇总", "READING_SUMMARY"},
    {"交割明细", "READING_DELIVERY"},
    {"出 入 金", "出入金"},          {"手 续 费", "手续费"},            {"投/保", "投保"},
    {"买/卖", "买卖"},               {"开仓价格", "开仓价"},            {"持仓盯市盈亏", "持仓盈亏"},
};

const std::pair<const char*, const char*> kFixedProducts[] = {
    {"沪深300指数", "IF"}, {"硬冬白小麦", "WT"},    {"早籼稻", "ER"}, {"一号棉花", "CF"}, {"白砂糖", "SR"},
    {"优质强筋小麦", "WS"}, {"精对苯二甲酸", "TA"}, {"菜籽油", "RO"}, {"棕榈油", "p"},   {"线型低密度聚乙烯", "l"},
    {"豆油", "y"},          {"黄大豆2号", "b"},     {"黄大豆1号", "a"}, {"黄玉米", "c"},   {"豆粕", "m"},
    {"聚氯乙烯", "v"},      {"天然橡胶", "ru"},     {"锌", "zn"},     {"铜", "cu"},     {"铅", "pb"},
    {"铝", "al"},           {"螺纹钢", "rb"},       {"线材", "wr"},   {"燃料油", "fu"}, {"黄金", "au"},
};

// The account fields of the summary's labels, by the labels' Chinese names.
const std::pair<const char*, CVxTypeMoney CVxStructAccount::*> kFundsLabels[] = {
    {"期初结存", &CVxStructAccount::PreBalance},   {"期末结存", &CVxStructAccount::Balance},
    {"保证金占用", &CVxStructAccount::CurrMargin}, {"可用资金", &CVxStructAccount::Available},
    {"出入金", &CVxStructAccount::Deposit},        {"手续费", &CVxStructAccount::Commission},
    {"持仓盈亏", &CVxStructAccount::PositionProfit}, {"平仓盈亏", &CVxStructAccount::CloseProfit},
};

const char kFullWidthColon[] = "：";
const char kDateLabel[] = "日期";

// The titles the rows are read by.
const char* const kKnownTitles[] = {"交易所",   "合约",   "品种",     "交割期",   "开仓日期", "平仓日期",
                                    "投保",     "买卖",   "持仓量",   "手数",     "开仓价",   "昨结算",
                                    "结算价",   "成交价", "浮动盈亏", "盯市盈亏", "保证金",   "平仓盈亏",
                                    "交割日期", "交割价", "交割盈亏", "逐笔盈亏"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::vector<std::string> SplitAtBlanks(const std::string& line) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : line) {
        if (IsBlank(c)) {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

// The cells of a table line. Where the line has "|" the columns are the pieces between
// them (an empty column stays a cell, and a title may hold blanks, as English titles
// do); otherwise the line's columns are separated by blanks.
std::vector<std::string> SplitCells(const std::string& line) {
    if (line.find('|') == std::string::npos) return SplitAtBlanks(line);
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find('|', start);
        cells.push_back(Trimmed(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Nothing before the first bar and after the last one is no column.
    if (!cells.empty() && cells.back().empty()) cells.pop_back();
    if (!cells.empty() && cells.front().empty()) cells.erase(cells.begin());
    return cells;
}

// A title without its blanks, compared ignoring letter case; no name matches no title.
bool SameTitle(const std::string& title, const char* name) {
    if (!name) return false;
    std::size_t i = 0;
    const std::size_t n = std::char_traits<char>::length(name);
    for (char c : title) {
        if (IsBlank(c)) continue;
        if (i == n || std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
        ++i;
    }
    return i == n;
}

bool IsKnownTitle(const std::string& title) {
    for (const char* name : kKnownTitles)
        if (SameTitle(title, name)) return true;
    return false;
}

// A figure as statements print it: a sign, digits (with "," between thousands) and
// decimals; nothing else.
bool IsNumber(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == ',' && !point && digits) {
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

bool IsEightDigits(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The Chinese name of a label: the label without its English name and the blanks that
// spread some names out ("出 入 金 Deposit/Withdrawal" is "出入金").
std::string ChineseName(const std::string& label) {
    std::string name;
    for (char c : label)
        if (static_cast<unsigned char>(c) >= 0x80) name += c;
    return name;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A colon ending a label: the full-width one or ":"; the length of the colon at `at`, 0
// when there is none.
std::size_t ColonAt(const std::string& line, std::size_t at) {
    if (line.compare(at, sizeof kFullWidthColon - 1, kFullWidthColon) == 0) return sizeof kFullWidthColon - 1;
    return line[at] == ':' ? 1 : 0;
}

struct LabelledValue {
    std::string name;   // the label's Chinese name
    std::string value;  // the text after the colon, up to the next blank; empty when none
};

// The labelled values of a line: each label runs up to a colon (doubled colons count as
// one) and is followed by its value; a line can hold several. A value that is itself a
// label (a colon in it) is the next label, and its own label has no value.
std::vector<LabelledValue> LabelledValues(const std::string& line) {
    std::vector<LabelledValue> out;
    std::size_t labelStart = 0, at = 0;
    while (at < line.size()) {
        std::size_t colon = ColonAt(line, at);
        if (colon == 0) {
            ++at;
            continue;
        }
        LabelledValue item;
        item.name = ChineseName(line.substr(labelStart, at - labelStart));
        at += colon;
        while (at < line.size()) {
            if (IsBlank(line[at])) ++at;
            else if (std::size_t more = ColonAt(line, at)) at += more;
            else break;
        }
        std::size_t end = at;
        bool isLabel = false;
        while (end < line.size() && !IsBlank(line[end])) {
            if (ColonAt(line, end) > 0) isLabel = true;
            ++end;
        }
        if (!isLabel) {
            item.value = line.substr(at, end - at);
            at = end;
        }
        labelStart = at;
        out.push_back(std::move(item));
    }
    return out;
}

// Instrument ids are Latin letters, digits and signs: a total ("共1手") under the
// instrument column names none.
bool IsInstrumentId(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

void SetDateCell(CVxTypeDateTime& date, const std::string& cell) {
    date.SetDateFromText(cell);
    date.kind = CVxTypeDateTime::KindCompactDate;
}

// "保" (short) and "套保" (as statements spell it out beside "投机") are hedging; any other
// text is speculation.
CVxEnumHedgeFlag HedgeFlagFromText(const std::string& cell) {
    return cell == "保" || cell == "套保" ? CVxEnumHedgeFlag::Hedge : CVxEnumHedgeFlag::Speculation;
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

// A row is a lot only when its volume is a number and its other figures are numbers
// or empty: an English title row, a total or a note under the titles is none.
bool FiguresReadable(const std::vector<std::string>& titles, const std::vector<std::string>& cells,
                     const char* volumeTitle, std::initializer_list<const char*> figureTitles) {
    bool volume = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (SameTitle(titles[i], volumeTitle)) {
            if (!IsNumber(cells[i])) return false;
            volume = true;
        }
        for (const char* title : figureTitles)
            if (SameTitle(titles[i], title) && !cells[i].empty() && !IsNumber(cells[i])) return false;
    }
    return volume;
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
    if (ReadDateLine(line)) return;
    if (line.find("READING_ACCOUNT") != std::string::npos) {
        m_State = State::Account;
    } else if (line.find("READING_TRADE") != std::string::npos || line.find("READING_SUMMARY") != std::string::npos) {
        m_State = State::Ignored;
    } else if (line.find("READING_POSITION") != std::string::npos) {
        m_State = State::PositionTitles;
    } else if (line.find("READING_CLOSE") != std::string::npos) {
        m_State = State::CloseTitles;
    } else if (line.find("READING_DELIVERY") != std::string::npos) {
        m_State = State::DeliveryTitles;
    } else {
        switch (m_State) {
        case State::None:
        case State::Ignored: break;
        case State::Account: ReadAccountLine(line); break;
        case State::PositionTitles:
            if (ReadTitles(line, m_PositionTitles)) m_State = State::PositionRows;
            break;
        case State::CloseTitles:
            if (ReadTitles(line, m_CloseTitles)) m_State = State::CloseRows;
            break;
        case State::DeliveryTitles:
            if (ReadTitles(line, m_DeliveryTitles)) m_State = State::DeliveryRows;
            break;
        case State::PositionRows: ReadPositionRow(SplitCells(line)); break;
        case State::CloseRows: ReadCloseRow(SplitCells(line)); break;
        case State::DeliveryRows: ReadDeliveryRow(SplitCells(line)); break;
        }
    }
}

// A line with a labelled date ("日期：", "日期 Date：", "制表日期：") is a header line.
// Only the trading date ("日期") dates the account, and the first one holds: a print or
// creation date after it does not move the statement to another day.
bool SettlementTextParser::ReadDateLine(const std::string& line) {
    if (line.find(kDateLabel) == std::string::npos) return false;
    bool dateLine = false;
    for (const LabelledValue& item : LabelledValues(line)) {
        if (!EndsWith(item.name, kDateLabel)) continue;
        dateLine = true;
        if (item.name != kDateLabel || m_bDated || !IsEightDigits(item.value)) continue;
        m_Account.DateTime.SetDateFromText(item.value);
        m_Account.DateTime.kind = CVxTypeDateTime::KindCompactDate;
        m_bDated = true;
    }
    return dateLine;
}

// The figures of the account summary; a label without a number after it is no figure.
void SettlementTextParser::ReadAccountLine(const std::string& line) {
    for (const LabelledValue& item : LabelledValues(line)) {
        if (!IsNumber(item.value)) continue;
        for (const auto& [name, field] : kFundsLabels) {
            if (item.name != name) continue;
            (m_Account.*field).value = DialogText::ReadAmount(item.value);
            // The statement's figures are the broker's: derived values return them as stored.
            m_Account.FromApi = 1;
            m_bAccount = true;
        }
    }
}

// A title row has more than three columns, at least one of them a title the rows are
// read by; any other line under the heading (rules, notes) is passed over.
bool SettlementTextParser::ReadTitles(const std::string& line, std::vector<std::string>& titles) {
    std::vector<std::string> cells = SplitCells(line);
    if (cells.size() <= 3) return false;
    for (const std::string& cell : cells) {
        if (IsKnownTitle(cell)) {
            titles = std::move(cells);
            return true;
        }
    }
    return false;
}

std::string SettlementTextParser::NextTradeId() { return std::to_string(++m_Counter); }

void SettlementTextParser::ReadPositionRow(const std::vector<std::string>& cells) {
    if (cells.size() != m_PositionTitles.size()) return;
    if (!FiguresReadable(m_PositionTitles, cells, "持仓量", {"开仓价", "昨结算", "结算价", "浮动盈亏", "盯市盈亏", "保证金"}))
        return;
    const int counter = m_Counter;
    CVxStructPositionDetail detail;
    detail.FloatProfit.value = kNoValue;  // a statement without the column leaves it unknown
    for (std::size_t i = 0; i < cells.size(); ++i) {
        detail.TradeID = CVxTypeTradeID(NextTradeId());
        const std::string& title = m_PositionTitles[i];
        const std::string& cell = cells[i];
        if (SameTitle(title, "交易所")) detail.ExchangeID = ExchangeFromText(cell);
        else if (SameTitle(title, "合约")) detail.InstrumentID = CVxTypeInstrumentID(cell);
        else if (SameTitle(title, "品种")) detail.InstrumentID = CVxTypeInstrumentID(ProductCode(cell));
        else if (SameTitle(title, "交割期")) AppendDelivery(detail.InstrumentID, detail.ExchangeID, cell);
        else if (SameTitle(title, "开仓日期")) SetDateCell(detail.OpenDateTime, cell);
        else if (SameTitle(title, "投保")) detail.HedgeFlag = HedgeFlagFromText(cell);
        else if (SameTitle(title, "买卖")) detail.Direction = cell == "买" ? CVxEnumDirection::Buy : CVxEnumDirection::Sell;
        else if (SameTitle(title, "持仓量")) detail.Volume.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "开仓价")) detail.OpenPrice = DialogText::ReadPrice(cell);
        else if (SameTitle(title, "昨结算") && !cell.empty()) detail.PreSettlementPrice = DialogText::ReadPrice(cell);
        else if (SameTitle(title, "结算价") && !cell.empty()) detail.LastPrice = DialogText::ReadPrice(cell);
        else if (SameTitle(title, "浮动盈亏") && !cell.empty()) detail.FloatProfit.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "盯市盈亏")) detail.PositionProfit.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "保证金")) detail.Margin.value = DialogText::ReadAmount(cell);
    }
    // A row that names no instrument (a total) is no lot and numbers none.
    if (!IsInstrumentId(detail.InstrumentID.ToString())) {
        m_Counter = counter;
        return;
    }
    m_Positions.push_back(detail);
    m_bPositions = true;
}

void SettlementTextParser::ReadCloseRow(const std::vector<std::string>& cells) {
    CVxStructCloseDetail lot;
    if (!ReadEndedLot(m_CloseTitles, cells, {"平仓日期", "成交价", "平仓盈亏", nullptr}, lot)) return;
    // The row shows the side of the closing trade; the lot keeps the side it closed.
    lot.Direction = lot.Direction.Opposite();
    m_Closed.push_back(lot);
    m_bClosed = true;
}

void SettlementTextParser::ReadDeliveryRow(const std::vector<std::string>& cells) {
    CVxStructCloseDetail lot;
    if (!ReadEndedLot(m_DeliveryTitles, cells, {"交割日期", "交割价", "交割盈亏", "逐笔盈亏"}, lot)) return;
    // The row shows the side of the position delivered, as the record keeps it.
    m_Delivered.push_back(lot);
}

bool SettlementTextParser::ReadEndedLot(const std::vector<std::string>& titles, const std::vector<std::string>& cells,
                                        const EndedLotTitles& names, CVxStructCloseDetail& lot) {
    if (cells.size() != titles.size()) return false;
    if (!FiguresReadable(titles, cells, "手数", {"开仓价", "昨结算", names.price, names.profit, names.profitByTrade}))
        return false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string& title = titles[i];
        const std::string& cell = cells[i];
        if (SameTitle(title, "开仓日期")) SetDateCell(lot.OpenDate, cell);
        else if (SameTitle(title, names.endDate)) SetDateCell(lot.CloseDate, cell);
        else if (SameTitle(title, "交易所")) lot.ExchangeID = ExchangeFromText(cell);
        else if (SameTitle(title, "合约")) lot.InstrumentID = CVxTypeInstrumentID(cell);
        else if (SameTitle(title, "品种")) lot.InstrumentID = CVxTypeInstrumentID(ProductCode(cell));
        else if (SameTitle(title, "交割期")) AppendDelivery(lot.InstrumentID, lot.ExchangeID, cell);
        else if (SameTitle(title, "买卖")) lot.Direction = cell == "买" ? CVxEnumDirection::Buy : CVxEnumDirection::Sell;
        else if (SameTitle(title, "投保")) lot.HedgeFlag = HedgeFlagFromText(cell);
        else if (SameTitle(title, "手数")) lot.Volume.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, "开仓价")) lot.OpenPrice = DialogText::ReadPrice(cell);
        else if (SameTitle(title, "昨结算")) lot.PreSettlementPrice = DialogText::ReadPrice(cell);
        else if (SameTitle(title, names.price)) lot.TradePrice = DialogText::ReadPrice(cell);
        else if (SameTitle(title, names.profit)) lot.CloseProfit.value = DialogText::ReadAmount(cell);
        else if (SameTitle(title, names.profitByTrade)) lot.CloseProfitByTrade.value = DialogText::ReadAmount(cell);
    }
    if (!IsInstrumentId(lot.InstrumentID.ToString())) return false;
    lot.TradeIDs[0] = CVxTypeTradeID(NextTradeId());
    return true;
}
