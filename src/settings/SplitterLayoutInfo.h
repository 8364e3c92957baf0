// One node of the split-pane layout tree: a leaf is a tab pane (pane names and the
// selected tab), an inner node splits its area in two at a bar position. The settings
// store the tree as the element "m_SplitterLayout"; reading refuses trees nested deeper
// than kMaxDepth, which only a damaged or hostile file holds.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class TiXmlElement;

class CSplitterLayoutInfo {
public:
    static constexpr int kMaxDepth = 32;
    enum : int { TypeLeaf = 0, TypeLeftRight = 1, TypeTopBottom = 2 };
    enum : int { PaneFlagHideTitle = 0x02 };

    int Type = TypeLeaf;
    int SplitterPos = 0;  // bar position from the left (1) or top (2) edge, in pixels
    CSplitterLayoutInfo* pSplitter1 = nullptr;  // left or top child, owned
    CSplitterLayoutInfo* pSplitter2 = nullptr;  // right or bottom child, owned
    std::vector<std::string> PaneNames;         // tab order of a leaf
    int CurrentTab = 0;
    // Computed by ComputeSizes, never stored.
    int Width = 0;
    int Height = 0;
    int PaneFlags = 0;

    CSplitterLayoutInfo() = default;
    CSplitterLayoutInfo(const CSplitterLayoutInfo& other) { CopyFrom(other); }
    CSplitterLayoutInfo& operator=(const CSplitterLayoutInfo& other);
    ~CSplitterLayoutInfo();

    // Deep copy; the children this node had are not freed (callers free them first).
    void CopyFrom(const CSplitterLayoutInfo& other);
    static CSplitterLayoutInfo* Clone(const CSplitterLayoutInfo* source);
    // Whether the two trees are stored alike: the same splits, bar positions, panes and
    // selected tabs (the computed sizes and flags aside).
    bool IsStoredAs(const CSplitterLayoutInfo& other) const;

    // Sizes of every node's area, parent first, and the flags of the panes each leaf holds
    // (pane name to flags; names not in the map are skipped).
    void ComputeSizes(const std::map<std::string, int>& paneFlags, int width, int height);
    // The tab pane a new pane without a docking side joins, with its score; null when the
    // tree has no leaf.
    std::pair<CSplitterLayoutInfo*, int> FindBestLeaf(int minWidth, int minHeight);
    // Pane names of the tree, left/top first, that are keys of the given map.
    template <typename Map>
    void CollectNames(const Map& names, std::vector<std::string>& out) const {
        if (pSplitter1) pSplitter1->CollectNames(names, out);
        if (pSplitter2) pSplitter2->CollectNames(names, out);
        for (const std::string& name : PaneNames)
            if (names.count(name)) out.push_back(name);
    }

    // Reads the tree from an element; false, leaving this node unchanged, when the tree
    // is nested deeper than kMaxDepth.
    bool FromXml(const TiXmlElement* element);
    // A new element named name holding the tree; the caller links or deletes it.
    TiXmlElement* ToXml(const std::string& name) const;

private:
    void FreeChildren();
};

// The binding layer's hooks. A refused tree is logged and leaves the layout unchanged.
void ReadXmlElement(const TiXmlElement* element, CSplitterLayoutInfo& layout);
TiXmlElement* WriteXmlElement(const std::string& name, const CSplitterLayoutInfo& layout);
