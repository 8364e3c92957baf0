// A stand-in for the trading core's data services, answering the input controls' sends
// with the same signatures as the core: the instrument list, instrument records and
// quotes.
#pragma once

#include <boost/function.hpp>
#include <climits>
#include <map>

#include "dispatcher/DispatcherAgent.h"
#include "skin/CoreQueries.h"

namespace SkinTest {

// Answers three CORE_DATA topics from two containers that the tests fill. The constructor
// subscribes the handlers on agent_, and Add fills the containers they read, so records added
// later are found too. The handlers hand out addresses of the stored data and capture this, so the
// object must stay in place and outlive whoever uses those pointers.
class FakeCore {
public:
    using Instrument = VxDataType::CVxStructInstrument;
    using Quote = VxDataType::CVxStructQuote;
    using InstrumentID = VxDataType::CVxTypeInstrumentID;

    FakeCore() {
        agent_.Subscribe(Service("GetInstruemntListPtr"), boost::function<void(const Skin::CVxInstrumentList**)>(
                                                              [this](const Skin::CVxInstrumentList** out) {
                                                                  // A null out pointer is tolerated: the request is
                                                                  // then simply left unanswered.
                                                                  if (out) *out = &instruments;
                                                              }));
        agent_.Subscribe(Service("GetInstrumentPtr"), boost::function<void(const InstrumentID&, const Instrument**)>(
                                                          [this](const InstrumentID& id, const Instrument** out) {
                                                              auto it = instruments.find(id);
                                                              // An unknown id writes null to the caller's pointer,
                                                              // so an old value there cannot pass for a result.
                                                              if (out) *out = it == instruments.end() ? nullptr : &it->second;
                                                          }));
        agent_.Subscribe(Service("GetQuotePtr"), boost::function<void(const InstrumentID&, const Quote**)>(
                                                     [this](const InstrumentID& id, const Quote** out) {
                                                         // find is used because operator[] would add an empty
                                                         // quote for an unknown id.
                                                         auto it = quotes.find(id);
                                                         if (out) *out = it == quotes.end() ? nullptr : &it->second;
                                                     }));
    }

    // An instrument with its tick and, when volume >= 0, a quote with that day volume.
    void Add(const std::string& id, const std::string& product, const std::string& name, double tick = 1.0,
             double volume = -1, int productClass = VxDataType::CVxEnumProductClass::Futures) {
        Instrument record;
        record.InstrumentID = id;
        record.ProductID = product;
        record.InstrumentName = name;
        record.ProductClass = productClass;
        record.PriceTick = VxDataType::CVxTypePrice(tick);
        record.Normalize();
        // Set again after Normalize so that the stored tick is exactly the argument, such as 0.2
        // for IF1205, whatever Normalize did to it.
        record.PriceTick.value = tick;
        instruments.Set(record);
        // Zero still makes a quote. With the default of -1 there is none, and GetQuotePtr answers
        // null for that id.
        if (volume >= 0) {
            Quote quote;
            quote.InstrumentID = id;
            quote.Volume = VxDataType::CVxTypeVolume(volume);
            quotes[InstrumentID(id)] = quote;
        }
    }

    // Public because tests also pass the list straight to the matching function and look up
    // volumes in quotes.
    Skin::CVxInstrumentList instruments;
    std::map<InstrumentID, Quote> quotes;

private:
    static Dispatcher::CTopic Service(const char* name) {
        return Dispatcher::CTopic(Dispatcher::Item("CORE_DATA", name, INT_MIN));
    }
    // Declared after the containers, so it is destroyed before the data its handlers read.
    Dispatcher::CDispatcherAgentWindow agent_{"CVxCore"};
};

}  // namespace SkinTest
