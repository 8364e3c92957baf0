// The local orders of a session kept on disk while they wait, so that whatever ends the
// session with some of them unsent (an exit, a desktop logout, a kill, a crash, a power
// cut) the next start tells which of them were lost. Only what they were is kept, to be
// told, not restored: restored, a trigger would fire on a market and a position nobody
// watched in between (the next start may be another trading day, the position closed
// elsewhere), so the trader enters again what he still wants. The file goes once none
// waits. A write that fails (a full disk) is made again by the user folder's door until
// it lands, and the trader is told at once: a killed terminal could not tell these orders.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "datatype/VxOrder.h"

// A parked or local conditional order that has not gone out yet (waiting or armed).
bool IsKeptLocalOrder(const VxDataType::CVxStructOrder& row);
// "条件单(本地) rb2705 卖 平今 1手 3800 当最新价≤3790时发出".
std::string DescribeLocalOrder(const VxDataType::CVxStructOrder& row);

class CLocalOrderKeeper {
public:
    // The file in the user folder; it is read and written through the folder's door, which
    // runs `changed` (when given) once the file, unreadable at the start, can be read, and
    // when writing it is given up: the owner then keeps its orders again (Keep), so that the
    // file is read and written together with them, or tells what is not recorded.
    explicit CLocalOrderKeeper(std::string path, std::function<void()> changed = nullptr);
    ~CLocalOrderKeeper();
    CLocalOrderKeeper(const CLocalOrderKeeper&) = delete;
    CLocalOrderKeeper& operator=(const CLocalOrderKeeper&) = delete;

    // What the last session left waiting, read once at the start: empty when it ended
    // with none (or when the file could not be read: see TakeFoundLost). The file stays
    // until the next Keep, so that the lost orders are told even when this session also
    // ends before it could tell them.
    std::vector<std::string> ReadLost();
    // A file that could not be read at the start is read at each Keep until it can be:
    // what it holds then is returned here once, to be told and kept as ReadLost's lines
    // are; the file is not written over before (the orders kept meanwhile are not recorded).
    std::vector<std::string> TakeFoundLost() { return std::move(m_FoundLost); }
    // The descriptions of the orders waiting now; written when they changed (no file when
    // none waits). What could not be written is written again by the door until it lands.
    void Keep(const std::vector<std::string>& lines);
    // Why the waiting orders could not be written, once when writing them began to fail
    // (again only after a write landed and a later one failed); empty otherwise.
    std::string TakeFailure();
    // Why the orders last kept are not on disk (not written yet, or never to be: another
    // terminal holds the folder); empty once they are.
    std::string NotRecorded() const;
    // Whether what is not on disk is still to be written by itself.
    bool WillRecord() const;

private:
    std::vector<std::string> m_Kept;
    std::string m_Path;
    std::vector<std::string> m_FoundLost;
    bool m_bWritten = false;
    bool m_bUnread = false;
};
