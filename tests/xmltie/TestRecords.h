// Small records and a value type with a text form, used to exercise every kind of tie.
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "datatype/VxList.h"
#include "xmltie/TiXmlTie.h"

namespace TieTest {

// A value type with its own text form, like the program's value types.
struct Level {
    int ticks = 0;
    bool operator==(const Level& o) const { return ticks == o.ticks; }
};
inline std::string ToText(const Level& v) { return std::to_string(v.ticks) + "T"; }
inline bool FromText(const std::string& text, Level& v) {
    int n = 0;
    Utility::XmlFromText(text, n);
    v.ticks = n;
    return true;
}

// A value whose stored form differs from its display text, like the typed numbers.
struct Amount : std::string {  // derives from a container, yet is a text
    using std::string::string;
    std::string ToXmlText() const { return *this; }
};
inline std::string ToText(const Amount& v) { return "display " + static_cast<const std::string&>(v); }
inline bool FromText(std::string_view text, Amount& v) {
    v.assign(text.data(), text.size());
    return true;
}

// A record of a type that cannot carry a member BindXml: bound by a free function.
struct Pair {
    int first = 0;
    std::string second;
};
inline void BindXml(Pair& p, Utility::TieList& ties) {
    Utility::AddAttributeTie(ties, "first", p.first, -1);
    Utility::AddAttributeTie(ties, "second", p.second, std::string("none"));
}

struct Entry {
    std::string name;
    int width = 7;
    Level level;
    std::string GetKey() const { return name; }
    void BindXml(Utility::TieList& ties) {
        Utility::AddAttributeTie(ties, "Name", name, std::string());
        Utility::AddAttributeTie(ties, "Width", width, 7);
        Utility::AddTie(ties, "Level", level, Level{3});
    }
    bool operator==(const Entry& o) const { return name == o.name && width == o.width && level == o.level; }
};

using EntryList = VxDataType::CVxList<Entry, std::string, &Entry::GetKey>;

struct Record {
    int version = 0;
    bool flag = false;
    int count = 5;
    long big = 0;
    unsigned short port = 0;
    std::string text = "default";
    Level level;
    Entry single;
    std::vector<std::string> names;
    std::vector<int> numbers;
    std::set<std::string> tags;
    std::list<Entry> entries;
    EntryList keyed;
    std::map<std::string, std::vector<Entry>> columns;
    Amount amount;
    std::vector<Pair> pairs;

    void BindXml(Utility::TieList& ties) {
        Utility::AddAttributeTie(ties, "Version", version, 0);
        Utility::AddTie(ties, "flag", flag, false);
        Utility::AddTie(ties, "count", count, 5);
        Utility::AddTie(ties, "big", big, 0L);
        Utility::AddAttributeTie(ties, "port", port, static_cast<unsigned short>(0));
        Utility::AddTie(ties, "text", text, std::string("default"));
        Utility::AddTie(ties, "level", level, Level{});
        Utility::AddTie(ties, "single", single, Entry{});
        Utility::AddTie(ties, "names", names, std::vector<std::string>{});
        Utility::AddTie(ties, "numbers", numbers, std::vector<int>{1, 2});
        Utility::AddTie(ties, "tags", tags, std::set<std::string>{});
        Utility::AddTie(ties, "entries", entries, std::list<Entry>{});
        Utility::AddTie(ties, "keyed", keyed, EntryList{});
        Utility::AddTie(ties, "columns", columns, std::map<std::string, std::vector<Entry>>{});
        Utility::AddTie(ties, "amount", amount, Amount());
        Utility::AddTie(ties, "pairs", pairs, std::vector<Pair>{});
    }
    Utility::TieList Ties() {
        Utility::TieList ties;
        BindXml(ties);
        return ties;
    }
};

}  // namespace TieTest
