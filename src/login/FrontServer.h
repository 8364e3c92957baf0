// One front address as the server-configuration dialog lists it: host (possibly with a
// scheme such as tcp://), port and the connection test's status, with the rules by which
// typed or stored address texts become rows and rows become the stored text.
#pragma once

#include <string>
#include <utility>

#include "platform/MessageCore.h"

struct FrontServer {
    using Key = std::pair<std::string, int>;

    std::string address;      // host name or IPv4 address, without port
    unsigned short port = 0;  // 0: none
    std::string status = kUntested;
    bool typed = false;  // its address or port was typed in the dialog (not only read)
    // Filled only in the copy a connection test carries: which address list of the
    // dialog the row is in, which showing of a group it belongs to, and the window the
    // result goes to.
    int list = -1;
    long generation = 0;
    Platform::HWND window = 0;

    static const char kUntested[];  // "未测试"
    static const char kTesting[];   // "检测中..."
    static const char kFailed[];    // "连接失败"

    // Two rows of one list never share address and port.
    Key GetKey() const { return Key(address, port); }
    // The cells of the server dialog's address lists.
    std::string GetAddress() const { return address; }
    std::string GetPortText() const;
};

// The address rule: the text becomes the address; when it ends in ":" and a number that
// reads back unchanged, that number (0 when above 65535) becomes the port and the part
// before the last ":" the address; white space around host and port is dropped. The
// status becomes "未测试" when the text differs from the address before.
void SetAddressText(FrontServer& row, const std::string& text);
// The port rule: "未测试" when the text differs from the port shown; the port becomes the
// text's number, 0 when it is no number from 0 to 65535.
void SetPortText(FrontServer& row, const std::string& text);
// A text the port cell takes: digits only, a number from 1 to 65535.
bool IsPortText(const std::string& text);
// The stored form: address ":" port, e.g. 10.0.0.1:41205.
std::string GetAddressText(const FrontServer& row);
// A fresh row made from a stored address text.
FrontServer MakeFrontServer(const std::string& text);
