// The written report: the XML file "Report_User.xml" (with "report.xslt" beside it, for
// any browser that applies the style sheet) and the same report as an HTML page for the
// program's own HTML view, which has no XSLT engine. Both are made from one data set,
// with the lots completed by the trading core, and every value escaped.
#pragma once

#include <functional>
#include <string>

#include "dialogs/data/ReportDataSet.h"

struct ReportContext {
    std::string investorId;
    std::string investorName;
    std::string fromText;  // "%Y%m%d"
    std::string toText;
    bool summary = true;
    bool closedLots = true;
    bool positions = true;
    bool tradeStat = true;
    // Exchange and price decimals of a closed lot from its instrument.
    std::function<void(VxDataType::CVxStructCloseDetail&)> completeLot;
    // Exchange and price decimals of an open lot, and its current price (the last price,
    // or the previous settlement price when the instrument has not traded today).
    std::function<void(VxDataType::CVxStructPositionDetail&, VxDataType::CVxTypePrice& current)> completeDetail;
};

struct ReportDocuments {
    std::string xml;   // UTF-8; the file is written in the encoding it declares (GBK)
    std::string html;  // UTF-8
};

// Both documents from a computed data set.
ReportDocuments BuildReportDocuments(const ReportDataSet& data, const ReportContext& context);

// Copies "report.xslt" from the program folder and writes the XML file, both into the
// user's private temporary folder, atomically. False (logged, reason in `error`) when
// the XML file cannot be written; a missing style sheet is only logged.
bool WriteReportFiles(const std::string& xml, std::string& xmlPath, std::string* error = nullptr);
