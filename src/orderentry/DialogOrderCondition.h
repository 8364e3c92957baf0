// The conditional-order dialog (template 281, "设置触发条件"): the trader chooses how the
// order built on an order panel waits: parked and sent by hand, parked and sent when the
// exchange trades again, or sent when a quote price crosses a trigger price. On OK the
// order record is completed in place (kind, parked state, a fresh unique id, the time,
// the condition); the dialog never sends anything.
#pragma once

#include "datatype/VxOrder.h"
#include "platform/ui/DialogResize.h"
#include "skin/PriceInput.h"
#include "skin/SkinDialog.h"

class CDialogOrderCondition : public Skin::CSkinDialog<CDialogOrderCondition> {
public:
    enum { IDD = 281 };
    enum : int {
        IDC_PARKED = 1278, IDC_PARKED_STATUS = 1279, IDC_CONDITION = 1280,
        IDC_SELECTOR = 1249, IDC_COMPARE = 1250, IDC_TRIGGER = 1251,
        IDC_WHEN = 1318, IDC_THEN = 1319, IDC_SUMMARY = 4220,
    };

    explicit CDialogOrderCondition(VxDataType::CVxStructOrder* order);

    BEGIN_MSG_MAP(CDialogOrderCondition)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        COMMAND_RANGE_HANDLER(IDC_PARKED, IDC_CONDITION, OnChoiceClicked)
    END_MSG_MAP()

    // The trigger price field takes every key: Tab and Shift+Tab move on from it as from
    // any control, and Enter there submits the dialog as Enter does elsewhere.
    bool OnKeyDown(Platform::UINT virtualKey) override;
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    // Leaving with the condition chosen asks first: the order the trader set up would not
    // exist, so the question says so and the dialog stays unless the trader confirms.
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

    int GetChoice() const { return m_nChoice; }
    CControlPriceInput& TriggerInput() { return m_TriggerPrice; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnChoiceClicked(Platform::WORD code, Platform::WORD, Platform::HWND, Platform::BOOL& handled);
    void OnChoiceChanged();
    // Reads the radio group and the two lists into the choice and the order.
    void ReadChoices();

    VxDataType::CVxStructOrder* m_pOrder;
    CControlPriceInput m_TriggerPrice;
    int m_nChoice = 0;
    const VxDataType::CVxStructQuote* m_pQuote = nullptr;
    Platform::RECT m_rcWindow{};
    Platform::CDialogResize m_Anchors;
};
