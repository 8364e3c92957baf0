// The risk management page ("风险管理"): the order volume and price limits, the clearing
// of the order panel after an order, and the daily limits against over-trading. Bindings only.
#pragma once

#include "options/OptionPage.h"

namespace Option {

class COptionRisk : public CVxOptionPageImpl<COptionRisk> {
public:
    enum { IDD = 255 };
    BEGIN_MSG_MAP(COptionRisk)
        CHAIN_MSG_MAP(PageImpl)
    END_MSG_MAP()
    void InitPage();
};

}  // namespace Option
