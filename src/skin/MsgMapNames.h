// The platform type and value names that the message-map macros (BEGIN_MSG_MAP,
// MESSAGE_HANDLER, NOTIFY_HANDLER, ...) write unqualified, for window classes declared
// outside namespace Platform.
#pragma once

#include "platform/ui/WinTypes.h"

using Platform::BOOL;
using Platform::FALSE;
using Platform::TRUE;
using Platform::UINT;
using Platform::UINT_PTR;
