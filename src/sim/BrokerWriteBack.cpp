// The broker's own files of the day written back at the tick when they were removed while
// it ran: a start after a kill needs them, and they are written otherwise only when what
// they hold changes.
#include "sim/BrokerCore.h"

namespace Sim {

void BrokerCore::WriteBackRemoved() {
    if (!numbersOnDisk_ || roll_ || abandoned_) return;
    const std::string path = store_.NumbersPath(config_.brokerId, tradingDay_);
    if (store_.Files().Exists(path)) return;
    // A block past the numbers given, as before a number past the ceilings: never below
    // the ceilings the file held, whichever numbers were given since.
    if (KeepNumbers(DayNumbers::kBlock))
        Log(path + " was removed while the broker ran: it is written back (how far the numbers of " + tradingDay_ +
            " may have gone, for a start after a kill)");
}

}  // namespace Sim
