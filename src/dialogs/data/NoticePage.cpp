// Building the notice pages.
#include "dialogs/data/NoticePage.h"

#include "dialogs/data/TextTools.h"

std::string NoticeTextToHtml(const std::string& text) {
    std::string html = DialogText::EscapeMarkup(text);
    DialogText::ReplaceAll(html, "\x1b", "<br/>");
    // Brokers end lines with "\r\n" or with a bare "\n" (or "\r"): each is one break.
    DialogText::ReplaceAll(html, "\r\n", "<br/>");
    DialogText::ReplaceAll(html, "\n", "<br/>");
    DialogText::ReplaceAll(html, "\r", "<br/>");
    return html;
}

std::string NoticeParagraphs(const std::set<std::string>& notices) {
    std::string out;
    for (auto it = notices.rbegin(); it != notices.rend(); ++it) out += "<p>" + NoticeTextToHtml(*it);
    return out;
}

std::string NoticeBody(const std::set<std::string>& notices, const std::string& notice) {
    std::string body = NoticeParagraphs(notices);
    if (!notices.empty()) body += "<hr>";
    return body + NoticeTextToHtml(notice);
}

std::string NoticePage(const std::string& body) {
    return "<html><head>"
           "<meta http-equiv=\"Content-Language\" content=\"zh-cn\" />"
           "<style type=\"text/css\">"
           // The page's own text colour goes with its own background, whatever the view's scheme.
           "body{margin: 20px;width: 640px;font-size: 16px;font-family: 宋体;background-color: #ece9d8;color: #000000;"
           "line-height:22px;}"
           "</style></head><body>" +
           body + "</body></html>";
}
