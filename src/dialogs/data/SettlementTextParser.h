// The reader of a broker's daily settlement statement: the free text a counter prints
// for people (labelled figures and text tables with "|" or blanks between columns)
// turned into the day's account figures, the lots still open at the end of the day, the
// lots closed that day and the lots delivered ("交割明细": held into their contract's
// last trading day and ended at a settlement price). It reads the Chinese layout and today's bilingual one, whose
// labels carry their English names and whose tables have an English title row under the
// Chinese one. Sections are found by their Chinese headings, table columns by their
// titles; a row is read only when it fits the title row and its figures are numbers.
// Nothing in a statement is an error: unknown lines, titles and numbers are skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "datatype/ConfigRecords.h"
#include "datatype/VxAccount.h"
#include "datatype/VxPosition.h"

class SettlementTextParser {
public:
    // The product table from the settings' product short names, then the fixed names.
    SettlementTextParser();
    // The same from the given short-name list (tests, tools).
    explicit SettlementTextParser(const std::vector<VxDataType::CVxStructProductAlias>& shortNames);

    // Reads one statement (UTF-8; a text that is not valid UTF-8 is read as GBK).
    void Parse(std::string_view text);

    bool HasAccount() const { return m_bAccount; }
    bool HasPositions() const { return m_bPositions; }
    bool HasClosedLots() const { return m_bClosed; }
    bool HasDeliveries() const { return !m_Delivered.empty(); }
    const VxDataType::CVxStructAccount& Account() const { return m_Account; }
    const std::vector<VxDataType::CVxStructPositionDetail>& Positions() const { return m_Positions; }
    const std::vector<VxDataType::CVxStructCloseDetail>& ClosedLots() const { return m_Closed; }
    // Each delivered lot as a closed one: the side it held, closed at the delivery price
    // (TradePrice) on the delivery date, its profit by date (CloseProfit) and, where the
    // statement gives it, from its open price (CloseProfitByTrade).
    const std::vector<VxDataType::CVxStructCloseDetail>& Deliveries() const { return m_Delivered; }

    // The product code of a Chinese product name; empty when unknown.
    std::string ProductCode(const std::string& name) const;

private:
    // Ignored: the trades and the positions summed per instrument.
    enum class State {
        None,
        Account,
        Ignored,
        PositionTitles,
        CloseTitles,
        DeliveryTitles,
        PositionRows,
        CloseRows,
        DeliveryRows
    };

    void ParseLine(const std::string& line);
    bool ReadDateLine(const std::string& line);
    void ReadAccountLine(const std::string& line);
    static bool ReadTitles(const std::string& line, std::vector<std::string>& titles);
    void ReadPositionRow(const std::vector<std::string>& cells);
    void ReadCloseRow(const std::vector<std::string>& cells);
    void ReadDeliveryRow(const std::vector<std::string>& cells);
    // The titles of the columns in which the closed-lot and the delivered-lot tables differ.
    struct EndedLotTitles {
        const char* endDate;        // the day the lot ended (CloseDate)
        const char* price;          // the price it ended at (TradePrice)
        const char* profit;         // its profit by date (CloseProfit)
        const char* profitByTrade;  // its profit from the open price (CloseProfitByTrade); null: none
    };
    // A row of either table as a lot numbered by its row; false when the row is no lot.
    bool ReadEndedLot(const std::vector<std::string>& titles, const std::vector<std::string>& cells,
                      const EndedLotTitles& names, VxDataType::CVxStructCloseDetail& lot);
    std::string NextTradeId();

    std::map<std::string, std::string> m_Products;
    VxDataType::CVxStructAccount m_Account;
    std::vector<VxDataType::CVxStructPositionDetail> m_Positions;
    std::vector<VxDataType::CVxStructCloseDetail> m_Closed;
    std::vector<VxDataType::CVxStructCloseDetail> m_Delivered;
    bool m_bAccount = false;
    bool m_bPositions = false;
    bool m_bClosed = false;
    bool m_bDated = false;
    State m_State = State::None;
    std::vector<std::string> m_PositionTitles;
    std::vector<std::string> m_CloseTitles;
    std::vector<std::string> m_DeliveryTitles;
    int m_Counter = 1;
};
