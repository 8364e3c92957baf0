// Writing the report: the XML pieces in their fixed layout and the files in the private
// temporary folder.
#include "dialogs/data/ReportDocument.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "dialogs/data/TextTools.h"
#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "settings/Folders.h"

using namespace VxDataType;
using DialogText::EscapeMarkup;

namespace {

// The fixed white space of the layout: kA indents the header, kB the blocks within the report, kC
// the rows of positions and statistics.
const char kBreak[] = "\r\n";
const char kA[] = "\t\t\t   ";
const char kB[] = "\t\t\t\t   ";
const char kC[] = "\t\t\t\t\t   ";

std::string Fixed2(double value) {
    char text[64];
    // snprintf cuts at the buffer's size, so a huge value is shortened rather than written past
    // the end.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Fixed0(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// Escapes the value but not the name, so names must be plain literals. A value that already holds
// markup or escapes would be escaped a second time; such lines are put together by hand instead.
std::string Element(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + EscapeMarkup(value) + "</" + name + ">";
}

// Takes the date by value, so the change of kind stays in the copy.
std::string SlashDate(CVxTypeDateTime date) {
    date.kind = CVxTypeDateTime::KindDate;
    return date.ToString();
}

// An open lot as the report shows it, completed by the trading core.
struct ShownDetail {
    CVxStructPositionDetail detail;
    // The price shown in the closing column. It starts as the lot's last price, and completeDetail
    // may change it.
    CVxTypePrice current;
};

// Completes copies, as the data set is read-only here. The totals were computed earlier, so
// whatever completeLot changes affects the rows shown and not the sums above them. The callback
// may be empty.
std::vector<CVxStructCloseDetail> CompletedLots(const std::map<ReportDataSet::CloseKey, CVxStructCloseDetail>& ended,
                                               const ReportContext& context) {
    std::vector<CVxStructCloseDetail> lots;
    for (const auto& [key, lot] : ended) {
        lots.push_back(lot);
        if (context.completeLot) context.completeLot(lots.back());
    }
    return lots;
}

std::vector<ShownDetail> CompletedDetails(const ReportDataSet& data, const ReportContext& context) {
    std::vector<ShownDetail> details;
    for (const auto& [key, detail] : data.Positions()) {
        // ComputeLotProfits skips lots without volume too, so the rows match the lots in the
        // floating profit total.
        if (IsZeroNumber(detail.Volume.value)) continue;
        // The price the lot's floating profit was measured at.
        details.push_back({detail, detail.LastPrice});
        if (context.completeDetail) context.completeDetail(details.back().detail, details.back().current);
    }
    return details;
}

// ---- XML ----

void XmlHeader(std::string& out, const ReportContext& c) {
    // The declaration must be the very first text of the document. It says GBK although the string
    // is still UTF-8 here; WriteReportFiles converts it on writing, so the two have to change
    // together.
    out += "<?xml version='1.0' encoding='GBK' ?>";
    out += kA;
    // The reference has no folder, so the style sheet must lie beside the report. WriteReportFiles
    // copies it there.
    out += "<?xml-stylesheet type='text/xsl' href='report.xslt' ?>";
    out += kA;
    out += "<Report>";
    out += kA;
    out += "<Summary>";
    out += kA;
    out += "<Investor id='" + EscapeMarkup(c.investorId) + "' name='" + EscapeMarkup(c.investorName) + "'/>";
    out += kA;
    out += Element("Reportperiod", c.fromText + "-" + c.toText);
    out += kA;
    // Both lists have the same layout, so one loop writes them, through pointers to avoid copying
    // the lists. An empty list leaves no element at all.
    for (const auto& [element, days] :
         {std::pair{"MissingDays", &c.missingDays}, std::pair{"UncoveredDays", &c.uncoveredDays}}) {
        if (days->empty()) continue;
        out += std::string("<") + element + ">";
        out += kA;
        for (const ReportMissingDay& day : *days) {
            out += "<Day date='" + EscapeMarkup(day.date) + "' reason='" + EscapeMarkup(day.reason) + "'/>";
            out += kA;
        }
        out += std::string("</") + element + ">";
        out += kA;
    }
    out += "</Summary>";
    out += kBreak;
    out += kA;
}

void XmlAccount(std::string& out, const ReportDataSet& data) {
    const ReportStatistics& s = data.Statistics();
    // The order of this array is the order of the elements in the document. Money uses its own
    // text format, while the curve's miny and maxy are rounded to whole yuan.
    const std::string lines[] = {
        "<Account>",
        Element("StartBalance", s.StartBalance.ToString()),
        Element("Commission", s.Commission.ToString()),
        Element("CashInOut", s.CashInOut.ToString()),
        Element("TotalProfit", s.TotalProfit.ToString()),
        // The total profit's parts:
        // TotalProfit = CloseProfit + DeliveryProfit + FloatProfit - StartFloatProfit.
        Element("CloseProfit", s.CloseProfit.ToString()),
        Element("DeliveryProfit", s.DeliveryProfit.ToString()),
        Element("FloatProfit", s.FloatProfit.ToString()),
        Element("StartFloatProfit", s.StartFloatProfit.ToString()),
        Element("Others", s.Others.ToString()),
        Element("EndBalance", s.EndBalance.ToString()),
        Element("UseMargin", s.UseMargin.ToString()),
        Element("Frozen", s.Frozen.ToString()),
        Element("Available", s.Available.ToString()),
        "<AccountHis minx='" + EscapeMarkup(data.FirstDateText()) + "' maxx='" + EscapeMarkup(data.LastDateText()) +
            "' miny='" + Fixed0(data.EquityMin()) + "' maxy='" + Fixed0(data.EquityMax()) + "'>" +
            EscapeMarkup(data.CurveText()) + "</AccountHis>",
        "</Account>",
    };
    out += " ";
    out += kBreak;
    for (const std::string& line : lines) out += kB + line + kBreak;
    out += kBreak;
    out += kBreak;
    out += kB;
}

// The lines are finished markup and are written as they stand, so callers escape the values
// beforehand. It ends with an indent, ready for the next row or the closing tag.
void XmlPosition(std::string& out, const std::vector<std::string>& lines) {
    out += " ";
    out += kBreak;
    for (const std::string& line : lines) out += kC + line + kBreak;
    out += kC;
}

// The lots closed in the period ("ClosedPositions", with CloseProfit) or delivered in it
// ("DeliveredPositions", with DeliveryProfit): each at the price it ended at, on the day.
void XmlEndedLots(std::string& out, const char* block, const char* total, const CVxTypeMoney& profit,
                  const std::vector<CVxStructCloseDetail>& lots) {
    out += " ";
    out += kBreak;
    out += kB;
    out += std::string("<") + block + "> ";
    out += kBreak;
    out += kB;
    // The total comes from the data set and is not summed from the rows, since completeLot may
    // have changed those.
    out += Element(total, profit.ToString());
    out += kBreak;
    out += kB;
    for (const CVxStructCloseDetail& lot : lots) {
        // Direction is the side the lot was opened on, so it is closed on the opposite one. A lot
        // bought at 3500 and sold at 3520 fills OpenBuyPrice with 3500 and CloseSellPrice with
        // 3520; the two other price elements stay empty.
        const bool buy = lot.Direction.code == CVxEnumDirection::Buy;
        const bool sell = lot.Direction.code == CVxEnumDirection::Sell;
        XmlPosition(out, {"<Position>", Element("Exchange", lot.ExchangeID.ToString()),
                          Element("InstrumentID", lot.InstrumentID.ToString()), Element("Volume", lot.Volume.ToString()),
                          Element("OpenDateTime", SlashDate(lot.OpenDate)), Element("CloseDateTime", SlashDate(lot.CloseDate)),
                          Element("OpenBuyPrice", buy ? lot.OpenPrice.ToString() : std::string()),
                          Element("OpenSellPrice", sell ? lot.OpenPrice.ToString() : std::string()),
                          Element("CloseBuyPrice", sell ? lot.TradePrice.ToString() : std::string()),
                          Element("CloseSellPrice", buy ? lot.TradePrice.ToString() : std::string()),
                          Element("CloseProfit", lot.CloseProfitByTrade.ToString()), "</Position>"});
    }
    out += std::string("</") + block + ">";
}

// Follows the layout of XmlEndedLots, but adds margin and hedge flag to the rows and is written
// even if no lot is held.
void XmlPositions(std::string& out, const ReportDataSet& data, const std::vector<ShownDetail>& details) {
    out += " ";
    out += kBreak;
    out += kB;
    out += "<ActivePositions>";
    out += kBreak;
    out += kB;
    out += Element("FloatProfit", data.Statistics().FloatProfit.ToString());
    out += kBreak;
    out += kB;
    // The account's margin on the last day, not the sum of the rows' margins.
    out += Element("UseMargin", data.Statistics().UseMargin.ToString());
    out += kBreak;
    out += kB;
    // The lots held at the end of a statement's day are valued at its settlement price, the
    // current day's at their last price: the price's name stands where the close date of a
    // closed lot does.
    const char* priceName = data.IncludesCurrentDay() ? "最新价" : "结算价";
    for (const ShownDetail& shown : details) {
        const CVxStructPositionDetail& d = shown.detail;
        const bool buy = d.Direction.code == CVxEnumDirection::Buy;
        const bool sell = d.Direction.code == CVxEnumDirection::Sell;
        // Unlike in the rows of ended lots, the price elements of the other side hold a single
        // space here rather than nothing.
        XmlPosition(out, {"<Position>", Element("Exchange", d.ExchangeID.ToString()),
                          Element("InstrumentID", d.InstrumentID.ToString()), Element("Volume", d.Volume.ToString()),
                          Element("OpenDateTime", SlashDate(d.OpenDateTime)), Element("CloseDateTime", priceName),
                          Element("OpenBuyPrice", buy ? d.OpenPrice.ToString() : " "),
                          Element("OpenSellPrice", sell ? d.OpenPrice.ToString() : " "),
                          Element("CloseBuyPrice", sell ? shown.current.ToString() : " "),
                          Element("CloseSellPrice", buy ? shown.current.ToString() : " "),
                          Element("FloatProfit", d.FloatProfit.ToString()), Element("UseMargin", d.Margin.ToString()),
                          Element("Hedge", d.HedgeFlag.ToString()), "</Position>"});
    }
    out += "</ActivePositions>";
}

// Appends the five figures of one group, under the same element names as the overall figures in
// XmlTradeStat. A group without lots gives 0.00 for both averages.
void StatFigures(std::vector<std::string>& lines, const TradeStatGroup& g) {
    lines.push_back(Element("TradeCount", std::to_string(g.count)));
    lines.push_back(Element("Volume", std::to_string(g.volume)));
    lines.push_back(Element("NetProfit", Fixed2(g.profit)));
    lines.push_back(Element("AvgProfitPerTrade", Fixed2(g.PerTrade())));
    lines.push_back(Element("AvgProfitPerHand", Fixed2(g.PerHand())));
}

void XmlTradeStat(std::string& out, const ReportDataSet& data) {
    const ReportStatistics& s = data.Statistics();
    out += "<TradeStat>";
    out += kBreak;
    out += " ";
    out += kBreak;
    // The overall figures come straight from the data set instead of being added up from the
    // instruments below.
    for (const std::string& line :
         {Element("TradeCount", std::to_string(data.TradeCount())), Element("Volume", s.ClosedVolume.ToString()),
          Element("NetProfit", s.CloseProfit.ToString()), Element("AvgProfitPerTrade", Fixed2(data.AverageProfitPerTrade())),
          Element("AvgProfitPerHand", Fixed2(data.AverageProfitPerHand()))}) {
        out += kB + line + kBreak;
    }
    out += kB;
    for (const auto& [instrument, entry] : data.InstrumentStats()) {
        std::vector<std::string> lines;
        // Stays open until the last line pushed for the instrument, as the sides and their winners
        // and losers are nested in it.
        lines.push_back("<Stat field='品种' name='" + EscapeMarkup(CVxTypeInstrumentID(instrument).ToString()) + "'>");
        StatFigures(lines, entry.Total());
        // The first member of each entry's pair is the side as a whole, the second holds its
        // winners and its losers, which lets one loop write both sides.
        const std::pair<const char*, std::pair<TradeStatGroup, std::pair<TradeStatGroup, TradeStatGroup>>> sides[] = {
            {"多头", {entry.Long(), {entry.longWinners, entry.longLosers}}},
            {"空头", {entry.Short(), {entry.shortWinners, entry.shortLosers}}},
        };
        // Each instrument gets seven sets of figures: its total, then for both sides the side, its
        // winners and its losers. Every opening Stat line needs its closing line here, as nothing
        // else checks the nesting.
        for (const auto& [name, groups] : sides) {
            lines.push_back(std::string("<Stat field='多空' name='") + name + "'>");
            StatFigures(lines, groups.first);
            lines.push_back("<Stat field='盈亏' name='盈利'>");
            StatFigures(lines, groups.second.first);
            lines.push_back("</Stat>");
            lines.push_back("<Stat field='盈亏' name='亏损'>");
            StatFigures(lines, groups.second.second);
            lines.push_back("</Stat>");
            lines.push_back("</Stat>");
        }
        lines.push_back("</Stat>");
        out += " ";
        out += kBreak;
        for (const std::string& line : lines) out += kC + line + kBreak;
        out += kC;
    }
    out += "</TradeStat>";
    out += kBreak;
}

}  // namespace

// Expects a data set on which Compute has run, since it only writes out finished figures.
// XmlHeader opens the Report element that the last line closes, and the context's switches choose
// the blocks between them. The result is UTF-8 text for WriteReportFiles.
std::string BuildReportXml(const ReportDataSet& data, const ReportContext& context) {
    std::string xml;
    XmlHeader(xml, context);
    if (context.summary) XmlAccount(xml, data);
    if (context.closedLots) {
        const ReportStatistics& s = data.Statistics();
        XmlEndedLots(xml, "ClosedPositions", "CloseProfit", s.CloseProfit, CompletedLots(data.ClosedLots(), context));
        // Delivered lots follow the switch for closed lots. Their block appears only when there
        // are some, whereas the closed block is written even when empty.
        if (!data.DeliveredLots().empty())
            XmlEndedLots(xml, "DeliveredPositions", "DeliveryProfit", s.DeliveryProfit,
                         CompletedLots(data.DeliveredLots(), context));
    }
    if (context.positions) XmlPositions(xml, data, CompletedDetails(data, context));
    if (context.tradeStat) XmlTradeStat(xml, data);
    xml += "</Report>";
    return xml;
}

bool WriteReportFiles(const std::string& xml, std::string& xmlPath, std::string* error) {
    auto* logger = VxLog::CLogger::GetInstance();
    const std::string sheetPath = Utility::GetUserTempFilePath("report.xslt");
    // Set before anything can fail, so the caller gets a path even when false is returned; the
    // return value tells whether a report is there.
    xmlPath = Utility::GetUserTempFilePath("Report_User.xml");
    // An empty path means there is no private folder. Stopping here comes before either file is
    // written.
    if (xmlPath.empty()) {
        if (error) *error = "没有私有临时文件夹";
        VxLog::CLogger::LogWarning(logger, "CDialogReport", "报告文件无法写入：没有私有临时目录");
        return false;
    }
    std::string sheet, reason;
    // The copy is attempted only if the sheet could be read. A failure is logged and the report is
    // still written. Mode 0600 lets the user alone read and write the files.
    if (!Platform::ReadWholeFile(Utility::GetModulePath("report.xslt"), sheet, &reason) ||
        !Platform::WriteFileAtomic(sheetPath, sheet, &reason, 0600)) {
        VxLog::CLogger::LogWarning(logger, "CDialogReport", "report.xslt 未复制：" + reason);
    }
    // The conversion makes the bytes agree with the GBK declaration XmlHeader wrote.
    if (!Platform::WriteFileAtomic(xmlPath, Platform::Utf8ToGbk(xml), &reason, 0600)) {
        std::remove(xmlPath.c_str());  // no report of an earlier run is left as this one's
        // Callers that do not want the reason may pass null; it is logged either way.
        if (error) *error = reason;
        VxLog::CLogger::LogWarning(logger, "CDialogReport", "Report_User.xml 写入失败：" + reason);
        return false;
    }
    return true;
}
