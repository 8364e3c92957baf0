// Cell formatting through the column accessors: one visible page of 40 rows by 15
// columns of the quote table and of the order table, as a repaint asks for it, and a
// sort of 2,000 quotes by a price column.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "listctrl/columns/ListColumnTables.h"

using namespace VxDataType;

namespace {

const CVxListColumnTables& Tables() {
    static const CVxListColumnTables tables = [] {
        CVxListColumnTables built;
        built.BuildListColumnTables();
        return built;
    }();
    return tables;
}

std::vector<CVxStructQuote> Quotes(int count) {
    std::vector<CVxStructQuote> quotes(count);
    for (int i = 0; i < count; ++i) {
        CVxStructQuote& q = quotes[i];
        q.InstrumentID = "rb24" + std::to_string(10 + i % 90);
        q.LastPrice = CVxTypePrice(3500 + i * 0.5);
        q.PreSettlementPrice = CVxTypePrice(3480);
        q.BidPrice1 = CVxTypePrice(3499 + i * 0.5);
        q.AskPrice1 = CVxTypePrice(3501 + i * 0.5);
        q.BidVolume1 = CVxTypeVolume(10 + i);
        q.AskVolume1 = CVxTypeVolume(20 + i);
        q.LastVolume = CVxTypeVolume(3);
        q.UpperLimitPrice = CVxTypePrice(3800);
        q.LowerLimitPrice = CVxTypePrice(3200);
        q.PreClosePrice = CVxTypePrice(3470);
        q.Volume = CVxTypeVolume(123456 + i);
        q.Turnover = CVxTypeMoney(4.2e9 + i);
    }
    return quotes;
}

template <class S>
void FormatPage(benchmark::State& state, const std::vector<CVxListColumnInfo<S>>& table, const std::vector<S>& rows) {
    const std::size_t columns = std::min<std::size_t>(15, table.size());
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const S& row : rows) {
            for (std::size_t c = 0; c < columns; ++c) {
                std::string text = table[c].Accessor->GetText(row);
                bytes += text.size();
                benchmark::DoNotOptimize(text);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * rows.size() * columns);
    benchmark::DoNotOptimize(bytes);
}

void BM_QuotePage40x15(benchmark::State& state) { FormatPage(state, Tables().m_QuoteColumnInfo, Quotes(40)); }
BENCHMARK(BM_QuotePage40x15);

void BM_OrderPage40x15(benchmark::State& state) {
    std::vector<CVxStructOrder> orders(40);
    for (int i = 0; i < 40; ++i) {
        CVxStructOrder& o = orders[i];
        o.OrderSeqID = CVxTypeOrderSeqID(i + 1);
        o.OrderID = "      " + std::to_string(100000 + i);
        o.InstrumentID = "IF2403";
        o.Price = CVxDescriptorPrice(CVxTypePrice(3500 + i * 0.2));
        o.Volume = CVxDescriptorVolume(CVxTypeVolume(2));
        o.VolumeTotal = CVxTypeVolume(2);
        o.VolumeTraded = CVxTypeVolume(0);
        o.InsertTime = CVxTypeDateTime(1709602215 + i, 0, CVxTypeDateTime::KindTime);
    }
    FormatPage(state, Tables().m_OrderColumnInfo, orders);
}
BENCHMARK(BM_OrderPage40x15);

void BM_SortQuotesByLastPrice(benchmark::State& state) {
    const std::vector<CVxStructQuote> quotes = Quotes(2000);
    const CVxStructItemPtrBase<CVxStructQuote>& last = *Tables().m_QuoteColumnInfo[3].Accessor;
    std::vector<const CVxStructQuote*> order;
    for (auto _ : state) {
        order.clear();
        for (auto it = quotes.rbegin(); it != quotes.rend(); ++it) order.push_back(&*it);
        std::stable_sort(order.begin(), order.end(),
                         [&last](const CVxStructQuote* a, const CVxStructQuote* b) { return last.Less(*a, *b); });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_SortQuotesByLastPrice);

}  // namespace
