// What the input controls ask the trading core, synchronously through the dispatcher:
// an instrument record, a quote, the instrument list. Each answer is borrowed from the
// core and valid until the core changes its lists; null when the core has none (or no
// core answers).
#pragma once

#include "datatype/VxList.h"
#include "datatype/VxMarket.h"

namespace Dispatcher {
class CDispatcherAgent;
}

namespace Skin {

using CVxInstrumentList = VxDataType::CVxList<VxDataType::CVxStructInstrument, VxDataType::CVxTypeInstrumentID,
                                              &VxDataType::CVxStructInstrument::GetKey>;

// ("CORE_DATA", "GetInstrumentPtr").
const VxDataType::CVxStructInstrument* QueryInstrument(Dispatcher::CDispatcherAgent& agent,
                                                       const VxDataType::CVxTypeInstrumentID& id);
// ("CORE_DATA", "GetQuotePtr").
const VxDataType::CVxStructQuote* QueryQuote(Dispatcher::CDispatcherAgent& agent,
                                             const VxDataType::CVxTypeInstrumentID& id);
// ("CORE_DATA", "GetInstruemntListPtr").
const CVxInstrumentList* QueryInstrumentList(Dispatcher::CDispatcherAgent& agent);

}  // namespace Skin
