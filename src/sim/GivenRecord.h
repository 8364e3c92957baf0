// The record a broker keeps beside its data folder, in the folder's parent
// ("<folder>.given"), of what it gave its clients on the day: the folder's identity, the
// machine's boot, the day, how many journal records of each investor were acknowledged,
// and the ceilings of the day's numbers (DayNumbers.h). A copy of the folder put back in
// its place (a backup taken while the broker ran, restored file by file) cannot set it
// back: a start whose folder holds fewer records than it says is on such a copy, and its
// numbers go on past the record's ceilings, so that none is given twice.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/DayNumbers.h"
#include "sim/DiskWatch.h"

namespace Sim {

struct GivenRecord {
    std::string identity;  // of the data folder (vxsimbroker.id)
    std::string boot;      // the machine's boot id
    std::string day;
    bool synced = false;  // every record was on the disk before it counted (--fsync)
    std::map<std::string, std::uint64_t> records;  // acknowledged, by investor
    std::vector<NumberCeiling> ceilings;
};

std::string GivenText(const GivenRecord& record);
// False when the text is not a record.
bool ParseGiven(std::string_view text, GivenRecord& record);

// The record's path beside the data folder whose path from the root is `folder`; "" for
// the root itself, which has no parent.
std::string GivenPath(const std::string& folder);
// Writes the record: under a fixed name beside it ("<path>.new", never through a link placed
// there), on the disk, renamed over it, the folder's entry on the disk; false with the
// reason, the record before left whole. The write is marked on `watch` (none when null).
bool WriteGivenRecord(const std::string& path, std::string_view text, DiskWatch* watch, std::string& error);
// The watch over the record's writes where it lies on another disk than the data folder
// open as `folder` (the data folder a disk mounted there, say): one of its own over the
// folder holding the record; null where it lies on the data folder's disk, whose watch
// then marks them.
std::unique_ptr<DiskWatch> WatchBeside(const std::string& path, int folder);
// Reads the record: false with the reason when one is there and cannot be read or is not
// a record (a link, say); `found` says whether one is there.
bool ReadGivenRecord(const std::string& path, GivenRecord& record, bool& found, std::string& error);
// Whether anything is at `path` (a link is not followed).
bool GivenRecordThere(const std::string& path);

// Each ceiling of `given` above the one of its kind and key in `ceilings` (or missing
// there) raises it; whether one did.
bool RaiseCeilings(std::vector<NumberCeiling>& ceilings, const std::vector<NumberCeiling>& given);

}  // namespace Sim
