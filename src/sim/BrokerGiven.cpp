// The broker's record of what it gave, kept beside its data folder (GivenRecord.h): read
// at the start to tell a copy of the folder put back in its place, to count its day among
// the days the folder began and to go on past every number given (also when the day's
// numbers file is lost), written as the numbers and the counts of acknowledged records go on.
#include "sim/BrokerCore.h"
#include "sim/GivenRecord.h"
#include "sim/RunningMark.h"

namespace Sim {

void BrokerCore::ReadGiven() {
    const std::string& full = store_.Files().FullPath();
    given_.path = GivenPath(full.empty() ? options_.dataDir : full);
    given_.read.reset();
    given_.unread.clear();
    GivenRecord record;
    bool found = false;
    std::string why;
    if (given_.path.empty()) return;
    given_.watch = WatchBeside(given_.path, store_.Files().Folder());
    if (!ReadGivenRecord(given_.path, record, found, why)) {
        Log(why + ": it is left out, and written anew for this data folder");
        given_.unread = why;
    } else if (found && record.identity != store_.Identity()) {
        given_.unread = given_.path + " is the record of another data folder (identity " + record.identity + ")";
        Log(given_.unread + ": it is left out, and written anew for this one");
    } else if (found) {
        given_.read = std::move(record);
    }
}

bool BrokerCore::GivenVouches(std::string& why) const {
    const std::optional<GivenRecord>& record = given_.read;
    if (given_.path.empty())
        why = "no record of what the broker gave is kept beside a data folder at the root";
    else if (!given_.unread.empty())
        why = given_.unread;
    else if (!record)
        why = "there is no record " + given_.path + " beside the data folder";
    else if (record->day != tradingDay_)
        why = "the record " + given_.path + " beside the data folder is of the trading day " + record->day;
    else if (record->ceilings.empty())
        why = "the record " + given_.path + " beside the data folder holds no number of " + tradingDay_;
    else if (record->boot != BootId())
        why = "the record " + given_.path + " beside the data folder was written before the machine last started: " +
              "had a later write of it failed, numbers given since would be past it, and the crash may have taken " +
              "them from the journals";
    else
        return true;
    return false;
}

bool BrokerCore::NumbersFromRecord(std::string& why) const {
    // A folder that never began the day (a copy put back from before it) lost no numbers
    // file of it: its numbers go on past the record's all the same (TakeGivenCeilings).
    return store_.Enabled() && folderBegunToday_ &&
           !store_.Files().Exists(store_.NumbersPath(config_.brokerId, tradingDay_)) && GivenVouches(why);
}

void BrokerCore::TakeGivenCeilings(std::vector<NumberCeiling>& ceilings) {
    std::string shortOf;
    if (given_.read && given_.read->day == tradingDay_) {
        const GivenRecord& record = *given_.read;
        const std::map<std::string, std::uint64_t> held = store_.AcknowledgedRecords(config_.brokerId, tradingDay_);
        for (const auto& [investor, records] : record.records) {
            const auto it = held.find(investor);
            const std::uint64_t has = it == held.end() ? 0 : it->second;
            if (has < records)
                shortOf += std::string(shortOf.empty() ? "" : ", ") + investor + ": " + std::to_string(has) + " of " +
                           std::to_string(records);
        }
        // After a restart of the machine, a broker without --fsync may have lost records
        // that never reached the disk: that is no copy, and is told as before.
        if (!shortOf.empty() && record.boot != BootId() && !record.synced) shortOf.clear();
        RaiseCeilings(ceilings, record.ceilings);
    }
    given_.ceilings = ceilings;
    given_.ceilingsDay = tradingDay_;
    if (shortOf.empty()) {
        if (!given_.leftWithoutStop.empty()) Log(given_.leftWithoutStop);
        given_.leftWithoutStop.clear();
        return;
    }
    given_.leftWithoutStop.clear();
    given_.putBack = true;
    Log("the data folder " + options_.dataDir + FullPathNoted() +
        " is a copy put back in its place, made while a broker kept it: its journals of " + tradingDay_ +
        " hold fewer records than that broker acknowledged (" + shortOf + ", as " + given_.path +
        " says). What it acknowledged after the copy was made is not in it; the numbers of " + tradingDay_ +
        " go on past every number it gave, and a client that saw more returns is told");
}

void BrokerCore::KeepGiven(bool countsKept) {
    if (given_.path.empty()) return;
    if (countsKept) {
        given_.records = store_.AcknowledgedRecords(config_.brokerId, tradingDay_);
        given_.recordsDay = tradingDay_;
    }
    GivenRecord record;
    record.identity = store_.Identity();
    record.boot = BootId();
    record.day = tradingDay_;
    record.synced = options_.syncWrites;
    if (given_.recordsDay == tradingDay_) record.records = given_.records;
    if (given_.ceilingsDay == tradingDay_) record.ceilings = given_.ceilings;
    const std::string text = GivenText(record);
    const bool there = GivenRecordThere(given_.path);
    if (text == given_.written && there) return;
    if (!given_.written.empty() && !there)
        Log(given_.path + " was removed while the broker ran: it is written back");
    std::string why;
    DiskWatch* watch = given_.watch ? given_.watch.get() : store_.Files().Watch();
    if (!WriteGivenRecord(given_.path, text, watch, why)) {
        if (!given_.failing)
            Log(why + ". The broker goes on (its numbers are kept in the data folder), but a copy of the folder put "
                      "back in its place is not told as one until the record is written, which is tried again");
        given_.failing = true;
        given_.written.clear();
        return;
    }
    if (given_.failing) Log(given_.path + " is written again");
    given_.failing = false;
    given_.written = text;
}

}  // namespace Sim
