// The report page: the report's XML turned into HTML by its style sheet with an XSLT
// processor (libxslt), in memory. The style sheet may read nothing from the network and
// write nothing anywhere.
#pragma once

#include <string>

// Applies the style sheet file to the XML text (in the encoding it declares) and gives
// the page as UTF-8 HTML. False with the processor's words in `error` when the style sheet
// cannot be read, the XML cannot be parsed or the style sheet fails.
bool TransformReport(const std::string& xml, const std::string& sheetPath, std::string& html, std::string& error);
