// The cancel and modify page's bindings.
#include "options/OptionOrderActionGeneral.h"

#include "options/DataExchange.h"

namespace Option {

void COptionOrderActionGeneral::InitPage() {
    AddOption(DDX_Bool, &CConfig::m_bMouseCancelOrder, 1178, "◆通过在未成交单上双击进行撤单 ");
    AddOption(DDX_Bool, &CConfig::m_bConfirmBeforeCancel, 1112, "◆鼠标双击撤单不会弹出确认提示，容易造成误操作，慎用！ ");
    AddOption(DDX_Bool, &CConfig::m_bHideCancelButton, 1269,
              "◆隐藏未成交单列表右侧的撤单按钮后，您还可以通过双击或右键菜单撤单 ");
    AddOption(DDX_Bool, &CConfig::m_bModifyOrder, 1113, "◆用鼠标点击未成交单的手数或价格，就可以进行修改");
    AddOption(DDX_Bool, &CConfig::m_bConfirmBeforeModify, 1116, "◆改单不会弹出确认提示，容易造成误操作，慎用！ ");
}

}  // namespace Option
