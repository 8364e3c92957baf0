// Fuzz target: a settlement statement from the broker, read and merged into a report
// whose figures and documents are then computed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogs/data/ReportDocument.h"
#include "dialogs/data/SettlementTextParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SettlementTextParser parser(std::vector<VxDataType::CVxStructProductAlias>{{"SR", "白糖"}});
    parser.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    ReportDataSet report;
    report.MergeStatement(parser);
    report.Compute([](const VxDataType::CVxTypeInstrumentID&, double& multiple) {
        multiple = 10;
        return true;
    });
    ReportContext context;
    BuildReportDocuments(report, context);
    return 0;
}
