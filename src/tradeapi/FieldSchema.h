// Member tables of the API's field structures and their wire form: each structure
// travels as its members in declared order, without padding, numbers little-endian and
// text fields at their full fixed size. Decoding checks the size and makes every text
// field zero-terminated, so a decoded structure is always safe to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tradeapi/TradeApiStruct.h"
#include "tradeapi/WireStruct.h"

namespace TradeApi::Wire {

// Every structure that can travel, in one list (the wire numbers follow this order).
#define TRADEAPI_FIELD_TYPES(X)                      \
    X(CThostFtdcRspInfoField)                        \
    X(CThostFtdcReqAuthenticateField)                \
    X(CThostFtdcRspAuthenticateField)                \
    X(CThostFtdcReqUserLoginField)                   \
    X(CThostFtdcRspUserLoginField)                   \
    X(CThostFtdcUserLogoutField)                     \
    X(CThostFtdcUserPasswordUpdateField)             \
    X(CThostFtdcTradingAccountPasswordUpdateField)   \
    X(CThostFtdcInputOrderField)                     \
    X(CThostFtdcInputOrderActionField)               \
    X(CThostFtdcOrderField)                          \
    X(CThostFtdcOrderActionField)                    \
    X(CThostFtdcTradeField)                          \
    X(CThostFtdcQueryMaxOrderVolumeField)            \
    X(CThostFtdcErrorConditionalOrderField)          \
    X(CThostFtdcParkedOrderField)                    \
    X(CThostFtdcParkedOrderActionField)              \
    X(CThostFtdcRemoveParkedOrderField)              \
    X(CThostFtdcRemoveParkedOrderActionField)        \
    X(CThostFtdcQryOrderField)                       \
    X(CThostFtdcQryTradeField)                       \
    X(CThostFtdcQryInvestorPositionField)            \
    X(CThostFtdcQryTradingAccountField)              \
    X(CThostFtdcQryInvestorField)                    \
    X(CThostFtdcQryInstrumentMarginRateField)        \
    X(CThostFtdcQryInstrumentCommissionRateField)    \
    X(CThostFtdcQryInstrumentField)                  \
    X(CThostFtdcQryDepthMarketDataField)             \
    X(CThostFtdcQrySettlementInfoField)              \
    X(CThostFtdcQryNoticeField)                      \
    X(CThostFtdcQrySettlementInfoConfirmField)       \
    X(CThostFtdcQryCFMMCTradingAccountKeyField)      \
    X(CThostFtdcQryTransferSerialField)              \
    X(CThostFtdcQryAccountregisterField)             \
    X(CThostFtdcQryContractBankField)                \
    X(CThostFtdcQryTradingNoticeField)               \
    X(CThostFtdcQryBrokerTradingParamsField)         \
    X(CThostFtdcQryInvestorPositionDetailField)      \
    X(CThostFtdcQryInvestorPositionCombineDetailField) \
    X(CThostFtdcQryInvestorOpenPositionField)        \
    X(CThostFtdcQryInvestorOpenCombinePositionField) \
    X(CThostFtdcInvestorPositionField)               \
    X(CThostFtdcTradingAccountField)                 \
    X(CThostFtdcInvestorField)                       \
    X(CThostFtdcTradingCodeField)                    \
    X(CThostFtdcInstrumentMarginRateField)           \
    X(CThostFtdcInstrumentCommissionRateField)       \
    X(CThostFtdcExchangeField)                       \
    X(CThostFtdcInstrumentField)                     \
    X(CThostFtdcDepthMarketDataField)                \
    X(CThostFtdcSettlementInfoField)                 \
    X(CThostFtdcSettlementInfoConfirmField)          \
    X(CThostFtdcTransferBankField)                   \
    X(CThostFtdcInvestorPositionDetailField)         \
    X(CThostFtdcInvestorPositionCombineDetailField)  \
    X(CThostFtdcNoticeField)                         \
    X(CThostFtdcCFMMCTradingAccountKeyField)         \
    X(CThostFtdcEWarrantOffsetField)                 \
    X(CThostFtdcInstrumentStatusField)               \
    X(CThostFtdcTradingNoticeInfoField)              \
    X(CThostFtdcTradingNoticeField)                  \
    X(CThostFtdcBrokerTradingParamsField)            \
    X(CThostFtdcBrokerTradingAlgosField)             \
    X(CThostFtdcContractBankField)                   \
    X(CThostFtdcAccountregisterField)                \
    X(CThostFtdcReqTransferField)                    \
    X(CThostFtdcRspTransferField)                    \
    X(CThostFtdcReqRepealField)                      \
    X(CThostFtdcRspRepealField)                      \
    X(CThostFtdcReqQueryAccountField)                \
    X(CThostFtdcNotifyQueryAccountField)             \
    X(CThostFtdcTransferSerialField)                 \
    X(CThostFtdcOpenAccountField)                    \
    X(CThostFtdcCancelAccountField)                  \
    X(CThostFtdcChangeAccountField)                  \
    X(CThostFtdcSpecificInstrumentField)             \
    X(ClientHelloField)                              \
    X(ServerHelloField)

enum class FieldId : std::uint16_t {
    None = 0,
#define TRADEAPI_FIELD_ID(T) T,
    TRADEAPI_FIELD_TYPES(TRADEAPI_FIELD_ID)
#undef TRADEAPI_FIELD_ID
    Count
};

template <class T>
struct FieldIdOf;
#define TRADEAPI_FIELD_ID_OF(T) \
    template <>                 \
    struct FieldIdOf<T> {       \
        static constexpr FieldId value = FieldId::T; \
    };
TRADEAPI_FIELD_TYPES(TRADEAPI_FIELD_ID_OF)
#undef TRADEAPI_FIELD_ID_OF

enum class MemberKind : std::uint8_t { Text, Char, Int, Double };

struct FieldMember {
    std::uint16_t offset;
    std::uint16_t size;
    MemberKind kind;
};

struct FieldSchema {
    const char* name;
    std::uint16_t size;      // sizeof the structure
    std::uint16_t wireSize;  // bytes on the wire
    const FieldMember* members;
    std::uint16_t count;
};

// Null for FieldId::None or a number outside the list.
const FieldSchema* SchemaOf(FieldId id);
// Whether the structure holds a password (its bytes are overwritten wherever they land).
bool CarriesPassword(FieldId id);

// Appends the wire form of `field` (which must be of the structure `id` names).
void EncodeField(FieldId id, const void* field, std::string& out);
// Fills `field` from exactly the structure's wire size; false (field untouched) otherwise.
bool DecodeField(FieldId id, const unsigned char* data, std::size_t size, void* field);

}  // namespace TradeApi::Wire
