// What the pane benchmarks set up around a pane: a top-level window to hold it, and the
// trading core as after a log-in (the instruments, exchange by index, with quotes at 3000
// and margin rates; long positions of two lots in the first three).
#pragma once

#include <string>
#include <vector>

#include "core/VxCore.h"
#include "platform/ui/WindowImpl.h"

namespace BenchPanes {
using namespace Platform;  // the message map's macros name the platform's types unqualified
class CBenchHost : public CWindowImpl<CBenchHost, CWindow, CFrameWinTraits> {
public:
    DECLARE_WND_CLASS("VxBenchHost")
    BEGIN_MSG_MAP(CBenchHost)
    END_MSG_MAP()
};
}  // namespace BenchPanes
using BenchPanes::CBenchHost;

inline void LogInBenchCore(CVxCore& core, const std::vector<VxDataType::CVxTypeInstrumentID>& ids) {
    using namespace VxDataType;
    core.SetTradingDay(CVxTypeDateTime("20240105", "00:00:00", 3));
    std::vector<CVxStructInstrument> instruments;
    std::vector<CVxStructQuote> quotes;
    std::vector<CVxStructMarginRate> rates;
    std::vector<CVxStructPositionDetail> details;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CVxStructInstrument instrument;
        instrument.InstrumentID = ids[i];
        const std::string text = ids[i].ToString();
        instrument.ProductID = text.substr(0, text.find_first_of("0123456789"));
        instrument.ExchangeID = static_cast<int>(1 + i % 4);
        instrument.VolumeMultiple = CVxTypeMultiple(10);
        instrument.PriceTick = CVxTypePrice(1.0);
        instrument.Normalize();
        instruments.push_back(instrument);
        CVxStructQuote quote;
        quote.InstrumentID = ids[i];
        quote.LastPrice = quote.PreSettlementPrice = CVxTypePrice(3000);
        quote.UpperLimitPrice = CVxTypePrice(3300);
        quote.LowerLimitPrice = CVxTypePrice(2700);
        quotes.push_back(quote);
        CVxStructMarginRate rate;
        rate.IsValid = 1;
        rate.InstrumentID = ids[i];
        rate.LongMarginRatioByMoney = rate.ShortMarginRatioByMoney = 0.1;
        rate.LongMarginRatioByVolume = rate.ShortMarginRatioByVolume = 0;
        rates.push_back(rate);
        if (i < 3) {
            CVxStructPositionDetail detail;
            detail.InstrumentID = ids[i];
            detail.ExchangeID = instrument.ExchangeID;
            detail.Direction = CVxEnumDirection::Buy;
            detail.Volume.value = detail.OpenVolume.value = 2;
            detail.OpenPrice.value = 3000;
            detail.OpenDateTime = CVxTypeDateTime("20240104", "14:00:00", 6);
            detail.TradeID = "Y" + std::to_string(i);
            details.push_back(detail);
        }
    }
    core.SetInstruments(instruments);
    CVxStructAccount account;
    account.PreBalance.value = 1000000;
    core.ApplySnapshot(quotes, account, details);
    core.ApplyMarginRates(rates);
    core.SetAllInited();
}
