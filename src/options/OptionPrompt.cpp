// The prompts and sounds page: bindings, and the seven sound choices with their wave files.
#include "options/OptionPrompt.h"

#include "options/DataExchange.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Sound.h"
#include "settings/Folders.h"

namespace Option {

using namespace Platform;
using VxDataType::CVxTypeSound;

namespace {

constexpr const char* kNoSound = "不发声";
constexpr const char* kSpeaker = "PC喇叭发声";
constexpr const char* kChooseFile = "选择音频文件...";

// The sound combos and the settings they edit.
struct SoundChoice {
    int id;
    CVxTypeSound CConfig::*member;
};
constexpr SoundChoice kSounds[] = {
    {1349, &CConfig::m_bSoundOrder},       {1350, &CConfig::m_bSoundOrderErr},        {1351, &CConfig::m_bSoundTrade},
    {1352, &CConfig::m_bSoundCancelOrder}, {1353, &CConfig::m_bSoundCancelOrderErr}, {1354, &CConfig::m_bSoundExchangeStatus},
    {1355, &CConfig::m_bSoundPromptClose}};

// A wave file is any setting of more than one character.
bool IsPath(const std::string& text) {
    int characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters > 1;
}

void LoadSound(CComboBox combo, const CVxTypeSound& sound) {
    combo.ResetContent();
    combo.InsertString(-1, kNoSound);
    combo.InsertString(-1, kSpeaker);
    if (IsPath(sound)) combo.InsertString(-1, sound);
    combo.InsertString(-1, kChooseFile);
    combo.SetCurSel(IsPath(sound) ? 2 : sound == "1" ? 1 : 0);
}

// The choice shown; a setting that already means "no sound" ("" or "0") stays as it is.
CVxTypeSound SaveSound(const CComboBox& combo, const CVxTypeSound& current) {
    const int selected = combo.GetCurSel();
    if (selected == 2 && combo.GetCount() == 4) return CVxTypeSound(combo.GetLBText(2));
    if (selected == 1) return CVxTypeSound("1");
    return current != "1" && !IsPath(current) ? current : CVxTypeSound("0");
}

}  // namespace

void COptionPrompt::InitPage() {
    AddOption(DDX_Bool, &CConfig::m_bPromptOrder, 1165, "◆下单成功后会有提示框弹出 ");
    AddOption(DDX_Bool, &CConfig::m_bPromptOrderErr, 1126, "◆下单失败后会有提示框弹出 ");
    AddOption(DDX_Bool, &CConfig::m_bPromptTrade, 1128, "◆挂单成交后会有提示框弹出");
    AddOption(DDX_Bool, &CConfig::m_bPromptCancelOrder, 1114, "◆撤单成功弹出提示框");
    AddOption(DDX_Bool, &CConfig::m_bPromptCancelOrderErr, 1177, "◆撤单失败弹出提示框");
    AddOption(DDX_Bool, &CConfig::m_bPromptTradingNotice, 1315, "◆自动弹出交易及风险通知");
    AddOption(DDX_Int, &CConfig::m_SoundClosePreparationTime, 1357, "◆收盘以及小结休息前指定时间发出声音提示");
}

void COptionPrompt::OnLoad(CConfig& config) {
    for (const SoundChoice& sound : kSounds) LoadSound(CComboBox(GetDlgItem(sound.id)), config.*sound.member);
}

void COptionPrompt::OnSave(CConfig& config) {
    for (const SoundChoice& sound : kSounds) {
        config.*sound.member = SaveSound(CComboBox(GetDlgItem(sound.id)), config.*sound.member);
    }
}

LRESULT COptionPrompt::OnSoundChosen(WORD code, WORD id, HWND, BOOL&) {
    CComboBox combo(GetDlgItem(id));
    if (code != CBN_SELCHANGE || combo.GetCurSel() != combo.GetCount() - 1) return 0;
    CFileDialog dialog(TRUE, ".wav", Utility::GetModulePath("sounds/*.wav"), OFN_HIDEREADONLY, "wav文件(*.wav)|*.wav;|");
    if (dialog.DoModal(GetActiveWindow()) != IDOK) {
        combo.SetCurSel(1);
        return 0;
    }
    const std::string path = dialog.GetPathName();
    if (combo.GetCount() == 4) combo.DeleteString(2);
    combo.InsertString(2, path);
    combo.SetCurSel(2);
    if (IsPath(path)) PlaySound(path, SND_ASYNC | SND_FILENAME);
    return 0;
}

}  // namespace Option
