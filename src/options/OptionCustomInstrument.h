// The custom instruments page ("自选合约"): the instruments of one exchange on the left
// (or typed into the instrument input), the instruments of the chosen group on the right
// in the group's order, each with its quote-block check box ("报价块"). A group holds at
// most 20 instruments unless the market data comes over UDP.
#pragma once

#include <string>

#include "datatype/ConfigRecords.h"
#include "datatype/VxMarket.h"
#include "listctrl/VxListCtrl.h"
#include "options/OptionPage.h"
#include "skin/InstrumentInput.h"

namespace Option {

using CVxListCtrlInstrument = CVxListCtrl<VxDataType::CVxStructInstrument, 0, VxDataType::CVxTypeInstrumentID,
                                          &VxDataType::CVxStructInstrument::GetKey>;

class COptionCustomInstrument : public CVxOptionPageImpl<COptionCustomInstrument> {
public:
    enum { IDD = 5000 };
    static constexpr int kMaxInstruments = 20;

    COptionCustomInstrument() : m_AllList("OptionCustomAllList"), m_GroupList("OptionCustomList") {}

    BEGIN_MSG_MAP(COptionCustomInstrument)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(5003, OnAdd)
        COMMAND_ID_HANDLER(5004, OnDelete)
        COMMAND_ID_HANDLER(1190, OnUp)
        COMMAND_ID_HANDLER(1191, OnDown)
        COMMAND_ID_HANDLER(1258, OnGroups)
        COMMAND_HANDLER(1091, Platform::CBN_SELCHANGE, OnGroupChosen)
        COMMAND_HANDLER(1136, Platform::CBN_SELCHANGE, OnExchangeChosen)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);
    // Enter in the instrument input adds, as "增加" does.
    bool OnKeyDown(Platform::UINT virtualKey) override;

    CVxListCtrlInstrument& GetAllList() { return m_AllList; }
    CVxListCtrlInstrument& GetGroupList() { return m_GroupList; }
    CControlInstrumentInput& GetInput() { return m_Input; }

private:
    Platform::LRESULT OnAdd(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDelete(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnUp(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDown(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnGroups(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnGroupChosen(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnExchangeChosen(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);

    void FillExchange();
    // Adds one instrument to the group list; false (with the message) at the limit.
    bool AddInstrument(const VxDataType::CVxStructInstrument& instrument);
    // From the input when it holds a known id, else the selected instruments.
    void AddFromInputOrSelection();
    void StoreGroup();
    void ShowGroup();
    VxDataType::CVxStructInstrument GroupRow(const VxDataType::CVxTypeInstrumentID& id, bool inQuoteBlock);

    CVxListCtrlInstrument m_AllList;
    CVxListCtrlInstrument m_GroupList;
    VxDataType::CVxCustomInstrumentList m_Groups;
    std::string m_CurrentGroup;
    CControlInstrumentInput m_Input;
};

}  // namespace Option
