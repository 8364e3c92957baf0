// The exchanges' limits on one order's lots, at a limit price and at the market, with
// the source of each figure:
//   SHFE: 500 and, from 6 July 2026, 60 at the market (上期所《关于市价指令上线及有关交易
//     指令下单量的通知》, 上期发〔2026〕242号; until then SHFE took no market orders). Not
//     sourced: no public copy of that notice was found; a public product table of SHFE's
//     metals gives 单笔最大下单 500 lots.
//   DCE: 1000 at a limit price and at the market, jd 300 and j 500 for both. Not sourced:
//     as a CTP counter's instrument answers (MaxLimitOrderVolume, MaxMarketOrderVolume)
//     carried them in May 2022, which are not public.
//   CZCE: 1000 at a limit price and 200 at the market (the contract rules of its newer
//     products, 瓶片 2024 and 丙烯 2025, say so); SR, CF and TA 500 at the market, not
//     sourced (the same counter's answers).
//   CFFEX: stock index futures 20 and 10, 5- and 10-year treasury futures 50 and 30, from
//     5 April 2017 (中金所《关于修订〈中国金融期货交易所交易细则〉及股指期货、国债期货合约交
//     易细则的通知》: IF, IH and IC "限价指令每次最大下单数量由100手调整为20手，市价指令每次
//     最大下单数量由50手调整为10手", TF and T from 200 and 50 to 50 and 30, as a broker
//     forwarded it); IM, listed later, as the family; TS and the 30-year bond the same
//     (中金所发〔2023〕21号 for the 30-year bond).
#include "sim/OrderLimits.h"

namespace Sim {
namespace {

struct ProductLimits {
    const char* exchange;
    const char* product;  // empty: the exchange's other products
    OrderLimits limits;
};

const ProductLimits kLimits[] = {
    {"SHFE", "", {500, 60}},
    {"DCE", "j", {500, 500}},
    {"DCE", "jd", {300, 300}},
    {"DCE", "", {1000, 1000}},
    {"CZCE", "SR", {1000, 500}},
    {"CZCE", "CF", {1000, 500}},
    {"CZCE", "TA", {1000, 500}},
    {"CZCE", "", {1000, 200}},
    {"CFFEX", "TS", {50, 30}},
    {"CFFEX", "TF", {50, 30}},
    {"CFFEX", "T", {50, 30}},
    {"CFFEX", "", {20, 10}},
};

}  // namespace

OrderLimits OrderLimitsOf(const std::string& exchange, const std::string& product) {
    for (const ProductLimits& p : kLimits)
        if (exchange == p.exchange && (product == p.product || !*p.product)) return p.limits;
    return {};
}

}  // namespace Sim
