// The order confirmation dialog (template 7000, "操作确认"): the requests of one pack,
// one line each, in a window sized to the text that reappears where the user left the
// last one; "以后不再确认" clears the setting (or the caller's flag) that asked for it.
// InstallOrderConfirmation makes it the order channel's confirmation.
#pragma once

#include <string>

#include "datatype/VxOrder.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"

class CDialogConfirm : public Skin::CSkinDialog<CDialogConfirm> {
public:
    enum { IDD = 7000 };
    enum : int { IDC_BODY = 7002, IDC_NEVER_AGAIN = 1299 };

    // flag: the setting that asked for the confirmation, or null (no check box).
    CDialogConfirm(std::string description, const VxDataType::CVxOrderActionPack& pack, bool* flag);

    BEGIN_MSG_MAP(CDialogConfirm)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
    END_MSG_MAP()

    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

    // The rectangle of the confirmation closed last (zero before the first).
    static const Platform::RECT& LastRect();
    static void ResetLastRect();

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    void End(int result);
    // The narrowest the dialog may be with its bottom row whole (template layout).
    int BottomRowWidth() const;

    std::string m_Description;
    VxDataType::CVxOrderActionPack m_Pack;
    bool* m_pFlag;
    Platform::CDialogResize m_Anchors;
};

// Makes the order channel ask with this dialog, over the active window.
void InstallOrderConfirmation();
