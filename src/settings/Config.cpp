// The settings record: declaration groups, layered loading, migration, save, copy and
// comparison.
#include "settings/Config.h"

#include <tinyxml.h>

#include <filesystem>
#include <memory>

#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "settings/Folders.h"
#include "settings/ProxyPassword.h"
#include "settings/UserFolder.h"
#include "xmltie/TiXmlTie.h"
#include "xmltie/XmlDocument.h"

namespace {

const char kEncoding[] = "GB2312";
const char kVerticalPanel[] = "竖条下单板";

// Each member is tied under its own name with its current value as the default, so a
// file overlays whatever the record holds.
struct Declare {
    Utility::TieList& ties;
    template <typename T>
    const Declare& operator()(const char* name, T& member) const {
        Utility::AddTie(ties, name, member, member);
        return *this;
    }
};

void LogWarning(const std::string& text) {
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", text);
}

// The shipped defaults under the ties; a damaged or missing file is logged and shown.
void LoadShippedDefaults(const Utility::TieList& ties) {
    std::string error;
    if (Utility::LoadTiesFromFile(Utility::GetModulePath("config/default.xml"), ties, &error)) return;
    VxLog::CLogger::GetInstance()->Log(VxLog::LevelError, "默认设置文件无法读取: " + error, "SYSTEM", std::string());
    CConfigBase::ReportError("读取默认设置文件 config/default.xml 失败, 部分设置使用程序内置的值", "错误");
}

}  // namespace

CConfig& CConfig::GetInstance() {
    static CConfig instance(true);
    static const bool rooted = (Skin::g_pSkinRoot = &instance.m_SkinElement, true);
    (void)rooted;
    return instance;
}

CConfig::CConfig(bool load) : CConfigBase(load) {
    if (!load) return;
    {
        Utility::TieList ties;
        DeclareTies(ties);
        LoadShippedDefaults(ties);
    }
    const std::string configPath = GetUserFilePath("config.xml"), skinPath = GetUserFilePath("skin.xml");
    bool folderUnreadable = false;
    const bool configRead = LoadUserFile(configPath, false, folderUnreadable);
    bool skinRead = LoadUserFile(skinPath, true, folderUnreadable);
    if (!skinRead) LoadSkinFile(Utility::GetModulePath("config/skin_normal.xml"));
    if (configRead || skinRead) UpgradeSettings();
    if (!folderUnreadable) ListSavedConfigsInFolder();
    Version = kCurrentVersion;
    m_Kept = CurrentImages();
    std::string folderProblem = Utility::UserFolderProblem(AppID);
    if (folderProblem.empty()) folderProblem = Utility::UserFolderRoomProblem(AppID);
    if (folderUnreadable) {
        // One notice for the folder: what cannot be read, what is used instead, and that
        // the trader's files found there later are kept.
        const std::string folder = GetUserFilePath(std::string());
        LogWarning("用户文件夹 " + folder + " 无法读取, 使用默认设置");
        m_StartNotices.push_back("设置无法读取：用户文件夹 " + folder + " 不能读取（" + m_FolderReadError +
                                 "）。\n本次启动使用默认设置：登录选项、界面布局、自选合约、下单及其他选项都恢复为默认值。\n"
                                 "该文件夹可以读取以后，其中原有的设置和配色方案保持原样，下次启动时使用，本次运行不会覆盖它们。");
    } else if (!folderProblem.empty()) {
        LogWarning(folderProblem);
        m_StartNotices.push_back("设置无法保存：" + folderProblem +
                                 "。\n问题解决之前，对设置、界面布局和服务器列表的修改都不能保存；"
                                 "问题解决后，设置和界面布局会自动保存。");
    }
    if (folderUnreadable || !folderProblem.empty()) {
        // A save failing for it is not told again, nor the log's lines that cannot be
        // written there either.
        Files().CountAsTold(configPath);
        Files().CountAsTold(skinPath);
        Files().CountAsTold(GetUserFilePath("vxclient.log"));
    }
}

bool CConfig::IsSavedConfigName(const std::string& name) {
    // UTF-8 continuation bytes are never ASCII, so no byte of a Chinese character matches.
    return !name.empty() && name.find_first_of(" \\/:,*?\"'<>|") == std::string::npos;
}

void CConfig::ListSavedConfigsInFolder() {
    constexpr std::size_t extension = sizeof kSavedConfigExtension - 1;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(GetUserFilePath(std::string()), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() <= extension || file.compare(file.size() - extension, extension, kSavedConfigExtension) != 0)
            continue;
        const std::string name = file.substr(0, file.size() - extension);
        std::error_code kind;
        if (IsSavedConfigName(name) && it->is_regular_file(kind)) m_SavedConfigs.insert(name);
    }
}

bool CConfig::LoadUserFile(const std::string& path, bool skin, bool& folderUnreadable) {
    Utility::CUserFolder& files = Files();
    TiXmlDocument doc;
    const Utility::CUserFolder::KeptRead kept = files.ReadKeptXml(path, doc);
    switch (kept.read) {
    case Utility::UserFileRead::Read:
        if (skin) m_SkinElement.Read(doc.RootElement());
        else LoadDocument(doc);
        return true;
    case Utility::UserFileRead::Missing:
        return false;
    case Utility::UserFileRead::Unreadable:
    case Utility::UserFileRead::Broken:
        break;
    }
    if (kept.read == Utility::UserFileRead::Unreadable && !files.CanLookInto()) {
        // The folder itself cannot be read: told once for both files; the door writes
        // over neither.
        folderUnreadable = true;
        if (m_FolderReadError.empty()) m_FolderReadError = kept.error;
        return false;
    }
    const std::string file = (skin ? "配色方案文件 " : "设置文件 ") + path;
    const std::string instead = skin ? "本次启动使用标准配色方案。"
                                     : "本次启动使用默认设置：登录选项、界面布局、自选合约、下单及其他选项都恢复为默认值。";
    if (kept.read == Utility::UserFileRead::Unreadable) {
        // Not the content's fault: the file stays as it is and is not written over; read
        // again once it can be, it is kept for the next start.
        LogWarning(file + " 无法读取 (" + kept.error + "), 保持原样, 使用默认设置");
        m_StartNotices.push_back(file + " 无法读取（" + kept.error + "）。\n" + instead +
                                 "\n该文件保持原样：能读取以前，本次运行不会写入它；能读取以后，下次启动时使用。");
        Files().CountAsTold(path);
        return false;
    }
    // It reads but does not parse: kept for the trader under another name, out of the way
    // of the next save.
    const std::string keptText = !kept.setAside.empty() ? "已改名保留为 " + kept.setAside
                                                        : "也不能改名保留 (" + kept.setAsideError + ")";
    LogWarning(file + " 内容有误 (" + kept.error + "), " + keptText + ", 使用默认设置");
    m_StartNotices.push_back(file + " 内容有误（" + kept.error + "），" + keptText + "。\n" + instead +
                             (kept.setAside.empty() ? "\n该文件保持原样，本次运行不会覆盖它。" : ""));
    return false;
}

void CConfig::LoadDocument(const TiXmlDocument& doc) {
    Utility::TieList ties;
    DeclareTies(ties);
    Utility::LoadTies(ties, doc.RootElement());
}

bool CConfig::LoadFile(const std::string& path, std::string* error) {
    Utility::TieList ties;
    DeclareTies(ties);
    return Utility::LoadTiesFromFile(path, ties, error);
}

std::string CConfig::FileBytes() {
    Utility::TieList ties;
    DeclareTies(ties);
    return Utility::TiesFileBytes(kEncoding, ties);
}

bool CConfig::SaveFile(const std::string& path, std::string* error) {
    return Platform::WriteFileAtomic(path, FileBytes(), error, 0600);
}

bool CConfig::LoadSkinFile(const std::string& path, std::string* error) { return m_SkinElement.LoadFile(path, error); }

CConfig::FileImages CConfig::CurrentImages() const {
    const std::unique_ptr<TiXmlElement> skin(m_SkinElement.Write("root"));
    return FileImages{GetImage(), Utility::PrintXml(*skin)};
}

bool CConfig::SaveFiles(const FileImages& images, bool always, std::vector<std::string>* failures) {
    Utility::CUserFolder& files = Files();
    const std::string configPath = GetUserFilePath("config.xml"), skinPath = GetUserFilePath("skin.xml");
    std::vector<std::string> lines;
    std::string error;
    // What is handed to the door is as good as kept: it writes it again until it lands.
    if (always || images.config != m_Kept.config) {
        if (!files.Write(configPath, "设置", FileBytes(), &error)) lines.push_back("保存设置失败: " + error);
        m_Kept.config = images.config;
    }
    if (always || images.skin != m_Kept.skin) {
        if (!files.Write(skinPath, "配色方案", m_SkinElement.FileBytes(kEncoding), &error))
            lines.push_back("保存配色方案失败: " + error);
        m_Kept.skin = images.skin;
    }
    if (failures) failures->insert(failures->end(), lines.begin(), lines.end());
    return lines.empty() && !files.IsPending(configPath) && !files.IsPending(skinPath);
}

bool CConfig::Save(std::vector<std::string>* failures) {
    m_bChanged = false;
    return SaveFiles(CurrentImages(), true, failures);
}

bool CConfig::SaveChanged() {
    if (!m_bChanged) return !Files().IsPending(GetUserFilePath("config.xml")) && !Files().IsPending(GetUserFilePath("skin.xml"));
    m_bChanged = false;
    return SaveFiles(CurrentImages(), false, nullptr);
}

void CConfig::DeclareGeneralTies(Utility::TieList& ties) {
    Utility::AddAttributeTie(ties, "Version", Version, Version);
    Declare{ties}("m_RunTimes", m_RunTimes)("m_ServerGroupID", m_ServerGroupID)("m_LoginUserID", m_LoginUserID)(
        "m_bLoginSaveUser", m_bLoginSaveUser)("m_bGuideFinished", m_bGuideFinished)("m_SavedConfigs", m_SavedConfigs)(
        "m_ProxyUseProxy", m_ProxyUseProxy)("m_ProxyProtocol", m_ProxyProtocol)("m_ProxyIP", m_ProxyIP)(
        "m_ProxyPort", m_ProxyPort)("m_ProxyUsername", m_ProxyUsername);
    Utility::AppendTie(std::make_shared<CProxyPasswordTie>("m_ProxyPassword", m_ProxyPassword), ties);
}

void CConfig::DeclareLayoutTies(Utility::TieList& ties) {
    Declare{ties}("m_SplitterLayout", m_SplitterLayout)("m_MainFrameWidth", m_MainFrameWidth)(
        "m_MainFrameHeight", m_MainFrameHeight)("m_bMaximized", m_bMaximized)("m_PaneConfig", m_PaneConfig)(
        "m_FixPane", m_FixPane)("m_ShowPaneFastKeyOnLabel", m_ShowPaneFastKeyOnLabel)("m_AlwayseTop", m_AlwayseTop)(
        "m_PopFrameTopMost", m_PopFrameTopMost)("m_LayeredWindowAlpha", m_LayeredWindowAlpha);
}

void CConfig::DeclareCustomInstrumentTies(Utility::TieList& ties) {
    Declare{ties}("m_CustomInstruments", m_CustomInstruments)("m_CurrentCustomGroup", m_CurrentCustomGroup);
}

void CConfig::DeclareOrderTies(Utility::TieList& ties) {
    Declare{ties}("m_ProductConfig", m_ProductConfig)("m_MinimizeToTray", m_MinimizeToTray)(
        "m_AutoLockTime", m_AutoLockTime)("m_InputInstrumentByMouse", m_InputInstrumentByMouse)(
        "m_InputInstrumentByShortName", m_InputInstrumentByShortName)("m_InputPriceByMouse", m_InputPriceByMouse)(
        "m_bPriceInputPlus", m_bPriceInputPlus)("m_InputVolumeByMouse", m_InputVolumeByMouse)(
        "m_DefaultVolumes", m_DefaultVolumes)("m_AutoStoreOrder", m_AutoStoreOrder)(
        "m_DefualtCloseVolumeSelect", m_DefualtCloseVolumeSelect)("m_bAltSwitchAutoClose", m_bAltSwitchAutoClose)(
        "m_bCancelBeforeInsert", m_bCancelBeforeInsert)("m_OffsetAutoOrderPanel", m_OffsetAutoOrderPanel)(
        "m_13MoveNext", m_13MoveNext)("m_PriceReturnMakeOrder", m_PriceReturnMakeOrder)(
        "m_SwitchInstFillVolume", m_SwitchInstFillVolume)("m_SimMarketPrice", m_SimMarketPrice)(
        "m_LocalConditionOrder", m_LocalConditionOrder)("m_VolumeSplit", m_VolumeSplit)(
        "m_CleanAllPositionsKey", m_CleanAllPositionsKey)("m_bStopLossToServer", m_bStopLossToServer)(
        "m_StopLossPriceSelector", m_StopLossPriceSelector)("m_StopLossOrderPrice", m_StopLossOrderPrice)(
        "m_bCancelOrderBeforeStopLoss", m_bCancelOrderBeforeStopLoss)("m_StopLossConfig", m_StopLossConfig)(
        "m_DefaultVolumeMultiple", m_DefaultVolumeMultiple)("m_VolumeMultipleFastKeys", m_VolumeMultipleFastKeys)(
        "m_bPromptTrade", m_bPromptTrade)("m_bPromptOrder", m_bPromptOrder)("m_bPromptOrderErr", m_bPromptOrderErr)(
        "m_bSoundTrade", m_bSoundTrade)("m_bSoundOrder", m_bSoundOrder)("m_bSoundOrderErr", m_bSoundOrderErr)(
        "m_OrderPanelNeedConfirm", m_OrderPanelNeedConfirm)("m_bAutoPriceFollow", m_bAutoPriceFollow)(
        "m_SoundClosePreparationTime", m_SoundClosePreparationTime)("m_bSoundPromptClose", m_bSoundPromptClose)(
        "m_VPanelItems", m_VPanelItems)("m_OrderPanelFastKey", m_OrderPanelFastKey)(
        "m_bEnableOrderFastkey", m_bEnableOrderFastkey)("m_OrderFastKeys", m_OrderFastKeys)(
        "m_FillOrderPanelWhenMakeOrder", m_FillOrderPanelWhenMakeOrder)(
        "m_ReturnToQuoteListAfterMakeOrder", m_ReturnToQuoteListAfterMakeOrder)(
        "m_MouseQuoteSingleAction", m_MouseQuoteSingleAction)("m_MouseQuoteDoubleAction", m_MouseQuoteDoubleAction)(
        "m_MouseQuoteActionDirectionSelect", m_MouseQuoteActionDirectionSelect)(
        "m_AllowCtrlChangeDirection", m_AllowCtrlChangeDirection)(
        "m_MousePositionSingleAction", m_MousePositionSingleAction)(
        "m_MousePositionDoubleAction", m_MousePositionDoubleAction)("m_QuoteAlwaysOpen", m_QuoteAlwaysOpen)(
        "m_QuoteUseClickedVolume", m_QuoteUseClickedVolume)("m_MousePriceAdjust", m_MousePriceAdjust)(
        "m_bMouseCancelOrder", m_bMouseCancelOrder)("m_bConfirmBeforeCancel", m_bConfirmBeforeCancel)(
        "m_bHideCancelButton", m_bHideCancelButton)("m_bModifyOrder", m_bModifyOrder)(
        "m_bConfirmBeforeModify", m_bConfirmBeforeModify)("m_bPromptCancelOrder", m_bPromptCancelOrder)(
        "m_bPromptCancelOrderErr", m_bPromptCancelOrderErr)("m_bPromptError", m_bPromptError)(
        "m_bSoundCancelOrder", m_bSoundCancelOrder)("m_bSoundCancelOrderErr", m_bSoundCancelOrderErr)(
        "m_bSoundExchangeStatus", m_bSoundExchangeStatus)("m_bPromptTradingNotice", m_bPromptTradingNotice)(
        "m_bEnableOrderActionFastkey", m_bEnableOrderActionFastkey)("m_OrderActionFastKeys", m_OrderActionFastKeys)(
        "m_ReturnToQuoteListAfterOrderAction", m_ReturnToQuoteListAfterOrderAction)("m_VolumeLimit", m_VolumeLimit)(
        "m_PriceLimit", m_PriceLimit)("m_PriceBidAskRangeLimit", m_PriceBidAskRangeLimit)(
        "m_ClearOrderPanelSelector", m_ClearOrderPanelSelector)("m_MaxOpenVolume", m_MaxOpenVolume)(
        "m_MaxOpenCount", m_MaxOpenCount)("m_MaxCancelCount", m_MaxCancelCount)(
        "m_OpenLimitCFFEXOnly", m_OpenLimitCFFEXOnly)("m_LossPercentLimit", m_LossPercentLimit)(
        "m_RiskLimit", m_RiskLimit)("m_bReportSummary", m_bReportSummary)("m_bReportTradeStat", m_bReportTradeStat)(
        "m_bReportPositionDetail", m_bReportPositionDetail)("m_bReportClosedPostion", m_bReportClosedPostion)(
        "m_bReportIndicator", m_bReportIndicator);
}

void CConfig::DeclareListColumnTies(Utility::TieList& ties) { Declare{ties}("m_ListCtrlColumns", m_ListCtrlColumns); }

void CConfig::DeclareSkinTies(Utility::TieList& ties) { Declare{ties}("m_SkinElement", m_SkinElement); }

void CConfig::DeclareTies(Utility::TieList& ties) {
    DeclareGeneralTies(ties);
    DeclareLayoutTies(ties);
    DeclareCustomInstrumentTies(ties);
    DeclareOrderTies(ties);
    DeclareListColumnTies(ties);
    Declare{ties}("m_ChatServerHost", m_ChatServerHost)("m_HelpNicks", m_HelpNicks);
}

void CConfig::CopyFrom(const CConfig& other, Declarer declarer) {
    if (&other == this) return;
    Utility::TieList from, to;
    (const_cast<CConfig&>(other).*declarer)(from);  // saving only reads through the ties
    (this->*declarer)(to);
    Utility::CopyTies(from, to);
}

std::string CConfig::GetImage(Declarer declarer) const {
    Utility::TieList ties;
    (const_cast<CConfig*>(this)->*declarer)(ties);
    std::string text;
    Utility::SaveTiesToString(ties, "root", text);
    return text;
}

bool CConfig::IsEqual(const CConfig& other, Declarer declarer) const {
    return GetImage(declarer) == other.GetImage(declarer);
}

void CConfig::UpgradeSettings() {
    bool reset = Version <= 240;
    bool verticalPanelShown = false;
    if (Version == 241) {
        VxDataType::CVxStructPaneConfig pane;
        verticalPanelShown = m_PaneConfig.Find(kVerticalPanel, pane) && pane.IsVisible;
        reset = reset || verticalPanelShown;
    }
    if (!verticalPanelShown && Version <= 242) {
        // Settings of these versions lived in the application-data folder.
        LoadFile(Utility::GetAppDataPath(AppID, "config.xml"));
        LoadSkinFile(Utility::GetAppDataPath(AppID, "skin.xml"));
    }
    if (Version <= 248) {
        std::vector<VxDataType::CVxStructInstrumentConfig> kept;
        for (const auto& product : m_ProductConfig)
            if (product.InstrumentID.View().size() > 2 || product.DefaultVolume.ToString() != "1" ||
                !product.ShortCode.empty())
                kept.push_back(product);
        if (kept.empty()) {
            for (std::size_t i = 0; i < ProductShortChinese.size() && i < 6; ++i) {
                VxDataType::CVxStructInstrumentConfig product;
                product.InstrumentID = ProductShortChinese[i].ProductName;
                product.DefaultVolume = VxDataType::CVxTypeVolume(1.0);
                kept.push_back(product);
            }
        }
        m_ProductConfig.swap(kept);
    }
    if (reset) {
        LoadSkinFile(Utility::GetModulePath("config/skin_normal.xml"));
        Utility::TieList ties;
        DeclareLayoutTies(ties);
        DeclareOrderTies(ties);
        DeclareListColumnTies(ties);
        LoadShippedDefaults(ties);
        m_bGuideFinished = 0;
    }
}
