// Bank-futures answers and notices: the registered and contract banks, transfer results,
// the bank balance and bank-side errors for the user, trading notices assembled from
// their pieces, the notice and settlement texts, and the margin-monitoring web login.
#include <boost/tuple/tuple.hpp>

#include <algorithm>

#include "api/ApiGateway.h"
#include "api/ApiText.h"
#include "api/RecordConvert.h"
#include "api/UrlOpener.h"

using Api::CThostApiRecordBatch;
using Api::FromApiText;
using Dispatcher::CTopic;
using Dispatcher::Item;
using namespace TradeApi;
using namespace VxDataType;

namespace {

// How many answered bank requests are remembered: a second answer of one comes at once.
constexpr std::size_t kAnsweredBankRequestsKept = 16;

// The texts of a batch's fields, in arrival order, joined before the GBK conversion so
// that a character split between two pieces survives.
template <class Field>
std::string JoinContents(const CThostApiRecordBatch& batch) {
    std::string gbk;
    batch.ForEachField<Field>([&gbk](const Field& field) { gbk += Api::ApiBytes(field.Content); });
    return FromApiText(gbk.data(), gbk.size());
}

}  // namespace

void CThostApiGateway::ShowMessageBox(const std::string& text, const std::string& title) {
    Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)), CVxParam(boost::make_tuple(text, title)));
}

void CThostApiGateway::OnAccountRegister(const CThostApiRecordBatch& batch) {
    m_ContractBanks.clear();
    batch.ForEachField<CThostFtdcAccountregisterField>([this](const CThostFtdcAccountregisterField& field) {
        CVxStructContractBank registered;
        Api::ConvertAccountRegister(field, registered);
        m_ContractBanks.Set(registered);  // a later record of a bank replaces the earlier one
    });
}

void CThostApiGateway::OnContractBanks(const CThostApiRecordBatch& batch) {
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, "OnRspQryContractBank", topic)) return;
    // Only the banks the investor has an account with, each with that account; every
    // bank (without account) when none is known.
    std::vector<CVxStructContractBank> banks;
    batch.ForEachField<CThostFtdcContractBankField>([&](const CThostFtdcContractBankField& field) {
        CVxStructContractBank bank;
        Api::ConvertContractBank(field, bank);
        if (!m_ContractBanks.empty()) {
            auto registered = m_ContractBanks.find(bank.BankID);
            if (registered == m_ContractBanks.end()) return;
            bank.BankAccount = registered->second.BankAccount;
        }
        banks.push_back(bank);
    });
    topic.AddItem(Item("CThostApiGateway", "OnRspQryContractBank", 0));
    Post(topic, CVxParam(banks));
}

CThostApiGateway::BankAnswer CThostApiGateway::EndBankRequest(int requestId, CTopic& asker) {
    if (requestId == 0) return BankAnswer::Unasked;
    auto it = m_Requesters.find(requestId);
    // Only a bank request's own id: a return of an earlier login may carry an id that
    // names another request by now.
    if (it != m_Requesters.end() && it->second.errorName.find("Bank") != std::string::npos) {
        asker = std::move(it->second.topic);
        m_Requesters.erase(it);
        m_AnsweredBankRequests.push_back(requestId);
        if (m_AnsweredBankRequests.size() > kAnsweredBankRequestsKept) m_AnsweredBankRequests.pop_front();
        return BankAnswer::Asked;
    }
    const bool repeated =
        std::find(m_AnsweredBankRequests.begin(), m_AnsweredBankRequests.end(), requestId) != m_AnsweredBankRequests.end();
    return repeated ? BankAnswer::Repeated : BankAnswer::Unasked;
}

void CThostApiGateway::TellBankAnswer(int requestId, const std::string& name, const CVxParam& answer,
                                      const std::function<void()>& show) {
    CTopic asker;
    const BankAnswer how = EndBankRequest(requestId, asker);
    if (how == BankAnswer::Repeated) return;  // told with the first answer
    if (how == BankAnswer::Asked) {
        asker.AddItem(Item("CThostApiGateway", name, 0));
        if (Reaches(asker)) {
            Post(asker, answer);
            return;
        }
    }
    show();
}

void CThostApiGateway::TellBankAnswer(int requestId, const std::string& text, const std::string& title) {
    TellBankAnswer(requestId, "OnBankAnswer", CVxParam(boost::make_tuple(text, title)),
                   [&] { ShowMessageBox(text, title); });
}

void CThostApiGateway::OnTransferResult(const CThostApiRecordBatch& batch) {
    const auto* field = batch.FirstField<CThostFtdcRspTransferField>();
    // Results of other terminals' transfers are not shown; those of any login of this run are.
    if (!field || !IsOwnSession(field->SessionID)) return;
    // Which way and how much, before the broker's words: the trader sees what was moved.
    const std::string what = CVxEnumTradeCode(Api::TradeCodeFromApi(field->TradeCode)).ToString() + " " +
                             CVxTypeMoney(field->TradeAmount).ToString() + " 元";
    TellBankAnswer(field->RequestID, what + "\n" + FromApiText(field->ErrorMsg), field->ErrorID == 0 ? "转账成功" : "转账失败");
    // The money moved: the account's deposits and withdrawals are asked for again, so the
    // balance and the available money the trader sees (and the order checks use) follow.
    if (field->ErrorID == 0) ReqQryTradingAccount(CTopic());
}

void CThostApiGateway::OnBankBalance(const CThostApiRecordBatch& batch) {
    const auto* field = batch.FirstField<CThostFtdcNotifyQueryAccountField>();
    if (!field) return;
    if (field->ErrorID != 0) {
        TellBankAnswer(field->RequestID, FromApiText(field->ErrorMsg), "查银行资金失败");
        return;
    }
    CVxStructBankAccount account;
    Api::ConvertBankAccount(*field, account);
    TellBankAnswer(field->RequestID, "OnRtnQueryBankBalanceByFuture", CVxParam(account), [&] {
        Post(CTopic(Item("GUI_TEXTBOX", "ShowText", 2)),
             CVxParam(boost::make_tuple(account.ToString(), std::string("银行资金账户"))));
    });
}

void CThostApiGateway::OnBankError(const CThostApiRecordBatch& batch) {
    const Api::CThostApiRecord& first = batch.First();
    // An answer without an error ends nothing: the request's return follows.
    if (first.ErrorID() == 0) return;
    // An error return names its request only in the request's fields it carries back.
    int requestId = first.m_nRequestID;
    if (const auto* transfer = first.Field<CThostFtdcReqTransferField>(); !requestId && transfer)
        requestId = transfer->RequestID;
    if (const auto* query = first.Field<CThostFtdcReqQueryAccountField>(); !requestId && query) requestId = query->RequestID;
    TellBankAnswer(requestId, FromApiText(first.m_RspInfo.ErrorMsg), "银期操作失败");
}

void CThostApiGateway::AddTradingNoticePiece(int sequence, const std::string& content, const std::string& sendTime) {
    // A notice comes in pieces of one sequence number; an empty piece ends it.
    std::string& text = m_TradingNotices[sequence];
    if (!content.empty()) {
        text += content;
        return;
    }
    Post(CTopic(Item("GUI_HTMLBox", "AppendHTML", 0)), CVxParam(sendTime + ": " + text));
    text.clear();
}

void CThostApiGateway::OnTradingNoticeQuery(const CThostApiRecordBatch& batch) {
    if (batch.First().ErrorID() != 0) return;
    batch.ForEachField<CThostFtdcTradingNoticeField>([this](const CThostFtdcTradingNoticeField& field) {
        AddTradingNoticePiece(field.SequenceNo, FromApiText(field.FieldContent), FromApiText(field.SendTime));
    });
}

void CThostApiGateway::OnNoticeText(const CThostApiRecordBatch& batch) {
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, "OnRspQryNotice", topic)) return;
    std::string text;
    for (char c : JoinContents<CThostFtdcNoticeField>(batch)) {
        if (c == '\x1B')
            text += "\r\n";
        else
            text += c;
    }
    topic.AddItem(Item("CThostApiGateway", "OnRspQryNotice", 0));
    Post(topic, CVxParam(CVxTypeNotice(text)));
}

void CThostApiGateway::OnSettlementInfo(const CThostApiRecordBatch& batch) {
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, "OnRspQrySettlementInfo", topic)) return;
    topic.AddItem(Item("CThostApiGateway", "OnRspQrySettlementInfo", 0));
    Post(topic, CVxParam(CVxTypeSettlementInfo(JoinContents<CThostFtdcSettlementInfoField>(batch))));
}

CVxTypeCFMMCURL CThostApiGateway::OpenMarginMonitoringLogin(const CThostFtdcCFMMCTradingAccountKeyField& field) {
    std::string company;
    for (char c : Api::ApiBytes(field.ParticipantID)) {
        if (c < '0' || c > '9') break;
        company += c;
    }
    // The address holds the login key: it is encoded, handed to the browser and shown to
    // nobody else (never logged).
    const std::string url = m_MarginMonitoringSite + "/loginByKey.do?companyID=" + Api::PercentEncode(company) +
                            "&userid=" + Api::PercentEncode(FromApiText(field.AccountID)) +
                            "&keyid=" + std::to_string(field.KeyID) +
                            "&passwd=" + Api::PercentEncode(FromApiText(field.CurrentKey));
    if (!Api::OpenUrl(url)) ShowMessageBox("无法在浏览器中打开保证金监控中心的登录网页。", "保证金监控中心");
    return CVxTypeCFMMCURL(url);
}
