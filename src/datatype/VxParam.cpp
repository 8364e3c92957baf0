// The parameter-cast error.
#include "datatype/VxParam.h"

namespace VxDataType {

const char* bad_param_cast::what() const noexcept {
    return "bad_param_cast: failed conversion using bad_param_cast";
}

}  // namespace VxDataType
