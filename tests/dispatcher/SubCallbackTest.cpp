// Subscription callbacks: which deliveries reach a handler of each shape, and with what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatcher/SubCallback.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using Dispatcher::SubCallback;
using VxDataType::CVxParam;

namespace {

// Hands the handler's wrapper a pointer to the caller's own payload, not a copy, so a test can
// compare the address its handler saw with that of its own param. The result tells whether the
// handler ran. A temporary payload lasts until the call returns, which is long enough here; a
// handler that keeps an address needs a named one.
template <class F>
bool Deliver(const boost::function<F>& f, const CVxParam& param, const CTopic& topic = CTopic()) {
    SubCallback<boost::function<F>> callback(f);
    return callback.Invoke(&param, topic);
}

struct Record {
    int volume = 0;
};

}  // namespace

// Typed handlers are matched on the exact payload type, with no conversion. A refusal returns
// false and leaves the handler uncalled, which the final look at `seen` confirms: five deliveries,
// one entry.
TEST(SubCallback, SingleValueNeedsExactlyItsType) {
    std::vector<std::string> seen;
    boost::function<void(const std::string&)> f = [&](const std::string& s) { seen.push_back(s); };
    EXPECT_TRUE(Deliver(f, CVxParam(std::string("x"))));
    EXPECT_FALSE(Deliver(f, CVxParam(42)));
    EXPECT_FALSE(Deliver(f, CVxParam()));
    // A std::string could be built from this pointer, yet none is, so a sender has to wrap its
    // text in std::string itself.
    EXPECT_FALSE(Deliver(f, CVxParam(static_cast<const char*>("x"))));  // not a string
    // Deliver can't pass a null payload, since it takes the address of a reference, so this case
    // calls the wrapper directly.
    SubCallback<boost::function<void(const std::string&)>> callback(f);
    EXPECT_FALSE(callback.Invoke(nullptr, CTopic()));
    EXPECT_EQ(seen, std::vector<std::string>{"x"});

    long byValue = 0;
    boost::function<void(long)> g = [&](long v) { byValue = v; };
    // The number 7 would fit, but the type decides: an int posted to a handler of long doesn't
    // reach it, and only 7L does.
    EXPECT_FALSE(Deliver(g, CVxParam(7)));  // int is not long
    EXPECT_TRUE(Deliver(g, CVxParam(7L)));
    EXPECT_EQ(byValue, 7);
}

TEST(SubCallback, ReferenceParameterSeesTheValueInsideThePayload) {
    CVxParam param(Record{5});
    // The address of the record held in the payload. Finding the same address in the handler
    // proves that no copy is made on the way, so a reference kept by a handler is good only as
    // long as the payload.
    const Record* inside = param.get<Record>();
    const Record* seen = nullptr;
    boost::function<void(const Record&)> f = [&](const Record& r) { seen = &r; };
    EXPECT_TRUE(Deliver(f, param));
    EXPECT_EQ(seen, inside);
}

TEST(SubCallback, UntypedFormsRunForEveryDelivery) {
    const CTopic topic = Dispatcher::set_of(Item("K", "V"), Item("_AgentName", "me"));
    // Counts runs of `none` (twice) and `both` (once), which gives the 3 expected at the end; the
    // other two handlers leave it alone.
    int calls = 0;
    CTopic gotTopic;
    const CVxParam* gotParam = nullptr;
    boost::function<void()> none = [&] { ++calls; };
    boost::function<void(const CVxParam&)> whole = [&](const CVxParam& p) { gotParam = &p; };
    boost::function<void(const CTopic&)> topicOnly = [&](const CTopic& t) { gotTopic = t; };
    boost::function<void(const CTopic&, const CVxParam&)> both = [&](const CTopic& t, const CVxParam& p) {
        gotTopic = t;
        gotParam = &p;
        ++calls;
    };
    CVxParam empty, record(Record{1});
    // An empty payload is enough for a handler that names no value type, whereas the typed
    // handlers above refuse it.
    EXPECT_TRUE(Deliver(none, empty));
    EXPECT_TRUE(Deliver(none, record));
    EXPECT_TRUE(Deliver(whole, record));
    EXPECT_EQ(gotParam, &record);
    EXPECT_TRUE(Deliver(topicOnly, empty, topic));
    EXPECT_EQ(gotTopic, topic);
    // Cleared so that the next comparison proves `both` set the topic, rather than finding what
    // `topicOnly` left.
    gotTopic = CTopic();
    EXPECT_TRUE(Deliver(both, empty, topic));
    EXPECT_EQ(gotTopic, topic);
    EXPECT_EQ(gotParam, &empty);
    EXPECT_EQ(calls, 3);
}

TEST(SubCallback, TupleFormsTryDeclaredTypesThenPlainTypes) {
    std::vector<std::string> seen;
    boost::function<void(const std::string&, const std::string&)> f = [&](const std::string& a, const std::string& b) {
        seen.push_back(a + "|" + b);
    };
    const std::string x = "x", y = "y";
    // The first try: a tuple whose elements are the handler's parameter types as declared,
    // references included.
    EXPECT_TRUE(Deliver(f, CVxParam(boost::tuples::tuple<const std::string&, const std::string&>(x, y))));
    // The second try: the same types with const and reference taken off, so a sender may also post
    // a tuple that owns its strings.
    EXPECT_TRUE(Deliver(f, CVxParam(boost::tuples::tuple<std::string, std::string>("a", "b"))));
    // One element of another type refuses the whole tuple, and a lone string isn't taken as part
    // of one.
    EXPECT_FALSE(Deliver(f, CVxParam(boost::tuples::tuple<std::string, int>("a", 1))));
    EXPECT_FALSE(Deliver(f, CVxParam(std::string("single"))));
    // Non-const references match neither the declared const references nor the plain strings. The
    // two entries used here exist because of the two accepted deliveries above, so this line has
    // to come after them.
    EXPECT_FALSE(Deliver(f, CVxParam(boost::tuples::tuple<std::string&, std::string&>(seen[0], seen[1]))));
    EXPECT_EQ(seen, (std::vector<std::string>{"x|y", "a|b"}));
}

TEST(SubCallback, OutParametersReachTheSender) {
    // A sender receives results through pointers and through a tuple of references.
    long result = 0;
    // The payload is the pointer itself, so the handler writes straight into the sender's
    // variable, which must still exist when the delivery runs.
    boost::function<void(long*)> f = [](long* out) { *out = 99; };
    EXPECT_TRUE(Deliver(f, CVxParam(&result)));
    EXPECT_EQ(result, 99);

    std::string name;
    bool ok = false;
    boost::function<void(const std::string&, std::string&, bool*)> g = [](const std::string& in, std::string& out,
                                                                          bool* flag) {
        out = in + "!";
        *flag = true;
    };
    const std::string in = "hi";
    // The references in the tuple bind to the sender's `in` and `name`, so "hi" comes back as
    // "hi!" in `name`. A tuple of plain strings would carry a copy of `name`, and the sender would
    // see no result.
    EXPECT_TRUE(Deliver(g, CVxParam(boost::tuples::tuple<const std::string&, std::string&, bool*>(in, name, &ok))));
    EXPECT_EQ(name, "hi!");
    EXPECT_TRUE(ok);
}

TEST(SubCallback, LeadingTopicIsTheDeliveryTopic) {
    const CTopic topic = Dispatcher::set_of(Item("CORE", "Order"), Item("_AgentName", "core"));
    std::string agent;
    int volume = 0;
    // A first parameter of type CTopic is filled from the delivery, and only the parameters after
    // it are matched with the payload: one as a single value, several as a tuple.
    boost::function<void(const CTopic&, const Record&)> one = [&](const CTopic& t, const Record& r) {
        agent = t.GetAgentName();
        volume = r.volume;
    };
    EXPECT_TRUE(Deliver(one, CVxParam(Record{3}), topic));
    EXPECT_EQ(agent, "core");
    EXPECT_EQ(volume, 3);
    // The leading topic doesn't loosen the match: an int is still no Record.
    EXPECT_FALSE(Deliver(one, CVxParam(3), topic));

    boost::function<void(const CTopic&, const std::string&, int)> two = [&](const CTopic& t, const std::string& s,
                                                                            int v) {
        agent = t.GetAgentName() + s;
        volume = v;
    };
    // Two parameters remain after the topic, so the payload is a pair: "core" from the topic and
    // "+" from the tuple make "core+".
    EXPECT_TRUE(Deliver(two, CVxParam(boost::tuples::tuple<std::string, int>("+", 8)), topic));
    EXPECT_EQ(agent, "core+");
    EXPECT_EQ(volume, 8);

    // A topic that is not the first parameter is an ordinary value of the tuple.
    CTopic carried;
    boost::function<void(const std::string&, const CTopic&)> later = [&](const std::string&, const CTopic& t) {
        carried = t;
    };
    const CTopic inner(Item("inner", "v"));
    // Two topics are in play: the delivery's, which this handler doesn't ask for, and `inner` in
    // the payload, which is the one it must get.
    EXPECT_TRUE(Deliver(later, CVxParam(boost::tuples::tuple<std::string, CTopic>("s", inner)), topic));
    EXPECT_EQ(carried, inner);
}

// A function of no parameters accepts an empty payload, so the refusal here comes from the
// function being empty. Calling an empty boost::function would throw; the wrapper returns false
// instead.
TEST(SubCallback, EmptyFunctionIsNotCalled) { EXPECT_FALSE(Deliver(boost::function<void()>(), CVxParam())); }
