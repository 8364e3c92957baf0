// The change of day last begun, kept where a full disk cannot refuse it: a file of a fixed
// size, made while there is room and then written over in place. It names the day being
// settled and the market step of the change's instant in that day's market (begun, in the
// run that made the change, at `dayStart`): the day's prices at that step are the prices it
// is settled at, so a broker stopped before they reached the disk works out the very same
// prices from the day's market kept before, when it starts again.
#pragma once

#include <cstdint>
#include <string>

#include "sim/DataFiles.h"

namespace Sim {

// The file's name, in the broker's market folder.
inline const std::string kRollMarkName = "change-of-day";

struct RollMark {
    std::string day;  // "" : none
    std::int64_t step = 0;
    std::int64_t dayStart = 0;
};

// The file is one of the data folder's `files`.
// Makes the file with its room when it is not there or not of its size; false (logged)
// when it cannot.
bool ReserveRollMark(const DataFiles& files, const std::string& path);
// Writes the mark over the file's bytes (on the disk before it returns with `sync`);
// false with the reason.
bool KeepRollMark(const DataFiles& files, const std::string& path, const RollMark& mark, bool sync,
                  std::string& error);
// The mark kept (none: an empty day); false with the reason when the file is there but is
// not a mark.
bool LoadRollMark(const DataFiles& files, const std::string& path, RollMark& mark, std::string& error);

}  // namespace Sim
