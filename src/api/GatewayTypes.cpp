// The gateway's own value types.
#include "api/GatewayTypes.h"

namespace VxDataType {

const CVxTextMap& CVxEnumDisconnectedReason::GetTextMap() {
    static const CVxTextMap map;
    return map;
}

}  // namespace VxDataType
