// Edited cell texts of every order and parked-order column: an edit is either taken, or
// refused with every cell of the row as it was; a taken number is always a usable one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

std::vector<std::string> Cells(const std::vector<CVxListColumnInfo<CVxStructOrder>>& table, const CVxStructOrder& row) {
    std::vector<std::string> cells;
    for (const auto& column : table) cells.push_back(column.Accessor->GetText(row));
    return cells;
}

void Check(const std::vector<CVxListColumnInfo<CVxStructOrder>>& table, const std::string& text) {
    for (const auto& column : table) {
        CVxStructOrder row;
        row.Price = CVxDescriptorPrice(CVxTypePrice(3500));
        row.Volume = CVxDescriptorVolume(CVxTypeVolume(2));
        const std::vector<std::string> before = Cells(table, row);
        if (!column.Accessor->SetText(row, text)) {
            if (Cells(table, row) != before) std::abort();
            continue;
        }
        if (!IsValidNumber(row.Price.price.value) || !IsValidNumber(row.Volume.volume.value)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(Tables().m_OrderColumnInfo, text);
    Check(Tables().m_ParkedOrderColumnInfo, text);
    return 0;
}
