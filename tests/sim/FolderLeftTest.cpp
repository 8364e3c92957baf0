// A data folder that leaves its path under a running broker taking orders (moved away with
// an empty folder made in its place, moved away with a copy put back in its place, removed
// and made again empty), shown with the program itself and a client over the client
// library: no order sent after the change is acknowledged, the client is told, the log
// names the path and the broker ends; the folder moved away holds every order that was
// acknowledged.
#include <cstdlib>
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

}  // namespace

TEST_F(BrokerTest, AFolderLeavingItsPathUnderARunningBrokerEndsItBeforeItAcknowledgesMore) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path, const std::string& aside)> change;
        bool aside;  // the folder held is kept at `aside`
    } cases[] = {
        {"moved away, an empty folder made in its place",
         [](const std::string& path, const std::string& aside) {
             fs::rename(path, aside);
             fs::create_directory(path);
         },
         true},
        {"moved away, a copy put back in its place",
         [](const std::string& path, const std::string& aside) {
             fs::rename(path, aside);
             ASSERT_EQ(std::system(("cp -a '" + aside + "' '" + path + "' 2>/dev/null").c_str()) != -1, true);
         },
         true},
        {"removed, an empty folder made in its place",
         [](const std::string& path, const std::string&) {
             // The broker may write a file while it is removed.
             for (std::error_code ec; fs::exists(path);) fs::remove_all(path, ec);
             fs::create_directory(path);
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DataFolder folder;
        const std::string path = folder.Path(), aside = path + ".aside";
        const VxTest::PortHold trade, md;
        Program broker(Arguments(path, trade.Port(), md.Port()));
        auto c = LoggedInTo(trade.Port());
        const double price = QuoteOf(*c, "rb2405").LowerLimitPrice;
        ASSERT_GT(price, 0);
        // Sends orders that rest (a refusal to send: the broker closed the connection).
        auto send = [&](int orders) {
            std::vector<std::string> refs;
            for (int i = 0; i < orders; ++i) {
                const int id = c->NextId() + 100;
                CThostFtdcInputOrderField f =
                    InputOrder({"rb2405", Direction::Buy, OffsetFlag::Open, price, 1}, std::to_string(id));
                c->api->ReqOrderInsert(&f, id);
                refs.push_back(f.OrderRef);
            }
            return refs;
        };
        ASSERT_TRUE(WaitStatus(*c, send(40).back(), OrderStatus::NoTradeQueueing)) << broker.Said();
        // The change among orders that flow: some sent before it are still on their way.
        send(40);
        k.change(path, aside);
        const std::vector<std::string> after = send(40);

        EXPECT_EQ(broker.Ended(), 3) << broker.Said();
        EXPECT_NE(broker.Said().find("the data folder " + path + " is no longer the folder this broker keeps"),
                  std::string::npos)
            << broker.Said();
        EXPECT_NE(broker.Said().find(k.aside ? "the folder this broker held is now " + aside
                                             : std::string("the folder this broker held was removed")),
                  std::string::npos)
            << broker.Said();
        EXPECT_TRUE(c->rec.WaitFor([](const std::vector<Event>& events) {
            return Notices(events).find("柜台的数据目录已被移走、替换或删除，柜台停止服务") != std::string::npos;
        })) << "the client was not told: " << Notices(c->rec.All("OnRtnTradingNotice"));
        const std::set<std::string> acknowledged = Acknowledged(*c);
        EXPECT_GE(acknowledged.size(), 40u);
        for (const std::string& ref : after)
            EXPECT_EQ(acknowledged.count(ref), 0u) << "order " << ref << ", sent after the change, was acknowledged";

        if (k.aside) {
            Program again(Arguments(aside, trade.Port(), md.Port()));
            auto back = LoggedInTo(trade.Port());
            Positions(*back);  // answered after the replayed flow
            const std::set<std::string> kept = Acknowledged(*back);
            for (const std::string& ref : acknowledged)
                EXPECT_EQ(kept.count(ref), 1u) << "order " << ref << " was acknowledged and is not in the folder";
        }
        fs::remove_all(aside);
    }
}
