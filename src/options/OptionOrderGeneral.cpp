// The general order page: bindings, the common volumes, the split volume's lower bound,
// the one-key clear key and its close-order price.
#include "options/OptionOrderGeneral.h"

#include "platform/ui/Controls.h"

namespace Option {

using namespace Platform;

namespace {
constexpr int kFirstVolumeEdit = 2001;
constexpr int kCommonVolumes = 9;
}  // namespace

void COptionOrderGeneral::InitPage() {
    CComboBox prices(GetDlgItem(1364));
    for (const char* text : {"市价", "买卖价", "最新价"}) prices.AddString(text);
    for (int i = 0; i < kCommonVolumes; ++i) CEdit(GetDlgItem(kFirstVolumeEdit + i)).LimitText(3);
    AddOption(DDX_Bool, &CConfig::m_InputInstrumentByMouse, 1182,
              "◆鼠标焦点在【代码输入框】时，显示代码输入软键盘，可以用鼠标选择合约代码");
    AddOption(DDX_Bool, &CConfig::m_InputInstrumentByShortName, 1183, "◆比如：玉米可以输入ym回车");
    AddOption(DDX_Bool, &CConfig::m_InputPriceByMouse, 1184, "◆鼠标焦点在【价格输入框】时，显示价格输入软键盘，可以用鼠标输入价格");
    AddOption(DDX_Bool, &CConfig::m_bPriceInputPlus, 1100, "◆输入价格时, 只用输入最后几位, 且不用输入小数点");
    AddOption(DDX_Bool, &CConfig::m_InputVolumeByMouse, 1105, "◆鼠标焦点在【手数输入框】时，显示手数输入软键盘，可以用鼠标输入手数");
    AddOption(DDX_Bool, &CConfig::m_SimMarketPrice, 1104, "◆不支持市价的品种用涨跌停限价模拟。");
    AddOption(DDX_Bool, &CConfig::m_LocalConditionOrder, 1107, "◆本地条件单无数量限制，支持本地修改，但退出软件后会失效；网络断线时等候，连接恢复后发出。");
    AddOption(DDX_TypedText, &CConfig::m_VolumeSplit, 1325,
              "◆当下一笔大委托单时按指定手数拆分委托，上期所每笔委托单手数最大为500，需配合自动开平使用，最少设置为10手，0为不拆分。");
    AddTip(1368, "◆按指定的快捷键后，立即先撤销当前所有未成交的平仓挂单，再根据当前所有持仓，发出对应的平仓单，平仓量为所有持仓量，请谨慎使用！");
    CEdit(GetDlgItem(1325)).LimitText(4);
    m_CleanKey.Attach(GetDlgItem(1368), false, false);
    CUpDownCtrl upDown(GetDlgItem(1323));
    upDown.SetBuddy(GetDlgItem(1901));
    upDown.SetRange32(0, 30);
    CEdit(GetDlgItem(1901)).LimitText(2);
    AddTip(1364, "注意：平仓单报单价与自动止损报单价一致！");
    AddTip(1901, "注意：平仓单报单价与自动止损报单价一致！");
}

void COptionOrderGeneral::OnLoad(CConfig& config) {
    config.m_DefaultVolumes.resize(kCommonVolumes, 0);
    for (int i = 0; i < kCommonVolumes; ++i) {
        Platform::SetDlgItemInt(m_hWnd, kFirstVolumeEdit + i, config.m_DefaultVolumes[static_cast<std::size_t>(i)], TRUE);
    }
    m_ClosePrice.Load(m_hWnd, config.m_StopLossOrderPrice);
    m_CleanKey.SetKey(config.m_CleanAllPositionsKey);
}

void COptionOrderGeneral::OnSave(CConfig& config) {
    config.m_DefaultVolumes.clear();
    for (int i = 0; i < kCommonVolumes; ++i) {
        config.m_DefaultVolumes.push_back(Platform::GetDlgItemInt(m_hWnd, kFirstVolumeEdit + i, nullptr, TRUE));
    }
    double& split = config.m_VolumeSplit.value;
    if (!config.m_VolumeSplit.IsZero() && split < 10) split = 10;
    config.m_CleanAllPositionsKey = m_CleanKey.GetKey();
    m_ClosePrice.Save(m_hWnd, config.m_StopLossOrderPrice);
}

LRESULT COptionOrderGeneral::OnPriceKind(WORD, WORD, HWND, BOOL&) {
    m_ClosePrice.UpdateVisibility(m_hWnd);
    return 0;
}

}  // namespace Option
