// Derived values of positions and position details.
#include "datatype/VxPosition.h"

namespace VxDataType {

namespace {

CVxTypeVolume VolumeIf(bool side, const CVxTypeVolume& volume) { return side ? volume : CVxTypeVolume(kNoValue, 0); }
CVxTypePrice PriceIf(bool side, const CVxTypePrice& price) { return side ? price : CVxTypePrice(kNoValue, 2); }

}  // namespace

CVxTypeVolume CVxStructPosition::GetTotalLong() const { return VolumeIf(Direction == CVxEnumDirection::Buy, Position); }
CVxTypeVolume CVxStructPosition::GetTotalShort() const { return VolumeIf(Direction == CVxEnumDirection::Sell, Position); }
CVxTypeVolume CVxStructPosition::GetTodayLong() const { return VolumeIf(Direction == CVxEnumDirection::Buy, TodayVolume); }
CVxTypeVolume CVxStructPosition::GetTodayShort() const { return VolumeIf(Direction == CVxEnumDirection::Sell, TodayVolume); }
CVxTypePrice CVxStructPosition::GetLongOpenPrice() const { return PriceIf(Direction == CVxEnumDirection::Buy, OpenPrice); }
CVxTypePrice CVxStructPosition::GetShortOpenPrice() const { return PriceIf(Direction == CVxEnumDirection::Sell, OpenPrice); }

CVxTypeVolume CVxStructPosition::GetClosableTodayNow() const {
    if (ExchangeID != CVxEnumExchangeType::SHFE) return CVxTypeVolume(0, 0, false);
    double rest = ClosableToday.value - PendingCloseToday.value;
    return CVxTypeVolume(rest >= 0 ? rest : 0, ClosableToday.decimals, ClosableToday.grouping);
}

CVxTypeVolume CVxStructPosition::GetClosableNow() const {
    double closable = ClosableToday.value + ClosableOlder.value - PendingClose.value - PendingCloseToday.value;
    return CVxTypeVolume(closable, ClosableOlder.decimals, ClosableOlder.grouping);
}

CVxTypeVolume CVxStructPosition::GetClosableOlderNow() const {
    CVxTypeVolume all = GetClosableNow();
    all.value -= GetClosableTodayNow().value;
    return all;
}

CVxTypeMoney CVxStructPosition::GetTotalProfit() const { return PositionProfit + CloseProfit; }

CVxTypePrice CVxStructPosition::GetPriceDiff() const {
    int decimals = Instrument ? Instrument->PriceDecimals : LastPrice.decimals;
    CVxTypePrice diff(kNoValue, decimals, false);
    if (LastPrice.IsValid() && PositionPrice.IsValid()) diff.value = LastPrice.value - PositionPrice.value;
    return diff;
}

CVxStructPositionDetail::Key CVxStructPositionDetail::GetKey() const {
    CVxEnumPositionDetailCombineType group =
        ExchangeID == CVxEnumExchangeType::DCE ? CVxEnumPositionDetailCombineType::Plain : CombineType.code;
    return Key(InstrumentID, Direction, group, OpenDateTime, TradeID, CombTradeID, CombineType);
}

CVxTypeDateTime CVxStructPositionDetail::GetOpenTime() const {
    CVxTypeDateTime time = OpenDateTime;
    time.kind = PositionDate == CVxEnumPositionDate::Today ? CVxTypeDateTime::KindTime : CVxTypeDateTime::KindDate;
    return time;
}

void CVxStructPositionDetail::UpdatePositionPrice() {
    bool useSettlement = PositionDate == CVxEnumPositionDate::History && PreSettlementPrice.IsValid();
    PositionPrice = useSettlement ? PreSettlementPrice : OpenPrice;
}

}  // namespace VxDataType
