// Writing the report: the XML pieces in their fixed layout, the HTML page of the same
// figures, and the files in the private temporary folder.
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

const char kBreak[] = "\r\n";
const char kA[] = "\t\t\t   ";
const char kB[] = "\t\t\t\t   ";
const char kC[] = "\t\t\t\t\t   ";

std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Fixed0(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string Element(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + EscapeMarkup(value) + "</" + name + ">";
}

std::string SlashDate(CVxTypeDateTime date) {
    date.kind = CVxTypeDateTime::KindDate;
    return date.ToString();
}

// An open lot as the report shows it, completed by the trading core.
struct ShownDetail {
    CVxStructPositionDetail detail;
    CVxTypePrice current;
};

std::vector<CVxStructCloseDetail> CompletedLots(const ReportDataSet& data, const ReportContext& context) {
    std::vector<CVxStructCloseDetail> lots;
    for (const auto& [key, lot] : data.ClosedLots()) {
        lots.push_back(lot);
        if (context.completeLot) context.completeLot(lots.back());
    }
    return lots;
}

std::vector<ShownDetail> CompletedDetails(const ReportDataSet& data, const ReportContext& context) {
    std::vector<ShownDetail> details;
    for (const auto& [key, detail] : data.Positions()) {
        if (IsZeroNumber(detail.Volume.value)) continue;
        details.push_back({detail, CVxTypePrice()});
        if (context.completeDetail) context.completeDetail(details.back().detail, details.back().current);
    }
    return details;
}

// Others: what the end balance holds beyond start, commission, profit and money moved.
CVxTypeMoney Others(const ReportStatistics& s) {
    CVxTypeMoney others = s.EndBalance;
    others.value = s.EndBalance.value -
                   (s.StartBalance.value - s.Commission.value + s.TotalProfit.value + s.CashInOut.value);
    return others;
}

// ---- XML ----

void XmlHeader(std::string& out, const ReportContext& c) {
    out += "<?xml version='1.0' encoding='GBK' ?>";
    out += kA;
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
    out += "</Summary>";
    out += kBreak;
    out += kA;
}

void XmlAccount(std::string& out, const ReportDataSet& data) {
    const ReportStatistics& s = data.Statistics();
    const std::string lines[] = {
        "<Account>",
        Element("StartBalance", s.StartBalance.ToString()),
        Element("Commission", s.Commission.ToString()),
        Element("CashInOut", s.CashInOut.ToString()),
        Element("TotalProfit", s.TotalProfit.ToString()),
        Element("Others", Others(s).ToString()),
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

void XmlPosition(std::string& out, const std::vector<std::string>& lines) {
    out += " ";
    out += kBreak;
    for (const std::string& line : lines) out += kC + line + kBreak;
    out += kC;
}

void XmlClosedLots(std::string& out, const ReportDataSet& data, const std::vector<CVxStructCloseDetail>& lots) {
    out += " ";
    out += kBreak;
    out += kB;
    out += "<ClosedPositions> ";
    out += kBreak;
    out += kB;
    out += Element("CloseProfit", data.Statistics().CloseProfit.ToString());
    out += kBreak;
    out += kB;
    for (const CVxStructCloseDetail& lot : lots) {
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
    out += "</ClosedPositions>";
}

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
    out += Element("UseMargin", data.Statistics().UseMargin.ToString());
    out += kBreak;
    out += kB;
    for (const ShownDetail& shown : details) {
        const CVxStructPositionDetail& d = shown.detail;
        const bool buy = d.Direction.code == CVxEnumDirection::Buy;
        const bool sell = d.Direction.code == CVxEnumDirection::Sell;
        XmlPosition(out, {"<Position>", Element("Exchange", d.ExchangeID.ToString()),
                          Element("InstrumentID", d.InstrumentID.ToString()), Element("Volume", d.Volume.ToString()),
                          Element("OpenDateTime", SlashDate(d.OpenDateTime)), Element("CloseDateTime", "结算价"),
                          Element("OpenBuyPrice", buy ? d.OpenPrice.ToString() : " "),
                          Element("OpenSellPrice", sell ? d.OpenPrice.ToString() : " "),
                          Element("CloseBuyPrice", sell ? shown.current.ToString() : " "),
                          Element("CloseSellPrice", buy ? shown.current.ToString() : " "),
                          Element("FloatProfit", d.PositionProfit.ToString()), Element("UseMargin", d.Margin.ToString()),
                          Element("Hedge", d.HedgeFlag.ToString()), "</Position>"});
    }
    out += "</ActivePositions>";
}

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
    for (const std::string& line :
         {Element("TradeCount", std::to_string(data.TradeCount())), Element("Volume", s.ClosedVolume.ToString()),
          Element("NetProfit", s.CloseProfit.ToString()), Element("AvgProfitPerTrade", Fixed2(data.AverageProfitPerTrade())),
          Element("AvgProfitPerHand", Fixed2(data.AverageProfitPerHand()))}) {
        out += kB + line + kBreak;
    }
    out += kB;
    for (const auto& [instrument, entry] : data.InstrumentStats()) {
        std::vector<std::string> lines;
        lines.push_back("<Stat field='品种' name='" + EscapeMarkup(CVxTypeInstrumentID(instrument).ToString()) + "'>");
        StatFigures(lines, entry.Total());
        const std::pair<const char*, std::pair<TradeStatGroup, std::pair<TradeStatGroup, TradeStatGroup>>> sides[] = {
            {"多头", {entry.Long(), {entry.longWinners, entry.longLosers}}},
            {"空头", {entry.Short(), {entry.shortWinners, entry.shortLosers}}},
        };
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

// ---- HTML ----

std::string Cell(const std::string& text, bool number = false) {
    return std::string(number ? "<td align=\"right\">" : "<td>") + EscapeMarkup(text) + "</td>";
}

std::string HeaderRow(std::initializer_list<const char*> titles) {
    std::string row = "<tr>";
    for (const char* t : titles) row += std::string("<th>") + t + "</th>";
    return row + "</tr>";
}

const char kTable[] = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">";

void HtmlSummary(std::string& out, const ReportDataSet& data) {
    const ReportStatistics& s = data.Statistics();
    out += "<h3>账户概要</h3>";
    out += kTable;
    const std::pair<const char*, std::string> rows[] = {
        {"期初权益", s.StartBalance.ToString()}, {"手续费", s.Commission.ToString()},
        {"出入金", s.CashInOut.ToString()},      {"总盈亏", s.TotalProfit.ToString()},
        {"其他", Others(s).ToString()},          {"期末权益", s.EndBalance.ToString()},
        {"占用保证金", s.UseMargin.ToString()},  {"冻结资金", s.Frozen.ToString()},
        {"可用资金", s.Available.ToString()},
    };
    for (const auto& [title, value] : rows) out += std::string("<tr><th align=\"left\">") + title + "</th>" + Cell(value, true) + "</tr>";
    out += "</table>";
    // The equity of each day in place of the curve the style sheet draws.
    out += "<h3>权益变化</h3>";
    out += kTable;
    out += HeaderRow({"日期", "动态权益"});
    for (const auto& [day, account] : data.Accounts())
        out += "<tr>" + Cell(account.DateTime.Format("%Y/%m/%d")) + Cell(account.GetDynamicEquity().ToString(), true) + "</tr>";
    out += "</table>";
}

void HtmlClosedLots(std::string& out, const ReportDataSet& data, const std::vector<CVxStructCloseDetail>& lots) {
    out += "<h3>平仓记录（平仓盈亏 " + EscapeMarkup(data.Statistics().CloseProfit.ToString()) + "）</h3>";
    out += kTable;
    out += HeaderRow({"交易所", "合约", "手数", "开仓日期", "平仓日期", "买开价", "卖开价", "买平价", "卖平价", "平仓盈亏"});
    for (const CVxStructCloseDetail& lot : lots) {
        const bool buy = lot.Direction.code == CVxEnumDirection::Buy;
        const bool sell = lot.Direction.code == CVxEnumDirection::Sell;
        out += "<tr>" + Cell(lot.ExchangeID.ToString()) + Cell(lot.InstrumentID.ToString()) +
               Cell(lot.Volume.ToString(), true) + Cell(SlashDate(lot.OpenDate)) + Cell(SlashDate(lot.CloseDate)) +
               Cell(buy ? lot.OpenPrice.ToString() : "", true) + Cell(sell ? lot.OpenPrice.ToString() : "", true) +
               Cell(sell ? lot.TradePrice.ToString() : "", true) + Cell(buy ? lot.TradePrice.ToString() : "", true) +
               Cell(lot.CloseProfitByTrade.ToString(), true) + "</tr>";
    }
    out += "</table>";
}

void HtmlPositions(std::string& out, const ReportDataSet& data, const std::vector<ShownDetail>& details) {
    out += "<h3>期末持仓（浮动盈亏 " + EscapeMarkup(data.Statistics().FloatProfit.ToString()) + "，占用保证金 " +
           EscapeMarkup(data.Statistics().UseMargin.ToString()) + "）</h3>";
    out += kTable;
    out += HeaderRow({"交易所", "合约", "手数", "开仓日期", "买开价", "卖开价", "结算价", "盯市盈亏", "保证金", "投保"});
    for (const ShownDetail& shown : details) {
        const CVxStructPositionDetail& d = shown.detail;
        const bool buy = d.Direction.code == CVxEnumDirection::Buy;
        const bool sell = d.Direction.code == CVxEnumDirection::Sell;
        out += "<tr>" + Cell(d.ExchangeID.ToString()) + Cell(d.InstrumentID.ToString()) + Cell(d.Volume.ToString(), true) +
               Cell(SlashDate(d.OpenDateTime)) + Cell(buy ? d.OpenPrice.ToString() : "", true) +
               Cell(sell ? d.OpenPrice.ToString() : "", true) + Cell(shown.current.ToString(), true) +
               Cell(d.PositionProfit.ToString(), true) + Cell(d.Margin.ToString(), true) + Cell(d.HedgeFlag.ToString()) +
               "</tr>";
    }
    out += "</table>";
}

std::string StatCells(const TradeStatGroup& g) {
    return Cell(std::to_string(g.count), true) + Cell(std::to_string(g.volume), true) + Cell(Fixed2(g.profit), true) +
           Cell(Fixed2(g.PerTrade()), true) + Cell(Fixed2(g.PerHand()), true);
}

void HtmlTradeStat(std::string& out, const ReportDataSet& data) {
    const ReportStatistics& s = data.Statistics();
    out += "<h3>交易统计</h3>";
    out += kTable;
    out += HeaderRow({"", "交易次数", "手数", "净盈亏", "每笔平均", "每手平均"});
    out += "<tr><th align=\"left\">合计</th>" + Cell(std::to_string(data.TradeCount()), true) +
           Cell(s.ClosedVolume.ToString(), true) + Cell(s.CloseProfit.ToString(), true) +
           Cell(Fixed2(data.AverageProfitPerTrade()), true) + Cell(Fixed2(data.AverageProfitPerHand()), true) + "</tr>";
    for (const auto& [instrument, e] : data.InstrumentStats()) {
        const std::pair<std::string, TradeStatGroup> rows[] = {
            {CVxTypeInstrumentID(instrument).ToString(), e.Total()},
            {"　多头", e.Long()},         {"　　盈利", e.longWinners}, {"　　亏损", e.longLosers},
            {"　空头", e.Short()},        {"　　盈利", e.shortWinners}, {"　　亏损", e.shortLosers},
        };
        for (const auto& [name, group] : rows)
            out += "<tr><th align=\"left\">" + EscapeMarkup(name) + "</th>" + StatCells(group) + "</tr>";
    }
    out += "</table>";
}

}  // namespace

ReportDocuments BuildReportDocuments(const ReportDataSet& data, const ReportContext& context) {
    const std::vector<CVxStructCloseDetail> lots =
        context.closedLots ? CompletedLots(data, context) : std::vector<CVxStructCloseDetail>();
    const std::vector<ShownDetail> details = context.positions ? CompletedDetails(data, context) : std::vector<ShownDetail>();

    ReportDocuments docs;
    XmlHeader(docs.xml, context);
    if (context.summary) XmlAccount(docs.xml, data);
    if (context.closedLots) XmlClosedLots(docs.xml, data, lots);
    if (context.positions) XmlPositions(docs.xml, data, details);
    if (context.tradeStat) XmlTradeStat(docs.xml, data);
    docs.xml += "</Report>";

    std::string& h = docs.html;
    h = "<html><head><meta charset=\"utf-8\"/></head><body>";
    h += "<h2 align=\"center\">交易及账户报告</h2>";
    h += "<p>投资者：" + EscapeMarkup(context.investorId) + " " + EscapeMarkup(context.investorName) + "　报告期：" +
         EscapeMarkup(context.fromText) + "-" + EscapeMarkup(context.toText) + "</p>";
    if (context.summary) HtmlSummary(h, data);
    if (context.closedLots) HtmlClosedLots(h, data, lots);
    if (context.positions) HtmlPositions(h, data, details);
    if (context.tradeStat) HtmlTradeStat(h, data);
    h += "</body></html>";
    return docs;
}

bool WriteReportFiles(const std::string& xml, std::string& xmlPath, std::string* error) {
    auto* logger = VxLog::CLogger::GetInstance();
    const std::string sheetPath = Utility::GetUserTempFilePath("report.xslt");
    xmlPath = Utility::GetUserTempFilePath("Report_User.xml");
    if (xmlPath.empty()) {
        if (error) *error = "no private temporary folder";
        VxLog::CLogger::LogWarning(logger, "CDialogReport", "报告文件无法写入：没有私有临时目录");
        return false;
    }
    std::string sheet, reason;
    if (!Platform::ReadWholeFile(Utility::GetModulePath("report.xslt"), sheet, &reason) ||
        !Platform::WriteFileAtomic(sheetPath, sheet, &reason, 0600)) {
        VxLog::CLogger::LogWarning(logger, "CDialogReport", "report.xslt 未复制：" + reason);
    }
    if (!Platform::WriteFileAtomic(xmlPath, Platform::Utf8ToGbk(xml), &reason, 0600)) {
        if (error) *error = reason;
        VxLog::CLogger::LogWarning(logger, "CDialogReport", "Report_User.xml 写入失败：" + reason);
        return false;
    }
    return true;
}
