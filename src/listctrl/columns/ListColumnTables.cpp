// Building the ten tables, and the default column layout a list registers from its table.
#include "listctrl/columns/ListColumnTables.h"

#include "datatype/ConfigRecords.h"
#include "listctrl/columns/TableBuilders.h"
#include "platform/TextCodec.h"

// The builders can run in any order, since each one clears and fills only the table it is given.
// Trade and trade-statistics tables share a row type, as do order and parked-order tables, so
// swapping the two arguments would still compile and put the wrong columns in a list.
void CVxListColumnTables::BuildListColumnTables() {
    using namespace VxDataType::Column;
    BuildAccountTable(m_AccountColumnInfo);
    BuildOrderTable(m_OrderColumnInfo);
    BuildPositionTable(m_PositionColumnInfo);
    BuildTradeTable(m_TradeColumnInfo);
    BuildTradeStatTable(m_TradeStatColumnInfo);
    BuildQuoteTable(m_QuoteColumnInfo);
    BuildInstrumentTable(m_InstrumentColumnInfo);
    BuildPositionDetailTable(m_PositionDetailColumnInfo);
    BuildPositionCombineTable(m_PositionCombineColumnInfo);
    BuildParkedOrderTable(m_ParkedOrderColumnInfo);
}

namespace VxDataType {

void RegisterDefaultColumnCaptions(const std::string& listName, CVxListColumnLayouts& layouts,
                                   const std::vector<std::string>& captions) {
    // Indexing creates the entry for a list not yet known; an empty caption list then leaves it
    // present with no columns.
    std::vector<CVxListColumnDisplay>& columns = layouts[listName];
    columns.clear();
    for (const std::string& caption : captions) {
        CVxListColumnDisplay column;
        column.Name = caption;
        column.Width = 8 * static_cast<int>(Platform::GbkLength(caption)) + 20;
        columns.push_back(std::move(column));
    }
}

}  // namespace VxDataType
