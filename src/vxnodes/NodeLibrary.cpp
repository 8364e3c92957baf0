// The node library's prototypes, in the order the factory registers them.
#include "vxnodes/NodeLibrary.h"

#include "vxnodes/NodesAPI.h"
#include "vxnodes/NodesBasic.h"
#include "vxnodes/NodesDataCenter.h"
#include "vxnodes/NodesGUI.h"
#include "vxnodes/NodesScript.h"
#include "vxnodes/NodesUserAction.h"

// Allocates one sample node of each listed class and returns them as base pointers. The samples do
// no work of their own: through the virtual Create and Describe of CLibraryNode, a holder of such
// a pointer can build real nodes of that class and learn its name without knowing the type. Every
// call builds a new set and keeps no pointer to it, so the caller holds the only list of them.
std::vector<CVxNode*> NodeLibraryPrototypes() {
    // Braced initializers are evaluated from left to right, so the constructors run in the written
    // order and the vector keeps it. A class added to the library needs its own entry here to be
    // in the list; leaving it out still compiles.
    return {
        API_SetLoginInfo::Prototype(),
        API_Patch_FeeRateManager::Prototype(),
        API_ReqConnect::Prototype(),
        API_ReqUserLogin::Prototype(),
        API_ReqMdUserLogin::Prototype(),
        API_ReqQryOrder::Prototype(),
        API_ReqQryAccount::Prototype(),
        API_ReqQryInvestor::Prototype(),
        API_ReqQryInstrument::Prototype(),
        API_ReqQryQuote::Prototype(),
        API_ReqQrySettlementInfo::Prototype(),
        API_ReqQryContractBank::Prototype(),
        API_ReqQryPosition::Prototype(),
        API_ReqQryPositionDetail::Prototype(),
        API_ReqQryPositionCombineDetail::Prototype(),
        API_ReqQryAllTrade::Prototype(),
        API_ReqQryNotice::Prototype(),
        API_ReqQryBrokerTradingParams::Prototype(),
        API_ReqQrySettlementInfoConfirm::Prototype(),
        API_ReqSettlementInfoConfirm::Prototype(),
        API_ReqUserPasswordUpdate::Prototype(),
        API_ReqAccountPasswordUpdate::Prototype(),
        API_ReqQryInstrumentMarginRate::Prototype(),
        API_ReqQryInstrumentCommissionRate::Prototype(),
        API_Patch_ExpandMarginRate::Prototype(),
        API_Patch_ExpandCommissionRate::Prototype(),
        API_Patch_FlowListener::Prototype(),
        BASIC_Destructor::Prototype(),
        BASIC_Pipe::Prototype(),
        BASIC_Sequence_2::Prototype(),
        BASIC_CallIf::Prototype(),
        BASIC_SwitchTypeBool::Prototype(),
        BASIC_And_2::Prototype(),
        BASIC_And_5::Prototype(),
        DATACENTER_All::Prototype(),
        DATACENTER_SetInited::Prototype(),
        DATACENTER_IsInited::Prototype(),
        DATACENTER_WasInited::Prototype(),
        GUI_DialogLogin::Prototype(),
        GUI_DialogTransferMoney::Prototype(),
        GUI_DialogSettlementInfo::Prototype(),
        GUI_MainFrame::Prototype(),
        GUI_TextBox::Prototype(),
        GUI_HTMLBox::Prototype(),
        GUI_DialogQrySettlementInfo::Prototype(),
        GUI_MESSAGEBOX::Prototype(),
        GUI_Message::Prototype(),
        Params_String::Prototype(),
        LOGIN_StartLogin::Prototype(),
        LOGIN_Tracker::Prototype(),
        LOGIN_IsOneTimePasswordError::Prototype(),
    };
}
