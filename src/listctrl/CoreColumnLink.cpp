// The core side of the cancel-lock and cancel-count columns.
#include "listctrl/CoreColumnLink.h"

#include "core/VxCore.h"
#include "listctrl/columns/CoreColumns.h"

void InstallCoreColumnLink() {
    CCoreColumnLink link;
    link.FindOrder = [](VxDataType::CVxOrderUniqueID id) -> VxDataType::CVxStructOrder* {
        // HasInstance is asked on every call, not once at installation, so the columns follow a
        // core that appears later. Without one, the lookup gives null.
        return CVxCore::HasInstance() ? CVxCore::GetInstance().FindOrder(id) : nullptr;
    };
    link.CancelCount = [](const VxDataType::CVxTypeInstrumentID& id) {
        // No core counts as no cancels.
        return CVxCore::HasInstance() ? CVxCore::GetInstance().CancelCount(id) : 0;
    };
    SetCoreColumnLink(std::move(link));
}
