// The risk management page's bindings and edit limits.
#include "options/OptionRisk.h"

#include <utility>

#include "options/DataExchange.h"
#include "platform/ui/Controls.h"

namespace Option {

void COptionRisk::InitPage() {
    AddOption(DDX_TypedText, &CConfig::m_VolumeLimit, 5405, "◆单笔下单手数限制，0为不限制");
    AddOption(DDX_Int, &CConfig::m_PriceLimit, 5406, "◆在下单板下限价单时，当报单价格低于或高于最新价的指定点价位，0为不限制");
    AddOption(DDX_Int, &CConfig::m_PriceBidAskRangeLimit, 1329, "◆键盘或鼠标快速下单时，买卖价差不能大于指定价位差，0为不限制");
    AddOption(DDX_Radio, &CConfig::m_ClearOrderPanelSelector, 1209, "◆下单后清空下单板");
    AddOption(DDX_Int, &CConfig::m_MaxOpenVolume, 1902, "◆开仓时如果总开仓量将超过指定数量，则开仓失败，0为不限制");
    AddOption(DDX_Int, &CConfig::m_MaxOpenCount, 1903, "◆当开仓次数超过指定笔数时，开仓将失败，0为不限制");
    AddOption(DDX_Int, &CConfig::m_MaxCancelCount, 1904, "◆当撤单次数将超过指定笔数时，则提示用户，0为不限制");
    AddOption(DDX_Bool, &CConfig::m_OpenLimitCFFEXOnly, 1284, "◆开仓及撤单限制仅对中金所合约有效，取消选择将对所有品种有效");
    AddOption(DDX_TypedText, &CConfig::m_LossPercentLimit, 1905,
              "◆当动态权益减少金额达到静态权益的指定百分比时，开仓将失败，0为不限制");
    AddOption(DDX_TypedText, &CConfig::m_RiskLimit, 1906, "◆保证金占用率(风险度)将超过动态指定百分比时，开仓将失败，0为不限制");
    static const std::pair<int, int> kLimits[] = {{5405, 3}, {5406, 3}, {1329, 3}, {1902, 5},
                                                  {1903, 5}, {1904, 5}, {1905, 4}, {1906, 4}};
    for (const auto& [id, limit] : kLimits) Platform::CEdit(GetDlgItem(id)).LimitText(limit);
}

}  // namespace Option
