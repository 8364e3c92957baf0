// The price and volume questions of an order.
#include "orderentry/OrderQuestions.h"

#include "core/VxCore.h"
#include "orderentry/OrderEntryShell.h"
#include "settings/Config.h"

using namespace VxDataType;

namespace OrderEntry {

namespace {

Answer Ask(Platform::HWND owner, const std::string& text, const std::string& title) {
    return Shell().AskToGoOn(owner, text, title) ? Answer::GoOn : Answer::Stop;
}

}  // namespace

Answer AskPriceLimit(Platform::HWND owner, CVxCore* core, const CVxTypeInstrumentID& instrument,
                     const CVxDescriptorPrice& price) {
    const CConfig& config = CConfig::GetInstance();
    if (config.m_PriceLimit == 0 || price.kind != CVxDescriptorPrice::DescType::Limit || !core) return Answer::NotAsked;
    const CVxStructQuote* quote = core->GetQuote(instrument);
    if (!quote) return Answer::NotAsked;
    const double tick = quote->Instrument ? quote->Instrument->PriceTick.value : 0.0;
    const double delta = config.m_PriceLimit * tick;
    const double lower = quote->LastPrice.value - delta, upper = quote->LastPrice.value + delta;
    // The edges themselves pass.
    if (price.price.value >= lower - 1e-9 && price.price.value <= upper + 1e-9) return Answer::NotAsked;
    return Ask(owner, "您的下单价格超过限制，是否继续下单？", "价格限制");
}

Answer AskVolumeLimit(Platform::HWND owner, CVxCore* core, const CVxTypeInstrumentID& instrument,
                      const CVxDescriptorVolume& volume) {
    const CConfig& config = CConfig::GetInstance();
    if (!config.m_VolumeLimit.IsValid() || config.m_VolumeLimit.IsZero() || !core) return Answer::NotAsked;
    CVxDescriptorVolume resolved = volume;
    if (!core->ResolveVolumeDescriptor(resolved, instrument) || !(resolved.volume.value > config.m_VolumeLimit.value + 1e-9))
        return Answer::NotAsked;
    return Ask(owner, "您的下单手数超过限制，是否继续下单？", "手数限制");
}

}  // namespace OrderEntry
