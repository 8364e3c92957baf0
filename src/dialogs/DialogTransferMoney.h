// The bank-futures transfer: the bank balance query, money from the bank to the futures
// account and back, the futures-account summary, and the list of the day's transfers
// (which widens the dialog from its input column to its full width). Requests go to the
// gateway directly; their results come back through the message box and the text box,
// and failures to send them are shown as well.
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

    void OnContractBanks(const std::vector<VxDataType::CVxStructContractBank>& banks);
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
    // The requester topic of a new bank request the trader made here, numbered.
    Dispatcher::CTopic NewRequest();
    void ShowGatewayError(const Dispatcher::CTopic& topic, const VxDataType::CVxTypeMsg& message);

    std::unique_ptr<CVxListCtrlTransferDetail> m_List;
    unsigned m_nBank = 0;
    // The numbers of the bank requests the trader made here that have not failed or been
    // answered with the transfer list (a transfer's and a balance's answers are shown by
    // the gateway: their requests never fail after it).
    std::set<int> m_AskedRequests;
    int m_nLastRequest = 0;
    unsigned m_nCurrency = 0;
    CControlPasswordInput m_FundPassword;
    CControlPasswordInput m_BankPassword;
    std::string m_AmountText;
    std::vector<VxDataType::CVxStructContractBank> m_Banks;
    std::string m_LastCurrency;
};
