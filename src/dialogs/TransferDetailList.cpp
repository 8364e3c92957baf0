// The transfer list's columns.
#include "dialogs/TransferDetailList.h"

using VxDataType::CVxStructTransferDetail;

CVxListCtrlTransferDetail::CVxListCtrlTransferDetail() : CVxListCtrl("ListCtrlTransferMoney") {}

bool CVxListCtrlTransferDetail::Attach(Platform::HWND placeholder) {
    if (!SubclassWindow(placeholder) || !Initialize()) return false;
    // No column has an in-place editor: the list only shows what the broker reported.
    AddColumn("期货流水号", &CVxStructTransferDetail::FutureSerial, 40);
    AddColumn("银行账号", &CVxStructTransferDetail::BankAccount, 90);
    AddColumn("交易类型", &CVxStructTransferDetail::TradeCode, 60);
    AddColumn("发生金额", &CVxStructTransferDetail::TradeAmount, 65, ListCtrl::ITEM_FORMAT_NONE,
              ListCtrl::ITEM_FLAGS_RIGHT);
    AddColumn("交易时间", &CVxStructTransferDetail::TradeDateTime, 90);
    AddColumn("信息", &CVxStructTransferDetail::ErrorMsg, 90);
    FitColumns();
    return true;
}

void CVxListCtrlTransferDetail::FitColumns() {
    for (int position = 0; position < GetColumnCount(); ++position) {
        const int made = GetColumnWidth(position);
        AutoSizeColumn(position);
        if (GetColumnWidth(position) < made) SetColumnWidth(position, made);
    }
}
