// Fuzz target: a settlement statement from the broker (either layout, UTF-8 or GBK), read
// and merged into a report whose figures and XML file are then computed. What the
// reader hands on holds: every lot names an instrument and an account is found only
// with the broker's figures.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogs/data/ReportDocument.h"
#include "dialogs/data/SettlementTextParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SettlementTextParser parser(std::vector<VxDataType::CVxStructProductAlias>{{"SR", "白糖"}});
    parser.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parser.HasAccount() && parser.Account().FromApi != 1) __builtin_trap();
    for (const auto& lot : parser.Positions())
        if (lot.InstrumentID.ToString().empty()) __builtin_trap();
    for (const auto& lot : parser.ClosedLots())
        if (lot.InstrumentID.ToString().empty()) __builtin_trap();
    ReportDataSet report;
    report.MergeStatement(parser);
    report.Compute([](const VxDataType::CVxTypeInstrumentID&, double& multiple) {
        multiple = 10;
        return true;
    });
    ReportContext context;
    BuildReportXml(report, context);
    return 0;
}
