// The order panel's two ways out: the order button (the six values, the price-band and
// volume questions, "MakeOrderByPanel", then focus and preview) and the parked or
// conditional order (checked by the order service, completed by the conditional-order
// dialog, handed to the parked-orders pane).
#include <boost/tuple/tuple.hpp>

#include "orderentry/DialogOrderCondition.h"
#include "orderentry/OrderEntryShell.h"
#include "orderentry/OrderPanelCore.h"
#include "orderentry/OrderQuestions.h"
#include "orderentry/OrderTopics.h"
#include "orderentry/ViewInsertOrderBase.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"

using namespace VxDataType;
using namespace Platform;
using Dispatcher::CTopic;

void CViewInsertOrderBase::OnOrderButton() {
    const CConfig& config = CConfig::GetInstance();
    const CVxDescriptorPrice stored = m_PriceDescriptor;
    CVxTypeInstrumentID instrument = m_InstrumentInput.GetInstrumentID();
    // The order uses the price shown; a followed or named price kind stays in the input.
    const CVxDescriptorPrice price = m_PriceInput.GetPriceDescriptor();
    if (stored.kind != CVxDescriptorPrice::DescType::Limit) ShowPriceInInput(stored);
    else m_PriceDescriptor = price;
    // After an order the number shown is what the next order uses.
    const CVxDescriptorVolume volume = CurrentVolumeDescriptor();
    m_VolumeDescriptor.kind = CVxDescriptorVolume::DescType::Given;
    m_VolumeDescriptor.fixed = true;

    CVxCore* core = OrderPanel::Core();
    const OrderEntry::Answer priceAnswer = OrderEntry::AskPriceLimit(PanelWindow(), core, instrument, price);
    if (priceAnswer == OrderEntry::Answer::Stop) return;
    const OrderEntry::Answer volumeAnswer = OrderEntry::AskVolumeLimit(PanelWindow(), core, instrument, volume);
    if (volumeAnswer == OrderEntry::Answer::Stop) return;
    const bool asked = priceAnswer == OrderEntry::Answer::GoOn || volumeAnswer == OrderEntry::Answer::GoOn;

    const CVxEnumHedgeFlag hedge = GetHedgeFlag();
    const CVxEnumOffsetFlag offset = GetOffsetFlag();
    const CVxEnumDirection direction = GetDirection();
    // Only a question's message loop could have let the instrument shown change.
    if (asked) instrument = m_InstrumentInput.GetInstrumentID();
    Agent().Send(CTopic(Dispatcher::Item(OrderTopics::kOrderAction, OrderTopics::kMakeOrderByPanel,
                                         OrderTopics::kServiceInt)),
                 CVxParam(boost::tuple<const CVxTypeInstrumentID&, CVxEnumDirection, CVxEnumOffsetFlag,
                                       const CVxDescriptorPrice&, const CVxDescriptorVolume&, CVxEnumHedgeFlag>(
                     instrument, direction, offset, price, volume, hedge)));

    const bool toQuotes = config.m_bEnableOrderFastkey && config.m_ReturnToQuoteListAfterMakeOrder;
    if (!toQuotes || !OrderEntry::Shell().ActivateQuoteTable()) FocusStep(0, 1);
    RefreshOffsetFlag();
    OnPanelChanged();
}

void CViewInsertOrderBase::OnParkedButton() {
    const CConfig& config = CConfig::GetInstance();
    const CVxEnumOffsetFlag offset = GetShownOffsetFlag();
    if (offset == CVxEnumOffsetFlag::Auto) {
        if (!config.m_LocalConditionOrder) {
            PostErrorBox("您现在使用的是服务器条件单，\n只有本地条件单才能在自动开平状态下使用。\n"
                         "设置请见选项-选项设置-下单常规-勾选本地条件单");
            return;
        }
        if (!OrderEntry::Shell().AskToGoOn(
                PanelWindow(), "您将在预埋/条件单中使用自动开平，\n发出委托单时没有反向持仓则会进行开仓。\n请谨慎使用！是否继续？",
                "警告")) {
            return;
        }
    }
    CVxStructOrder order;
    order.InstrumentID = m_InstrumentInput.GetInstrumentID();
    order.Direction = GetDirection();
    order.Offset = offset;
    // The price input keeps what it built: a followed price is fixed from now on.
    order.Price = m_PriceInput.GetPriceDescriptor();
    m_PriceDescriptor = order.Price;
    order.Volume = CurrentVolumeDescriptor();
    order.Volume.kind = CVxDescriptorVolume::DescType::Given;
    order.Volume.fixed = true;
    order.HedgeFlag = GetHedgeFlag();
    const CVxStructInstrument* record = CoreInstrument(order.InstrumentID);
    if (!record) {
        PostErrorBox("您输入的合约代码有误");
        return;
    }
    order.ExchangeID = record->ExchangeID;
    // Sent later by the terminal: a volume above the exchange's largest goes in pieces then.
    PreparePack(order.InstrumentID, order.Direction, order.Offset, order.Price, order.Volume, order.HedgeFlag, false);
    if (!m_ActionPack.m_ErrorText.empty()) {
        PostErrorBox(m_ActionPack.m_ErrorText);
        return;
    }
    CDialogOrderCondition dialog(&order);
    if (dialog.DoModal(GetActiveWindow()) == IDOK) OrderEntry::Shell().AddParkedOrder(order);
}
