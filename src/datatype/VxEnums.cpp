// The display texts of the enumerations, built once on first use.
#include "datatype/VxEnums.h"

#include "datatype/VxConvert.h"

namespace VxDataType {

// The map sorts by code, so the order of rows with different codes has no effect:
// CVxEnumPositionDate lists 1 before 0, yet a search still meets 0 first.
CVxTextMap MakeTextMap(std::initializer_list<CVxTextRow> rows) {
    CVxTextMap map;
    for (const CVxTextRow& row : rows) map[row.code] = row.text;
    return map;
}

std::string CodeToText(const CVxTextMap& map, int code) {
    // Uses find because operator[] would insert a missing code, which a const table doesn't allow.
    // A code without a row, such as 8 in CVxEnumUserAction, comes out as "8".
    auto it = map.find(code);
    return it != map.end() ? it->second : IntToText(code);
}

// Walks the table in ascending code order and stops at the first match, so a shared text loses its
// higher code: "已发送" in CVxEnumParkedStatus reads back as 2 even if 3 produced it.
bool TextToCode(const CVxTextMap& map, std::string_view text, int& code) {
    for (const auto& [rowCode, rowText] : map) {
        if (rowText == text) {
            code = rowCode;
            return true;
        }
    }
    // This undoes the decimal form from CodeToText: "8" becomes 8 again, still with false. The
    // caller's code is overwritten on failure too, so a previous value doesn't survive a failed
    // parse.
    code = TextToInt(text);
    return false;
}

const CVxTextMap& CVxEnumDirection::GetTextMap() {
    // The full-width blank is part of each text, and the match is exact: "买" without it isn't
    // found and yields false with code 0.
    static const CVxTextMap map = MakeTextMap({{1, "买　"}, {2, "　卖"}});
    return map;
}

std::string CVxEnumDirection::ToWord() const {
    static const std::string blank = "　";
    std::string text = ToString();
    // The blank takes several bytes in UTF-8, so its whole size is erased at once. Each pass
    // shortens the text, which ends the loop. An unknown code's decimal text has no blank and
    // passes through unchanged.
    for (std::size_t at = text.find(blank); at != std::string::npos; at = text.find(blank)) text.erase(at, blank.size());
    return text;
}

const CVxTextMap& CVxEnumOffsetFlag::GetTextMap() {
    static const CVxTextMap map =
        MakeTextMap({{0, "开仓"}, {1, "平仓"}, {2, "强平"}, {3, "平今"}, {4, "平昨"}, {5, "自动"}});
    return map;
}

const CVxTextMap& CVxEnumHedgeFlag::GetTextMap() {
    // The keys are character values, '1' being 49 and '3' being 51. The plain number 1 has no row
    // and would show as "1".
    static const CVxTextMap map = MakeTextMap({{'1', "投机"}, {'3', "保值"}});
    return map;
}

const CVxTextMap& CVxEnumExchangeType::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{1, "上期所"}, {2, "大商所"}, {3, "郑商所"}, {4, "中金所"}});
    return map;
}

// Independent of the display table, so a new exchange needs a case here as well as a row in
// GetTextMap(). A default-constructed value has code 0 and gives the empty string.
std::string CVxEnumExchangeType::ToExchangeID() const {
    switch (code) {
        case SHFE: return "SHFE";
        case DCE: return "DCE";
        case CZCE: return "CZCE";
        case CFFEX: return "CFFEX";
        default: return std::string();
    }
}

const CVxTextMap& CVxEnumOrderPriceType::GetTextMap() {
    // Letters follow '9' as keys: 'A' is 65, not 58, so a code can't be computed by counting on
    // from '9'. A text with ticks, such as "卖一价+2T", is one whole entry and isn't split into price
    // and adjustment.
    static const CVxTextMap map = MakeTextMap({
        {'1', "任意价"},    {'2', "限价"},      {'3', "最优价"},    {'4', "最新价"},    {'5', "最新价+1T"},
        {'6', "最新价+2T"}, {'7', "最新价+3T"}, {'8', "卖一价"},    {'9', "卖一价+1T"}, {'A', "卖一价+2T"},
        {'B', "卖一价+3T"}, {'C', "买一价"},    {'D', "买一价+1T"}, {'E', "买一价+2T"}, {'F', "买一价+3T"},
    });
    return map;
}

const CVxTextMap& CVxEnumOrderTimeConditionType::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{1, "立即完成"}, {2, "本节有效"}, {3, "当日有效"},
                                               {4, "指定日期前有效"}, {5, "撤销前有效"}, {6, "集合竞价有效"}});
    return map;
}

const CVxTextMap& CVxEnumOrderType::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{1, "正常"}, {2, "报价衍生"}, {3, "OTC组合衍生"}, {4, "组合报单"}});
    return map;
}

const CVxTextMap& CVxEnumForceCloseReason::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{0, "非强平"}, {1, "资金不足"}, {2, "客户超仓"}, {3, "会员超仓"},
                                               {4, "持仓非整数倍"}, {5, "违规"}, {6, "其它"}});
    return map;
}

const CVxTextMap& CVxEnumPositionDate::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{1, "今仓"}, {0, "昨仓"}});
    return map;
}

const CVxTextMap& CVxEnumTradeCode::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{1, "查询银行资金"}, {2, "查询银行交易明细"}, {3, "银行资金转期货"},
                                               {4, "期货资金转银行"}, {0, "未知交易编码"}});
    return map;
}

const CVxTextMap& CVxEnumFloatProfitAlgorithm::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{'1', "浮盈浮亏都计算"}, {'2', "浮盈不计，浮亏计"},
                                               {'3', "浮盈计，浮亏不计"}, {'4', "浮盈浮亏都不计算"}});
    return map;
}

const CVxTextMap& CVxEnumMarginAlgorithm::GetTextMap() {
    // 3 and '3' (51) are different keys with different rules, so converting a character to its
    // digit would pick the wrong row.
    static const CVxTextMap map = MakeTextMap({{'1', "按前结算计算"}, {'2', "按最新价计算"},
                                               {3, "盘中按最新价计算, 盘后按结算价计算"},
                                               {'3', "按最新均价计算"}, {'4', "按开仓价计算"}});
    return map;
}

const CVxTextMap& CVxEnumInstrumentStatus::GetTextMap() {
    // The number 0 and the character '0' (48) are separate rows: a default-constructed status
    // shows "未知", not "开盘前".
    static const CVxTextMap map = MakeTextMap({{0, "未知"}, {'0', "开盘前"}, {'1', "非交易"}, {'2', "连续交易"},
                                               {'3', "集合竞价报单"}, {'4', "集合竞价价格平衡"},
                                               {'5', "集合竞价撮合"}, {'6', "收盘"}});
    return map;
}

const CVxTextMap& CVxEnumParkedStatus::GetTextMap() {
    static const CVxTextMap map =
        MakeTextMap({{0, "未知"}, {1, "未发送"}, {2, "已发送"}, {3, "已发送"}, {4, "已废弃"}, {5, "已触发待发"}});
    return map;
}

const CVxTextMap& CVxEnumCompareType::GetTextMap() {
    // The signs are full-width, so an ASCII "<" isn't found and leaves code 0, which is Greater.
    // Callers need the returned false to tell this from a real "＞".
    static const CVxTextMap map = MakeTextMap({{0, "＞"}, {1, "≥"}, {2, "＜"}, {3, "≤"}});
    return map;
}

const CVxTextMap& CVxEnumUserAction::GetTextMap() {
    // Code 0 shows as a single space. That space parses back to 0 with true, while an empty text
    // matches no row and gives 0 with false.
    static const CVxTextMap map = MakeTextMap({
        {0, " "},
        {1, "发出报单(带确认)"},
        {2, "发出报单(不带确认)"},
        {3, "填单后光标不动"},
        {4, "填单后光标到合约代码"},
        {5, "填单后光标到买卖"},
        {6, "填单后光标到开平"},
        {7, "填单后光标到数量"},
        {9, "填单后光标到价格"},
        {11, "填单后光标到下单按钮"},
    });
    return map;
}

const CVxTextMap& CVxEnumUserOrderAction::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({
        {0, " "},
        {1, "撤销选中单"},
        {2, "撤销最后一个单"},
        {3, "撤销最早一个单"},
        {4, "按合约撤单"},
        {5, "按买卖撤单"},
        {6, "按合约及买卖撤单"},
        {7, "全部撤单"},
        {10, "按对手价改单"},
        {20, "改价格"},
        {21, "改手数"},
    });
    return map;
}

const CVxTextMap& COptionEnumPriceSelector::GetTextMap() {
    // These codes are not interchangeable with CVxDescriptorPrice::DescType, although the texts
    // are the same: "卖一价" is 1 here and 6 there, "买一价" is 2 here and 5 there.
    static const CVxTextMap map = MakeTextMap({{0, "最新价"}, {1, "卖一价"}, {2, "买一价"}});
    return map;
}

const CVxTextMap& COptionEnumPositionPriceSelector::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{0, "持仓均价"}, {1, "开仓均价"}, {2, "每笔开仓价"}});
    return map;
}

const CVxTextMap& COptionEnumOrderFastKeyArea::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{0, "全局"}, {1, "报价表"}});
    return map;
}

const CVxTextMap& CVxEnumTradeType::GetTextMap() {
    static const CVxTextMap map = MakeTextMap(
        {{1, "普通成交"}, {2, "期权执行"}, {3, "OTC成交"}, {4, "期转现衍生成交"}, {5, "组合衍生成交"}});
    return map;
}

const CVxTextMap& CVxEnumProductClass::GetTextMap() {
    static const CVxTextMap map =
        MakeTextMap({{1, "期货"}, {2, "期权"}, {3, "组合"}, {4, "即期"}, {5, "期转现"}, {9, "自定义组合"}});
    return map;
}

const CVxTextMap& CVxEnumPositionDetailCombineType::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{1, "普通持仓"}, {4, "组合持仓"}});
    return map;
}

const CVxTextMap& CVxEnumOrderKind::GetTextMap() {
    // Parked and ParkedOther share "预埋单", which parses to 1. Keep the code itself wherever the two
    // must stay apart.
    static const CVxTextMap map = MakeTextMap({{0, "下单"}, {1, "预埋单"}, {2, "预埋单"}, {3, "预埋撤单"},
                                               {4, "条件单(本地)"}, {5, "条件单(服务器)"}});
    return map;
}

namespace {
// One empty table serves the three enumerations below, since CVxEnumBase needs a GetTextMap() from
// each. With no rows, NoTrade shows as "3", and parsing "3" sets code 3 but returns false, as it
// does for every text.
const CVxTextMap& EmptyTextMap() {
    static const CVxTextMap map;
    return map;
}
}  // namespace

const CVxTextMap& CVxEnumOrderStatus::GetTextMap() { return EmptyTextMap(); }
const CVxTextMap& CVxEnumOrderSubmitStatus::GetTextMap() { return EmptyTextMap(); }
const CVxTextMap& CVxEnumOrderAction::GetTextMap() { return EmptyTextMap(); }

}  // namespace VxDataType
