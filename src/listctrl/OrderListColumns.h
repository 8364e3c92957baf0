// The editing properties the order panes pin on their order lists: "撤单锁定" as a check
// box, and, while orders may be modified in the list, "未成交手数" and "报单价格" with the
// volume and price inputs. A commit of those two cells modifies a working order, so only
// Enter or Tab commits them; any other end of the edit (a focus loss, a scroll, the
// wheel) drops the half-typed value.
#pragma once

#include "skin/list/ListTypes.h"

template <class OrderList>
void PinOrderListColumns(OrderList& list, bool modifyOrder) {
    using namespace ListCtrl;
    list.SetColumnFormat("撤单锁定", ITEM_FORMAT_CHECKBOX, ITEM_FLAGS_RIGHT);
    if (modifyOrder) {
        list.SetColumnFormat("未成交手数", ITEM_FORMAT_NUMERIC,
                             ITEM_FLAGS_VOLUME | ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_RIGHT | ITEM_FLAGS_COMMIT_ON_KEY);
        list.SetColumnFormat("报单价格", ITEM_FORMAT_NUMERIC,
                             ITEM_FLAGS_PRICE | ITEM_FLAGS_EDIT_FLOAT | ITEM_FLAGS_RIGHT | ITEM_FLAGS_COMMIT_ON_KEY);
    } else {
        list.SetColumnFormat("未成交手数", ITEM_FORMAT_NONE, ITEM_FLAGS_RIGHT);
        list.SetColumnFormat("报单价格", ITEM_FORMAT_NONE, ITEM_FLAGS_RIGHT);
    }
}
