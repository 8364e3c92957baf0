// The address and port rules of the server dialog's address rows.
#include "login/FrontServer.h"

#include <string>

#include "datatype/VxConvert.h"

const char FrontServer::kUntested[] = "未测试";
const char FrontServer::kTesting[] = "检测中...";
const char FrontServer::kFailed[] = "连接失败";

namespace {

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

void SetAddressText(FrontServer& row, const std::string& text) {
    if (text != row.address) row.status = FrontServer::kUntested;
    row.address = text;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        const std::string port = Trim(text.substr(colon + 1));
        if (VxDataType::IntToText(VxDataType::TextToInt(port)) == port) {
            row.address = text.substr(0, colon);
            row.port = VxDataType::TextToUShort(port);
        }
    }
    row.address = Trim(row.address);
}

void SetPortText(FrontServer& row, const std::string& text) {
    if (text != VxDataType::IntToText(row.port)) row.status = FrontServer::kUntested;
    row.port = VxDataType::TextToUShort(text);
}

bool IsPortText(const std::string& text) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

std::string FrontServer::GetPortText() const { return VxDataType::IntToText(port); }

std::string GetAddressText(const FrontServer& row) { return row.address + ":" + VxDataType::IntToText(row.port); }

FrontServer MakeFrontServer(const std::string& text) {
    FrontServer row;
    SetAddressText(row, text);
    return row;
}
