// The skinned list's skin: its own element (named by the control id) and the "listctrl"
// section give the list font, row margin, the 25 colours, row and totals colours and
// the per-column styles; the background layer of every paint brings them up to date.
#include "skin/list/SkinListCtrl.h"

#include <string>

#include "skin/SkinGdi.h"

namespace Skin {

using namespace Platform;
using namespace ListCtrl;

namespace {

// The font item of the name in the element, null when none.
std::shared_ptr<const CSkinItemFont> FontItem(const CSkinElement* element, const std::string& name) {
    if (!element) return nullptr;
    auto it = element->m_Fonts.find(name);
    return it == element->m_Fonts.end() ? nullptr : it->second;
}

}  // namespace

HFONT CSkinListCtrl::HoldFont(const CSkinElement* element, const std::string& name) {
    HFONT font = nullptr;
    auto item = FontItem(element, name);
    if (!item || !FindFont(element, name, font)) return nullptr;
    m_heldItems.push_back(item);
    return font;
}

bool CSkinListCtrl::FindSkinColour(const std::string& key, COLORREF& out) const {
    if (m_pOwnElement && m_pOwnElement->FindColor(key, out)) return true;
    return m_pSection && m_pSection->FindColor(key, out);
}

void CSkinListCtrl::LoadSkin(bool rebuild) {
    const CSkinElement* own = nullptr;
    const CSkinElement* section = nullptr;
    if (g_pSkinRoot) {
        own = IsWindow() ? CSkinElement::FindChildById(GetDlgCtrlID()) : nullptr;
        CSkinElement* child = nullptr;
        if (g_pSkinRoot->FindChild("listctrl", child)) section = child;
    }
    if (m_bSkinLoaded && !m_bSkinReload && own == m_pOwnElement && section == m_pSection) {
        // A reading without the rebuild (a neighbour that paints in the list's look asks
        // for it) leaves the fonts and heights to the list's own next rebuild.
        if (rebuild && m_bRebuildPending) RebuildFromSkin();
        return;
    }
    m_bSkinLoaded = true;
    m_bSkinReload = false;
    m_pOwnElement = own;
    m_pSection = section;
    m_mapColumnStyles.clear();
    m_colBgOddRow = m_colBgEvenRow = m_colStatBg = m_colStatText = kNoColour;
    m_hStatFont = nullptr;
    m_bHasChangeStyles = false;
    m_heldItems.clear();

    auto listFont = FontItem(own, "ListFont");
    if (!listFont) listFont = FontItem(section, "ListFont");
    if (listFont) m_lfList = MakeLogFont(*listFont);
    else GetMessageFont(m_lfList);
    int margin = 0;
    FindIntInElements(own, "RowMargin", margin, section);
    m_nRowMargin = margin;

    m_bRebuildPending = true;
    if (rebuild) RebuildFromSkin();
    ApplySkinColours();
    if (own || section) {
        FindSkinColour("colBgOddRow", m_colBgOddRow);
        FindSkinColour("colBgEvenRow", m_colBgEvenRow);
        FindSkinColour("colStatBg", m_colStatBg);
        FindSkinColour("colStatText", m_colStatText);
        m_hStatFont = HoldFont(own, "fontStatText");
        if (!m_hStatFont) m_hStatFont = HoldFont(section, "fontStatText");
    }
    ReadColumnStyles();
}

void CSkinListCtrl::RebuildFromSkin() {
    m_bRebuildPending = false;
    RebuildColoursAndFonts();
    ResetScrollBars(-1, SB_BOTH, true);
}

void CSkinListCtrl::ApplySkinColours() {
    if (!m_pOwnElement && !m_pSection) return;
    for (int i = 0; i < COLOUR_COUNT; ++i) FindSkinColour(ColourKey(i), m_colours[i]);
}

void CSkinListCtrl::ReadColumnStyles() {
    if (!m_pOwnElement) return;
    for (const auto& child : m_pOwnElement->m_Children) {
        const CSkinElement& e = *child.second;
        CColumnStyle& style = m_mapColumnStyles[child.first];
        e.FindString("RefColumn", style.refColumn);
        e.FindColor("Background", style.background);
        e.FindColor("Background1", style.background1);
        e.FindColor("Background2", style.background2);
        e.FindColor("Text", style.text);
        e.FindColor("Text1", style.text1);
        e.FindColor("Text2", style.text2);
        if (HFONT f = HoldFont(&e, "FontNormal")) style.fontNormal = f;
        bool change = e.FindColor("BackgroundUpdate", style.backgroundUpdate);
        change = e.FindColor("BackgroundUpdate2", style.backgroundUpdate2) || change;
        change = e.FindColor("TextUpdate", style.textUpdate) || change;
        change = e.FindColor("TextUpdate2", style.textUpdate2) || change;
        if (HFONT f = HoldFont(&e, "FontUpdate")) {
            style.fontUpdate = f;
            change = true;
        }
        style.showsChanges = change;
        if (change) m_bHasChangeStyles = true;
        for (const auto& grandchild : e.m_Children) {
            COLORREF colour;
            if (grandchild.second->FindColor("TextColor", colour)) style.textColors[grandchild.first] = colour;
        }
    }
}

void CSkinListCtrl::GetListFont(LOGFONT& lf) {
    LoadSkin(false);
    // The rebuild that asks for the font has just set the default colours.
    ApplySkinColours();
    lf = m_lfList;
    if (m_nLastFontHeight != 0 && m_nLastFontHeight != lf.lfHeight) m_bFontChanged = true;
    m_nLastFontHeight = lf.lfHeight;
}

void CSkinListCtrl::UpdateSkin(HDC dc) {
    LoadSkin(true);
    if (m_bFontChanged) {
        m_bFontChanged = false;
        AutoSizeAllColumn();
    }
    if (dc) CListImpl::UpdateSkin(dc);
}

}  // namespace Skin
