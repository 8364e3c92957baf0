// Record links to the stored instrument and quote.
#include "core/RecordLink.h"

#include "core/CoreStorage.h"

using namespace VxDataType;

namespace {

void SetDecimals(CVxTypeNumber& number, int decimals) {
    number.decimals = decimals;
    number.grouping = false;
}

}  // namespace

void LinkRecord(CCoreStorage& storage, CVxStructOrder& order) {
    CVxStructInstrument* instrument = storage.GetOrCreateInstrument(order.InstrumentID);
    order.Instrument = instrument;
    order.ExchangeID = instrument->ExchangeID;
    order.Quote = storage.GetOrCreateQuote(order.InstrumentID);
    const int decimals = instrument->PriceDecimals;
    SetDecimals(order.Price.price, decimals);
    SetDecimals(order.ConditionPrice, decimals);
    SetDecimals(order.AveragePrice, decimals);
}

void LinkRecord(CCoreStorage& storage, CVxStructTrade& trade) {
    CVxStructInstrument* instrument = storage.GetOrCreateInstrument(trade.InstrumentID);
    trade.Instrument = instrument;
    trade.ExchangeID = instrument->ExchangeID;
    SetDecimals(trade.Price, instrument->PriceDecimals);
}

void LinkRecord(CCoreStorage& storage, CVxStructQuote& quote, CVxStructInstrument* instrument) {
    if (!instrument) instrument = storage.GetOrCreateInstrument(quote.InstrumentID);
    quote.Instrument = instrument;
    quote.ExchangeID = instrument->ExchangeID;
    const int decimals = instrument->PriceDecimals;
    for (CVxTypePrice* price : {&quote.LastPrice, &quote.PreSettlementPrice, &quote.PreClosePrice, &quote.OpenPrice,
                                &quote.HighestPrice, &quote.LowestPrice, &quote.UpperLimitPrice,
                                &quote.LowerLimitPrice, &quote.BidPrice1, &quote.AskPrice1}) {
        SetDecimals(*price, decimals);
    }
    quote.Turnover.decimals = 0;
    quote.Turnover.grouping = true;
}

void LinkRecord(CCoreStorage& storage, CVxStructPosition& position) {
    CVxStructInstrument* instrument = storage.GetOrCreateInstrument(position.InstrumentID);
    position.Instrument = instrument;
    position.ExchangeID = instrument->ExchangeID;
    position.Quote = storage.GetOrCreateQuote(position.InstrumentID);
    SetDecimals(position.OpenPrice, 3);
    SetDecimals(position.PositionPrice, 3);
}

void LinkRecord(CCoreStorage& storage, CVxStructPositionDetail& detail) {
    CVxStructInstrument* instrument = storage.GetOrCreateInstrument(detail.InstrumentID);
    detail.Instrument = instrument;
    detail.ExchangeID = instrument->ExchangeID;
    CVxStructQuote* quote = storage.GetOrCreateQuote(detail.InstrumentID);
    detail.Quote = quote;
    SetDecimals(detail.OpenPrice, instrument->PriceDecimals);

    detail.PositionDate = detail.OpenDateTime.IsSameDay(storage.GetTradingDay()) ? CVxEnumPositionDate::Today
                                                                                  : CVxEnumPositionDate::History;
    // Before the day's first trade the last price is the previous settlement.
    const bool nothingTraded = quote->Volume.value > -1e-10 && quote->Volume.value < 1e-10;
    detail.LastPrice = nothingTraded ? quote->PreSettlementPrice : quote->LastPrice;
    // The previous settlement is the detail's own, the one the broker settled it at (its
    // statement's); the quote's stands in for a detail without one (opened today). Where
    // the quote says another price the statement's holds and the difference is logged.
    const CVxTypePrice& quoted = quote->PreSettlementPrice;
    if (detail.PreSettlementPrice.IsValid() && detail.PreSettlementPrice.value > 0) {
        SetDecimals(detail.PreSettlementPrice, instrument->PriceDecimals);
        if (quoted.IsValid() && quoted != detail.PreSettlementPrice) storage.NoteSettlementDifference(detail, quoted);
    } else {
        detail.PreSettlementPrice = quoted;
    }
    // An older detail is held at the previous settlement when there is one, today's at
    // its open price.
    detail.UpdatePositionPrice();
}

void LinkRecord(CCoreStorage& storage, CVxStructCloseDetail& closeDetail) {
    CVxStructInstrument* instrument = storage.GetOrCreateInstrument(closeDetail.InstrumentID);
    closeDetail.Instrument = instrument;
    closeDetail.ExchangeID = instrument->ExchangeID;
    SetDecimals(closeDetail.OpenPrice, instrument->PriceDecimals);
    SetDecimals(closeDetail.TradePrice, instrument->PriceDecimals);
    closeDetail.OpenDate.kind = CVxTypeDateTime::KindDateTime;
    closeDetail.CloseDate.kind = CVxTypeDateTime::KindDateTime;
}

void PrepareInstrument(CVxStructInstrument& instrument) {
    if (instrument.ProductClass == CVxEnumProductClass::Combination) {
        ParseCombinationLegs(instrument, instrument.Leg1InstrumentID, instrument.Leg2InstrumentID);
    }
    SetDecimals(instrument.PriceTick, instrument.PriceDecimals);
}
