// The written report: the XML file "Report_User.xml" with "report.xslt" beside it, which
// turns it into the page the trader sees. The lots are completed by the trading core and
// every value is escaped. Days of the period whose statement is missing are listed with
// the reason, so that the page can name them, and apart from them the weekdays without a
// statement in a year the trading calendar does not cover (which may be holidays).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs/data/ReportDataSet.h"

// A day of the period without a statement in the report ("%Y%m%d") and why.
struct ReportMissingDay {
    std::string date;
    std::string reason;
};

struct ReportContext {
    std::string investorId;
    std::string investorName;
    std::string fromText;  // "%Y%m%d"
    std::string toText;
    bool summary = true;
    bool closedLots = true;
    bool positions = true;
    bool tradeStat = true;
    std::vector<ReportMissingDay> missingDays;  // in date order; none: not written
    std::vector<ReportMissingDay> uncoveredDays;  // the same, of years the calendar does not cover
    // Exchange and price decimals of a closed lot from its instrument.
    std::function<void(VxDataType::CVxStructCloseDetail&)> completeLot;
    // Exchange and price decimals of an open lot and of the price it is valued at, which
    // comes in as the lot's own (the settlement price of a statement's lot, the last price
    // of the current day's); a lot without one gets the current price (the last price, or
    // the previous settlement price when the instrument has not traded today).
    std::function<void(VxDataType::CVxStructPositionDetail&, VxDataType::CVxTypePrice& current)> completeDetail;
};

// The text of Report_User.xml (UTF-8; the file is written in the encoding it declares,
// GBK) from a computed data set.
std::string BuildReportXml(const ReportDataSet& data, const ReportContext& context);

// Copies "report.xslt" from the program folder and writes the XML file, both into the
// user's private temporary folder, atomically. False (logged, reason in `error`) when
// the XML file cannot be written, and then none is left there; a missing style sheet is
// only logged.
bool WriteReportFiles(const std::string& xml, std::string& xmlPath, std::string* error = nullptr);
