// Reading a guide page's inputs named "A", clicking them and showing them as links.
#include "dialogs/data/GuidePage.h"

#include <cctype>
#include <map>

#include "dialogs/data/TextTools.h"

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string LowerText(std::string text) {
    for (char& c : text) c = Lower(c);
    return text;
}

// Where "<input" (any letter case) begins at or after `from`, outside comments.
std::size_t FindInputTag(const std::string& html, std::size_t from) {
    for (std::size_t at = from; at < html.size(); ++at) {
        if (html[at] != '<') continue;
        if (html.compare(at, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", at + 4);
            if (close == std::string::npos) return std::string::npos;
            at = close + 2;
            continue;
        }
        if (at + 6 > html.size() || LowerText(html.substr(at + 1, 5)) != "input") continue;
        const char next = at + 6 < html.size() ? html[at + 6] : '>';
        if (IsSpace(next) || next == '>' || next == '/') return at;
    }
    return std::string::npos;
}

// The character entities an attribute value may use.
std::string DecodeEntities(std::string text) {
    DialogText::ReplaceAll(text, "&lt;", "<");
    DialogText::ReplaceAll(text, "&gt;", ">");
    DialogText::ReplaceAll(text, "&quot;", "\"");
    DialogText::ReplaceAll(text, "&#39;", "'");
    DialogText::ReplaceAll(text, "&amp;", "&");
    return text;
}

// The attributes of the tag starting at `at` (names in lower case); `end` receives the
// place just after the tag's ">" (the text's end when it has none).
std::map<std::string, std::string> ReadAttributes(const std::string& html, std::size_t at, std::size_t& end) {
    std::map<std::string, std::string> attributes;
    std::size_t p = at + 6;
    const std::size_t n = html.size();
    while (p < n) {
        while (p < n && (IsSpace(html[p]) || html[p] == '/')) ++p;
        if (p >= n || html[p] == '>') break;
        const std::size_t nameStart = p;
        while (p < n && !IsSpace(html[p]) && html[p] != '=' && html[p] != '>' && html[p] != '/') ++p;
        const std::string name = LowerText(html.substr(nameStart, p - nameStart));
        while (p < n && IsSpace(html[p])) ++p;
        std::string value;
        if (p < n && html[p] == '=') {
            ++p;
            while (p < n && IsSpace(html[p])) ++p;
            if (p < n && (html[p] == '"' || html[p] == '\'')) {
                const char quote = html[p++];
                const std::size_t close = html.find(quote, p);
                const std::size_t stop = close == std::string::npos ? n : close;
                value = html.substr(p, stop - p);
                p = close == std::string::npos ? n : close + 1;
            } else {
                const std::size_t valueStart = p;
                while (p < n && !IsSpace(html[p]) && html[p] != '>') ++p;
                value = html.substr(valueStart, p - valueStart);
            }
        }
        if (!name.empty() && !attributes.count(name)) attributes[name] = DecodeEntities(value);
    }
    end = p < n ? p + 1 : n;
    return attributes;
}

}  // namespace

CGuidePage::CGuidePage(std::string html) : m_Html(std::move(html)) {
    std::size_t at = 0;
    while ((at = FindInputTag(m_Html, at)) != std::string::npos) {
        std::size_t end = at;
        const std::map<std::string, std::string> attributes = ReadAttributes(m_Html, at, end);
        auto get = [&attributes](const char* key) -> const std::string* {
            auto it = attributes.find(key);
            return it == attributes.end() ? nullptr : &it->second;
        };
        const std::string* name = get("name");
        const std::string type = get("type") ? LowerText(*get("type")) : std::string();
        if (name && *name == "A" && (type == "checkbox" || type == "radio")) {
            CGuideChoice choice;
            choice.item = get("value") ? *get("value") : std::string("on");
            choice.exclusive = type == "radio";
            choice.checkedInPage = get("checked") != nullptr;
            choice.begin = at;
            choice.end = end;
            m_Choices.push_back(choice);
        }
        at = end;
    }
}

std::set<std::string> CGuidePage::InitiallyTicked() const {
    std::set<std::string> ticked;
    // A browser keeps one ticked radio button: the last one the page ticks.
    const CGuideChoice* radio = nullptr;
    for (const CGuideChoice& choice : m_Choices) {
        if (!choice.checkedInPage) continue;
        if (choice.exclusive) radio = &choice;
        else ticked.insert(choice.item);
    }
    if (radio) ticked.insert(radio->item);
    return ticked;
}

bool CGuidePage::Click(std::size_t index, std::set<std::string>& ticked) const {
    if (index >= m_Choices.size()) return false;
    const CGuideChoice& clicked = m_Choices[index];
    if (!clicked.exclusive) {
        if (!ticked.erase(clicked.item)) ticked.insert(clicked.item);
        return true;
    }
    for (const CGuideChoice& choice : m_Choices) {
        if (choice.exclusive) ticked.erase(choice.item);
    }
    ticked.insert(clicked.item);
    return true;
}

std::string CGuidePage::Render(const std::set<std::string>& ticked) const {
    std::string html;
    std::size_t at = 0;
    for (std::size_t i = 0; i < m_Choices.size(); ++i) {
        const CGuideChoice& choice = m_Choices[i];
        const bool on = ticked.count(choice.item) != 0;
        const std::string picture = std::string(choice.exclusive ? "radio" : "checkbox") + (on ? "-checked" : "");
        const char* mark = choice.exclusive ? (on ? "●" : "○") : (on ? "■" : "□");
        html += m_Html.substr(at, choice.begin - at);
        html += "<a href=\"choice:" + std::to_string(i) + "\"><img src=\"control:" + picture + "\" alt=\"" + mark +
                "\" style=\"vertical-align: middle\"/></a>";
        at = choice.end;
    }
    html += m_Html.substr(at);
    return html;
}
