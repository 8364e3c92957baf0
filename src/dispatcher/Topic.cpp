// Item and topic operations and their text forms.
#include "dispatcher/Topic.h"

#include <atomic>

namespace Dispatcher {

// fetch_add returns the old count, so the first revision is 1 and 0 stays reserved for a topic
// without items. Relaxed order is enough: callers need distinct numbers, not ordering of other
// memory.
std::uint64_t CTopic::NextRevision() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::string Item::ToString() const {
    std::string s = "Item(\"" + key + "\", \"" + value + "\"";
    if (number != 0) s += ", " + std::to_string(number);
    return s + ")";
}

// The set sorts by number before key, so the lowest number wins: of ("K", "a", 2) and ("K", "b",
// 1) this finds "b". The pointer lasts only while that item stays in the set.
const Item* CTopic::FirstWithKey(const std::string& key) const {
    for (const Item& item : items_)
        if (item.key == key) return &item;
    return nullptr;
}

bool CTopic::HasKey(const std::string& key) const { return FirstWithKey(key) != nullptr; }

std::string CTopic::GetValue(const std::string& key) const {
    const Item* item = FirstWithKey(key);
    return item ? item->value : std::string();
}

int CTopic::GetInt(const std::string& key) const {
    const Item* item = FirstWithKey(key);
    return item ? item->number : 0;
}

// Items of one key need not be neighbours, because number sorts first; hence the scan of the whole
// set.
CTopic& CTopic::SetItem(const std::string& key, const std::string& value, int number) {
    auto first = items_.end();
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->key != key) {
            ++it;
        } else if (first == items_.end()) {
            first = it++;
        } else {
            it = items_.erase(it);
        }
    }
    if (first == items_.end()) return AddItem(Item(key, value, number));
    revision_ = NextRevision();
    // Value and number take part in the ordering and set elements are const, so the node is taken
    // out, changed and put back where it now sorts. The insert cannot meet an equal item, since
    // the loop left only this one with the key.
    auto node = items_.extract(first);
    node.value().value = value;
    node.value().number = number;
    items_.insert(std::move(node));
    return *this;
}

CTopic CTopic::CopyWithout(const std::string& key) const {
    CTopic out;
    // Items arrive already sorted, so the end is the right hint for each insert.
    for (const Item& item : items_)
        if (item.key != key) out.items_.insert(out.items_.end(), item);
    // A result without items keeps revision 0, as a default topic has.
    if (!out.items_.empty()) out.revision_ = NextRevision();
    return out;
}

CTopic CTopic::CopyWithItem(const std::string& key, const std::string& value) const {
    return CopyWithout(key).AddItem(Item(key, value, 0));
}

// Items must match in key, value and number alike; an empty topic is a subset of every topic.
bool CTopic::IsSubsetOf(const CTopic& other) const {
    for (const Item& item : items_)
        if (other.items_.find(item) == other.items_.end()) return false;
    return true;
}

std::string CTopic::ToString() const {
    std::string s = "set_of( ";
    bool first = true;
    for (const Item& item : items_) {
        if (!first) s += ", ";
        s += item.ToString();
        first = false;
    }
    return s + " )";
}

CTopic set_of(const Item& a) { return CTopic(a); }

CTopic set_of(const Item& a, const Item& b) { return CTopic(a).AddItem(b); }

CTopic set_of(const Item& a, const Item& b, const Item& c) { return CTopic(a).AddItem(b).AddItem(c); }

CTopic set_of(const Item& a1, const Item& a2, const Item& a3, const Item& a4, const Item& a5, const Item& a6,
              const Item& a7, const Item& a8, const Item& a9) {
    CTopic t(a1);
    for (const Item* item : {&a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9}) {
        // Stops at the gap: with a3 empty, a4 to a9 are ignored even if filled.
        if (item->empty()) break;
        t.AddItem(*item);
    }
    return t;
}

}  // namespace Dispatcher
