// Links of the core's records to their stored instrument and quote, set right before a
// record is stored or replaced: the references, the exchange taken from the instrument
// and the instrument's price decimals; for a position detail also the today flag and the
// prices its profit is computed from. Each link only overwrites those fields, so it is
// safe to repeat.
#pragma once

#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"

class CCoreStorage;

// Instrument and quote references, exchange; price, trigger price and average traded
// price with the instrument's decimals.
void LinkRecord(CCoreStorage& storage, VxDataType::CVxStructOrder& order);
// Instrument reference, exchange; the price with the instrument's decimals.
void LinkRecord(CCoreStorage& storage, VxDataType::CVxStructTrade& trade);
// Instrument reference, exchange; ten prices with the instrument's decimals, the
// turnover with none and grouping. A caller that holds the id's stored instrument
// already (a tick finds it through the stored quote: an id's instrument record keeps its
// address) passes it and saves the look-up.
void LinkRecord(CCoreStorage& storage, VxDataType::CVxStructQuote& quote,
                VxDataType::CVxStructInstrument* instrument = nullptr);
// Instrument and quote references, exchange; average prices with 3 decimals.
void LinkRecord(CCoreStorage& storage, VxDataType::CVxStructPosition& position);
// Instrument and quote references, exchange, open price decimals; the today flag
// (PositionDate) against the trading day, the last price (the quote's previous
// settlement while it has traded nothing), the previous settlement (the detail's own
// when it has one, else the quote's) and the profit reference price (PositionPrice).
void LinkRecord(CCoreStorage& storage, VxDataType::CVxStructPositionDetail& detail);
// Instrument reference, exchange; open and trade prices with the instrument's decimals;
// dates shown with time.
void LinkRecord(CCoreStorage& storage, VxDataType::CVxStructCloseDetail& closeDetail);

// Before an instrument is stored from an instrument list: a combination's legs split out
// of its id, the tick shown with the instrument's decimals.
void PrepareInstrument(VxDataType::CVxStructInstrument& instrument);
