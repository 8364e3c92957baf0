// The cancel and modify page ("撤单及改单/常规"): double-click cancel, confirmations, the
// hidden cancel button and modifying by a click. Five check-box bindings.
#pragma once

#include "options/OptionPage.h"

namespace Option {

class COptionOrderActionGeneral : public CVxOptionPageImpl<COptionOrderActionGeneral> {
public:
    enum { IDD = 256 };
    BEGIN_MSG_MAP(COptionOrderActionGeneral)
        CHAIN_MSG_MAP(PageImpl)
    END_MSG_MAP()
    void InitPage();
};

}  // namespace Option
