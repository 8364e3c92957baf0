// Which groups of settings changed, handed by pointer to every apply and save of the
// settings; a null pointer means everything changed.
#pragma once

struct CSettingsChangeFlags {
    bool bSkin = false;
    bool bLayout = false;  // also set when the skin changed
    bool bListColumns = false;
    bool bCustomInstruments = false;
    bool bReset = false;  // set only by the first-run guide, together with the four others
};
