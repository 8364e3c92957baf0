// The pane "资金账户": the money figures of the trading account, repainted on every
// account refresh of the core, and 查询 to ask the broker again. Two looks by the pane's
// "HideTitle" setting: a 48-pixel banner of the fields the user chose (label over value,
// money without decimals), or a two-column table of nineteen fields with a note.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "datatype/VxAccount.h"
#include "listctrl/columns/ListColumnInfo.h"
#include "skin/SkinDialog.h"

class CViewBanner : public Skin::CSkinDialog<CViewBanner> {
public:
    enum { IDD = 3000 };
    static constexpr int kBannerHeight = 48;
    using Field = VxDataType::CVxListColumnInfo<VxDataType::CVxStructAccount>;

    explicit CViewBanner(const std::string& paneName = "资金账户");

    BEGIN_MSG_MAP(CViewBanner)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(Platform::WM_RBUTTONDOWN, OnRButtonDown)
        COMMAND_ID_HANDLER(3009, OnQuery)
    END_MSG_MAP()

    // Rebuilds the banner fields from the pane's column choice, or places the query
    // button of the table; the children are not told.
    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;
    void OnRefreshAccount(const std::set<const VxDataType::CVxStructAccount*>& accounts);

    // The banner look is on ("HideTitle" set for the pane).
    bool IsBannerLook() const;
    // The texts drawn, as (caption, value) in drawing order, for the look now on.
    std::vector<std::pair<std::string, std::string>> GetFieldTexts() const;
    const VxDataType::CVxStructAccount& GetAccount() const { return m_Account; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnPaint(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnEraseBackground(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) { return 1; }
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL& handled);
    Platform::LRESULT OnRButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnQuery(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    // Where a field of the banner look was drawn last: its cell and its value's line.
    struct Place {
        int left = 0, right = 0, labelWidth = 0, valueTop = 0, valueBottom = 0;
    };
    using Texts = std::vector<std::pair<std::string, std::string>>;

    // The account with its amounts at the look's decimals (0 banner, 2 table).
    VxDataType::CVxStructAccount DisplayAccount(bool banner) const;
    // Repaints the values that differ from `before`; in the banner look a value that
    // widens its cell repaints the rest of the strip.
    void InvalidateChangedValues(const Texts& before);
    // The banner field's value with what it may carry at times (the mark of a figure that
    // awaits its rates): its cell keeps room for it, so that the cells after it and the
    // 查询 button do not move when the mark comes or goes.
    std::string WithRoom(std::size_t field, const std::string& value) const;
    void PaintBanner(Platform::HDC dc, const Platform::RECT& client);
    void PaintGrid(Platform::HDC dc, const Platform::RECT& client);

    std::string m_PaneName;
    VxDataType::CVxStructAccount m_Account;
    std::vector<Field> m_BannerFields;
    std::vector<Field> m_GridFields;
    std::vector<Place> m_Places;  // of the banner fields, from the last painting
    int m_DigitWidth = 0;         // of "09" in the value font, from the last painting
    std::vector<int> m_CellWidths;  // the widest each banner cell was since the fields were set
};
