// The response side: each batch of records becomes a topic for the asker (an answer or
// an error), a return handed to the core, or a change of state; which one is decided by
// the type of the batch's first record.
#include <vector>

#include "api/ApiGateway.h"
#include "api/ApiText.h"
#include "api/GatewayCore.h"
#include "api/GatewayTypes.h"
#include "api/RecordConvert.h"
#include "datatype/VxQuoteBlocks.h"

using Api::CThostApiRecord;
using Api::CThostApiRecordBatch;
using Dispatcher::CTopic;
using Dispatcher::Item;
using namespace TradeApi;
using namespace VxDataType;

// Takes one whole batch through two stages: PublishFirstStage tells the asker, then RunSecondStage
// changes the gateway's state. An answer to the reconcile query skips both and goes to
// OnReconcileAnswer. The first record is read again after the stages, so no handler may let go of
// it.
void CThostApiGateway::OnApiMessage(const CThostApiRecordBatch& batch) {
    // First() and everything after it need at least one record.
    if (batch.m_Records.empty()) return;
    const CThostApiRecord& first = batch.First();
    if (IsReconcileAnswer(first)) {
        OnReconcileAnswer(batch);
    } else {
        PublishFirstStage(batch);
        RunSecondStage(batch);
    }
    // Id 0 marks a return that the front sends by itself; it has no request to close.
    if (first.m_nRequestID == 0) return;
    // The answer is complete: whatever the first stage left of its request goes, and the
    // API has room for a waiting query.
    auto it = m_Requesters.find(first.m_nRequestID);
    // The publishers have usually removed the entry by now. The source is compared too, so that an
    // answer from one API can't close a request with the same id that belongs to another.
    if (it != m_Requesters.end() && it->second.source == first.m_nSource) {
        m_Requesters.erase(it);
        m_RateRequests.erase(first.m_nRequestID);
    }
    // Runs for any trader answer with an id, even one whose asker was already removed, since the
    // place it frees in the API doesn't depend on that. Market-data answers free nothing for
    // trader queries.
    if (first.m_nSource == TraderSource()) SendDeferredQueries();
}

// Picks the publisher by the type of the first record alone. Most answers differ only in the pair
// of types and the conversion given to the shared templates below; cases that touch the core do it
// inside the conversion, so it happens only when a record came without an error.
void CThostApiGateway::PublishFirstStage(const CThostApiRecordBatch& batch) {
    using namespace Api;
    auto disconnected = [](const int& reason, CVxEnumDisconnectedReason& r) { r = reason; };
    auto lapse = [](const int& value, CVxTypeTimeLapse& r) { r = value; };
    switch (batch.First().m_nType) {
        case kOnFrontConnected: Post(CTopic(Item("CThostApiGateway", "OnFrontConnected"))); break;
        case kOnFrontDisconnected:
            PublishRecordValue<int, CVxEnumDisconnectedReason>(batch, "OnFrontDisconnected", disconnected);
            break;
        case kOnHeartBeatWarning:
            PublishRecordValue<int, CVxTypeTimeLapse>(batch, "OnHeartBeatWarning", lapse);
            break;
        case kOnRspUserLogin: PublishResponse(batch, "OnRspUserLogin"); break;
        case kOnRspUserLogout: PublishResponse(batch, "OnRspUserLogout"); break;
        case kOnRspUserPasswordUpdate: PublishResponse(batch, "OnRspUserPasswordUpdate"); break;
        case kOnRspTradingAccountPasswordUpdate: PublishResponse(batch, "OnRspTradingAccountPasswordUpdate"); break;
        case kOnRspSettlementInfoConfirm: PublishResponse(batch, "OnRspSettlementInfoConfirm"); break;
        case kOnRspQryOrder:
            // Orders are mapped through the gateway itself, hence the lambda holding this; the
            // trades below need only a free conversion function.
            PublishRecordList<CThostFtdcOrderField, CVxStructOrder>(
                batch, "OnRspQryOrder",
                [this](const CThostFtdcOrderField& f, CVxStructOrder& r) { MapApiOrder(&f, r); });
            break;
        case kOnRspQryTrade:
            PublishRecordList<CThostFtdcTradeField, CVxStructTrade>(batch, "OnRspQryTrade", ConvertTrade);
            break;
        case kOnRspQryInvestorPosition:
            PublishRecordList<CThostFtdcInvestorPositionField, CVxStructPosition>(batch, "OnRspQryInvestorPosition",
                                                                                  ConvertPosition);
            break;
        case kOnRspQryTradingAccount:
            PublishRecordValue<CThostFtdcTradingAccountField, CVxStructAccount>(
                batch, "OnRspQryTradingAccount", [this](const CThostFtdcTradingAccountField& f, CVxStructAccount& r) {
                    ConvertAccount(f, r);
                    // The core gets the account before the asker's topic is posted, so whoever
                    // handles the topic finds the core up to date.
                    ApplyAccountToCore(r);
                });
            break;
        case kOnRspQryInvestor:
            PublishRecordList<CThostFtdcInvestorField, CVxStructInvestor>(batch, "OnRspQryInvestor", ConvertInvestor);
            break;
        case kOnRspQryInstrumentMarginRate:
            // PublishRate rather than PublishRecordValue, to put back the instrument that was
            // asked for.
            PublishRate<CThostFtdcInstrumentMarginRateField, CVxStructMarginRate>(batch, "OnRspQryInstrumentMarginRate",
                                                                                  ConvertMarginRate);
            break;
        case kOnRspQryInstrumentCommissionRate:
            PublishRate<CThostFtdcInstrumentCommissionRateField, CVxStructCommissionRate>(
                batch, "OnRspQryInstrumentCommissionRate", ConvertCommissionRate);
            break;
        case kOnRspQryInstrument:
            PublishRecordList<CThostFtdcInstrumentField, CVxStructInstrument>(batch, "OnRspQryInstrument",
                                                                              ConvertInstrument);
            break;
        case kOnRspQryDepthMarketData: PublishQuoteAnswer(batch); break;
        case kOnRspQrySettlementInfo: OnSettlementInfo(batch); break;
        case kOnRspQryInvestorPositionDetail:
            PublishRecordList<CThostFtdcInvestorPositionDetailField, CVxStructPositionDetail>(
                batch, "OnRspQryInvestorPositionDetail", ConvertPositionDetail);
            break;
        case kOnRspQryNotice: OnNoticeText(batch); break;
        case kOnRspQrySettlementInfoConfirm: PublishConfirmState(batch); break;
        case kOnRspQryInvestorPositionCombineDetail:
            PublishRecordList<CThostFtdcInvestorPositionCombineDetailField, CVxStructPositionDetail>(
                batch, "OnRspQryInvestorPositionCombineDetail", ConvertCombineDetail);
            break;
        case kOnRspQryCFMMCTradingAccountKey:
            // The conversion does more than convert: it calls OpenMarginMonitoringLogin and posts
            // the URL that returns. An error or an answer without a record never gets that far.
            PublishRecordValue<CThostFtdcCFMMCTradingAccountKeyField, CVxTypeCFMMCURL>(
                batch, "OnRspQryCFMMCTradingAccountKey",
                [this](const CThostFtdcCFMMCTradingAccountKeyField& field, CVxTypeCFMMCURL& url) {
                    url = OpenMarginMonitoringLogin(field);
                });
            break;
        case kOnRspQryTransferSerial:
            PublishRecordList<CThostFtdcTransferSerialField, CVxStructTransferDetail>(batch, "OnRspQryTransferSerial",
                                                                                      ConvertTransferDetail);
            break;
        case kOnRspQryAccountregister: OnAccountRegister(batch); break;
        case kOnRspError: PublishResponse(batch, "OnRspError"); break;
        case kOnRtnInstrumentStatus:
            PublishRecordValue<CThostFtdcInstrumentStatusField, CVxStructInstrumentStatus>(
                batch, "OnRtnInstrumentStatus",
                [this](const CThostFtdcInstrumentStatusField& f, CVxStructInstrumentStatus& r) {
                    // Converted first, because the choice below rests on the converted
                    // InstrumentID: empty means the exchange's own status, filled means a
                    // product's.
                    ConvertInstrumentStatus(f, r);
                    // A return naming a product tells that product's status (which may
                    // differ from its exchange's, as at night): only the exchange's own
                    // return is the exchange's status.
                    if (r.InstrumentID.IsEmpty())
                        m_pCore->OnExchangeStatus(r.ExchangeID, r.InstrumentStatus);
                    else
                        m_pCore->OnProductStatus(r.ExchangeID, r.InstrumentID, r.InstrumentStatus);
                });
            break;
        case kOnRtnTradingNotice:
            // A notice comes in pieces, each with its sequence number. They are handed on one by
            // one, and no topic is posted here.
            if (const auto* notice = batch.FirstField<CThostFtdcTradingNoticeInfoField>())
                AddTradingNoticePiece(notice->SequenceNo, FromApiText(notice->FieldContent),
                                      FromApiText(notice->SendTime));
            break;
        case kOnRspQryContractBank: OnContractBanks(batch); break;
        case kOnRspQryTradingNotice: OnTradingNoticeQuery(batch); break;
        case kOnRspQryBrokerTradingParams: PublishResponse(batch, "OnRspQryBrokerTradingParams"); break;
        case kOnRtnFromBankToFutureByFuture:
        case kOnRtnFromFutureToBankByFuture: OnTransferResult(batch); break;
        case kOnRtnQueryBankBalanceByFuture: OnBankBalance(batch); break;
        case kOnErrRtnBankToFutureByFuture:
        case kOnErrRtnFutureToBankByFuture:
        case kOnErrRtnQueryBankBalanceByFuture:
        case kOnRspFromBankToFutureByFuture:
        case kOnRspFromFutureToBankByFuture:
        case kOnRspQueryBankAccountMoneyByFuture: OnBankError(batch); break;
        // The bank side has changed, so the list of contract banks is asked for afresh. The topic
        // is empty because nobody asked for it.
        case kOnRtnOpenAccountByBank:
        case kOnRtnCancelAccountByBank:
        case kOnRtnChangeAccountByBank: ReqQryContractBank(CTopic()); break;
        case kMdOnFrontConnected: Post(CTopic(Item("CThostApiGateway", "MdOnFrontConnected"))); break;
        case kMdOnFrontDisconnected:
            // Subscriptions don't outlive the connection. The core forgets them before the topic
            // is posted, and UpdateMarketDataSubscriptions is called when the next market-data
            // login is answered.
            m_pCore->ClearSubscribedInstruments();
            PublishRecordValue<int, CVxEnumDisconnectedReason>(batch, "MdOnFrontDisconnected", disconnected);
            break;
        case kMdOnHeartBeatWarning:
            PublishRecordValue<int, CVxTypeTimeLapse>(batch, "MdOnHeartBeatWarning", lapse);
            break;
        case kMdOnRspUserLogin:
            m_pCore->UpdateMarketDataSubscriptions();
            PublishResponse(batch, "MdOnRspUserLogin");
            break;
        case kMdOnRspUserLogout: PublishResponse(batch, "MdOnRspUserLogout"); break;
        case kMdOnRspError: PublishResponse(batch, "MdOnRspError"); break;
        case kMdOnRspSubMarketData: OnSubscriptionAnswer(batch, true); break;
        case kMdOnRspUnSubMarketData: OnSubscriptionAnswer(batch, false); break;
        // Trade and tick returns pass through here too, as their own handling is in
        // RunSecondStage; OnOrderReturn must therefore leave alone what isn't an order event.
        default: OnOrderReturn(batch); break;  // order events; anything else is dropped
    }
}

// Changes the gateway's state after the first stage has posted its topics. Types without a case
// need no such change.
void CThostApiGateway::RunSecondStage(const CThostApiRecordBatch& batch) {
    using namespace Api;
    const CThostApiRecord& first = batch.First();
    const bool ok = first.ErrorID() == 0;
    switch (first.m_nType) {
        case kOnFrontConnected: m_bTraderConnected = true; break;
        case kOnFrontDisconnected:
            // The reason travels as a plain int record. Without one OnTraderDisconnected isn't
            // called, but the waiting passwords are still dropped.
            if (const int* reason = first.Field<int>()) OnTraderDisconnected(*reason);
            m_NewPasswords.clear();  // their answers come no more
            break;
        case kOnRspUserLogin:
            // Needs both the record and a zero error: a refused login may carry a record as well.
            if (const auto* login = first.Field<CThostFtdcRspUserLoginField>(); login && ok) OnTradeLogin(*login);
            break;
        case kOnRspUserPasswordUpdate:
            // Looked up by request id, as several changes may be under way. The entry goes either
            // way; only success moves it into m_Password, so that later logins use the new
            // password.
            if (auto change = m_NewPasswords.find(first.m_nRequestID); change != m_NewPasswords.end()) {
                if (ok) m_Password = change->second;
                m_NewPasswords.erase(change);
            }
            break;
        case kOnRspQryBrokerTradingParams:
            if (const auto* params = first.Field<CThostFtdcBrokerTradingParamsField>(); params && ok)
                OnBrokerTradingParams(*params);
            break;
        case kOnRtnTrade: OnTradeReturn(batch); break;
        case kMdOnFrontConnected: OnMdConnected(); break;
        case kMdOnFrontDisconnected:
            // Lowered first, then the open market-data requests are failed, as their answers went
            // with the connection.
            m_bMdConnected = false;
            FailRequestsOf(MdSource());
            break;
        case kMdOnRtnDepthMarketData: OnQuoteReturn(batch); break;
        default: break;
    }
}

// ---- Shared steps.

bool CThostApiGateway::CopyRequesterTopic(const CThostApiRecord& first, bool remove, CTopic& topic) {
    // False leaves the topic untouched: for a return with id 0, an id nobody holds any more, or
    // one held for another source. The publishers ignore the result and go on with their empty
    // topic, so such a message is still posted, just without an asker's items.
    if (first.m_nRequestID == 0) return false;
    auto it = m_Requesters.find(first.m_nRequestID);
    if (it == m_Requesters.end() || it->second.source != first.m_nSource) return false;
    // Copied before the erase, which destroys the entry it comes from.
    topic = it->second.topic;
    if (remove) m_Requesters.erase(it);
    return true;
}

bool CThostApiGateway::PublishResponseError(const CThostApiRecordBatch& batch, const std::string& name,
                                            CTopic& topic) {
    const CThostApiRecord& first = batch.First();
    // True means that the error has been posted under the asker's topic and the caller must stop;
    // otherwise the asker would get an error and an answer to one request.
    if (first.ErrorID() == 0) return false;
    PostError(topic, name, CVxTypeMsg(Api::FromApiText(first.m_RspInfo.ErrorMsg), first.ErrorID()));
    return true;
}

void CThostApiGateway::PublishEmptyField(CTopic topic, const std::string& name) {
    PostError(std::move(topic), name, CVxTypeMsg("Empty Field", kGatewayEmptyField));
}

// For answers where only success or failure matters: the topic is posted without a value. Taking
// the asker's topic also removes the entry, so each request is answered once.
void CThostApiGateway::PublishResponse(const CThostApiRecordBatch& batch, const std::string& name) {
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, name, topic)) return;
    topic.AddItem(Item("CThostApiGateway", name, 0));
    Post(topic);
}

template <class Field, class Record, class Convert>
void CThostApiGateway::PublishRecordList(const CThostApiRecordBatch& batch, const std::string& name,
                                         Convert convert) {
    // Without records the asker gets an empty list, not an error: no orders today is a proper
    // answer. PublishRecordValue, in contrast, reports a missing record as an error.
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, name, topic)) return;
    std::vector<Record> records;
    records.reserve(batch.CountFields<Field>());
    batch.ForEachField<Field>([&](const Field& field) {
        // The record is made in place and filled there, which saves a copy. Batch records that
        // carry no Field are passed over and leave no blank entry.
        records.emplace_back();
        convert(field, records.back());
    });
    topic.AddItem(Item("CThostApiGateway", name, 0));
    Post(topic, CVxParam(std::move(records)));
}

template <class Field, class Record, class Convert>
void CThostApiGateway::PublishRecordValue(const CThostApiRecordBatch& batch, const std::string& name,
                                          Convert convert) {
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, name, topic)) return;
    const Field* field = batch.FirstField<Field>();
    // Only the first Field of the batch counts. None at all is told as kGatewayEmptyField, so the
    // asker isn't left waiting.
    if (!field) {
        PublishEmptyField(std::move(topic), name);
        return;
    }
    // The braces give a plain Record defined values in whatever the conversion leaves unset.
    Record record{};
    convert(*field, record);
    topic.AddItem(Item("CThostApiGateway", name, 0));
    Post(topic, CVxParam(record));
}

template <class Field, class Record, class Convert>
void CThostApiGateway::PublishRate(const CThostApiRecordBatch& batch, const std::string& name, Convert convert) {
    // The instrument asked for wins over the one answered (a broker may answer with the
    // product's rate).
    const int id = batch.First().m_nRequestID;
    // convert may be captured by reference because PublishRecordValue runs the lambda before it
    // returns. The id is copied, as the asker's entry is already gone by then.
    PublishRecordValue<Field, Record>(batch, name, [this, id, &convert](const Field& field, Record& record) {
        convert(field, record);
        // The plain conversion has just written the broker's instrument; the noted one overwrites
        // it and is then used up. With no note the broker's own stands.
        auto asked = m_RateRequests.find(id);
        if (asked != m_RateRequests.end()) {
            record.InstrumentID = asked->second;
            m_RateRequests.erase(asked);
        }
    });
}

void CThostApiGateway::PublishQuoteAnswer(const CThostApiRecordBatch& batch) {
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, "OnRspQryDepthMarketData", topic)) return;
    // The batch is the wrapper's own, handed over to be read and recycled: a record let
    // go here is simply not recycled. The first stays; the caller reads it afterwards.
    auto& records = const_cast<std::vector<Api::CThostApiRecordPtr>&>(batch.m_Records);
    CVxQuoteBlocks blocks;
    // Room for the full blocks plus a partial one. If a block held 100 quotes, 250 records would
    // give 250 / 100 + 1 = 3, for blocks of 100, 100 and 50; with 200 records one place stays
    // unused.
    blocks.reserve(records.size() / kQuotesPerBlock + 1);
    std::shared_ptr<CVxQuoteBlock> block;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (const auto* field = records[i]->Field<CThostFtdcDepthMarketDataField>()) {
            // A block is started only when there is a quote for it, so no empty block is ever
            // posted.
            if (!block) {
                block = std::make_shared<CVxQuoteBlock>();
                block->reserve(kQuotesPerBlock);
            }
            block->emplace_back();
            Api::ConvertQuote(*field, block->back());
            // Moving from the shared_ptr leaves it null, which is what makes the test above start
            // a new block at the next quote.
            if (block->size() == kQuotesPerBlock) blocks.push_back(std::move(block));
        }
        // Each raw record goes as soon as it is converted, so a large answer isn't held twice in
        // full. Index 0 is spared because OnApiMessage still reads its id and source.
        if (i > 0) records[i].reset();
    }
    // The last block, when it isn't full. An answer without quotes posts an empty list of blocks.
    if (block) blocks.push_back(std::move(block));
    topic.AddItem(Item("CThostApiGateway", "OnRspQryDepthMarketData", 0));
    Post(topic, CVxParam(std::move(blocks)));
}

void CThostApiGateway::PublishConfirmState(const CThostApiRecordBatch& batch) {
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, "OnRspQrySettlementInfoConfirm", topic)) return;
    // The mere presence of a record is the answer; its content isn't read. A missing one is posted
    // as 0 and not as the Empty Field error, since it means that the day isn't confirmed.
    const bool confirmed = batch.FirstField<CThostFtdcSettlementInfoConfirmField>() != nullptr;
    topic.AddItem(Item("CThostApiGateway", "OnRspQrySettlementInfoConfirm", 0));
    Post(topic, CVxParam(CVxTypeBool(confirmed ? 1 : 0)));
}

// ---- Returns to the core.

void CThostApiGateway::OnTradeReturn(const CThostApiRecordBatch& batch) {
    // Trades are pushed and normally have id 0, so the topic stays empty until the item is added
    // below.
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, "OnRtnTrade", topic)) return;
    const auto* field = batch.FirstField<CThostFtdcTradeField>();
    if (!field) {
        PublishEmptyField(std::move(topic), "OnRtnTrade");
        return;
    }
    CVxStructTrade trade;
    Api::ConvertTrade(*field, trade);
    topic.AddItem(Item("CThostApiGateway", "OnRtnTrade", 0));
    // Handed to the core with its topic instead of being posted here, unlike the answers to
    // queries.
    m_pCore->OnApiTrade(topic, trade);
}

void CThostApiGateway::OnQuoteReturn(const CThostApiRecordBatch& batch) {
    CTopic topic;
    CopyRequesterTopic(batch.First(), true, topic);
    if (PublishResponseError(batch, "MdOnRtnDepthMarketData", topic)) return;
    const auto* field = batch.FirstField<CThostFtdcDepthMarketDataField>();
    if (!field) {
        PublishEmptyField(std::move(topic), "MdOnRtnDepthMarketData");
        return;
    }
    CVxStructQuote quote;
    Api::ConvertQuote(*field, quote);
    // A tick has no requester: the gateway's tick topic serves, given the instrument.
    const bool reuse = topic.empty() && !m_bTickTopicInUse;
    // Only a topic built here needs the item naming the message; the shared tick topic is used as
    // it stands, which spares building one for each tick.
    if (!reuse) topic.AddItem(Item("CThostApiGateway", "MdOnRtnDepthMarketData", 0));
    CTopic& published = reuse ? m_TickTopic : topic;
    // Set, not added: the shared topic still holds the instrument of the tick before.
    published.SetItem("InstrumentID", quote.InstrumentID.ToString());
    // If handling one tick brings in another before OnApiQuote returns, the inner one finds the
    // flag up and builds its own topic, so the outer one's instrument isn't overwritten. The "or"
    // keeps the flag up during the inner call.
    m_bTickTopicInUse = m_bTickTopicInUse || reuse;
    m_pCore->OnApiQuote(published, quote);
    // Only the call that took the shared topic gives it back; an inner one clearing the flag would
    // free it while the outer call still uses it.
    if (reuse) m_bTickTopicInUse = false;
}

void CThostApiGateway::OnSubscriptionAnswer(const CThostApiRecordBatch& batch, bool subscribed) {
    // Without an instrument there is nothing to enter or remove. The core's set is updated from
    // the front's answer, not at the time of asking, and no topic is posted.
    const auto* field = batch.FirstField<CThostFtdcSpecificInstrumentField>();
    if (!field) return;
    const CVxTypeInstrumentID id(Api::FromApiText(field->InstrumentID));
    if (subscribed)
        m_pCore->AddSubscribedInstrument(id);
    else
        m_pCore->RemoveSubscribedInstrument(id);
}
