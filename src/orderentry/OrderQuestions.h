// The questions an order of the trader's is asked before anything of it goes, whether it
// was typed in an order panel or made by a modification in the order lists: a limit price
// farther from the last price than 价格限制 ticks, more lots than 单笔下单手数限制. Each is
// asked through the order entry's shell.
#pragma once

#include "datatype/VxOrder.h"
#include "platform/MessageCore.h"

class CVxCore;

namespace OrderEntry {

enum class Answer { NotAsked, GoOn, Stop };

Answer AskPriceLimit(Platform::HWND owner, CVxCore* core, const VxDataType::CVxTypeInstrumentID& instrument,
                     const VxDataType::CVxDescriptorPrice& price);
Answer AskVolumeLimit(Platform::HWND owner, CVxCore* core, const VxDataType::CVxTypeInstrumentID& instrument,
                      const VxDataType::CVxDescriptorVolume& volume);

}  // namespace OrderEntry
