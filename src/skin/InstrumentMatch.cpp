// Building the instrument input's match list from the core's instrument list.
#include "skin/InstrumentMatch.h"

#include <algorithm>
#include <array>
#include <set>

namespace Skin {

using namespace VxDataType;

namespace {

constexpr std::size_t kMaxAccepted = 40;  // a pass stops once more than this are accepted

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The characters of `part` appear in `text` in their order (others may lie between).
bool ContainsInOrder(const std::string& text, const std::string& part) {
    std::size_t at = 0;
    for (char c : part) {
        at = text.find(c, at);
        if (at == std::string::npos) return false;
        ++at;
    }
    return true;
}

struct Candidate {
    std::string code;     // lower case
    std::string product;  // lower case; a combination's own product part
    const CVxStructInstrument* record;
    bool combination;
    double volume = 0;
};

// A combination's product id "SP a&b": the part between the first blank and the first "&".
std::string CombinationProduct(const std::string& product) {
    const std::size_t blank = product.find(' ');
    const std::size_t amp = product.find('&');
    if (blank == std::string::npos || amp == std::string::npos || amp < blank) return product;
    return product.substr(blank + 1, amp - blank - 1);
}

// Order of the groups in the list: code/product matches (0, 1), code prefix (2),
// product (3), alias (5), code containing the text (7).
enum Group { kProductEqual, kProductPrefix, kCodePrefix, kProductOnly, kAlias, kInOrder, kGroupCount };

class Matcher {
public:
    explicit Matcher(std::vector<Candidate>& candidates) : candidates_(candidates) {}

    // Runs one pass over the candidates not accepted yet; `group` names the group of a
    // candidate, or kGroupCount to skip it.
    template <class GroupOf>
    void Pass(GroupOf groupOf) {
        for (std::size_t i = 0; i < candidates_.size(); ++i) {
            if (accepted_.size() > kMaxAccepted) return;
            if (accepted_.count(candidates_[i].code)) continue;
            const int group = groupOf(candidates_[i]);
            if (group == kGroupCount) continue;
            accepted_.insert(candidates_[i].code);
            groups_[static_cast<std::size_t>(group)].push_back(&candidates_[i]);
        }
    }
    std::array<std::vector<Candidate*>, kGroupCount>& Groups() { return groups_; }

private:
    std::vector<Candidate>& candidates_;
    std::set<std::string> accepted_;
    std::array<std::vector<Candidate*>, kGroupCount> groups_;
};

}  // namespace

std::vector<const CVxStructInstrument*> MatchInstruments(const std::string& text, const CVxInstrumentList& instruments,
                                                         const std::vector<CVxStructProductAlias>* aliases,
                                                         const std::function<double(const CVxTypeInstrumentID&)>& dayVolume) {
    const std::string typed = LowerAscii(text);
    std::string digits, letters;
    for (char c : typed) (c >= '0' && c <= '9' ? digits : letters).push_back(c);

    std::vector<Candidate> candidates;
    for (const auto& entry : instruments) {
        const CVxStructInstrument& record = entry.second;
        const std::string code = LowerAscii(record.InstrumentID.View());
        if (!ContainsInOrder(code, digits)) continue;
        const bool combination = record.ProductClass == CVxEnumProductClass::Combination;
        std::string product = LowerAscii(record.ProductID.View());
        if (combination) product = CombinationProduct(product);
        candidates.push_back(Candidate{code, product, &record, combination});
    }

    Matcher matcher(candidates);
    matcher.Pass([&](const Candidate& c) -> int {
        if (c.combination || (!digits.empty() && !EndsWith(c.code, digits))) return kGroupCount;
        if (c.product == letters) return kProductEqual;
        return StartsWith(c.product, letters) ? kProductPrefix : kGroupCount;
    });
    matcher.Pass([&](const Candidate& c) -> int {
        if (StartsWith(c.code, typed)) return kCodePrefix;
        return c.product == letters ? kProductOnly : kGroupCount;
    });
    if (!letters.empty() && aliases) {
        std::set<std::string> products;
        for (const CVxStructProductAlias& alias : *aliases) {
            if (alias.Alias.find(letters) != std::string::npos) products.insert(LowerAscii(alias.ProductName));
        }
        for (bool combinations : {false, true}) {
            for (const std::string& product : products) {
                matcher.Pass([&](const Candidate& c) -> int {
                    return c.combination == combinations && c.product == product ? kAlias : kGroupCount;
                });
            }
        }
    }
    matcher.Pass([&](const Candidate& c) -> int { return ContainsInOrder(c.code, typed) ? kInOrder : kGroupCount; });

    std::vector<const CVxStructInstrument*> out;
    for (std::vector<Candidate*>& group : matcher.Groups()) {
        for (Candidate* c : group) c->volume = dayVolume ? dayVolume(c->record->InstrumentID) : 0;
        std::stable_sort(group.begin(), group.end(), [](const Candidate* a, const Candidate* b) { return a->volume > b->volume; });
        for (const Candidate* c : group) out.push_back(c->record);
    }
    return out;
}

}  // namespace Skin
