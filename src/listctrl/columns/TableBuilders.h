// The builders of the individual list-column tables (one source file per group of
// record types keeps each compile small); BuildListColumnTables calls them in order.
#pragma once

#include "listctrl/columns/ListColumnTables.h"

namespace VxDataType::Column {

void BuildAccountTable(CVxListColumnTables::Table<CVxStructAccount>& table);
void BuildOrderTable(CVxListColumnTables::Table<CVxStructOrder>& table);
void BuildParkedOrderTable(CVxListColumnTables::Table<CVxStructOrder>& table);
void BuildPositionTable(CVxListColumnTables::Table<CVxStructPosition>& table);
void BuildPositionDetailTable(CVxListColumnTables::Table<CVxStructPositionDetail>& table);
void BuildPositionCombineTable(CVxListColumnTables::Table<CVxStructPositionCombine>& table);
void BuildTradeTable(CVxListColumnTables::Table<CVxStructTrade>& table);
void BuildTradeStatTable(CVxListColumnTables::Table<CVxStructTrade>& table);
void BuildQuoteTable(CVxListColumnTables::Table<CVxStructQuote>& table);
void BuildInstrumentTable(CVxListColumnTables::Table<CVxStructInstrument>& table);

}  // namespace VxDataType::Column
