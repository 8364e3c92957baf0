// Settlement statement text in the bilingual layout of today's counters: each label of
// the account summary carries its English name before the full-width colon, two labels
// share a line, and every table has a Chinese and an English title row between rules.
// Data cells never contain spaces and are never empty, so a reader can split the rows
// at spaces as well as at "|".
#include "sim/Settlement.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/TextCodec.h"
#include "sim/ExchangeRules.h"
#include "sim/FieldText.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

namespace Code = TradeApi;

namespace {

// Every statement ends with the line "本结算单由<broker>模拟系统生成，行情与成交均为模拟。".
const std::string kLastLineEnd = "模拟系统生成，行情与成交均为模拟。\n";
// SummaryText prints this label and ClosingBalanceOf searches for it, so both must use the one
// constant. Changing it makes the balance of statements already written unreadable.
const std::string kBalanceLabel = "期末结存 Balance c/f";
// Carries its colon, unlike kBalanceLabel. OpeningStatement writes it and IsOpeningStatement looks
// for it, so it must not turn up in the text of a daily statement.
const std::string kOpeningDepositLabel = "开户入金 Opening Deposit：";

// The broker's name stands before the fixed ending, so StatementIsWhole can check the end of a
// statement without knowing the configuration.
std::string LastLine(const SimConfig& config) { return "本结算单由" + config.brokerName + kLastLineEnd; }

// An exchange outside the four gets a general word rather than an empty text, which keeps the cell
// filled for readers that split rows at spaces.
const char* ExchangeName(const std::string& exchange) {
    if (exchange == "SHFE") return "上期所";
    if (exchange == "DCE") return "大商所";
    if (exchange == "CZCE") return "郑商所";
    if (exchange == "CFFEX") return "中金所";
    return "其他";
}

// The instrument, or for a contract no longer listed (a delivered one) another contract
// of its product; null when the product is not listed either.
const Instrument* OfProduct(const Universe& u, const std::string& instrument) {
    // The contract itself comes first; the search by product below may return another month, so
    // its result serves for what a product's contracts share, such as name and decimals.
    if (const Instrument* in = u.Find(instrument)) return in;
    std::size_t letters = 0;
    while (letters < instrument.size() && std::isalpha(static_cast<unsigned char>(instrument[letters]))) ++letters;
    // The leading letters are the product: rb2410 gives rb. The comparison minds the case of the
    // letters, and futures alone are considered, so another kind of instrument with the same
    // product is passed over.
    const std::string product = instrument.substr(0, letters);
    for (const Instrument& in : u.All())
        if (in.IsFuture() && in.productId == product) return &in;
    return nullptr;
}

// Gives "-" when even the product is unknown, because an empty cell would break a reader that
// splits the row at spaces.
std::string ProductName(const Universe& u, const std::string& instrument) {
    const Instrument* in = OfProduct(u, instrument);
    if (!in) return "-";
    // Works on a copy, byte by byte from the end: 螺纹钢2410 becomes 螺纹钢. The bytes of a Chinese
    // character in UTF-8 lie outside the range of the digits, so no character is cut in half.
    std::string name = in->name;
    // The product's name is the instrument's name without its month digits.
    while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
    // A name made of digits alone is used up by the loop; the product's id then stands in for it.
    return name.empty() ? in->productId : name;
}

// Prices show at least two decimals, more if the contract has more: 1 becomes 2, while 3 stays 3.
// A product that is not listed gets 3.
int Decimals(const Universe& u, const std::string& instrument) {
    const Instrument* in = OfProduct(u, instrument);
    return in ? std::max(in->decimals, 2) : 3;
}

// Display width: Chinese characters take two columns, as in GBK.
std::size_t Width(const std::string& utf8) { return Platform::GbkLength(utf8); }

// Counts display columns, not bytes: 买 takes two, so padding it to 5 adds three spaces. Text wider
// than the column is left whole, which pushes the row out of line but loses no data.
std::string Pad(const std::string& text, std::size_t width, bool right) {
    std::size_t w = Width(text);
    std::string fill(w < width ? width - w : 0, ' ');
    return right ? fill + text : text + fill;
}

// The text in the middle of `width` columns; a line (no right fill) or a cell (filled).
std::string Centre(const std::string& text, std::size_t width, bool fill = false) {
    // An odd space left over goes to the right: a text of 7 columns in 12 gets 2 before it and,
    // when filled, 3 after it. Without the fill the line ends with the text.
    std::size_t w = Width(text);
    if (w >= width) return text;
    std::size_t left = (width - w) / 2;
    return std::string(left, ' ') + text + std::string(fill ? width - w - left : 0, ' ');
}

// One table: a Chinese and an English title row over columns of fixed width (at least
// as wide as both titles); text is left-aligned, numbers right-aligned.
class Table {
public:
    // The titles are kept as pointers, so they must outlive the table, as string literals do. The
    // width given is a minimum, which the constructor may raise.
    struct Column {
        const char* chinese;
        const char* english;
        std::size_t width;
    };

    explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {
        // Widening here lets Rule, Row and Head rely on the same final widths. "Premium
        // Received/Paid" takes 21 columns, so a column declared with 12 becomes 21.
        for (Column& c : columns_) c.width = std::max({c.width, Width(c.chinese), Width(c.english)});
    }

    // One column for the leading bar, then the width and closing bar of each column: widths of 8
    // and 16 give 1 + 9 + 17 = 27 dashes, the same length as a row whose cells fit.
    std::string Rule() const {
        std::size_t w = 1;
        for (const Column& c : columns_) w += c.width + 1;
        return std::string(w, '-') + "\n";
    }

    // Cells go to columns by position, so a list must follow the order of the constructor's
    // columns. Missing cells at the end come out blank, and cells beyond the last column are
    // dropped.
    std::string Row(const std::vector<std::string>& cells) const {
        std::string line = "|";
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            // The conditional makes a temporary string in either case; binding it to a const
            // reference keeps it alive until the end of this round of the loop.
            const std::string& cell = i < cells.size() ? cells[i] : std::string();
            // Judged by the first character alone, so dates, trade numbers that start with a digit
            // and the "-" of an unknown product go to the right as well. Blank cells of a total
            // row count as text.
            bool number = !cell.empty() && (cell[0] == '-' || (cell[0] >= '0' && cell[0] <= '9'));
            line += Pad(cell, columns_[i].width, number) + "|";
        }
        return line + "\n";
    }

    // The section's heading, a rule, both title rows and a rule.
    std::string Head(const std::string& chinese, const std::string& english) const {
        // The rule's length less its newline is the table's width, over which the heading is
        // centred.
        std::string out = Centre(chinese + " " + english, Rule().size() - 1) + "\n" + Rule();
        // Pointers to members let one loop build both title rows, Chinese first, with the same
        // centring and bars.
        for (const char* Column::*title : {&Column::chinese, &Column::english}) {
            std::string line = "|";
            for (const Column& c : columns_) line += Centre(c.*title, c.width, true) + "|";
            out += line + "\n";
        }
        return out + Rule();
    }

private:
    std::vector<Column> columns_;
};

// Money has two decimals throughout, while prices take their number of decimals from Decimals.
std::string Amount(double v) { return Fixed(v, 2); }

// One labelled figure of the account summary: the label with its English name, the
// full-width colon, and the figure right-aligned at the half-line's end.
std::string Figure(const std::string& label, const std::string& value) {
    // "手 续 费 Commission：" takes 21 columns and "12.50" takes 5, so 26 spaces fill the half-line to
    // 52. If label and figure need more than that, one space still parts them, which
    // ClosingBalanceOf and other readers count on.
    const std::size_t half = 52;
    const std::string text = label + "：";
    std::size_t used = Width(text) + Width(value);
    return text + std::string(used < half ? half - used : 1, ' ') + value;
}

// A line of the account summary: two labelled figures side by side.
std::string FigureLine(const std::string& leftLabel, const std::string& leftValue, const std::string& rightLabel,
                       const std::string& rightValue) {
    return Figure(leftLabel, leftValue) + "  " + Figure(rightLabel, rightValue) + "\n";
}

// 110 columns is the page width; the centred headings of Header and SummaryText use the same
// number and must change with it.
const std::string kRuler(110, '-');

std::string Header(const SimConfig& config, const Account& account, const std::string& day,
                   const std::string& created) {
    std::string out;
    out += Centre(config.brokerName, 110) + "\n";
    out += Pad("", 70, false) + "制表时间 Creation Date：" + created + "\n";
    out += kRuler + "\n";
    out += Centre("交易结算单(盯市) Settlement Statement(MTM)", 110) + "\n";
    // 54 columns are a half-line of 52 and the gap of two, so the client's name starts where the
    // right-hand figures of the summary start.
    out += Pad("客户号 Client ID：" + account.Id(), 54, false) + "客户名称 Client Name：" + account.Config().name + "\n";
    out += "日期 Date：" + day + "\n\n\n";
    return out;
}

// DailyStatement fills all of these; OpeningStatement sets the deposit and the balance and leaves
// the others at 0. The margin is kept apart and not taken off the balance.
struct Summary {
    double preBalance = 0, netDeposit = 0, closeProfit = 0, positionProfit = 0, commission = 0;
    double balance = 0, margin = 0;
};

// The account summary as today's counters print it: 28 labelled figures, two a line, in
// their order and pairs. The broker has no options, pledges, exercise or delivery, so
// those figures are 0; equity is the balance, and what is available is the equity less
// the margin, short of which the margin call is.
std::string SummaryText(const Summary& s) {
    std::string out;
    out += Centre("资金状况  币种：人民币  Account Summary  Currency：CNY", 110) + "\n";
    out += kRuler + "\n";
    const std::string none = Amount(0);
    const double equity = s.balance;
    const double available = equity - s.margin;
    // A margin of 30000 on an equity of 120000 is a risk of 25.00%. With an equity of zero or
    // below the ratio has no meaning, so 0 is printed and no division is made.
    const double risk = equity > 0 ? s.margin / equity * 100 : 0;
    out += FigureLine("期初结存 Balance b/f", Amount(s.preBalance), "基础保证金 Initial Margin", none);
    out += FigureLine("出 入 金 Deposit/Withdrawal", Amount(s.netDeposit), kBalanceLabel, Amount(s.balance));
    out += FigureLine("平仓盈亏 Realized P/L", Amount(s.closeProfit), "质 押 金 Pledge Amount", none);
    out += FigureLine("持仓盯市盈亏 MTM P/L", Amount(s.positionProfit), "客户权益 Client Equity", Amount(equity));
    out += FigureLine("期权执行盈亏 Exercise P/L", none, "货币质押保证金占用 FX Pledge Occ.", none);
    out += FigureLine("手 续 费 Commission", Amount(s.commission), "保证金占用 Margin Occupied", Amount(s.margin));
    out += FigureLine("行权手续费 Exercise Fee", none, "交割保证金 Delivery Margin", none);
    out += FigureLine("交割手续费 Delivery Fee", none, "多头期权市值 Market value(long)", none);
    out += FigureLine("货币质入 New FX Pledge", none, "空头期权市值 Market value(short)", none);
    out += FigureLine("货币质出 FX Redemption", none, "市值权益 Market value(equity)", Amount(equity));
    out += FigureLine("质押变化金额 Chg in Pledge Amt", none, "可用资金 Fund Avail.", Amount(available));
    out += FigureLine("权利金收入 Premium received", none, "风 险 度 Risk Degree", Fixed(risk, 2) + "%");
    // With a balance of 1000 and a margin of 1300, what is available is -300 and the call is
    // 300.00; while the available amount is not negative the call is 0.00.
    out += FigureLine("权利金支出 Premium paid", none, "应追加资金 Margin Call", Amount(std::max(0.0, -available)));
    out += FigureLine("交割盈亏 Delivery P/L", none, "货币质押变化金额 Chg in FX Pledge", none);
    out += "\n\n";
    return out;
}

// A price of 0 counts as no price, just like a missing one, and the lot falls back to its own
// reference price. The balance and the tables both come through here, so they value a lot alike.
double SettlePrice(const PriceMap& prices, const Detail& d) {
    auto it = prices.find(d.instrument);
    return it != prices.end() && it->second != 0 ? it->second : d.Reference();
}

// Looks for the contract itself and not for another of its product as OfProduct does; 1 leaves the
// amount unmultiplied when it is not listed.
int MultipleOf(const Universe& u, const std::string& id) {
    const Instrument* in = u.Find(id);
    return in ? in->multiple : 1;
}

// Turns a price difference into profit: a rise gains for a bought lot and loses for a sold one.
// Whatever is not Buy counts as sold, as in Side.
double Sign(char direction) { return direction == Code::Direction::Buy ? 1.0 : -1.0; }

const char* Side(char direction) { return direction == Code::Direction::Buy ? "买" : "卖"; }
// The hedge flag as real statements print it in their 投/保 columns (投机---Speculation
// 套保---Hedge 套利---Arbitrage).
const char* Hedge(char hedge) {
    switch (hedge) {
    case Code::HedgeFlag::Hedge: return "套保";
    case Code::HedgeFlag::Arbitrage: return "套利";
    default: return "投机";
    }
}

// The plain word for closing also covers whatever flag has no case of its own here.
const char* OffsetText(char offset) {
    switch (offset) {
    case Code::OffsetFlag::Open: return "开";
    case Code::OffsetFlag::CloseToday: return "平今";
    case Code::OffsetFlag::ForceClose: return "强平";
    default: return "平";
    }
}

// The day's transfers, one line each ("出入金明细"), as real statements list them
// between the account summary and the trades; no section on a day without any.
std::string TransfersText(const Account& account) {
    // The rows are gathered apart from the heading, because it is known only after the loop
    // whether there is a section to print.
    Table table({{"发生日期", "Date", 8}, {"出入金类型", "Type", 24}, {"入金", "Deposit", 16},
                 {"出金", "Withdrawal", 16}, {"说明", "Note", 42}});
    std::string rows;
    int count = 0;
    double in = 0, out = 0;
    for (const auto& t : account.Transfers()) {
        // A transfer with an error moved no money in this account's reckoning; SettledBalance and
        // DailyStatement skip it too, and the three must agree.
        if (t.ErrorID != 0) continue;
        // The code is made a string so that the text is compared and not an address. 202001 counts
        // as money in and 202002 as money out; records with another code are passed over.
        const bool deposit = std::string(t.TradeCode) == "202001";
        if (!deposit && std::string(t.TradeCode) != "202002") continue;
        (deposit ? in : out) += t.TradeAmount;
        ++count;
        rows += table.Row({t.TradingDay, "银期转账", Amount(deposit ? t.TradeAmount : 0),
                           Amount(deposit ? 0 : t.TradeAmount), deposit ? "银期转账入金" : "银期转账出金"});
    }
    if (count == 0) return "";
    return table.Head("出入金明细", "Deposit/Withdrawal") + rows + table.Rule() +
           table.Row({"共" + std::to_string(count) + "条", "", Amount(in), Amount(out), ""}) + table.Rule() + "\n\n";
}

// The lots delivered at the change of day into this day ("交割明细"), each at the
// settlement price of its last day, which its statement marked it to (so none adds to
// this day's balance); no section on a day without any.
std::string DeliveriesText(const Account& account, const Universe& universe) {
    Table table({{"交割日期", "Delivery Date", 8}, {"交易所", "Exchange", 8}, {"品种", "Product", 16},
                 {"合约", "Instrument", 16}, {"开仓日期", "Open Date", 8}, {"买/卖", "B/S", 5}, {"投/保", "S/H", 5},
                 {"手数", "Lots", 6}, {"开仓价", "Pos. Open Price", 12}, {"昨结算", "Prev. Sttl", 12},
                 {"交割价", "Delivery Price", 12}, {"交割盈亏", "Delivery P/L", 12}, {"逐笔盈亏", "P/L by Trade", 12}});
    std::string rows;
    int lots = 0;
    double byTrade = 0;
    for (const Delivery& d : account.Deliveries()) {
        // A delivered contract may be gone from the list, so its decimals and name come through
        // the fallback to its product.
        const int dec = Decimals(universe, d.instrument);
        lots += d.volume;
        byTrade += d.profitByTrade;
        // The delivery price stands in the previous settlement's column too: the two are equal,
        // which is why the delivery profit is printed as 0 and the whole gain since opening
        // appears in the last column.
        rows += table.Row({account.TradingDay(), ExchangeName(d.exchange), ProductName(universe, d.instrument), d.instrument,
                           d.openDate, Side(d.direction), Hedge(d.hedge), std::to_string(d.volume),
                           Fixed(d.openPrice, dec), Fixed(d.price, dec), Fixed(d.price, dec), Amount(0),
                           Amount(d.profitByTrade)});
    }
    // The test is on the lots added up, not on the number of records.
    if (lots == 0) return "";
    return table.Head("交割明细", "Delivery") + rows + table.Rule() +
           table.Row({"共" + std::to_string(account.Deliveries().size()) + "条", "", "", "", "", "", "",
                      std::to_string(lots), "", "", "", Amount(0), Amount(byTrade)}) +
           table.Rule() + "\n\n";
}

}  // namespace

// Adds up the day from the account's own records: 100000 brought forward, 5000 in, 2000 out, 300
// from closing, -150 on open lots and 12.50 commission give 103137.50. It changes nothing in the
// account, so DailyStatement can call it again and get the same figure, provided the prices are
// the same.
double SettledBalance(const Account& account, const Universe& universe, const PriceMap& settlement) {
    double positionProfit = 0;
    for (const Detail& d : account.Details()) {
        // Details may hold lots with nothing left open; what closing them brought is counted from
        // the trades below.
        if (d.volume == 0) continue;
        positionProfit += Account::PositionProfit(d, SettlePrice(settlement, d), MultipleOf(universe, d.instrument));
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
    // Every term is in whole fen, and so is their sum: the next day starts from exactly
    // the balance the statement prints.
    return Fen(account.PreBalance() + deposit - withdraw + closeProfit + positionProfit - commission);
}

// Runs over the account's records twice: first for the sums, since the summary stands at the top,
// then for the tables, whose total rows reuse several of those sums. The account must still stand
// in the day being settled, with its trades, closes and lots in place. The settlement prices must
// be the ones the carried balance is worked out with, or the printed balance and the next day's
// opening would differ.
std::string DailyStatement(const SimConfig& config, const Account& account, const Universe& universe,
                           const PriceMap& settlement, const std::string& created) {
    const std::string day = account.TradingDay();
    Summary s;
    s.preBalance = account.PreBalance();
    for (const auto& t : account.Transfers()) {
        if (t.ErrorID != 0) continue;
        // Deposits and withdrawals share one signed figure: 5000 in and 2000 out print as 3000.00.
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
        s.positionProfit += Account::PositionProfit(d, settle, mult);
        // A contract that is not listed adds no margin. The lots table applies the same rule, so
        // its margin column adds up to this sum.
        if (const Instrument* in = universe.Find(d.instrument)) s.margin += Account::MarginFor(*in, settle, d.volume);
    }
    // Taken from SettledBalance rather than from the sums above, so the rounding to whole fen is
    // done in one place. It has to be set before SummaryText reads it.
    s.balance = SettledBalance(account, universe, settlement);

    std::string out = Header(config, account, day, created) + SummaryText(s) + TransfersText(account);

    Table trades({{"成交日期", "Date", 8}, {"交易所", "Exchange", 8}, {"品种", "Product", 16}, {"合约", "Instrument", 16},
                  {"买/卖", "B/S", 5}, {"投/保", "S/H", 5}, {"成交价", "Price", 12}, {"手数", "Lots", 6},
                  {"成交额", "Turnover", 14}, {"开平", "O/C", 6}, {"手续费", "Fee", 10}, {"平仓盈亏", "Realized P/L", 12},
                  {"权利金收支", "Premium Received/Paid", 12}, {"成交序号", "Trans.No.", 10}});
    out += trades.Head("成交记录", "Transaction Record");
    int lots = 0;
    double turnover = 0;
    for (const TradeInfo& t : account.Trades()) {
        const auto& f = t.field;
        int mult = MultipleOf(universe, f.InstrumentID);
        // Price times lots times units per lot: 3 lots at 3500 with a multiple of 10 make a
        // turnover of 105000.00.
        double amount = f.Price * f.Volume * mult;
        lots += f.Volume;
        turnover += amount;
        out += trades.Row({f.TradingDay, ExchangeName(f.ExchangeID), ProductName(universe, f.InstrumentID), f.InstrumentID,
                           Side(f.Direction), Hedge(f.HedgeFlag), Fixed(f.Price, Decimals(universe, f.InstrumentID)),
                           std::to_string(f.Volume), Amount(amount), OffsetText(f.OffsetFlag), Amount(t.commission),
                           Amount(t.closeProfitByDate), "0.00", f.TradeID});
    }
    out += trades.Rule();
    // Commission and realized profit are the summary's sums, so this row and the top of the
    // statement show the same figures.
    out += trades.Row({"共" + std::to_string(account.Trades().size()) + "条", "", "", "", "", "", "", std::to_string(lots),
                       Amount(turnover), "", Amount(s.commission), Amount(s.closeProfit), "0.00", ""});
    out += trades.Rule() + "\n\n";

    Table closes({{"平仓日期", "Close Date", 8}, {"交易所", "Exchange", 8}, {"品种", "Product", 16},
                  {"合约", "Instrument", 16}, {"开仓日期", "Open Date", 8}, {"买/卖", "B/S", 5}, {"手数", "Lots", 6},
                  {"开仓价", "Pos. Open Price", 12}, {"昨结算", "Prev. Sttl", 12}, {"成交价", "Trans. Price", 12},
                  {"平仓盈亏", "Realized P/L", 12}, {"权利金收支", "Premium Received/Paid", 12}});
    out += closes.Head("平仓明细", "Position Closed");
    int closedLots = 0;
    for (const CloseRecord& c : account.Closes()) {
        int dec = Decimals(universe, c.instrument);
        closedLots += c.volume;
        // The side shown is that of the closing trade, so a long position that was closed appears
        // as 卖.
        out += closes.Row({c.closeDate, ExchangeName(c.exchange), ProductName(universe, c.instrument), c.instrument,
                           c.openDate, Side(c.closingDirection), std::to_string(c.volume), Fixed(c.openPrice, dec),
                           Fixed(c.lastSettlement, dec), Fixed(c.closePrice, dec), Amount(c.profitByDate), "0.00"});
    }
    out += closes.Rule();
    // The profit total is the one added up from the trades, the same that entered the balance.
    out += closes.Row({"共" + std::to_string(account.Closes().size()) + "条", "", "", "", "", "", std::to_string(closedLots), "",
                       "", "", Amount(s.closeProfit), "0.00"});
    out += closes.Rule() + "\n\n";
    out += DeliveriesText(account, universe);

    Table lotsTable({{"交易所", "Exchange", 8}, {"品种", "Product", 16}, {"合约", "Instrument", 16},
                     {"开仓日期", "Open Date", 8}, {"投/保", "S/H", 5}, {"买/卖", "B/S", 5}, {"持仓量", "Position", 8},
                     {"开仓价", "Pos. Open Price", 12}, {"昨结算", "Prev. Sttl", 12}, {"结算价", "Settlement Price", 12},
                     {"浮动盈亏", "Accum. P/L", 12}, {"盯市盈亏", "MTM P/L", 12}, {"保证金", "Margin", 12},
                     {"期权市值", "Market Value(Options)", 12}});
    out += lotsTable.Head("持仓明细", "Positions Detail");
    // Lines are counted as they are printed, because the size of the account's list would include
    // lots with nothing left.
    int openLots = 0, lotLines = 0;
    double floating = 0, marked = 0;
    // Summary per position: lots and price sums by side.
    struct Side2 {
        int longLots = 0, shortLots = 0;
        // The two costs are sums of price times lots without the contract's multiple, so dividing
        // them by the lots gives an average price and not an amount of money.
        double longCost = 0, shortCost = 0, profit = 0, margin = 0;
        double lastSettle = 0, settle = 0;
        char hedge = '1';
    };
    // Keyed by instrument, so long and short lots of a contract share one row and the rows come
    // out in the order of the ids. The first lot of a contract makes an entry with zero sums.
    std::map<std::string, Side2> positions;
    for (const Detail& d : account.Details()) {
        if (d.volume == 0) continue;
        int dec = Decimals(universe, d.instrument);
        int mult = MultipleOf(universe, d.instrument);
        double settle = SettlePrice(settlement, d);
        // Measured from the opening price, whatever day the lot was opened: 2 lots sold at 3500
        // and settled at 3480 with a multiple of 10 give (3480 - 3500) * 2 * 10 * -1 = 400.00.
        // This floating figure is for information; the balance takes the by-date one.
        double byTrade = Fen((settle - d.openPrice) * d.volume * mult * Sign(d.direction));
        double byDate = Account::PositionProfit(d, settle, mult);
        const Instrument* in = universe.Find(d.instrument);
        double margin = in ? Account::MarginFor(*in, settle, d.volume) : 0;
        openLots += d.volume;
        ++lotLines;
        floating += byTrade;
        marked += byDate;
        out += lotsTable.Row({ExchangeName(d.exchange), ProductName(universe, d.instrument), d.instrument, d.openDate,
                              Hedge(d.hedge), Side(d.direction), std::to_string(d.volume), Fixed(d.openPrice, dec),
                              Fixed(d.lastSettlement, dec), Fixed(settle, dec), Amount(byTrade), Amount(byDate),
                              Amount(margin), "0.00"});
        Side2& p = positions[d.instrument];
        (d.direction == Code::Direction::Buy ? p.longLots : p.shortLots) += d.volume;
        (d.direction == Code::Direction::Buy ? p.longCost : p.shortCost) += d.openPrice * d.volume;
        p.profit += byDate;
        p.margin += margin;
        // The last three are not sums: the contract's row shows the values of the lot added last.
        p.lastSettle = d.lastSettlement;
        p.settle = settle;
        p.hedge = d.hedge;
    }
    out += lotsTable.Rule();
    // The margin comes from the first pass over the same lots at the same prices, while the two
    // profits were added up in this one.
    out += lotsTable.Row({"共" + std::to_string(lotLines) + "条", "", "", "", "", "", std::to_string(openLots), "", "", "",
                          Amount(floating), Amount(marked), Amount(s.margin), "0.00"});
    out += lotsTable.Rule() + "\n\n";

    Table sum({{"品种", "Product", 16}, {"合约", "Instrument", 16}, {"买持", "Long Pos.", 8},
               {"买均价", "Avg Buy Price", 12}, {"卖持", "Short Pos.", 8}, {"卖均价", "Avg Sell Price", 12},
               {"昨结算", "Prev. Sttl", 12}, {"今结算", "Sttl Today", 12}, {"持仓盯市盈亏", "MTM P/L", 12},
               {"保证金占用", "Margin Occupied", 12}, {"投/保", "S/H", 5}, {"多头期权市值", "Market Value(Long)", 12},
               {"空头期权市值", "Market Value(Short)", 12}});
    out += sum.Head("持仓汇总", "Positions");
    int longLots = 0, shortLots = 0;
    for (const auto& [instrument, p] : positions) {
        int dec = Decimals(universe, instrument);
        longLots += p.longLots;
        shortLots += p.shortLots;
        // 2 lots bought at 3500 and 1 at 3530 average 10530 / 3 = 3510. A side without lots prints
        // 0 in place of a division by zero.
        out += sum.Row({ProductName(universe, instrument), instrument, std::to_string(p.longLots),
                        Fixed(p.longLots ? p.longCost / p.longLots : 0, dec), std::to_string(p.shortLots),
                        Fixed(p.shortLots ? p.shortCost / p.shortLots : 0, dec), Fixed(p.lastSettle, dec),
                        Fixed(p.settle, dec), Amount(p.profit), Amount(p.margin), Hedge(p.hedge), "0.00", "0.00"});
    }
    out += sum.Rule();
    // Counts contracts, not lots or sides: a contract held both long and short is one line here.
    out += sum.Row({"共" + std::to_string(positions.size()) + "条", "", std::to_string(longLots), "",
                    std::to_string(shortLots), "", "", "", Amount(marked), Amount(s.margin), "", "0.00", "0.00"});
    out += sum.Rule() + "\n";
    // Nothing may follow this line, since StatementIsWhole compares the very end of the text.
    return out + LastLine(config);
}

// The account's starting balance is shown as the day's deposit over a previous balance of 0, so
// 1000000 appears as both deposit and balance. There are no tables, and the summary's other sums
// stay 0.
std::string OpeningStatement(const SimConfig& config, const Account& account, const std::string& day,
                             const std::string& created) {
    Summary s;
    s.netDeposit = account.PreBalance();
    s.balance = account.PreBalance();
    std::string out = Header(config, account, day, created) + SummaryText(s);
    out += kOpeningDepositLabel + Amount(account.PreBalance()) + "\n";
    return out + LastLine(config);
}

// Searches the whole text, so the label may stand on any line. DailyStatement writes no line with
// it.
bool IsOpeningStatement(std::string_view utf8) { return utf8.find(kOpeningDepositLabel) != std::string_view::npos; }

bool StatementIsWhole(std::string_view utf8) {
    // The length is checked first because the subtraction would wrap around on a shorter text. The
    // ending includes its newline: a text cut short, stripped of the last newline or not in UTF-8
    // does not pass.
    return utf8.size() >= kLastLineEnd.size() && utf8.substr(utf8.size() - kLastLineEnd.size()) == kLastLineEnd;
}

// Reads back what SummaryText printed: the label, the padding, then the figure up to the next
// space or newline. "期末结存 Balance c/f：   103137.50" gives 103137.5. The balance may be overwritten
// even when the answer is false, so it counts only after true.
bool ClosingBalanceOf(std::string_view utf8, double& balance) {
    const std::string label = kBalanceLabel + "：";
    std::size_t at = utf8.find(label);
    if (at == std::string_view::npos) return false;
    at = utf8.find_first_not_of(' ', at + label.size());
    if (at == std::string_view::npos) return false;
    // If neither a space nor a newline follows, the count is larger than what remains and substr
    // takes the rest of the text.
    const std::string figure(utf8.substr(at, utf8.find_first_of(" \n", at) - at));
    char* end = nullptr;
    balance = std::strtod(figure.c_str(), &end);
    // The whole figure must be a number: "12x" stops the conversion early and is refused, and so
    // is an empty figure, which a newline right after the label would give.
    return !figure.empty() && *end == 0;
}

}  // namespace Sim
