// The program-wide list-column tables: for each of the ten kinds of data list, every
// column a list of that kind can show, in default order. The settings record derives
// from this and builds the tables once, when it is made with loading on; nothing
// changes them afterwards. Lists hold a table by reference and copy accessor handles.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "listctrl/columns/ListColumnInfo.h"

namespace VxDataType {
struct CVxListColumnDisplay;
}

class CVxListColumnTables {
public:
    template <class S>
    using Table = std::vector<VxDataType::CVxListColumnInfo<S>>;

    Table<VxDataType::CVxStructAccount> m_AccountColumnInfo;
    Table<VxDataType::CVxStructOrder> m_OrderColumnInfo;
    Table<VxDataType::CVxStructPosition> m_PositionColumnInfo;
    Table<VxDataType::CVxStructTrade> m_TradeColumnInfo;
    Table<VxDataType::CVxStructTrade> m_TradeStatColumnInfo;
    Table<VxDataType::CVxStructQuote> m_QuoteColumnInfo;
    Table<VxDataType::CVxStructInstrument> m_InstrumentColumnInfo;
    Table<VxDataType::CVxStructPositionDetail> m_PositionDetailColumnInfo;
    Table<VxDataType::CVxStructPositionCombine> m_PositionCombineColumnInfo;
    Table<VxDataType::CVxStructOrder> m_ParkedOrderColumnInfo;

    // Fills the ten tables (emptied first) with their columns in default order.
    void BuildListColumnTables();
};

namespace VxDataType {

using CVxListColumnLayouts = std::map<std::string, std::vector<CVxListColumnDisplay>>;

// Replaces the default layout of the list in `layouts` by every caption, in order, each
// 8 pixels per GBK byte of the caption plus 20 wide.
void RegisterDefaultColumnCaptions(const std::string& listName, CVxListColumnLayouts& layouts,
                                   const std::vector<std::string>& captions);

template <class S>
void RegisterDefaultColumns(const std::string& listName, CVxListColumnLayouts& layouts,
                            const std::vector<CVxListColumnInfo<S>>& table) {
    std::vector<std::string> captions;
    captions.reserve(table.size());
    for (const CVxListColumnInfo<S>& column : table) captions.push_back(column.Caption);
    RegisterDefaultColumnCaptions(listName, layouts, captions);
}

}  // namespace VxDataType
