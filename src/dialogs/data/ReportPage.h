// The report page: Report_User.xml turned into HTML by its style sheet with an XSLT
// processor (libxslt). The style sheet may read nothing from the network and write
// nothing anywhere.
#pragma once

#include <string>

// Applies the style sheet to the XML file and gives the page as UTF-8 HTML. False with
// the processor's words in `error` when either file cannot be read or the style sheet
// fails.
bool TransformReport(const std::string& xmlPath, const std::string& sheetPath, std::string& html, std::string& error);
