// Settlement statement text. Labels carry a full-width colon and are followed by a
// space before their number; table cells never contain spaces, so a reader can split
// the lines at spaces and "|".
#include "sim/Settlement.h"

#include <algorithm>
#include <map>

#include "platform/TextCodec.h"
#include "sim/FieldText.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

namespace Code = TradeApi;

namespace {

const char* ExchangeName(const std::string& exchange) {
    if (exchange == "SHFE") return "上期所";
    if (exchange == "DCE") return "大商所";
    if (exchange == "CZCE") return "郑商所";
    if (exchange == "CFFEX") return "中金所";
    return "其他";
}

std::string ProductName(const Universe& u, const std::string& instrument) {
    const Instrument* in = u.Find(instrument);
    if (!in) return "-";
    std::string name = in->name;
    // The product's name is the instrument's name without its month digits.
    while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
    return name.empty() ? in->productId : name;
}

int Decimals(const Universe& u, const std::string& instrument) {
    const Instrument* in = u.Find(instrument);
    return in ? std::max(in->decimals, 2) : 3;
}

// Display width: Chinese characters take two columns, as in GBK.
std::size_t Width(const std::string& utf8) { return Platform::GbkLength(utf8); }

std::string Pad(const std::string& text, std::size_t width, bool right) {
    std::size_t w = Width(text);
    std::string fill(w < width ? width - w : 0, ' ');
    return right ? fill + text : text + fill;
}

// One table: titles, column widths, rows; numbers are right-aligned.
class Table {
public:
    explicit Table(std::vector<std::pair<std::string, std::size_t>> columns) : columns_(std::move(columns)) {}

    std::string Rule() const {
        std::size_t w = 1;
        for (auto& c : columns_) w += c.second + 1;
        return std::string(w, '-') + "\n";
    }

    std::string Row(const std::vector<std::string>& cells, bool numbersRight = true) const {
        std::string line = "|";
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const std::string& cell = i < cells.size() ? cells[i] : std::string();
            bool number = !cell.empty() && (cell[0] == '-' || (cell[0] >= '0' && cell[0] <= '9'));
            line += Pad(cell, columns_[i].second, numbersRight && number) + "|";
        }
        return line + "\n";
    }

    std::string Titles() const {
        std::vector<std::string> t;
        for (auto& c : columns_) t.push_back(c.first);
        return Row(t, false);
    }

private:
    std::vector<std::pair<std::string, std::size_t>> columns_;
};

std::string Amount(double v) { return Fixed(v, 2); }

std::string Label(const std::string& label, double value) { return Pad(label, 14, false) + " " + Pad(Amount(value), 16, true); }

std::string Header(const SimConfig& config, const Account& account, const std::string& day) {
    std::string out;
    out += Pad("", 36, false) + config.brokerName + "\n";
    out += Pad("", 60, false) + "制表时间：" + day + "\n";
    out += std::string(100, '-') + "\n";
    out += Pad("", 38, false) + "交易结算单(盯市)\n";
    out += "客户号：" + account.Id() + "    客户名称：" + account.Config().name + "\n";
    out += "日期：" + day + "\n";
    out += "币种：人民币\n\n\n";
    return out;
}

struct Summary {
    double preBalance = 0, netDeposit = 0, closeProfit = 0, positionProfit = 0, commission = 0;
    double balance = 0, margin = 0;
};

std::string SummaryText(const Summary& s) {
    std::string out;
    out += Pad("", 40, false) + "资金状况\n";
    out += std::string(100, '-') + "\n";
    double available = s.balance - s.margin;
    double risk = s.balance > 0 ? s.margin / s.balance * 100 : 0;
    out += Label("期初结存：", s.preBalance) + "    " + Label("基础保证金：", 0) + "\n";
    out += Label("出 入 金：", s.netDeposit) + "    " + Label("期末结存：", s.balance) + "\n";
    out += Label("平仓盈亏：", s.closeProfit) + "    " + Label("质 押 金：", 0) + "\n";
    out += Label("持仓盯市盈亏：", s.positionProfit) + "    " + Label("客户权益：", s.balance) + "\n";
    out += Label("手 续 费：", s.commission) + "    " + Label("保证金占用：", s.margin) + "\n";
    out += Label("可用资金：", available) + "    " + Pad("风 险 度：", 14, false) + " " + Pad(Fixed(risk, 2) + "%", 16, true) + "\n";
    out += Label("追加保证金：", 0) + "    " + Label("交割保证金：", 0) + "\n\n\n";
    return out;
}

double SettlePrice(const PriceMap& prices, const Detail& d) {
    auto it = prices.find(d.instrument);
    return it != prices.end() && it->second != 0 ? it->second : d.Reference();
}

int MultipleOf(const Universe& u, const std::string& id) {
    const Instrument* in = u.Find(id);
    return in ? in->multiple : 1;
}

double Sign(char direction) { return direction == Code::Direction::Buy ? 1.0 : -1.0; }

const char* Side(char direction) { return direction == Code::Direction::Buy ? "买" : "卖"; }
const char* Hedge(char hedge) { return hedge == Code::HedgeFlag::Hedge ? "保" : "投"; }

const char* OffsetText(char offset) {
    switch (offset) {
    case Code::OffsetFlag::Open: return "开";
    case Code::OffsetFlag::CloseToday: return "平今";
    case Code::OffsetFlag::ForceClose: return "强平";
    default: return "平";
    }
}

}  // namespace

double SettledBalance(const Account& account, const Universe& universe, const PriceMap& settlement) {
    double positionProfit = 0;
    for (const Detail& d : account.Details()) {
        if (d.volume == 0) continue;
        positionProfit += (SettlePrice(settlement, d) - d.Reference()) * d.volume * MultipleOf(universe, d.instrument) * Sign(d.direction);
    }
    double deposit = 0, withdraw = 0;
    for (const auto& t : account.Transfers()) {
        if (t.ErrorID != 0) continue;
        if (std::string(t.TradeCode) == "202001") deposit += t.TradeAmount;
        if (std::string(t.TradeCode) == "202002") withdraw += t.TradeAmount;
    }
    double closeProfit = 0, commission = 0;
    for (const TradeInfo& t : account.Trades()) {
        closeProfit += t.closeProfitByDate;
        commission += t.commission;
    }
    return account.PreBalance() + deposit - withdraw + closeProfit + positionProfit - commission;
}

std::string DailyStatement(const SimConfig& config, const Account& account, const Universe& universe,
                           const PriceMap& settlement) {
    const std::string day = account.TradingDay();
    Summary s;
    s.preBalance = account.PreBalance();
    for (const auto& t : account.Transfers()) {
        if (t.ErrorID != 0) continue;
        if (std::string(t.TradeCode) == "202001") s.netDeposit += t.TradeAmount;
        if (std::string(t.TradeCode) == "202002") s.netDeposit -= t.TradeAmount;
    }
    for (const TradeInfo& t : account.Trades()) {
        s.closeProfit += t.closeProfitByDate;
        s.commission += t.commission;
    }
    for (const Detail& d : account.Details()) {
        if (d.volume == 0) continue;
        double settle = SettlePrice(settlement, d);
        int mult = MultipleOf(universe, d.instrument);
        s.positionProfit += (settle - d.Reference()) * d.volume * mult * Sign(d.direction);
        if (const Instrument* in = universe.Find(d.instrument)) s.margin += Account::MarginFor(*in, settle, d.volume);
    }
    s.balance = SettledBalance(account, universe, settlement);

    std::string out = Header(config, account, day) + SummaryText(s);

    // Trades.
    out += Pad("", 44, false) + "成交记录\n";
    Table trades({{"成交日期", 8}, {"交易所", 6}, {"品种", 16}, {"合约", 16}, {"买/卖", 5}, {"投/保", 5},
                  {"成交价", 12}, {"手数", 6}, {"成交额", 14}, {"开平", 6}, {"手续费", 10}, {"平仓盈亏", 12}, {"成交序号", 10}});
    out += trades.Rule() + trades.Titles() + trades.Rule();
    int lots = 0;
    double turnover = 0;
    for (const TradeInfo& t : account.Trades()) {
        const auto& f = t.field;
        int mult = MultipleOf(universe, f.InstrumentID);
        double amount = f.Price * f.Volume * mult;
        lots += f.Volume;
        turnover += amount;
        out += trades.Row({f.TradingDay, ExchangeName(f.ExchangeID), ProductName(universe, f.InstrumentID), f.InstrumentID,
                           Side(f.Direction), Hedge(f.HedgeFlag), Fixed(f.Price, Decimals(universe, f.InstrumentID)),
                           std::to_string(f.Volume), Amount(amount), OffsetText(f.OffsetFlag), Amount(t.commission),
                           Amount(t.closeProfitByDate), f.TradeID});
    }
    out += trades.Rule();
    out += trades.Row({"共" + std::to_string(account.Trades().size()) + "条", "", "", "", "", "", "", std::to_string(lots),
                       Amount(turnover), "", Amount(s.commission), Amount(s.closeProfit), ""});
    out += trades.Rule() + "\n\n";

    // Closed lots.
    out += Pad("", 44, false) + "平仓明细\n";
    Table closes({{"平仓日期", 8}, {"交易所", 6}, {"品种", 16}, {"合约", 16}, {"开仓日期", 8}, {"买/卖", 5}, {"手数", 6},
                  {"开仓价", 12}, {"昨结算", 12}, {"成交价", 12}, {"平仓盈亏", 12}, {"权利金收支", 10}});
    out += closes.Rule() + closes.Titles() + closes.Rule();
    int closedLots = 0;
    for (const CloseRecord& c : account.Closes()) {
        int dec = Decimals(universe, c.instrument);
        closedLots += c.volume;
        out += closes.Row({c.closeDate, ExchangeName(c.exchange), ProductName(universe, c.instrument), c.instrument,
                           c.openDate, Side(c.closingDirection), std::to_string(c.volume), Fixed(c.openPrice, dec),
                           Fixed(c.lastSettlement, dec), Fixed(c.closePrice, dec), Amount(c.profitByDate), "0.00"});
    }
    out += closes.Rule();
    out += closes.Row({"共" + std::to_string(account.Closes().size()) + "条", "", "", "", "", "", std::to_string(closedLots), "",
                       "", "", Amount(s.closeProfit), ""});
    out += closes.Rule() + "\n\n";

    // Open lots.
    out += Pad("", 44, false) + "持仓明细\n";
    Table lotsTable({{"交易所", 6}, {"品种", 16}, {"合约", 16}, {"开仓日期", 8}, {"投/保", 5}, {"买/卖", 5}, {"持仓量", 6},
                     {"开仓价", 12}, {"昨结算", 12}, {"结算价", 12}, {"浮动盈亏", 12}, {"盯市盈亏", 12}, {"保证金", 12}});
    out += lotsTable.Rule() + lotsTable.Titles() + lotsTable.Rule();
    int openLots = 0;
    double floating = 0, marked = 0;
    // Summary per position: lots and price sums by side.
    struct Side2 {
        int longLots = 0, shortLots = 0;
        double longCost = 0, shortCost = 0, profit = 0, margin = 0;
        double settle = 0;
        char hedge = '1';
    };
    std::map<std::string, Side2> positions;
    for (const Detail& d : account.Details()) {
        if (d.volume == 0) continue;
        int dec = Decimals(universe, d.instrument);
        int mult = MultipleOf(universe, d.instrument);
        double settle = SettlePrice(settlement, d);
        double byTrade = (settle - d.openPrice) * d.volume * mult * Sign(d.direction);
        double byDate = (settle - d.Reference()) * d.volume * mult * Sign(d.direction);
        const Instrument* in = universe.Find(d.instrument);
        double margin = in ? Account::MarginFor(*in, settle, d.volume) : 0;
        openLots += d.volume;
        floating += byTrade;
        marked += byDate;
        out += lotsTable.Row({ExchangeName(d.exchange), ProductName(universe, d.instrument), d.instrument, d.openDate,
                              Hedge(d.hedge), Side(d.direction), std::to_string(d.volume), Fixed(d.openPrice, dec),
                              Fixed(d.lastSettlement, dec), Fixed(settle, dec), Amount(byTrade), Amount(byDate), Amount(margin)});
        Side2& p = positions[d.instrument];
        (d.direction == Code::Direction::Buy ? p.longLots : p.shortLots) += d.volume;
        (d.direction == Code::Direction::Buy ? p.longCost : p.shortCost) += d.openPrice * d.volume;
        p.profit += byDate;
        p.margin += margin;
        p.settle = settle;
        p.hedge = d.hedge;
    }
    out += lotsTable.Rule();
    out += lotsTable.Row({"共" + std::to_string(openLots) + "手", "", "", "", "", "", std::to_string(openLots), "", "", "",
                          Amount(floating), Amount(marked), Amount(s.margin)});
    out += lotsTable.Rule() + "\n\n";

    // Positions.
    out += Pad("", 44, false) + "持仓汇总\n";
    Table sum({{"品种", 16}, {"合约", 16}, {"买持", 6}, {"买均价", 12}, {"卖持", 6}, {"卖均价", 12}, {"今结算", 12},
               {"持仓盯市盈亏", 14}, {"保证金占用", 14}, {"投/保", 5}});
    out += sum.Rule() + sum.Titles() + sum.Rule();
    for (const auto& [instrument, p] : positions) {
        int dec = Decimals(universe, instrument);
        out += sum.Row({ProductName(universe, instrument), instrument, std::to_string(p.longLots),
                        p.longLots ? Fixed(p.longCost / p.longLots, dec) : "0", std::to_string(p.shortLots),
                        p.shortLots ? Fixed(p.shortCost / p.shortLots, dec) : "0", Fixed(p.settle, dec), Amount(p.profit),
                        Amount(p.margin), Hedge(p.hedge)});
    }
    out += sum.Rule() + "\n";
    out += "本结算单由" + config.brokerName + "模拟系统生成，行情与成交均为模拟。\n";
    return out;
}

std::string OpeningStatement(const SimConfig& config, const Account& account, const std::string& day) {
    Summary s;
    s.netDeposit = account.PreBalance();
    s.balance = account.PreBalance();
    std::string out = Header(config, account, day) + SummaryText(s);
    out += "开户入金：" + Amount(account.PreBalance()) + "\n";
    out += "本结算单由" + config.brokerName + "模拟系统生成，行情与成交均为模拟。\n";
    return out;
}

}  // namespace Sim
