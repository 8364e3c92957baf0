// The fees the broker charges for each product's futures, month by month where the
// exchange sets them so, with where each figure comes from: the exchange's own notice, a
// public table of the exchanges' fees, or the broker's own choice where no source gives
// them (FeeTable.cpp lists the sources).
#pragma once

#include <optional>
#include <string>

namespace Sim {

enum class FeeSource { ExchangeNotice, PublicTable, BrokersOwn };

// By money as a part of the amount, by volume in yuan a lot; to open, to close, and to
// close today (on DCE: both legs of a day trade, ExchangeRules.h).
struct Fees {
    double openMoney = 0, openVolume = 0;
    double closeMoney = 0, closeVolume = 0;
    double todayMoney = 0, todayVolume = 0;
    FeeSource source = FeeSource::BrokersOwn;
};

// The fees of the product's contract of delivery month `month` (1 to 12); none for a
// product or month the table does not have (the broker then refuses to start, naming it:
// ProductsWithoutFees in Universe.h).
std::optional<Fees> FeesOf(const std::string& product, int month);
// Whether some months of the product are charged differently from others: its rates are
// then answered contract by contract.
bool FeesVaryByMonth(const std::string& product);

}  // namespace Sim
