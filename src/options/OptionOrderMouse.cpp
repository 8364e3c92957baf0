// The mouse fast-order page's bindings.
#include "options/OptionOrderMouse.h"

#include "options/DataExchange.h"

namespace Option {

void COptionOrderMouse::InitPage() {
    AddOption(DDX_Combo, &CConfig::m_MouseQuoteSingleAction, 1247, "鼠标单击报价表或报价块动作");
    AddOption(DDX_Combo, &CConfig::m_MouseQuoteDoubleAction, 1248, "鼠标双击报价表或报价块动作");
    AddOption(DDX_Radio, &CConfig::m_MouseQuoteActionDirectionSelect, 1170);
    AddOption(DDX_Bool, &CConfig::m_AllowCtrlChangeDirection, 1108, "◆按住ctrl键点击可以临时转换同向反向");
    AddOption(DDX_Bool, &CConfig::m_QuoteAlwaysOpen, 1309, "◆点击报价总是发出开仓单或填开仓单");
    AddOption(DDX_Bool, &CConfig::m_QuoteUseClickedVolume, 1311,
              "◆点击买卖量时使用对应数量填单或下单，当量超过最大下单量时使用最大下单量");
    AddOption(DDX_Combo, &CConfig::m_MousePositionSingleAction, 1249, "鼠标单击持仓动作");
    AddOption(DDX_Combo, &CConfig::m_MousePositionDoubleAction, 1250, "鼠标双击持仓动作");
    AddOption(DDX_Int, &CConfig::m_MousePriceAdjust, 1310, "◆调整指定价位后填单或发出委托单");
}

}  // namespace Option
