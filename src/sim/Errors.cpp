// GBK error blocks.
#include "sim/Errors.h"

#include "sim/FieldText.h"

namespace Sim {

TradeApi::CThostFtdcRspInfoField RspInfo(const ErrorCode& error) {
    TradeApi::CThostFtdcRspInfoField info{};
    info.ErrorID = error.id;
    SetUtf8(info.ErrorMsg, error.text);
    return info;
}

}  // namespace Sim
