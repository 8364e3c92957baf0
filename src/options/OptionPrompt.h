// The prompts and sounds page ("提示及反馈"): for each order event whether a notice pops
// up and which sound plays, the exchange status sound, the closing reminder with its
// lead time, and the trading notices. A sound is "0" (none), "1" (the speaker) or the
// path of a wave file chosen with the file dialog.
#pragma once

#include "options/OptionPage.h"

namespace Option {

class COptionPrompt : public CVxOptionPageImpl<COptionPrompt> {
public:
    enum { IDD = 9207 };
    BEGIN_MSG_MAP(COptionPrompt)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_RANGE_HANDLER(1349, 1355, OnSoundChosen)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

private:
    Platform::LRESULT OnSoundChosen(Platform::WORD code, Platform::WORD id, Platform::HWND, BOOL&);
};

}  // namespace Option
