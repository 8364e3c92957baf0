// The transfer dialog's inputs, requests, gateway answers and transfer list.
#include "dialogs/DialogTransferMoney.h"

#include <boost/function.hpp>

#include "api/ApiGateway.h"
#include "core/VxCore.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/TransferDetailList.h"
#include "dialogs/data/TransferInput.h"
#include "platform/MaskedSecret.h"
#include "platform/ui/Controls.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxStructTransferRequest;

namespace {

TransferGatewayCalls CoreGatewayCalls() {
    auto gateway = []() -> CThostApiGateway* {
        return CVxCore::HasInstance() ? CVxCore::GetInstance().GetGateway() : nullptr;
    };
    TransferGatewayCalls calls;
    calls.queryBankBalance = [gateway](const CTopic& t, const CVxStructTransferRequest& r) {
        if (auto* g = gateway()) g->ReqQueryBankAccountMoneyByFuture(t, r);
    };
    calls.bankToFuture = [gateway](const CTopic& t, const CVxStructTransferRequest& r, double amount) {
        if (auto* g = gateway()) g->ReqFromBankToFutureByFuture(t, r, amount);
    };
    calls.futureToBank = [gateway](const CTopic& t, const CVxStructTransferRequest& r, double amount) {
        if (auto* g = gateway()) g->ReqFromFutureToBankByFuture(t, r, amount);
    };
    calls.queryTransferSerials = [gateway](const CTopic& t, const CVxStructTransferRequest& r) {
        if (auto* g = gateway()) g->ReqQryTransferSerial(t, r);
    };
    return calls;
}

TransferGatewayCalls& Calls() {
    static TransferGatewayCalls calls = CoreGatewayCalls();
    return calls;
}

const char* const kCurrencies[] = {"RMB", "USD", "HKD"};

// The requests whose failures the gateway reports under "CThostApiGatewayError".
const char* const kBankRequests[] = {"ReqQueryBankAccountMoneyByFuture", "ReqFromBankToFutureByFuture",
                                     "ReqFromFutureToBankByFuture", "ReqQryTransferSerial", "OnRspQryTransferSerial"};

// The buttons that move money or ask the bank: they wait while one of their requests is
// out and while its answer is in sight.
const int kWaitingButtons[] = {7707, 7701, 7702};
// The dialog's buttons, where the keyboard may have gone as the sender waited.
const int kButtons[] = {7707, 7708, 7701, 7702, 7709, IDCANCEL};

// The whole text typed into a password input, so that one the request cannot hold is
// refused rather than cut.
// The typed password; the caller overwrites it after use.
std::string TypedPassword(const CControlPasswordInput& input) {
    char typed[4 * VxDataType::CVxTypePassword::kLimit + 1];
    std::string password(typed, Platform::CopyEditSecret(input.GetEditWindow(), typed, sizeof typed));
    Platform::WipeBytes(typed, sizeof typed);
    return password;
}

}  // namespace

void CDialogTransferMoney::SetGatewayCalls(const TransferGatewayCalls& calls) { Calls() = calls; }

CDialogTransferMoney::CDialogTransferMoney()
    : CSkinDialog("CDialogTransferMoney"), m_List(std::make_unique<CVxListCtrlTransferDetail>()) {}

CDialogTransferMoney::~CDialogTransferMoney() = default;

LRESULT CDialogTransferMoney::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    DoDataExchange(false);
    CComboBox currency(GetDlgItem(7706));
    for (const char* code : kCurrencies) currency.AddString(code);
    SetWidth(kCollapsedWidth);
    if (m_BankPassword.SubclassWindow(GetDlgItem(7712))) m_BankPassword.Initialize();
    if (m_FundPassword.SubclassWindow(GetDlgItem(7704))) m_FundPassword.Initialize();
    m_List->Attach(GetDlgItem(7711));
    Subscribe(CTopic(Item("CThostApiGateway", "OnRspQryContractBank")),
              boost::function<void(const std::vector<VxDataType::CVxStructContractBank>&)>(
                  [this](const auto& banks) { OnContractBanks(banks); }));
    Subscribe<void(const CTopic&, const std::vector<VxDataType::CVxStructTransferDetail>&)>(
        CTopic(Item("CThostApiGateway", "OnRspQryTransferSerial")),
        [this](const CTopic& topic, const auto& rows) { OnTransferSerials(topic, rows); });
    Subscribe<void(const CTopic&, const std::string&, const std::string&)>(
        CTopic(Item("CThostApiGateway", "OnBankAnswer")),
        [this](const CTopic& topic, const std::string& text, const std::string& title) { OnBankAnswer(topic, text, title); });
    Subscribe<void(const CTopic&, const VxDataType::CVxStructBankAccount&)>(
        CTopic(Item("CThostApiGateway", "OnRtnQueryBankBalanceByFuture")),
        [this](const CTopic& topic, const VxDataType::CVxStructBankAccount& account) { OnBankBalance(topic, account); });
    // An answer closed: the buttons may be ready again.
    for (const char* box : {"GUI_MESSAGEBOX", "GUI_TEXTBOX"})
        Subscribe(CTopic(Item(box, "Closed", 2)), boost::function<void()>([this] { UpdateRequestButtons(); }));
    for (const char* name : kBankRequests) {
        Subscribe<void(const CTopic&, const VxDataType::CVxTypeMsg&)>(
            CTopic(Item("CThostApiGatewayError", name)),
            [this](const CTopic& topic, const VxDataType::CVxTypeMsg& message) { ShowGatewayError(topic, message); });
    }
    return FALSE;
}

void CDialogTransferMoney::DoDataExchange(bool save) {
    CComboBox banks(GetDlgItem(10011)), currency(GetDlgItem(7706));
    if (save) {
        m_nBank = banks.GetCount() > 0 ? static_cast<unsigned>(banks.GetCurSel()) : 0;
        m_nCurrency = currency.GetCount() > 0 ? static_cast<unsigned>(currency.GetCurSel()) : 0;
        m_AmountText = GetDlgItemText(7705).substr(0, 31);
    } else {
        if (m_nBank >= static_cast<unsigned>(banks.GetCount())) m_nBank = 0;
        banks.SetCurSel(static_cast<int>(m_nBank));
        if (m_nCurrency >= static_cast<unsigned>(currency.GetCount())) m_nCurrency = 0;
        currency.SetCurSel(static_cast<int>(m_nCurrency));
        SetDlgItemText(7705, m_AmountText.empty() ? "0.00" : m_AmountText);
    }
}

void CDialogTransferMoney::ResetInputs() {
    FillBankList();
    CComboBox(GetDlgItem(7706)).SetCurSel(0);
    Dialogs::ClearPasswordInput(m_FundPassword);
    Dialogs::ClearPasswordInput(m_BankPassword);
    Dialogs::ShowCentred(m_hWnd);
}

void CDialogTransferMoney::OnContractBanks(const std::vector<VxDataType::CVxStructContractBank>& banks) {
    m_Banks = banks;
    FillBankList();
}

void CDialogTransferMoney::FillBankList() {
    CComboBox combo(GetDlgItem(10011));
    combo.ResetContent();
    for (const auto& bank : m_Banks) combo.AddString(BankListText(bank.BankName.ToString(), bank.BankAccount));
    combo.SetCurSel(0);
}

bool CDialogTransferMoney::BuildTransferRequest(CVxStructTransferRequest& request) {
    if (m_nBank >= m_Banks.size()) {
        Dialogs::PostInputError(*this, "请选择银行");
        return false;
    }
    if (m_nCurrency < 3) m_LastCurrency = kCurrencies[m_nCurrency];
    TransferRequestInput input;
    input.bankId = m_Banks[m_nBank].BankID.ToString();
    input.branchId = m_Banks[m_nBank].BankBranchID.ToString();
    input.fundPassword = TypedPassword(m_FundPassword);
    input.bankPassword = TypedPassword(m_BankPassword);
    input.currency = m_LastCurrency;
    std::string error;
    const bool made = MakeTransferRequest(input, request, error);
    Platform::WipeString(input.fundPassword);
    Platform::WipeString(input.bankPassword);
    if (made) return true;
    Dialogs::PostInputError(*this, error);
    return false;
}

LRESULT CDialogTransferMoney::OnQueryBankBalance(WORD, WORD, HWND, BOOL&) {
    DoDataExchange(true);
    CVxStructTransferRequest request;
    if (!Waiting() && BuildTransferRequest(request) && Calls().queryBankBalance) {
        Calls().queryBankBalance(NewRequest(GetDlgItem(7707)), request);
    }
    return 0;
}

LRESULT CDialogTransferMoney::OnQueryFuturesAccount(WORD, WORD, HWND, BOOL&) {
    Dialogs::CallUserFunction("QryAccount", VxDataType::CVxParam());
    return 0;
}

void CDialogTransferMoney::Transfer(bool toBank) {
    if (Waiting()) return;  // a click that was on its way as the button went off
    DoDataExchange(true);
    double amount = 0;
    if (!ParsePlainAmount(m_AmountText, amount) || RoundAmount(amount) <= 0) {
        Dialogs::PostInputError(*this, "转账金额必须是大于0的数字");
        return;
    }
    CVxStructTransferRequest request;
    if (!BuildTransferRequest(request)) return;
    auto& send = toBank ? Calls().futureToBank : Calls().bankToFuture;
    if (send) {
        send(NewRequest(GetDlgItem(toBank ? 7701 : 7702)), request, RoundAmount(amount));
    }
    // The passwords went with the request: they are not left in the fields.
    Dialogs::ClearPasswordInput(m_FundPassword);
    Dialogs::ClearPasswordInput(m_BankPassword);
}

LRESULT CDialogTransferMoney::OnFutureToBank(WORD, WORD, HWND, BOOL&) {
    Transfer(true);
    return 0;
}

LRESULT CDialogTransferMoney::OnBankToFuture(WORD, WORD, HWND, BOOL&) {
    Transfer(false);
    return 0;
}

LRESULT CDialogTransferMoney::OnQueryTransferDetail(WORD, WORD, HWND, BOOL&) {
    DoDataExchange(true);
    CVxStructTransferRequest request;
    if (BuildTransferRequest(request) && Calls().queryTransferSerials) {
        Calls().queryTransferSerials(NewRequest(), request);
    }
    return 0;
}

LRESULT CDialogTransferMoney::OnHideDetail(WORD, WORD, HWND, BOOL&) {
    SetWidth(kCollapsedWidth);
    return 0;
}

void CDialogTransferMoney::OnTransferSerials(const CTopic& topic,
                                             const std::vector<VxDataType::CVxStructTransferDetail>& rows) {
    m_AskedRequests.erase(topic.GetInt("RequestID"));  // answered
    // A record whose key is listed already replaces that row in its place.
    m_List->DeleteAllItems();
    for (const auto& row : rows) m_List->AddItem(row);
    m_List->FitColumns();
    SetWidth(kExpandedWidth);
}

void CDialogTransferMoney::SetWidth(int width) {
    RECT rc;
    GetWindowRect(&rc);
    SetWindowPos(0, 0, 0, width, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The controls of the transfer list are shown only with it, so that the keyboard
    // never goes into the part of the dialog cut off; a keyboard that was there comes
    // back to the button that brings the list.
    const bool expanded = width >= kExpandedWidth;
    const HWND focus = Platform::GetFocus();
    for (int id : {7710, 7711}) {
        const HWND control = GetDlgItem(id);
        const bool hadKeyboard = focus && (focus == control || Platform::IsChild(control, focus));
        Platform::ShowWindow(control, expanded ? SW_SHOWNA : SW_HIDE);
        if (hadKeyboard && !expanded) Platform::SetFocus(GetDlgItem(7709));
    }
}

CTopic CDialogTransferMoney::NewRequest(HWND sender) {
    m_AskedRequests.insert(++m_nLastRequest);
    if (sender) {
        m_nWaitedRequest = m_nLastRequest;
        m_hSender = sender;
        UpdateRequestButtons();
    }
    return CTopic(Item("RequestID", "", m_nLastRequest));
}

void CDialogTransferMoney::OnBankAnswer(const CTopic& topic, const std::string& text, const std::string& title) {
    ShowAnswer(topic, CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
               VxDataType::CVxParam(boost::tuple<std::string, std::string>(text, title)));
}

void CDialogTransferMoney::OnBankBalance(const CTopic& topic, const VxDataType::CVxStructBankAccount& account) {
    ShowAnswer(topic, CTopic(Item("GUI_TEXTBOX", "ShowText", 2)),
               VxDataType::CVxParam(boost::tuple<std::string, std::string>(account.ToString(), "银行资金账户")));
}

void CDialogTransferMoney::ShowGatewayError(const CTopic& topic, const VxDataType::CVxTypeMsg& message) {
    ShowAnswer(topic, CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
               VxDataType::CVxParam(boost::tuple<std::string, std::string>(message.text, "银期操作失败")));
}

bool CDialogTransferMoney::ShowAnswer(const CTopic& answered, const CTopic& box, const VxDataType::CVxParam& param) {
    // Only a bank operation the trader asked for here is answered here, once: requests of
    // the same names that others made are not his.
    const int id = answered.GetInt("RequestID");
    if (m_AskedRequests.erase(id) == 0) return false;
    // Sent, not posted: the answer is in sight before the buttons are looked at again, and
    // they wait on until it is closed.
    Send(box, param);
    if (id == m_nWaitedRequest) m_nWaitedRequest = 0;
    UpdateRequestButtons();
    return true;
}

bool CDialogTransferMoney::Waiting() const {
    if (m_nWaitedRequest != 0) return true;
    for (HWND top : Platform::GetChildWindows(Platform::GetDesktopWindow()))
        if (Platform::IsWindowVisible(top) && Platform::GetWindow(top, GW_OWNER) == m_hWnd) return true;
    return false;
}

void CDialogTransferMoney::UpdateRequestButtons() {
    const bool ready = !Waiting();
    for (int id : kWaitingButtons) Platform::EnableWindow(GetDlgItem(id), ready);
    if (!ready || !m_hSender) return;
    // The keyboard left the sender as it went off, for the next button: it comes back.
    const HWND focus = Platform::GetFocus();
    for (int id : kButtons)
        if (focus && focus == GetDlgItem(id)) Platform::SetFocus(m_hSender);
    m_hSender = 0;
}

bool CDialogTransferMoney::OnKeyDown(UINT virtualKey) {
    // A key meant for the answer that came before it was in sight (or for the button, a
    // second time) presses nothing while the request waits.
    return Waiting() && (virtualKey == VK_RETURN || virtualKey == VK_SPACE || virtualKey == VK_ESCAPE);
}

LRESULT CDialogTransferMoney::OnOK(WORD, WORD, HWND) {
    DoDataExchange(true);
    // Enter before the inputs are complete says what is missing and stays, the keyboard
    // in the first field that lacks its input.
    const bool bankChosen = m_nBank < m_Banks.size();
    const bool fundPassword = Platform::GetWindowTextLength(m_FundPassword.GetEditWindow()) > 0;
    const bool bankPassword = Platform::GetWindowTextLength(m_BankPassword.GetEditWindow()) > 0;
    const std::string missing = MissingTransferInputs(bankChosen, fundPassword, bankPassword, m_AmountText);
    if (!missing.empty()) {
        const HWND first = !bankChosen     ? GetDlgItem(10011)
                           : !fundPassword ? m_FundPassword.GetEditWindow()
                           : !bankPassword ? m_BankPassword.GetEditWindow()
                                           : GetDlgItem(7705);
        Platform::SetFocus(first);
        Dialogs::PostInputError(*this, missing);
        return 0;
    }
    HideWithoutPasswords();
    return 0;
}

LRESULT CDialogTransferMoney::OnCancel(WORD, WORD, HWND) {
    HideWithoutPasswords();
    return 0;
}

void CDialogTransferMoney::HideWithoutPasswords() {
    // A hidden dialog keeps no password typed into it.
    Dialogs::ClearPasswordInput(m_FundPassword);
    Dialogs::ClearPasswordInput(m_BankPassword);
    ShowWindow(SW_HIDE);
}
