// The mouse fast-order page ("鼠标快速下单"): what a click and a double click on a quote
// or a position do, the order direction of a click, and the price adjustment. Bindings only.
#pragma once

#include "options/OptionPage.h"

namespace Option {

class COptionOrderMouse : public CVxOptionPageImpl<COptionOrderMouse> {
public:
    enum { IDD = 259 };
    BEGIN_MSG_MAP(COptionOrderMouse)
        CHAIN_MSG_MAP(PageImpl)
    END_MSG_MAP()
    void InitPage();
};

}  // namespace Option
