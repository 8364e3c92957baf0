// The bank-futures transfer: the bank balance query, money from the bank to the futures
// account and back, the futures-account summary, and the list of the day's transfers
// (which widens the dialog from its input column to its full width). Requests go to the
// gateway directly; their results, and failures to send them, come back here and are
// shown in the message box and the text box as this dialog's own: in front of it, with
// the keyboard. One press sends one request: the buttons that move money or ask the bank
// wait (disabled) while such a request is out and while its answer is in sight, and
// Enter, Space and Esc pressed meanwhile press nothing here (the answer takes Enter and
// Esc typed into the dialog for itself).
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "api/TransferRequest.h"
#include "datatype/VxMarket.h"
#include "skin/PasswordInput.h"
#include "skin/SkinDialog.h"

class CVxListCtrlTransferDetail;

// How the dialog reaches the gateway: the trading core's gateway unless replaced (tests).
struct TransferGatewayCalls {
    using Topic = Dispatcher::CTopic;
    using Request = VxDataType::CVxStructTransferRequest;
    std::function<void(const Topic&, const Request&)> queryBankBalance;
    std::function<void(const Topic&, const Request&, double)> bankToFuture;
    std::function<void(const Topic&, const Request&, double)> futureToBank;
    std::function<void(const Topic&, const Request&)> queryTransferSerials;
};

class CDialogTransferMoney : public Skin::CSkinDialog<CDialogTransferMoney> {
public:
    enum { IDD = 7700 };
    static constexpr int kCollapsedWidth = 320;
    static constexpr int kExpandedWidth = 800;

    CDialogTransferMoney();
    ~CDialogTransferMoney() override;

    BEGIN_MSG_MAP(CDialogTransferMoney)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(7707, OnQueryBankBalance)
        COMMAND_ID_HANDLER(7708, OnQueryFuturesAccount)
        COMMAND_ID_HANDLER(7701, OnFutureToBank)
        COMMAND_ID_HANDLER(7702, OnBankToFuture)
        COMMAND_ID_HANDLER(7709, OnQueryTransferDetail)
        COMMAND_ID_HANDLER(7710, OnHideDetail)
    END_MSG_MAP()

    static void SetGatewayCalls(const TransferGatewayCalls& calls);

    // Refills the banks, selects "RMB", empties both passwords, centres and shows.
    void ResetInputs();
    // save: controls into the members, otherwise the members into the controls.
    void DoDataExchange(bool save);

    // Enter in a field: store the inputs and hide; Esc: hide.
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

    // Enter, Space and Esc while a request waits: consumed.
    bool OnKeyDown(Platform::UINT virtualKey) override;

    void OnContractBanks(const std::vector<VxDataType::CVxStructContractBank>& banks);
    // The gateway's answers to a request made here: a text for the message box, the bank's
    // balance for the text box.
    void OnBankAnswer(const Dispatcher::CTopic& topic, const std::string& text, const std::string& title);
    void OnBankBalance(const Dispatcher::CTopic& topic, const VxDataType::CVxStructBankAccount& account);
    // The transfer list answered (a request of this dialog's, or of another asker's).
    void OnTransferSerials(const Dispatcher::CTopic& topic, const std::vector<VxDataType::CVxStructTransferDetail>& rows);

    CVxListCtrlTransferDetail& TransferList() { return *m_List; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnQueryBankBalance(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnQueryFuturesAccount(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnFutureToBank(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnBankToFuture(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnQueryTransferDetail(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnHideDetail(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    void FillBankList();
    // Empties both password inputs, overwriting what they held, and hides.
    void HideWithoutPasswords();
    // The request of the selected bank and currency; false (with the error shown) when
    // no bank is selected or a password does not fit the request.
    bool BuildTransferRequest(VxDataType::CVxStructTransferRequest& request);
    // A transfer: the amount checked (a plain number above 0), then sent.
    void Transfer(bool toBank);
    void SetWidth(int width);
    // The requester topic of a new bank request the trader made here, numbered; one of
    // the buttons that wait (the sender) makes it the request they wait for.
    Dispatcher::CTopic NewRequest(Platform::HWND sender = 0);
    void ShowGatewayError(const Dispatcher::CTopic& topic, const VxDataType::CVxTypeMsg& message);
    // Shows the answer to a request the trader made here, before it returns, in the box of
    // the topic as this dialog's own; false (nothing shown) for any other request.
    bool ShowAnswer(const Dispatcher::CTopic& answered, const Dispatcher::CTopic& box, const VxDataType::CVxParam& param);
    // Whether the buttons that send a request wait: one is out, or an answer of this
    // dialog (a window it owns) is in sight.
    bool Waiting() const;
    void UpdateRequestButtons();

    std::unique_ptr<CVxListCtrlTransferDetail> m_List;
    unsigned m_nBank = 0;
    // The numbers of the bank requests the trader made here that have not failed or been
    // answered with the transfer list (a transfer's and a balance's answers are shown by
    // the gateway: their requests never fail after it).
    std::set<int> m_AskedRequests;
    int m_nLastRequest = 0;
    int m_nWaitedRequest = 0;       // the request the buttons wait for (0: none is out)
    Platform::HWND m_hSender = 0;   // the button that sent it, until they are ready again
    unsigned m_nCurrency = 0;
    CControlPasswordInput m_FundPassword;
    CControlPasswordInput m_BankPassword;
    std::string m_AmountText;
    std::vector<VxDataType::CVxStructContractBank> m_Banks;
    std::string m_LastCurrency;
};
