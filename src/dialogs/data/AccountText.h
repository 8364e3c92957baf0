// The texts of the text box: the futures funds account laid out line by line, with the
// note on position profit that the broker's floating-profit rule leaves out of the
// available funds.
#pragma once

#include <string>

#include "datatype/VxAccount.h"

// "(不计入可用资金)" when the rule leaves this position profit out of the available funds.
std::string PositionProfitNote(VxDataType::CVxEnumFloatProfitAlgorithm rule, double positionProfit);
// The futures-account details as the text box shows them ("\r\n" line ends).
std::string FormatAccountText(const VxDataType::CVxStructAccount& account, VxDataType::CVxEnumFloatProfitAlgorithm rule);
