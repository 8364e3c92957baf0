// The list skin rules of the list fonts and colours page.
#include "options/ListSkinRules.h"

#include <cmath>
#include <memory>

namespace Option::ListSkin {

using Skin::COLORREF;
using Skin::CSkinElement;

namespace {

constexpr int kBold = 700;
constexpr double kPixelsPerInch = 96.0;

CSkinElement& Child(CSkinElement& element, const std::string& name) {
    auto& child = element.m_Children[name];
    if (!child) child = std::make_shared<CSkinElement>();
    return *child;
}

bool HasColour(const CSkinElement& element, const std::string& key) { return element.m_Colors.count(key) != 0; }

// The follower takes the colour too when it has one and the leader has none or the same.
void Follow(CSkinElement& element, const std::string& leader, const std::vector<std::string>& followers, COLORREF colour) {
    if (followers.empty() || !HasColour(element, followers.front())) return;
    if (HasColour(element, leader) && element.m_Colors[leader] != element.m_Colors[followers.front()]) return;
    for (const std::string& follower : followers) element.m_Colors[follower] = colour;
}

}  // namespace

COLORREF ShownColour(const CSkinElement* element, const std::string& key) {
    COLORREF colour = kNoColour;
    if (!element) return colour;
    if (key == "合约") {
        CSkinElement* child = nullptr;
        if (element->FindChild("合约", child)) child->FindColor("Text", colour);
        return colour;
    }
    if (key == "TextUpdate" || key == "TextUpdate2") {
        bool found = false;
        for (const auto& entry : element->m_Children) {
            COLORREF own = 0;
            if (!entry.second || !entry.second->FindColor(key, own)) continue;
            if (found && own != colour) return kNoColour;
            colour = own;
            found = true;
        }
        return found ? colour : kNoColour;
    }
    element->FindColor(key, colour);
    return colour;
}

void WriteColours(CSkinElement& element, const std::vector<std::pair<std::string, COLORREF>>& colours) {
    for (const auto& [key, colour] : colours) {
        if (colour == kNoColour) continue;
        if (key == "合约") {
            Child(element, "合约").m_Colors["Text"] = colour;
        } else if (key == "TextUpdate" || key == "TextUpdate2") {
            for (auto& entry : element.m_Children) {
                if (entry.second && HasColour(*entry.second, key)) entry.second->m_Colors[key] = colour;
            }
            const auto& last = colours.back();
            if (key == "TextUpdate" && last.first == "TextUpdate2" && last.second != kNoColour &&
                element.m_Children.count("涨跌") && element.m_Children["涨跌"]) {
                CSkinElement& change = *element.m_Children["涨跌"];
                change.m_Colors["Text"] = colour;
                Child(change, "-").m_Colors["TextColor"] = last.second;
            }
        } else if (key == "ItemText") {
            Follow(element, "ItemText", {"HeaderText"}, colour);
            element.m_Colors[key] = colour;
        } else if (key == "Background") {
            Follow(element, "Background", {"HeaderBackground"}, colour);
            Follow(element, "Background", {"SelectTop", "SelectBottom", "NoFocusTop", "NoFocusBottom"}, colour);
            element.m_Colors[key] = colour;
        } else {
            element.m_Colors[key] = colour;
        }
    }
}

Skin::CSkinItemFont FontFromLogFont(const Platform::LOGFONT& lf) {
    Skin::CSkinItemFont font;
    font.height = lf.lfHeight;
    font.width = lf.lfWidth;
    font.escapement = lf.lfEscapement;
    font.orientation = lf.lfOrientation;
    font.weight = lf.lfWeight;
    font.italic = static_cast<std::uint16_t>((lf.lfItalic ? 1 : 0) | (lf.lfUnderline ? 1 : 0) << 8);
    font.ext = static_cast<std::uint32_t>(lf.lfOutPrecision) | static_cast<std::uint32_t>(lf.lfClipPrecision) << 8 |
               static_cast<std::uint32_t>(lf.lfQuality) << 16 | static_cast<std::uint32_t>(lf.lfPitchAndFamily) << 24;
    font.charSet = lf.lfCharSet;
    font.face = lf.lfFaceName;
    return font;
}

void WriteFonts(CSkinElement& element, const Platform::LOGFONT& lf, bool addListFont) {
    const auto chosen = std::make_shared<const Skin::CSkinItemFont>(FontFromLogFont(lf));
    if (!element.m_Fonts.empty()) {
        for (auto& entry : element.m_Fonts) entry.second = chosen;
    } else if (addListFont) {
        element.m_Fonts["ListFont"] = chosen;
    }
    for (auto& child : element.m_Children) {
        if (!child.second) continue;
        for (auto& entry : child.second->m_Fonts) {
            Skin::CSkinItemFont font = *chosen;
            if (entry.second && entry.second->weight == kBold) font.weight = kBold;
            entry.second = std::make_shared<const Skin::CSkinItemFont>(font);
        }
    }
}

int PointSize(const Platform::LOGFONT& lf) {
    return static_cast<int>(std::fabs(0.5 - lf.lfHeight * 72.0 / kPixelsPerInch));
}

}  // namespace Option::ListSkin
