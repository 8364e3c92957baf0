// The local orders of a session kept on disk while they wait or go out, so that whatever
// ends the session with some of them unsent (an exit, a desktop logout, a kill, a crash, a
// power cut) the next log-in tells each of them: not sent, or sent (its orders found among
// the broker's orders of the day by the mark they carry). Only what they were is kept, to
// be told, not restored: restored, a trigger would fire on a market and a position nobody
// watched in between (the next start may be another trading day, the position closed
// elsewhere), so the trader enters again what he still wants, and nothing is sent twice.
// An order leaves the file once none waits and its requests all had their first answer.
// A write that fails (a full disk) is made again by the user folder's door until it
// lands, and the trader is told at once: a killed terminal could not tell these orders.
// A file with lines that cannot be read is set aside (localorders.txt.bad, never over an
// earlier copy), and each of its lines is told as it stands.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "datatype/VxOrder.h"

// A parked or local conditional order that has not gone out yet (waiting or armed).
bool IsKeptLocalOrder(const VxDataType::CVxStructOrder& row);
// "条件单(本地) rb2705 卖 平今 1手 3800 当最新价≤3790时发出".
std::string DescribeLocalOrder(const VxDataType::CVxStructOrder& row);
// A fresh mark for a local order's orders ("VxL" and 16 hex digits), unique whatever the
// day or the run.
std::string NewLocalOrderMark();

// One local order as the file keeps it, a line: its description, the mark its orders
// carry, and the trading day it went out on, separated by tabs.
struct CKeptLocalOrder {
    std::string text;         // as the trader reads it
    std::string mark;         // empty in a file of an earlier version
    std::string goingOutDay;  // "20261214" once it went out, empty while it waits
    bool damaged = false;     // a line that could not be read: `text` is the line, shown whole

    std::string ToLine() const;
    static CKeptLocalOrder FromLine(std::string_view line);
    friend bool operator==(const CKeptLocalOrder& a, const CKeptLocalOrder& b) {
        return a.text == b.text && a.mark == b.mark && a.goingOutDay == b.goingOutDay && a.damaged == b.damaged;
    }
};

class CLocalOrderKeeper {
public:
    // The file in the user folder; it is read and written through the folder's door, which
    // runs `changed` (when given) once the file, unreadable at the start, can be read, and
    // when writing it ends or is given up: the owner then keeps its orders again (Keep), so
    // that the file is read and written together with them, or tells what is not recorded.
    explicit CLocalOrderKeeper(std::string path, std::function<void()> changed = nullptr);
    ~CLocalOrderKeeper();
    CLocalOrderKeeper(const CLocalOrderKeeper&) = delete;
    CLocalOrderKeeper& operator=(const CLocalOrderKeeper&) = delete;

    // What the last session left waiting or going out, read once at the start: empty when
    // it ended with none (or when the file could not be read: see TakeFoundLost). The file
    // stays until the next Keep, so that they are told even when this session also ends
    // before it could tell them; one with lines that could not be read is set aside first.
    std::vector<CKeptLocalOrder> ReadLost();
    // Where the file with lines that could not be read was set aside, or why it could not
    // be (empty when it needed not be).
    const std::string& SetAsideAs() const { return m_SetAside; }
    // A file that could not be read at the start is read (by the door) once it can be:
    // what it holds is returned here once, at the Keep after that, to be told and kept as
    // ReadLost's are; the file is not written over before (the orders kept meanwhile are
    // not recorded).
    std::vector<CKeptLocalOrder> TakeFoundLost() { return std::move(m_FoundLost); }
    // The orders waiting or going out now; written when they changed (no file when there
    // is none). What could not be written is written again by the door until it lands.
    void Keep(const std::vector<CKeptLocalOrder>& orders);
    // Why the orders could not be written, once when writing them began to fail (again
    // only after a write landed and a later one failed); empty otherwise.
    std::string TakeFailure();
    // Why the orders last kept are not on disk (not written yet, or never to be: another
    // terminal holds the folder); empty once they are, or while they are being written.
    std::string NotRecorded() const;
    // Whether what is not on disk is still to be written by itself.
    bool WillRecord() const;
    // Whether the orders last kept are on disk, or will not be soon (their write failed,
    // was given up, or is late: NotRecorded says why): what waits for their record need
    // not wait longer.
    bool Settled() const;

private:
    std::vector<CKeptLocalOrder> Parse(const std::string& data) const;

    std::vector<CKeptLocalOrder> m_Kept;
    std::string m_Path;
    std::string m_SetAside;
    std::vector<CKeptLocalOrder> m_FoundLost;
    bool m_bWritten = false;
    bool m_bUnread = false;
};
