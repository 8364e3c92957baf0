// Reading an account's kept day back: its start, then its journal applied in order (the
// returns of its private flow, its transfers, its settlement confirmation and the
// delivered lots its investor was told of), noting
// how far the day's exchange numbers went. Several accounts of one day are read at once,
// on threads of their own: each reads only its own files and account, and the day's
// instruments and quotes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Account.h"
#include "sim/AccountStore.h"
#include "sim/Market.h"
#include "sim/Universe.h"

namespace Sim {

// The order system ids of conditional orders held at the counter begin so.
inline const std::string kConditionalPrefix = "TJBD_";

// The largest exchange numbers a day used: order system ids (the counter's for its
// conditional orders apart), trade ids and local order ids by exchange, and the broker's
// order sequence.
struct DayCounters {
    std::map<std::string, int, std::less<>> sysIds, tradeIds, localIds, conditionalIds;
    int brokerOrderSeq = 0;

    void Note(std::string_view exchange, std::string_view sysId, std::string_view tradeId, std::string_view localId,
              int brokerSeq);
};

struct DayRead {
    Account* account = nullptr;
    DayCounters counters;
    std::string error;          // empty when the day was read
    bool startMissing = false;  // the error: the day's start file is missing
};

// Starts each account on `day` from its kept start and applies its journal (a damaged one
// as AccountStore::LoadJournal says); `read[i].error` tells what failed.
void ReadDays(AccountStore& store, const std::string& broker, const std::string& day, bool recover,
              const Universe& universe, const Market& market, std::vector<DayRead>& read);

}  // namespace Sim
