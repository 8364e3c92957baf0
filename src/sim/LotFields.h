// A lot, open or delivered, as a position-detail record: what names it (instrument, side,
// hedge flag, opening day, trade and price) in the same fields whatever the lot, written
// by PutLotOf and read back by TakeLotOf (the day's start keeps its lots so, the journal
// the delivered lots its investor was told of).
#pragma once

#include "sim/FieldText.h"
#include "tradeapi/TradeApiStruct.h"

namespace Sim {

template <class Lot>
void PutLotOf(const Lot& lot, TradeApi::CThostFtdcInvestorPositionDetailField& f) {
    SetText(f.InstrumentID, lot.instrument);
    SetText(f.ExchangeID, lot.exchange);
    SetText(f.OpenDate, lot.openDate);
    SetText(f.TradeID, lot.tradeId);
    f.Direction = lot.direction;
    f.HedgeFlag = lot.hedge;
    f.OpenPrice = lot.openPrice;
}

template <class Lot>
void TakeLotOf(const TradeApi::CThostFtdcInvestorPositionDetailField& f, Lot& lot) {
    lot.instrument = f.InstrumentID;
    lot.exchange = f.ExchangeID;
    lot.openDate = f.OpenDate;
    lot.tradeId = f.TradeID;
    lot.direction = f.Direction;
    lot.hedge = f.HedgeFlag;
    lot.openPrice = f.OpenPrice;
}

}  // namespace Sim
