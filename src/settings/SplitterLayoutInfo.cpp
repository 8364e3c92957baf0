// The split-pane layout tree: copies, tree walks and the XML form.
#include "settings/SplitterLayoutInfo.h"

#include <tinyxml.h>

#include <memory>

#include "log/Logger.h"
#include "xmltie/XmlText.h"

namespace {

int ToInt(const std::string& text) {
    int v = 0;
    Utility::XmlFromText(text, v);
    return v;
}

// Depth of the tree below an element, counting the element itself; stops counting past
// the limit.
int XmlDepth(const TiXmlElement* element, int limit) {
    if (!element || limit <= 0) return element ? 1 : 0;
    int deepest = 0;
    for (const char* child : {"pSplitter1", "pSplitter2"}) {
        int d = XmlDepth(element->FirstChildElement(child), limit - 1);
        if (d > deepest) deepest = d;
    }
    return 1 + deepest;
}

void ReadNode(const TiXmlElement* e, CSplitterLayoutInfo& node) {
    const std::string* type = e->Attribute(std::string("Type"));
    node.Type = type ? ToInt(*type) : 0;
    node.SplitterPos = ToInt(Utility::GetElementText(e->FirstChildElement("SplitterPos")));
    node.PaneNames.clear();
    if (const TiXmlElement* names = e->FirstChildElement("PaneNames"))
        for (const TiXmlElement* item = names->FirstChildElement(); item; item = item->NextSiblingElement())
            node.PaneNames.push_back(Utility::GetElementText(item));  // comments make no pane
    node.CurrentTab = ToInt(Utility::GetElementText(e->FirstChildElement("CurrentTab")));
    CSplitterLayoutInfo** children[] = {&node.pSplitter1, &node.pSplitter2};
    const char* names[] = {"pSplitter1", "pSplitter2"};
    for (int i = 0; i < 2; ++i) {
        if (const TiXmlElement* c = e->FirstChildElement(names[i])) {
            *children[i] = new CSplitterLayoutInfo;
            ReadNode(c, **children[i]);
        }
    }
}

}  // namespace

CSplitterLayoutInfo& CSplitterLayoutInfo::operator=(const CSplitterLayoutInfo& other) {
    if (this != &other) {
        FreeChildren();
        CopyFrom(other);
    }
    return *this;
}

CSplitterLayoutInfo::~CSplitterLayoutInfo() { FreeChildren(); }

void CSplitterLayoutInfo::FreeChildren() {
    delete pSplitter1;
    delete pSplitter2;
    pSplitter1 = pSplitter2 = nullptr;
}

void CSplitterLayoutInfo::CopyFrom(const CSplitterLayoutInfo& other) {
    Type = other.Type;
    SplitterPos = other.SplitterPos;
    PaneNames = other.PaneNames;
    CurrentTab = other.CurrentTab;
    pSplitter1 = Clone(other.pSplitter1);
    pSplitter2 = Clone(other.pSplitter2);
    Width = other.Width;
    Height = other.Height;
    PaneFlags = other.PaneFlags;
}

CSplitterLayoutInfo* CSplitterLayoutInfo::Clone(const CSplitterLayoutInfo* source) {
    if (!source) return nullptr;
    auto* node = new CSplitterLayoutInfo;
    node->CopyFrom(*source);
    return node;
}

bool CSplitterLayoutInfo::IsStoredAs(const CSplitterLayoutInfo& other) const {
    auto same = [](const CSplitterLayoutInfo* a, const CSplitterLayoutInfo* b) {
        return a && b ? a->IsStoredAs(*b) : a == b;
    };
    return Type == other.Type && (Type == TypeLeaf || SplitterPos == other.SplitterPos) &&
           PaneNames == other.PaneNames && (PaneNames.empty() || CurrentTab == other.CurrentTab) &&
           same(pSplitter1, other.pSplitter1) && same(pSplitter2, other.pSplitter2);
}

void CSplitterLayoutInfo::ComputeSizes(const std::map<std::string, int>& paneFlags, int width, int height) {
    Width = width;
    Height = height;
    if (Type == TypeLeftRight) {
        if (pSplitter1) pSplitter1->ComputeSizes(paneFlags, SplitterPos, height);
        if (pSplitter2) pSplitter2->ComputeSizes(paneFlags, width - SplitterPos, height);
    } else if (Type == TypeTopBottom) {
        if (pSplitter1) pSplitter1->ComputeSizes(paneFlags, width, SplitterPos);
        if (pSplitter2) pSplitter2->ComputeSizes(paneFlags, width, height - SplitterPos);
    }
    PaneFlags = 0;
    for (const std::string& name : PaneNames) {
        auto it = paneFlags.find(name);
        if (it != paneFlags.end()) PaneFlags |= it->second;
    }
}

std::pair<CSplitterLayoutInfo*, int> CSplitterLayoutInfo::FindBestLeaf(int minWidth, int minHeight) {
    if (Type == TypeLeaf) {
        int score = Width - 50 * static_cast<int>(PaneNames.size());
        if (PaneFlags & PaneFlagHideTitle) score -= 5000;
        if (minWidth != 0) score += Width < minWidth ? -1000 : -2 * (Width - minWidth);
        if (minHeight != 0) score += Height < minHeight ? -1500 : -2 * (Height - minHeight);
        return {this, score};
    }
    std::pair<CSplitterLayoutInfo*, int> first{nullptr, -20000}, second{nullptr, -20000};
    if (pSplitter1) first = pSplitter1->FindBestLeaf(minWidth, minHeight);
    if (pSplitter2) second = pSplitter2->FindBestLeaf(minWidth, minHeight);
    return first.second > second.second ? first : second;
}

bool CSplitterLayoutInfo::FromXml(const TiXmlElement* element) {
    if (!element) return true;
    if (XmlDepth(element, kMaxDepth + 1) > kMaxDepth) return false;
    CSplitterLayoutInfo fresh;
    ReadNode(element, fresh);
    *this = fresh;
    return true;
}

TiXmlElement* CSplitterLayoutInfo::ToXml(const std::string& name) const {
    auto e = std::make_unique<TiXmlElement>(name);
    e->SetAttribute("Type", Type);
    if (Type != TypeLeaf) e->LinkEndChild(Utility::NewIntElement("SplitterPos", SplitterPos));
    if (!PaneNames.empty()) {
        TiXmlElement* names = Utility::AppendElement(e.get(), "PaneNames");
        for (const std::string& pane : PaneNames) Utility::AppendTextElement(names, "item", pane);
        e->LinkEndChild(Utility::NewIntElement("CurrentTab", CurrentTab));
    }
    if (pSplitter1) e->LinkEndChild(pSplitter1->ToXml("pSplitter1"));
    if (pSplitter2) e->LinkEndChild(pSplitter2->ToXml("pSplitter2"));
    return e.release();
}

void ReadXmlElement(const TiXmlElement* element, CSplitterLayoutInfo& layout) {
    if (!layout.FromXml(element))
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM",
                                   "窗口布局嵌套超过" + std::to_string(CSplitterLayoutInfo::kMaxDepth) + "层, 已忽略");
}

TiXmlElement* WriteXmlElement(const std::string& name, const CSplitterLayoutInfo& layout) { return layout.ToXml(name); }
