// The transfer dialog's list of bank-futures transfers: a read-only record list over the
// transfer record, one row per (trade date-time, futures serial, bank serial), with the
// columns serial, bank account, trade code, amount, date-time and message. Otherwise a
// list like every other: sorting by header clicks, CSV export, skin colours, gestures.
#pragma once

#include "datatype/VxMarket.h"
#include "listctrl/VxListCtrl.h"

class CVxListCtrlTransferDetail
    : public CVxListCtrl<VxDataType::CVxStructTransferDetail, 0, VxDataType::CVxStructTransferDetail::Key,
                         &VxDataType::CVxStructTransferDetail::GetKey> {
public:
    // The list's agent is "ListCtrlTransferMoney".
    CVxListCtrlTransferDetail();

    // Takes over the dialog's placeholder control as a skinned list and adds the columns;
    // false when the placeholder cannot be taken.
    bool Attach(Platform::HWND placeholder);
    // Widens every column that cuts its title or one of its cells (never narrower than it
    // was made): the titles and the transfers read whole.
    void FitColumns();
};
