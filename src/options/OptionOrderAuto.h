// The automatic open/close page ("下单/常规/自动开平"): how an opposite position is closed
// (radio group 1155..1157), holding Alt to close all, cancelling same-direction orders
// first. The Alt check box shows only under the second choice; the third radio button
// then moves up into its place.
#pragma once

#include "options/OptionPage.h"

namespace Option {

class COptionOrderAuto : public CVxOptionPageImpl<COptionOrderAuto> {
public:
    enum { IDD = 9203 };
    BEGIN_MSG_MAP(COptionOrderAuto)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_RANGE_HANDLER(1155, 1157, OnCloseChoice)
        COMMAND_ID_HANDLER(1358, OnDefaultVolumes)
        COMMAND_ID_HANDLER(1327, OnMore)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);

private:
    Platform::LRESULT OnCloseChoice(Platform::WORD, Platform::WORD id, Platform::HWND, BOOL&);
    Platform::LRESULT OnDefaultVolumes(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnMore(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    void ApplyLayout(int index);
};

}  // namespace Option
