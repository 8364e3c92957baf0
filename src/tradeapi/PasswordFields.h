// The passwords a password change carries (the old one and the new one), overwritten in a
// way the compiler keeps: said once, in the request, and wiped wherever else they land
// (an answer that would say them back, a copy made of it).
#pragma once

#include <string.h>

#include "tradeapi/TradeApiStruct.h"

namespace TradeApi {

template <class Field>
void WipePasswords(Field& field) {
    ::explicit_bzero(field.OldPassword, sizeof field.OldPassword);
    ::explicit_bzero(field.NewPassword, sizeof field.NewPassword);
}

}  // namespace TradeApi
