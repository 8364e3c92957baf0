// A data folder, or a journal in it, that leaves its path under a running broker taking
// orders, shown with the program itself and a client over the client library. A folder
// moved away with an empty folder or a copy put in its place (of its files, or of links
// to them, whose journal is then the very file the broker appends to), or removed and
// made again,
// given by its full path or from the broker's working folder ("." or a folder in it, whose
// parent moves): no order sent after the change is acknowledged, the client is told, the
// log names the path and the broker ends; the folder moved away holds every order that was
// acknowledged. A journal removed is written back and every acknowledged order is on the
// path's files; a journal replaced ends the broker, and the file it wrote is kept beside;
// so does a journal written over in place. The day's numbers removed are written back. A
// copy of the folder made while its broker ran is told at its start, and so is one put
// back in the folder's place, whose numbers then go on past every number given.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "BrokerProgram.h"
#include "platform/TextCodec.h"

using namespace SimTest;
using namespace TradeApi;
namespace fs = std::filesystem;

namespace {

std::set<std::string> Acknowledged(TraderClient& c) {
    std::set<std::string> refs;
    for (const auto& o : Fields<CThostFtdcOrderField>(c.rec.All("OnRtnOrder"))) refs.insert(o.OrderRef);
    return refs;
}

// The text of the trading notices among `events`.
std::string Notices(const std::vector<Event>& events) {
    std::string text;
    for (const Event& e : events)
        if (e.name == "OnRtnTradingNotice") text += Platform::GbkToUtf8(e.As<CThostFtdcTradingNoticeInfoField>().FieldContent);
    return text;
}

void Copy(const std::string& from, const std::string& to) {
    ASSERT_EQ(std::system(("cp -a '" + from + "' '" + to + "' 2>/dev/null").c_str()), 0) << from;
}

// A copy of `from` at `to` made of second names of its files (as `cp -al`). A file the
// running broker renames away meanwhile (a temporary it writes beside a file) is left out.
void LinkCopy(const std::string& from, const std::string& to) {
    fs::create_directory(to);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
        const std::string target = to + "/" + fs::relative(e.path(), from).string();
        std::error_code gone;
        if (e.is_directory(gone))
            fs::create_directory(target);
        else
            fs::create_hard_link(e.path(), target, gone);
    }
}

// A client of the program sending orders that rest.
struct OrderSender {
    explicit OrderSender(int tradePort, int resume = kResumeRestart)
        : c(LoggedInTo(tradePort, resume)), price(QuoteOf(*c, "rb2405").LowerLimitPrice) {
        EXPECT_GT(price, 0);
    }
    // Sends `orders` orders without waiting (a refusal to send: the broker closed the
    // connection); their references.
    std::vector<std::string> Send(int orders) {
        std::vector<std::string> refs;
        for (int i = 0; i < orders; ++i) {
            const int id = c->NextId() + 100;
            CThostFtdcInputOrderField f =
                InputOrder({"rb2405", Direction::Buy, OffsetFlag::Open, price, 1}, std::to_string(id));
            c->api->ReqOrderInsert(&f, id);
            refs.push_back(f.OrderRef);
        }
        return refs;
    }
    // Sends them and waits until the last is acknowledged.
    bool SendAcknowledged(int orders) { return WaitStatus(*c, Send(orders).back(), OrderStatus::NoTradeQueueing); }
    std::unique_ptr<TraderClient> c;
    double price;
};

// The orders a broker started on `folder` serves (the program stopped when it returns), or
// none when it does not start.
std::set<std::string> ServedFrom(const std::string& folder, int tradePort, int mdPort, std::string* said = nullptr) {
    Program broker(Arguments(folder, tradePort, mdPort));
    auto c = std::make_unique<TraderClient>("tcp://127.0.0.1:" + std::to_string(tradePort));
    std::set<std::string> served;
    if (c->WaitConnected() && c->Login().ErrorId() == 0) {
        Positions(*c);  // answered after the replayed flow
        served = Acknowledged(*c);
    }
    c.reset();
    EXPECT_EQ(broker.Stop(), 0) << broker.Said();
    if (said) *said = broker.Said();
    return served;
}

// Every order of `acknowledged` is among `kept`.
void AllKept(const std::set<std::string>& acknowledged, const std::set<std::string>& kept, const std::string& where) {
    for (const std::string& ref : acknowledged)
        EXPECT_EQ(kept.count(ref), 1u) << "order " << ref << " was acknowledged and is not in " << where;
}

// The program ended for its folder or a journal, having told its client and acknowledged
// none of `after`.
void EndedBeforeAcknowledging(Program& broker, OrderSender& orders, const std::vector<std::string>& after) {
    EXPECT_EQ(broker.Ended(), 3) << broker.Said();
    EXPECT_TRUE(orders.c->rec.WaitFor([](const std::vector<Event>& events) {
        return Notices(events).find("柜台的数据目录或其中的文件已被移走、替换或删除，柜台停止服务") != std::string::npos;
    })) << "the client was not told: " << Notices(orders.c->rec.All("OnRtnTradingNotice"));
    const std::set<std::string> acknowledged = Acknowledged(*orders.c);
    for (const std::string& ref : after)
        EXPECT_EQ(acknowledged.count(ref), 0u) << "order " << ref << ", sent after the change, was acknowledged";
}

std::string JournalIn(const std::string& folder) { return folder + "/9999/000001/20240102.journal"; }

}  // namespace

// The folder given by its full path, by "." (the broker's working folder) or by its name in
// the working folder, whose parent is moved. Each change among orders that flow: some
// sent before it are still on their way.
TEST_F(BrokerTest, AFolderLeavingItsPathUnderARunningBrokerEndsItBeforeItAcknowledgesMore) {
    struct Case {
        const char* name;
        // The folder is `base`/`folder`; the broker runs in `base`/`cwd` on `data` (null: the
        // folder's full path).
        const char* folder;
        const char* cwd;
        const char* data;
        // Changes what `base` holds; the folder held is then at `base`/`held` ("": removed).
        std::function<void(const std::string& base)> change;
        const char* held;
    } cases[] = {
        {"moved away, an empty folder made in its place", "data", "", nullptr,
         [](const std::string& base) {
             fs::rename(base + "/data", base + "/aside");
             fs::create_directory(base + "/data");
         },
         "aside"},
        {"moved away, a copy put back in its place", "data", "", nullptr,
         [](const std::string& base) {
             fs::rename(base + "/data", base + "/aside");
             Copy(base + "/aside", base + "/data");
         },
         "aside"},
        // Its journal is found at the path, the very file the broker appends to: its
        // second name tells it is not the folder held. Swapped in one step, so that the
        // path never names nothing meanwhile.
        {"a copy made of links to its files swapped into its place", "data", "", nullptr,
         [](const std::string& base) {
             LinkCopy(base + "/data", base + "/links");
             ASSERT_EQ(fs::hard_link_count(JournalIn(base + "/links")), 2u);
             ASSERT_EQ(::renameat2(AT_FDCWD, (base + "/links").c_str(), AT_FDCWD, (base + "/data").c_str(),
                                   RENAME_EXCHANGE),
                       0)
                 << std::strerror(errno);
         },
         "links"},
        {"removed, an empty folder made in its place", "data", "", nullptr,
         [](const std::string& base) {
             // The broker may write a file while it is removed.
             for (std::error_code ec; fs::exists(base + "/data");) fs::remove_all(base + "/data", ec);
             fs::create_directory(base + "/data");
         },
         ""},
        {"given as \".\", moved away, a copy put back in its place", "data", "data", ".",
         [](const std::string& base) {
             fs::rename(base + "/data", base + "/aside");
             Copy(base + "/aside", base + "/data");
         },
         "aside"},
        {"given by its name in the working folder, which is moved away, a copy put back in its place",
         "work/data", "work", "data",
         [](const std::string& base) {
             fs::rename(base + "/work", base + "/moved");
             Copy(base + "/moved", base + "/work");
         },
         "moved/data"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DataFolder folder;
        const std::string base = folder.Path(), path = base + "/" + k.folder, held = base + "/" + k.held;
        fs::create_directories(path);
        const VxTest::PortHold trade, md;
        Program broker(Arguments(k.data ? k.data : path, trade.Port(), md.Port()), base + "/" + k.cwd);
        OrderSender orders(trade.Port());
        ASSERT_TRUE(orders.SendAcknowledged(40)) << broker.Said();
        orders.Send(40);
        k.change(base);
        const std::vector<std::string> after = orders.Send(40);

        EndedBeforeAcknowledging(broker, orders, after);
        // Whichever check comes first ends it: that of the folder, which names where the
        // folder went, or, where a journal is written between the change and that check,
        // that of the journal, which left its path with its folder (a loaded machine
        // does that often).
        const std::string said = broker.Said();
        const bool byFolder = said.find("is no longer the folder this broker keeps") != std::string::npos;
        const bool byJournal = said.find("left its path while the broker ran") != std::string::npos;
        EXPECT_TRUE(byFolder || byJournal) << said;
        if (byFolder) {
            EXPECT_NE(said.find(*k.held ? "the folder this broker held is now " + held
                                        : std::string("the folder this broker held was removed")),
                      std::string::npos)
                << said;
        }
        const std::set<std::string> acknowledged = Acknowledged(*orders.c);
        EXPECT_GE(acknowledged.size(), 40u);
        if (*k.held) AllKept(acknowledged, ServedFrom(held, trade.Port(), md.Port()), "the folder held");
    }
}

// A journal removed under the broker is written back from the file it holds: every order
// it acknowledged, before and after, is on the path's journal when the broker then stops
// or is killed, whether orders flowed meanwhile or its investor was idle.
TEST_F(BrokerTest, AJournalRemovedUnderARunningBrokerIsWrittenBackAndLosesNothing) {
    struct Case {
        const char* name;
        bool flowing;  // orders sent while it is removed, and after
        bool kill;     // the broker then killed, else stopped
    } cases[] = {
        {"while orders flow, the broker then killed", true, true},
        {"while its investor is idle, the broker then stopped at once", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DataFolder folder;
        const std::string path = folder.Path(), journal = JournalIn(path);
        const VxTest::PortHold trade, md;
        auto broker = std::make_unique<Program>(Arguments(path, trade.Port(), md.Port()));
        OrderSender orders(trade.Port());
        ASSERT_TRUE(orders.SendAcknowledged(40)) << broker->Said();
        if (k.flowing) orders.Send(40);
        ASSERT_TRUE(fs::remove(journal));
        if (k.flowing) {
            ASSERT_TRUE(orders.SendAcknowledged(40)) << broker->Said();
        }
        const std::set<std::string> acknowledged = Acknowledged(*orders.c);
        EXPECT_GE(acknowledged.size(), k.flowing ? 120u : 40u);
        if (k.kill) {
            EXPECT_NE(broker->Said().find(journal + " was removed while the broker ran: it is written back"),
                      std::string::npos)
                << broker->Said();
            broker->Kill();
        } else {
            EXPECT_EQ(broker->Stop(), 0) << broker->Said();
        }
        broker.reset();
        orders.c.reset();
        std::string said;
        AllKept(acknowledged, ServedFrom(path, trade.Port(), md.Port(), &said), "the journal at its path: " + said);
    }
}

// A journal whose path names another file (an older copy of it put back over it) ends the
// broker before it acknowledges more; the journal it wrote, which has no name left, is
// kept beside, named first by the next start's refusal, and holds every order it
// acknowledged.
TEST_F(BrokerTest, AJournalReplacedUnderARunningBrokerEndsItAndTheFileItWroteIsKept) {
    DataFolder folder;
    const std::string path = folder.Path(), journal = JournalIn(path), older = path + "/older";
    const VxTest::PortHold trade, md;
    Program broker(Arguments(path, trade.Port(), md.Port()));
    OrderSender orders(trade.Port());
    ASSERT_TRUE(orders.SendAcknowledged(40)) << broker.Said();
    fs::copy_file(journal, older);
    orders.Send(40);
    fs::rename(older, journal);
    const std::vector<std::string> after = orders.Send(40);

    EndedBeforeAcknowledging(broker, orders, after);
    const std::string held = journal + ".held-1";
    EXPECT_NE(broker.Said().find(journal + " is now another file"), std::string::npos) << broker.Said();
    EXPECT_NE(broker.Said().find("the journal this broker wrote is kept as " + held), std::string::npos)
        << broker.Said();
    // The next start refuses the older journal and names the file kept as its way out,
    // before --recover, which would go on without the orders only the kept file holds.
    {
        Program refused(Arguments(path, trade.Port(), md.Port()));
        EXPECT_EQ(refused.Ended(), 2) << refused.Said();
        const std::string said = refused.Said(), putBack = "(mv " + held + " " + journal + ")";
        EXPECT_NE(said.find(putBack), std::string::npos) << said;
        EXPECT_LT(said.find(putBack), said.find("--recover")) << said;
    }
    // Put back in its place, the journal kept serves every order acknowledged.
    fs::rename(held, journal);
    AllKept(Acknowledged(*orders.c), ServedFrom(path, trade.Port(), md.Port()), "the journal kept");
}

// An investor's folder removed under its running broker: the next start refuses the day
// as it refuses a missing journal, since the day's counts name the investor's records,
// rather than serve the investor as a new account without the orders acknowledged.
TEST_F(BrokerTest, AnInvestorsFolderRemovedIsRefusedAtTheNextStart) {
    DataFolder folder;
    const std::string path = folder.Path();
    const VxTest::PortHold trade, md;
    {
        Program broker(Arguments(path, trade.Port(), md.Port()));
        OrderSender orders(trade.Port());
        ASSERT_TRUE(orders.SendAcknowledged(40)) << broker.Said();
        // Removed as `rm -rf` run until the folder is gone: the running broker may write a
        // file into it while it is being emptied.
        const std::string investor = path + "/9999/000001";
        std::error_code removing;
        for (int i = 0; i < 100 && fs::exists(investor); ++i) fs::remove_all(investor, removing);
        ASSERT_FALSE(fs::exists(investor)) << removing.message();
        orders.Send(40);
        broker.Stop();
    }
    Program next(Arguments(path, trade.Port(), md.Port()));
    EXPECT_EQ(next.Ended(), 2) << next.Said();
    EXPECT_NE(next.Said().find(path + "/9999/000001/20240102.sod is missing"), std::string::npos) << next.Said();
}

// A copy of the folder made while its broker runs, or after the broker was killed, is told
// as one at its start, naming the folder it was copied from; a copy of a folder whose
// broker stopped is not, and neither is the folder itself after a kill (the log says its
// broker ended without a stop).
TEST_F(BrokerTest, ACopyOfTheFolderMadeWhileItsBrokerRanIsToldAtItsStart) {
    DataFolder folder;
    const std::string path = folder.Path(), whileRunning = path + ".running", afterKill = path + ".killed",
                      afterStop = path + ".stopped";
    const VxTest::PortHold trade, md;
    {
        Program broker(Arguments(path, trade.Port(), md.Port()));
        OrderSender orders(trade.Port());
        ASSERT_TRUE(orders.SendAcknowledged(10)) << broker.Said();
        Copy(path, whileRunning);
        broker.Kill();
    }
    Copy(path, afterKill);
    const std::string copied = "is a copy of the data folder " + path + " made while the broker (process ";
    struct Case {
        std::string folder;
        bool copy;
    } cases[] = {{whileRunning, true}, {afterKill, true}, {path, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.folder);
        std::string said;
        EXPECT_FALSE(ServedFrom(k.folder, trade.Port(), md.Port(), &said).empty()) << said;
        EXPECT_EQ(said.find(copied) != std::string::npos, k.copy) << said;
        if (!k.copy) {
            EXPECT_NE(said.find("without a stop"), std::string::npos) << said;
        }
    }
    // The folder's broker stopped (ServedFrom stopped it): a copy is a backup.
    Copy(path, afterStop);
    std::string said;
    EXPECT_FALSE(ServedFrom(afterStop, trade.Port(), md.Port(), &said).empty()) << said;
    EXPECT_EQ(said.find("is a copy of"), std::string::npos) << said;
    EXPECT_EQ(said.find("without a stop"), std::string::npos) << said;
    for (const std::string& f : {whileRunning, afterKill, afterStop}) fs::remove_all(f);
}

// A journal written over in place, its path still naming the file the broker writes (a
// copy put over it keeps its inode), ends the broker at its next tick, idle as it is, as a
// journal replaced does: its clients are told and the log names the file.
TEST_F(BrokerTest, AJournalWrittenOverInPlaceUnderARunningBrokerEndsIt) {
    struct Case {
        const char* name;
        // Writes over the journal; `older` holds a copy of it taken after the first orders.
        std::function<void(const std::string& journal, const std::string& older)> writeOver;
    } cases[] = {
        {"an older copy of it copied over it",
         [](const std::string& journal, const std::string& older) {
             ASSERT_EQ(std::system(("cp '" + older + "' '" + journal + "'").c_str()), 0);
         }},
        {"as long as it was, its last byte changed",
         [](const std::string& journal, const std::string&) {
             const int fd = ::open(journal.c_str(), O_RDWR);
             ASSERT_GE(fd, 0);
             const off_t last = ::lseek(fd, -1, SEEK_END);
             char byte = 0;
             EXPECT_EQ(::pread(fd, &byte, 1, last), 1);
             byte = static_cast<char>(~byte);
             EXPECT_EQ(::pwrite(fd, &byte, 1, last), 1);
             ::close(fd);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DataFolder folder;
        const std::string path = folder.Path(), journal = JournalIn(path), older = path + "/older";
        const VxTest::PortHold trade, md;
        Program broker(Arguments(path, trade.Port(), md.Port()));
        OrderSender orders(trade.Port());
        ASSERT_TRUE(orders.SendAcknowledged(40)) << broker.Said();
        fs::copy_file(journal, older);
        ASSERT_TRUE(orders.SendAcknowledged(40)) << broker.Said();
        struct stat before {}, after {};
        ASSERT_EQ(::stat(journal.c_str(), &before), 0);
        k.writeOver(journal, older);
        ASSERT_EQ(::stat(journal.c_str(), &after), 0);
        ASSERT_EQ(before.st_ino, after.st_ino) << "the journal was not written over in place";

        EndedBeforeAcknowledging(broker, orders, {});
        EXPECT_NE(broker.Said().find(journal + " was written over while the broker ran"), std::string::npos)
            << broker.Said();
    }
}

// The broker's own files of the day removed under it are written back at its tick, idle
// as it is, and logged: a kill after that loses nothing at the next start, which would
// otherwise refuse the day for want of them.
TEST_F(BrokerTest, ANumbersFileRemovedUnderARunningBrokerIsWrittenBack) {
    struct Case {
        const char* name;
        const char* file;  // the folder's path followed by this
    } cases[] = {
        {"the day's numbers", "/9999/20240102.numbers"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DataFolder folder;
        const std::string path = folder.Path(), file = path + k.file;
        const VxTest::PortHold trade, md;
        auto broker = std::make_unique<Program>(Arguments(path, trade.Port(), md.Port()));
        OrderSender orders(trade.Port());
        ASSERT_TRUE(orders.SendAcknowledged(40)) << broker->Said();
        ASSERT_TRUE(fs::remove(file)) << file;
        const std::string said = file + " was removed while the broker ran: it is written back";
        // The tick comes every half second; a loaded machine may hold it back for seconds.
        for (int i = 0; i < 300 && broker->Said().find(said) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NE(broker->Said().find(said), std::string::npos) << broker->Said();
        EXPECT_TRUE(fs::exists(file));
        ASSERT_TRUE(orders.SendAcknowledged(40)) << broker->Said();
        const std::set<std::string> acknowledged = Acknowledged(*orders.c);
        EXPECT_GE(acknowledged.size(), 80u);
        broker->Kill();
        broker.reset();
        orders.c.reset();
        std::string restart;
        AllKept(acknowledged, ServedFrom(path, trade.Port(), md.Port(), &restart), "the next start: " + restart);
    }
}

namespace {

// The OrderSysIDs the client's orders of `refs` (all of them when none are named) were given.
std::set<std::string> SysIdsOf(TraderClient& c, const std::set<std::string>& refs = {}) {
    std::set<std::string> ids;
    for (const auto& o : Fields<CThostFtdcOrderField>(c.rec.All("OnRtnOrder")))
        if (o.OrderSysID[0] && (refs.empty() || refs.count(o.OrderRef))) ids.insert(o.OrderSysID);
    return ids;
}

// Puts each file of `backup` back in its place in `folder` by a rename over the file there,
// as a restore in place does (the folder itself stays).
void PutBackInPlace(const std::string& backup, const std::string& folder) {
    std::vector<fs::directory_entry> entries(fs::recursive_directory_iterator(backup), {});
    for (const fs::directory_entry& e : entries) {
        const fs::path to = fs::path(folder) / fs::relative(e.path(), backup);
        if (e.is_directory())
            fs::create_directories(to);
        else
            fs::rename(e.path(), to);
    }
    fs::remove_all(backup);
}

}  // namespace

// A backup of the folder taken file by file while its broker runs, then restored in place
// (the folder keeps its inode, and its mark names it) after the broker stopped or was
// killed: the next start tells it as a copy put back, its client is told so, and no
// OrderSysID given before is given again (the folder's own numbers file is the older one
// of the backup; the record beside the folder holds the numbers given since).
TEST_F(BrokerTest, ARunningBackupPutBackInPlaceIsToldAsACopyAndGivesNoOrderSysIdTwice) {
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "the broker killed" : "the broker stopped");
        DataFolder folder;
        const std::string path = folder.Path(), backup = path + ".backup", given = path + ".given";
        const VxTest::PortHold trade, md;
        {
            // An earlier run, stopped: the next goes on from its last numbers.
            Program first(Arguments(path, trade.Port(), md.Port()));
            OrderSender orders(trade.Port());
            ASSERT_TRUE(orders.SendAcknowledged(20)) << first.Said();
            ASSERT_EQ(first.Stop(), 0) << first.Said();
        }
        auto broker = std::make_unique<Program>(Arguments(path, trade.Port(), md.Port()));
        OrderSender orders(trade.Port(), kResumeResume);
        Copy(path, backup);
        const std::vector<std::string> sent = orders.Send(30);
        ASSERT_TRUE(WaitStatus(*orders.c, sent.back(), OrderStatus::NoTradeQueueing)) << broker->Said();
        const std::set<std::string> before = SysIdsOf(*orders.c);
        ASSERT_GE(before.size(), 30u);
        if (kill) {
            // Written back at the broker's next tick, the record holds the counts of every
            // order acknowledged: then the broker is killed.
            ASSERT_TRUE(RecordWrittenAnew(path)) << broker->Said();
            broker->Kill();
        } else {
            ASSERT_EQ(broker->Stop(), 0) << broker->Said();
        }
        PutBackInPlace(backup, path);

        const std::size_t connected = orders.c->rec.Count("OnFrontConnected");
        broker = std::make_unique<Program>(Arguments(path, trade.Port(), md.Port()));
        ASSERT_TRUE(orders.c->WaitConnected(connected + 1)) << broker->Said();
        ASSERT_EQ(orders.c->Login().ErrorId(), 0) << broker->Said();
        EXPECT_TRUE(orders.c->rec.WaitFor([](const std::vector<Event>& events) {
            return Notices(events).find("柜台的数据目录是柜台运行中复制的副本，复制之后的最后 ") != std::string::npos;
        })) << Notices(orders.c->rec.All("OnRtnTradingNotice"));
        const std::vector<std::string> again = orders.Send(30);
        ASSERT_TRUE(WaitStatus(*orders.c, again.back(), OrderStatus::NoTradeQueueing)) << broker->Said();
        const std::set<std::string> after = SysIdsOf(*orders.c, {again.begin(), again.end()});
        EXPECT_EQ(after.size(), 30u);
        for (const std::string& id : after) EXPECT_EQ(before.count(id), 0u) << "OrderSysID " << id << " given twice";
        const std::string said = broker->Said();
        EXPECT_NE(said.find(path + " is a copy put back in its place, made while a broker kept it"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("without a stop"), std::string::npos) << said;
        EXPECT_EQ(broker->Stop(), 0) << said;
    }
}

// The record beside the folder removed under an idle broker is written back at its tick,
// and the log says so: a start after a kill in that time can still tell a copy put back.
TEST_F(BrokerTest, TheRecordBesideTheFolderRemovedUnderAnIdleBrokerIsWrittenBack) {
    DataFolder folder;
    const std::string path = folder.Path(), given = path + ".given";
    const VxTest::PortHold trade, md;
    Program broker(Arguments(path, trade.Port(), md.Port()));
    OrderSender orders(trade.Port());
    ASSERT_TRUE(orders.SendAcknowledged(10)) << broker.Said();
    // Once written anew with the counts of every order, the record is left as it is: no
    // write of it is on its way when it is removed.
    ASSERT_TRUE(RecordWrittenAnew(path)) << broker.Said();
    ASSERT_TRUE(fs::remove(given));
    EXPECT_TRUE(AppearsAt(given)) << broker.Said();
    for (int i = 0; i < 100 && broker.Said().find(given + " was removed") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(broker.Said().find(given + " was removed while the broker ran: it is written back"), std::string::npos)
        << broker.Said();
    EXPECT_EQ(broker.Stop(), 0) << broker.Said();
}

// A link placed where the record beside the folder is written is never followed: what it
// points to is left as it was, the failed write is logged once, and the broker goes on.
TEST_F(BrokerTest, ALinkPlacedWhereTheRecordIsWrittenIsNeverFollowed) {
    DataFolder folder;
    const std::string path = folder.Path(), target = path + ".target", link = path + ".given.new";
    { std::ofstream(target) << "kept"; }
    fs::create_symlink(target, link);
    std::string said;
    {
        const VxTest::PortHold trade, md;
        Program broker(Arguments(path, trade.Port(), md.Port()));
        OrderSender orders(trade.Port());
        EXPECT_TRUE(orders.SendAcknowledged(10)) << broker.Said();
        EXPECT_EQ(broker.Stop(), 0) << broker.Said();
        said = broker.Said();
    }
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    const std::string logged = link + " is a symbolic link";
    const std::size_t first = said.find(logged);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(logged, first + 1), std::string::npos) << "logged more than once: " << said;
    fs::remove(link);
    fs::remove(target);
}

// The record of another folder put beside this one (another folder once at this path, say)
// is left out and written anew for this folder: the folder is not told as a copy of it.
TEST_F(BrokerTest, TheRecordOfAnotherFolderBesideItIsLeftOut) {
    DataFolder other, folder;
    const VxTest::PortHold trade, md;
    {
        Program broker(Arguments(other.Path(), trade.Port(), md.Port()));
        OrderSender orders(trade.Port());
        ASSERT_TRUE(orders.SendAcknowledged(10)) << broker.Said();
        ASSERT_EQ(broker.Stop(), 0) << broker.Said();
    }
    fs::copy_file(other.Path() + ".given", folder.Path() + ".given");
    std::string said;
    ServedFrom(folder.Path(), trade.Port(), md.Port(), &said);
    EXPECT_NE(said.find(folder.Path() + ".given is the record of another data folder"), std::string::npos) << said;
    EXPECT_EQ(said.find("is a copy put back"), std::string::npos) << said;
}
