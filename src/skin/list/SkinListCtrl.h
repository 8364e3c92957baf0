// The skinned list: the owner-drawn list joined with a dispatcher agent. Its colours,
// list font, row margin and per-column styles come from the skin; it edits price and
// volume cells with the in-list inputs; it answers "ExportCSV" and "AutoSizeAllColumn"
// addressed to its agent name; it selects the first row when it gets the focus; and it
// hands the settings broadcasts (WM_SETTINGS_APPLIED, WM_SAVE_SETTINGS) to its derived
// class. The list templates derive from it and supply the rows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "skin/list/ListCellInput.h"
#include "skin/SkinElement.h"
#include "skin/list/ListImpl.h"

namespace Skin {

class CSkinListCtrl : public ListCtrl::CListImpl {
public:
    static constexpr COLORREF kNoColour = 0xFFFFFFFF;

    // A column's style, from the skin child element named like the column title.
    struct CColumnStyle {
        COLORREF background = kNoColour;
        COLORREF background1 = kNoColour;
        COLORREF background2 = kNoColour;
        COLORREF backgroundUpdate = kNoColour;
        COLORREF backgroundUpdate2 = kNoColour;
        COLORREF text = kNoColour;
        COLORREF text1 = kNoColour;
        COLORREF text2 = kNoColour;
        COLORREF textUpdate = kNoColour;
        COLORREF textUpdate2 = kNoColour;
        Platform::HFONT fontNormal = nullptr;
        Platform::HFONT fontUpdate = nullptr;
        std::string refColumn;
        std::map<std::string, COLORREF> textColors;  // cell text prefix -> colour
        bool showsChanges = false;  // an update colour or font is set
    };

    explicit CSkinListCtrl(const std::string& agentName);
    ~CSkinListCtrl() override;

    // The list's initialisation, the skin, and the subscriptions of "ExportCSV" and
    // "AutoSizeAllColumn". The WM_CREATE handler; owners call it after subclassing.
    bool Initialize() override;
    // Reads the skin again when it changed (or a settings-applied notice came since).
    void LoadSkin(bool rebuild);
    const CColumnStyle* FindColumnStyle(int position) const;
    bool FindCellTextColor(int position, const CColumnStyle* style, int row, COLORREF& text);
    int FindColumnByTitle(const std::string& title) const;
    void FocusColumnByTitle(const std::string& title);
    // Ends an open in-place edit without storing when its row is `row` or below (exact:
    // exactly that row and column index). Also closes the price and volume inputs.
    void CancelEdit(int row, bool exact, int columnIndex);
    void AutoSizeAllColumn();
    // Writes every row as CSV; an empty name asks for one with the save dialog.
    bool ExportCSV(const std::string& fileName);
    // Replaces the price and volume inputs (null: none; format-9 cells then get no editor).
    void SetCellInputs(std::unique_ptr<CListCellInput> price, std::unique_ptr<CListCellInput> volume);

    Dispatcher::CDispatcherAgent& GetAgent() { return m_Agent; }
    // Forgets a noted change of the list font's height (no fitting of all columns at the
    // next paint), for owners that have just set the columns' widths themselves.
    void ClearFontChanged() { m_bFontChanged = false; }
    bool HasChangeStyles() const { return m_bHasChangeStyles; }
    COLORREF GetOddRowBackground() const { return m_colBgOddRow; }
    COLORREF GetEvenRowBackground() const { return m_colBgEvenRow; }
    COLORREF GetStatBackground() const { return m_colStatBg; }
    COLORREF GetStatText() const { return m_colStatText; }
    Platform::HFONT GetStatFont() const { return m_hStatFont; }
    // The instrument of a row, for the price input's tick (default: none).
    virtual VxDataType::CVxTypeInstrumentID GetItemInstrumentID(int row);

    // ---- owner operation defaults ----------------------------------------------------------
    // Getting the focus selects the first row when nothing is selected (unless the owner
    // switched m_bSelectFirstOnFocus off).
    void OnFocus(Platform::HWND previous) override;
    bool m_bSelectFirstOnFocus = true;

    BEGIN_MSG_MAP(CSkinListCtrl)
        if (uMsg == Dispatcher::WM_DISPATCH_POSTED || uMsg == Dispatcher::WM_DISPATCH_SENT || uMsg == Platform::WM_CREATE) {
            if (m_Agent.ProcessAgentMessage(uMsg, wParam, lParam, lResult)) return TRUE;
        }
        MESSAGE_HANDLER(Platform::WM_DESTROY, OnDestroyInputs)
        MESSAGE_HANDLER(::WM_EDIT_DONE, OnEditDone)
        MESSAGE_HANDLER(::WM_EDIT_KEY_END, OnEditKeyEnd)
        MESSAGE_HANDLER(::WM_SETTINGS_APPLIED, OnSettingsApplied)
        MESSAGE_HANDLER(::WM_SAVE_SETTINGS, OnSettingsSaved)
        CHAIN_MSG_MAP(ListCtrl::CListImpl)
    END_MSG_MAP()

protected:
    void GetListFont(Platform::LOGFONT& lf) override;
    void UpdateSkin(Platform::HDC dc) override;
    Platform::HWND BeginNumericEdit(int columnPosition, const Platform::RECT& cell, int row, int flags,
                          const std::string& text) override;
    void CancelNumericEdit() override;

    Platform::LRESULT OnDestroyInputs(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnEditDone(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnEditKeyEnd(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSettingsApplied(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSettingsSaved(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);

private:
    CListCellInput* NumericInput() const;
    // Ends the open price or volume input: commits its value with the exit key (or not,
    // for Esc) and hides it.
    void EndNumericEdit();
    // The list's fonts, heights and scroll bars made again from the skin as read.
    void RebuildFromSkin();
    void ApplySkinColours();
    bool FindSkinColour(const std::string& key, COLORREF& out) const;
    void ReadColumnStyles();
    // The font of the name in the element, its item held until the next reading.
    Platform::HFONT HoldFont(const CSkinElement* element, const std::string& name);
    std::string ProposedExportName() const;

    Dispatcher::CDispatcherAgent m_Agent;
    bool m_bSubscribed = false;
    std::map<std::string, CColumnStyle> m_mapColumnStyles;
    bool m_bHasChangeStyles = false;
    const CSkinElement* m_pOwnElement = nullptr;
    const CSkinElement* m_pSection = nullptr;
    bool m_bSkinLoaded = false;
    bool m_bSkinReload = false;  // a settings-applied notice came: read the skin again
    bool m_bRebuildPending = false;  // the skin was read since the last rebuild
    COLORREF m_colBgOddRow = kNoColour;
    COLORREF m_colBgEvenRow = kNoColour;
    COLORREF m_colStatBg = kNoColour;
    COLORREF m_colStatText = kNoColour;
    Platform::HFONT m_hStatFont = nullptr;
    // The skin items whose fonts the styles use, kept until the next reading of the skin
    // so that their fonts stay valid even when the skin is replaced meanwhile.
    std::vector<std::shared_ptr<const void>> m_heldItems;
    Platform::LOGFONT m_lfList;
    int m_nLastFontHeight = 0;
    bool m_bFontChanged = false;
    std::unique_ptr<CListCellInput> m_pPriceInput;
    std::unique_ptr<CListCellInput> m_pVolumeInput;
    int m_nNumericRow = -1;
    int m_nNumericColumn = -1;  // position
    int m_nNumericFlags = 0;
    int m_nNumericExitKey = 0;
};

}  // namespace Skin
