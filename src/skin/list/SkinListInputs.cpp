// The in-list price and volume inputs: the price input and the volume input controls
// made as windows of their own over a format-9 cell. Each edit makes a fresh control
// (the previous one and its window go first), without the price input's market-price
// choice and without the inner client edge.
#include <memory>

#include "skin/PriceInput.h"
#include "skin/VolumeInput.h"
#include "skin/list/ListCellInput.h"

namespace Skin {

using namespace Platform;

namespace {

class CListPriceInput : public CListCellInput {
public:
    HWND Create(HWND list, const RECT& rc, std::function<VxDataType::CVxTypeInstrumentID()> instrument) override {
        m_input = std::make_unique<CControlPriceInput>();
        m_input->m_bNoMarketPrice = true;
        m_input->m_InstrumentSource = instrument;
        if (!m_input->Create(list, rc)) {
            m_input.reset();
            return 0;
        }
        CWindow(m_input->GetEditWindow()).ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
        return m_input->m_hWnd;
    }
    HWND GetWindow() const override { return m_input ? m_input->m_hWnd : 0; }
    void SetValue(double value, int decimals) override {
        if (m_input) m_input->SetPriceValue(VxDataType::CVxTypePrice(value, decimals, false));
    }
    std::string GetValueText() override { return m_input ? m_input->GetPrice().ToString() : std::string(); }

private:
    std::unique_ptr<CControlPriceInput> m_input;
};

class CListVolumeInput : public CListCellInput {
public:
    HWND Create(HWND list, const RECT& rc, std::function<VxDataType::CVxTypeInstrumentID()>) override {
        m_input = std::make_unique<CControlVolumeInput>();
        if (!m_input->Create(list, rc)) {
            m_input.reset();
            return 0;
        }
        m_input->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
        return m_input->m_hWnd;
    }
    HWND GetWindow() const override { return m_input ? m_input->m_hWnd : 0; }
    void SetValue(double value, int) override {
        if (m_input) m_input->SetVolume(VxDataType::CVxTypeVolume(value, 0, false));
    }
    std::string GetValueText() override { return m_input ? m_input->GetVolume().ToString() : std::string(); }

private:
    std::unique_ptr<CControlVolumeInput> m_input;
};

}  // namespace

std::unique_ptr<CListCellInput> MakeListPriceInput() { return std::make_unique<CListPriceInput>(); }
std::unique_ptr<CListCellInput> MakeListVolumeInput() { return std::make_unique<CListVolumeInput>(); }

}  // namespace Skin
