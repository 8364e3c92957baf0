// The cells of one line of a settlement statement: its text split at "|" and blanks.
#pragma once

#include <string>
#include <vector>

namespace VxTest {

inline std::vector<std::string> StatementCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (char ch : line + "|") {
        if (ch == '|' || ch == ' ' || ch == '\r') {
            if (!cell.empty()) cells.push_back(cell);
            cell.clear();
        } else {
            cell += ch;
        }
    }
    return cells;
}

}  // namespace VxTest
