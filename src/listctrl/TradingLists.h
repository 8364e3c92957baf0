// The lists of the trading panes, one type per kind: instruments, quotes, orders
// (newest first, and the parked orders in the pane's order), positions, position
// details and combined positions (newest first), trades and trade statistics (newest
// first). Each is an advanced list over the program-wide column table of its kind.
#pragma once

#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "listctrl/VxListCtrl.h"
#include "listctrl/VxListCtrlAdv.h"

// The quote compared with for the colours by sign: its last price equals its previous
// settlement, so "涨跌" and "涨跌幅" colour by their sign around zero; both are 1e19, above
// every real price as an unset price is, so plain price columns order below it as they
// would below a default quote.
template <>
struct VxListDetail::ColourReference<VxDataType::CVxStructQuote> {
    static VxDataType::CVxStructQuote Make();
};

template <class T, int N, class Key, Key (T::*GetKeyFn)() const>
using CVxListCtrlAdvOf = CVxListCtrlAdv<T, CVxListCtrl<T, N, Key, GetKeyFn>>;

using CVxListCtrlInstrument = CVxListCtrlAdvOf<VxDataType::CVxStructInstrument, 0, VxDataType::CVxTypeInstrumentID,
                                               &VxDataType::CVxStructInstrument::GetKey>;
// The quote table: one row per instrument, new instruments at the bottom.
using CVxListCtrlQuote = CVxListCtrlAdvOf<VxDataType::CVxStructQuote, 0, VxDataType::CVxTypeInstrumentID,
                                          &VxDataType::CVxStructQuote::GetKey>;
// Working and all orders: the newest on top.
using CVxListCtrlOrder = CVxListCtrlAdvOf<VxDataType::CVxStructOrder, 1, VxDataType::CVxOrderUniqueID,
                                          &VxDataType::CVxStructOrder::GetKey>;
// Parked and local conditional orders: in the order the pane gives.
using CVxListCtrlParkedOrder = CVxListCtrlAdvOf<VxDataType::CVxStructOrder, 0, VxDataType::CVxOrderUniqueID,
                                                &VxDataType::CVxStructOrder::GetKey>;
using CVxListCtrlPosition = CVxListCtrlAdvOf<VxDataType::CVxStructPosition, 0, VxDataType::CVxStructPosition::Key,
                                             &VxDataType::CVxStructPosition::GetKey>;
using CVxListCtrlPositionDetail =
    CVxListCtrlAdvOf<VxDataType::CVxStructPositionDetail, 1, VxDataType::CVxStructPositionDetail::Key,
                     &VxDataType::CVxStructPositionDetail::GetKey>;
using CVxListCtrlPositionCombine =
    CVxListCtrlAdvOf<VxDataType::CVxStructPositionCombine, 1, VxDataType::CVxStructPositionCombine::Key,
                     &VxDataType::CVxStructPositionCombine::GetKey>;
using CVxListCtrlTrade = CVxListCtrlAdvOf<VxDataType::CVxStructTrade, 1, VxDataType::CVxStructTrade::Key,
                                          &VxDataType::CVxStructTrade::GetKey>;
using CVxListCtrlTradeStat = CVxListCtrlAdvOf<VxDataType::CVxStructTrade, 1, VxDataType::CVxStructTrade::StatKey,
                                              &VxDataType::CVxStructTrade::GetKeyStat>;
