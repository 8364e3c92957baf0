// The settings record: every user setting of the terminal. One instance per process
// (GetInstance) is built from the shipped defaults (config/default.xml), the user's
// config.xml and skin.xml, migrates settings of older versions, and is written back by
// Save. Other instances are working copies, filled by CopyFrom.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "datatype/ConfigRecords.h"
#include "settings/ConfigBase.h"
#include "settings/SplitterLayoutInfo.h"
#include "skin/SkinElement.h"

class TiXmlDocument;

class CConfig : public CConfigBase {
public:
    static constexpr int kCurrentVersion = 250;
    using Declarer = void (CConfig::*)(Utility::TieList&);

    // The process-wide record, built with loading on at the first call.
    static CConfig& GetInstance();

    // A saved configuration "<name>.vxcfg" in the user folder, listed in m_SavedConfigs
    // (loaded from the folder too: names the settings file held go with it when it is set
    // aside). A name is refused when it holds a space, \ / : , * ? " ' < > or |.
    static constexpr char kSavedConfigExtension[] = ".vxcfg";
    static bool IsSavedConfigName(const std::string& name);

    // With load false: an empty working copy; no file is read.
    explicit CConfig(bool load);

    // Loads the settings file over the current values (missing members keep theirs).
    // False when it cannot be read or parsed (reason in `error`).
    bool LoadFile(const std::string& path, std::string* error = nullptr);
    // Writes the settings file (not the skin) to a path of any folder, atomically.
    bool SaveFile(const std::string& path, std::string* error = nullptr);
    bool LoadSkinFile(const std::string& path, std::string* error = nullptr);
    // Hands config.xml and skin.xml to the user folder's door (Files); failures are logged
    // there, and also listed in `failures` (one line each) when it is given. False while
    // what was given has not landed: the door writes it again until it does.
    bool Save(std::vector<std::string>* failures = nullptr);
    // Notes that settings of this record changed: the next SaveChanged writes them. The
    // settings broadcast notes every apply; whoever changes a setting outside it (a
    // window's own state, a check box of a pane) notes the change where it makes it.
    void NoteChange() { m_bChanged = true; }
    // Whether a change was noted that no save has looked at yet.
    bool IsChangeNoted() const { return m_bChanged; }
    // Writes whichever of config.xml and skin.xml would hold other settings than were last
    // handed to the door, so that settings made while the terminal runs outlive its being
    // killed. Only after a noted change: otherwise nothing is even compared. False while
    // they have not landed (the door's WriteAgain makes them again).
    bool SaveChanged();

    void DeclareGeneralTies(Utility::TieList& ties);
    void DeclareLayoutTies(Utility::TieList& ties);
    void DeclareCustomInstrumentTies(Utility::TieList& ties);
    void DeclareOrderTies(Utility::TieList& ties);
    void DeclareListColumnTies(Utility::TieList& ties);
    void DeclareSkinTies(Utility::TieList& ties);
    // The whole persisted record (the skin lives in its own file).
    void DeclareTies(Utility::TieList& ties);

    // Copies the members of a declaration group from another record.
    void CopyFrom(const CConfig& other, Declarer declarer = &CConfig::DeclareTies);
    // The text image of a declaration group; equal images mean equal settings.
    std::string GetImage(Declarer declarer = &CConfig::DeclareTies) const;
    bool IsEqual(const CConfig& other, Declarer declarer = &CConfig::DeclareTies) const;

    // Brings settings written by older versions up to date; run by the constructor.
    void UpgradeSettings();

    // What the loading found wrong that the trader must be told when the first window
    // shows: a user file that could not be read (kept as NAME.bad, defaults in its place),
    // a user folder that cannot take the user's files (nothing will be saved).
    const std::vector<std::string>& GetStartNotices() const { return m_StartNotices; }

    Skin::CSkinElement m_SkinElement;
    // Layout.
    CSplitterLayoutInfo m_SplitterLayout;
    int m_MainFrameWidth = 0;
    int m_MainFrameHeight = 0;
    int m_bMaximized = 0;
    VxDataType::CVxPaneConfigList m_PaneConfig;
    bool m_FixPane = false;
    bool m_ShowPaneFastKeyOnLabel = false;
    bool m_AlwayseTop = false;
    bool m_PopFrameTopMost = false;
    int m_LayeredWindowAlpha = 0;
    // General.
    int Version = 0;
    int m_RunTimes = 0;
    int m_ServerGroupID = 0;
    VxDataType::CVxTypeUserID m_LoginUserID;
    bool m_bLoginSaveUser = false;
    int m_bGuideFinished = 0;
    std::set<std::string> m_SavedConfigs;
    int m_ProxyUseProxy = 0;
    std::string m_ProxyProtocol;
    std::string m_ProxyIP;
    std::string m_ProxyPort;
    std::string m_ProxyUsername;
    std::string m_ProxyPassword;  // plain in memory; stored only obfuscated
    // Custom instruments.
    VxDataType::CVxCustomInstrumentList m_CustomInstruments;
    std::string m_CurrentCustomGroup;
    VxDataType::CVxTypeInstrumentID m_InstrumentID;  // not persisted
    // Order and other options.
    std::vector<VxDataType::CVxStructInstrumentConfig> m_ProductConfig;
    bool m_MinimizeToTray = false;
    int m_AutoLockTime = 0;
    bool m_InputInstrumentByMouse = false;
    bool m_InputInstrumentByShortName = false;
    bool m_InputPriceByMouse = false;
    bool m_bPriceInputPlus = false;
    VxDataType::CVxTypeVolumeMultiple m_DefaultVolumeMultiple = 1.0;
    bool m_InputVolumeByMouse = false;
    std::vector<int> m_DefaultVolumes;
    bool m_AutoStoreOrder = false;
    VxDataType::CVxKeyVolumeMultipleList m_VolumeMultipleFastKeys;
    bool m_bPromptTrade = false;
    bool m_bPromptOrder = false;
    bool m_bPromptOrderErr = false;
    int m_SoundClosePreparationTime = 0;
    VxDataType::CVxTypeSound m_bSoundTrade;
    VxDataType::CVxTypeSound m_bSoundOrder;
    VxDataType::CVxTypeSound m_bSoundOrderErr;
    VxDataType::CVxTypeSound m_bSoundPromptClose;
    VxDataType::CVxTypeSound m_bSoundCancelOrder;
    VxDataType::CVxTypeSound m_bSoundCancelOrderErr;
    VxDataType::CVxTypeSound m_bSoundExchangeStatus;
    int m_DefualtCloseVolumeSelect = 0;
    bool m_bAltSwitchAutoClose = false;
    bool m_bCancelBeforeInsert = false;
    bool m_SwitchInstFillVolume = false;
    bool m_OffsetAutoOrderPanel = false;
    bool m_13MoveNext = false;
    bool m_PriceReturnMakeOrder = false;
    bool m_SimMarketPrice = false;
    bool m_LocalConditionOrder = false;
    VxDataType::CVxTypeVolume m_VolumeSplit;
    VxDataType::CMultiKey m_CleanAllPositionsKey;
    bool m_bStopLossToServer = false;
    VxDataType::COptionEnumPositionPriceSelector m_StopLossPriceSelector;
    VxDataType::CVxDescriptorPrice m_StopLossOrderPrice;
    bool m_bCancelOrderBeforeStopLoss = false;
    VxDataType::CVxAutoStopLossList m_StopLossConfig;
    bool m_OrderPanelNeedConfirm = false;
    bool m_bAutoPriceFollow = false;
    std::vector<VxDataType::CVxStructOptionNameItem> m_VPanelItems;
    VxDataType::CVxStructOrderPanelFastKey m_OrderPanelFastKey;
    bool m_bEnableOrderFastkey = false;
    VxDataType::CVxOrderFastKeyList m_OrderFastKeys;
    bool m_FillOrderPanelWhenMakeOrder = false;
    bool m_ReturnToQuoteListAfterMakeOrder = false;
    VxDataType::CVxEnumUserAction m_MouseQuoteSingleAction;
    VxDataType::CVxEnumUserAction m_MouseQuoteDoubleAction;
    int m_MouseQuoteActionDirectionSelect = 0;
    bool m_AllowCtrlChangeDirection = false;
    VxDataType::CVxEnumUserAction m_MousePositionSingleAction;
    VxDataType::CVxEnumUserAction m_MousePositionDoubleAction;
    bool m_QuoteAlwaysOpen = false;
    bool m_QuoteUseClickedVolume = false;
    VxDataType::CVxTypePriceAdjustLevel m_MousePriceAdjust;
    bool m_bMouseCancelOrder = false;
    bool m_bConfirmBeforeCancel = false;
    bool m_bHideCancelButton = false;
    bool m_bModifyOrder = false;
    bool m_bConfirmBeforeModify = false;
    bool m_bPromptCancelOrder = false;
    bool m_bPromptCancelOrderErr = false;
    bool m_bPromptError = false;
    bool m_bPromptTradingNotice = false;
    bool m_bEnableOrderActionFastkey = false;
    VxDataType::CVxOrderActionFastKeyList m_OrderActionFastKeys;
    bool m_ReturnToQuoteListAfterOrderAction = false;
    VxDataType::CVxTypeVolume m_VolumeLimit;
    int m_PriceLimit = 0;
    int m_PriceBidAskRangeLimit = 0;
    int m_ClearOrderPanelSelector = 0;
    int m_MaxOpenVolume = 0;
    int m_MaxOpenCount = 0;
    int m_MaxCancelCount = 0;
    bool m_OpenLimitCFFEXOnly = false;
    VxDataType::CVxTypeDouble m_LossPercentLimit = 0.0;
    VxDataType::CVxTypeDouble m_RiskLimit = 0.0;
    bool m_bReportSummary = true;
    bool m_bReportTradeStat = true;
    bool m_bReportPositionDetail = true;
    bool m_bReportClosedPostion = true;
    bool m_bReportIndicator = false;
    // List columns.
    std::map<std::string, std::vector<VxDataType::CVxListColumnDisplay>> m_ListCtrlColumns;
    // Further members.
    std::string m_ChatServerHost;
    std::set<std::string> m_HelpNicks;

private:
    // Loads a user file through the door; one that exists but cannot be read is kept as
    // NAME.bad, logged and told at start. A folder that cannot be read at all is noted in
    // `folderUnreadable` (and told once for both files by the constructor).
    bool LoadUserFile(const std::string& path, bool skin, bool& folderUnreadable);
    // Adds the saved configurations whose files the user folder holds to m_SavedConfigs.
    void ListSavedConfigsInFolder();
    void LoadDocument(const TiXmlDocument& doc);
    // The bytes of config.xml.
    std::string FileBytes();

    // The images of the settings and the skin as last handed to the door.
    struct FileImages {
        std::string config, skin;
    };
    FileImages CurrentImages() const;
    // Writes the files whose image differs from the one kept (all with `always`);
    // `failures` as in Save.
    bool SaveFiles(const FileImages& images, bool always, std::vector<std::string>* failures);

    std::vector<std::string> m_StartNotices;
    std::string m_FolderReadError;  // why the user folder could not be read at start
    FileImages m_Kept;
    bool m_bChanged = false;
};
