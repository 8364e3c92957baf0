// The pages of the HTML notice box: the held trading notices as paragraphs (newest
// first), a broker notice below them, and the complete page the box shows. Notice texts
// are plain text: they are escaped before line breaks become "<br/>", so markup in a
// notice is shown, never run.
#pragma once

#include <set>
#include <string>

// "<p>" + text for every notice, from the greatest text to the smallest.
std::string NoticeParagraphs(const std::set<std::string>& notices);
// The body of a broker notice page: the paragraphs, "<hr>" when there are any, the notice.
std::string NoticeBody(const std::set<std::string>& notices, const std::string& notice);
// Escapes a plain notice text and turns ESC characters and line ends ("\r\n", "\n" or
// "\r") into "<br/>".
std::string NoticeTextToHtml(const std::string& text);
// The whole page around a body (already HTML).
std::string NoticePage(const std::string& body);
