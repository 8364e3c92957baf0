// Value types that only the gateway's answers carry.
#pragma once

#include "datatype/VxEnumBase.h"

namespace VxDataType {

// Why a front connection was lost: the API's reason number as the code (no texts).
class CVxEnumDisconnectedReason : public CVxEnumBase<CVxEnumDisconnectedReason> {
public:
    using CVxEnumBase::CVxEnumBase;
    static const CVxTextMap& GetTextMap();
};

}  // namespace VxDataType
