// The standard order panel (template 3300): radio buttons for direction and offset, a
// hedge box, the quote figures as clickable labels that fill the price (marked under them
// when the contract is no longer traded), the largest orderable volume, the volume
// multiple and the CFFEX counters.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "orderentry/ViewInsertOrderBase.h"
#include "skin/SkinDialog.h"
#include "skin/VxStatic.h"

class CViewInsertOrderStand : public Skin::CSkinDialog<CViewInsertOrderStand>, public CViewInsertOrderBase {
public:
    enum { IDD = 3300 };

    explicit CViewInsertOrderStand(const std::string& paneName = "标准下单板");

    BEGIN_MSG_MAP(CViewInsertOrderStand)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(WM_LABEL_CLICKED, OnLabelClicked)
        COMMAND_RANGE_HANDLER(3310, 3311, OnDirectionClicked)
        COMMAND_RANGE_HANDLER(3312, 3314, OnOffsetClicked)
        COMMAND_HANDLER(3318, Platform::BN_CLICKED, OnHedgeClicked)
        {
            if (ProcessPanelMessage(uMsg, wParam, lParam, lResult)) return TRUE;
        }
    END_MSG_MAP()

    // The panel's overrides.
    void ShowPreview(int previewShowCommand, int offsetShowCommand) override;
    void SetDirection(VxDataType::CVxEnumDirection direction) override;
    void ShowOffsetFlag(VxDataType::CVxEnumOffsetFlag offset) override;
    void ShowQuote(const VxDataType::CVxStructQuote& quote) override;
    VxDataType::CVxEnumDirection GetDirection() override;
    VxDataType::CVxEnumOffsetFlag GetShownOffsetFlag() override;
    void OnPanelChanged() override;
    void UpdateCFFEXStat(VxDataType::CVxTypeVolume openVolume, int openCount, int cancelCount) override;
    void SetVolumeMultiple(const VxDataType::CVxTypeVolumeMultiple& multiple) override;

    // The skinned dialog's hooks: keys to the keyboard flow, settings to the subscriptions.
    bool OnKeyDown(Platform::UINT virtualKey) override { return OnKey(static_cast<int>(virtualKey)); }
    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, Platform::BOOL&);
    Platform::LRESULT OnLabelClicked(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnDirectionClicked(Platform::WORD code, Platform::WORD, Platform::HWND, Platform::BOOL& handled);
    Platform::LRESULT OnOffsetClicked(Platform::WORD code, Platform::WORD, Platform::HWND, Platform::BOOL& handled);
    Platform::LRESULT OnHedgeClicked(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);

    Platform::POINT m_OrderButtonOrigin{};
    Platform::POINT m_OffsetOrigin{};
    // Upper limit, ask 1, bid 1 and lower limit price: clickable labels.
    std::array<std::unique_ptr<CVxStatic>, 4> m_QuoteLabels;
    // 开仓, 平今 and 平仓.
    std::array<Platform::HWND, 3> m_OffsetButtons{};
    // The largest orderable volume as the label shows it; none before the first.
    std::optional<std::string> m_MaxVolumeShown;
};
