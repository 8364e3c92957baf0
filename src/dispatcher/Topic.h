// Topic items and topics: the addresses of publications, sends and subscriptions.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace Dispatcher {

struct Item {
    std::string key;
    std::string value;
    int number = 0;

    Item() = default;
    Item(std::string k, std::string v, int n = 0) : key(std::move(k)), value(std::move(v)), number(n) {}

    bool empty() const { return key.empty() && value.empty() && number == 0; }
    // Ordered by number (signed), then key, then value (bytes compared unsigned).
    bool operator<(const Item& o) const {
        if (number != o.number) return number < o.number;
        int c = key.compare(o.key);
        if (c != 0) return c < 0;
        return value < o.value;
    }
    bool operator==(const Item& o) const { return number == o.number && key == o.key && value == o.value; }
    bool operator!=(const Item& o) const { return !(*this == o); }
    std::string ToString() const;
};

class CTopic {
public:
    using Items = std::set<Item>;

    CTopic() = default;
    CTopic(const Item& item) : revision_(NextRevision()) { items_.insert(item); }  // implicit: an item is a one-item topic
    CTopic(const CTopic&) = default;
    CTopic& operator=(const CTopic&) = default;
    // The topic moved from is left empty.
    CTopic(CTopic&& other) noexcept : items_(std::move(other.items_)), revision_(other.revision_) { other.Clear(); }
    CTopic& operator=(CTopic&& other) noexcept {
        items_ = std::move(other.items_);
        revision_ = other.revision_;
        other.Clear();
        return *this;
    }

    CTopic& AddItem(const Item& item) {
        items_.insert(item);
        revision_ = NextRevision();
        return *this;
    }
    bool HasKey(const std::string& key) const;
    // Value and number of the first item in set order with this key ("" and 0 when none).
    std::string GetValue(const std::string& key) const;
    int GetInt(const std::string& key) const;
    std::string GetAgentName() const { return GetValue("_AgentName"); }
    int GetTID() const { return GetInt("TID"); }

    // Replaces every item of the key by the one item (key, value, number), in the place
    // of the first one (no allocation when the value fits where the old one was): a
    // topic published again and again for another instrument.
    CTopic& SetItem(const std::string& key, const std::string& value, int number = 0);
    CTopic CopyWithout(const std::string& key) const;
    // Replaces every item of the key by the one item (key, value, 0).
    CTopic CopyWithItem(const std::string& key, const std::string& value) const;

    bool operator==(const CTopic& o) const { return items_ == o.items_; }
    bool operator!=(const CTopic& o) const { return !(*this == o); }
    bool IsSubsetOf(const CTopic& other) const;
    std::string ToString() const;

    const Items& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    // Taken anew from a process-wide sequence whenever the items change, and kept by a
    // copy: two topics of the same revision hold the same items (0: no items). A
    // publisher's kept copy of a topic is recognised by it without comparing items.
    std::uint64_t Revision() const { return revision_; }

private:
    static std::uint64_t NextRevision();
    void Clear() {
        items_.clear();
        revision_ = 0;
    }
    const Item* FirstWithKey(const std::string& key) const;
    Items items_;
    std::uint64_t revision_ = 0;
};

CTopic set_of(const Item& a);
CTopic set_of(const Item& a, const Item& b);
CTopic set_of(const Item& a, const Item& b, const Item& c);
// Up to nine items: the first is always added; the first empty item after it ends the list.
CTopic set_of(const Item& a1, const Item& a2, const Item& a3, const Item& a4, const Item& a5 = Item(),
              const Item& a6 = Item(), const Item& a7 = Item(), const Item& a8 = Item(), const Item& a9 = Item());

}  // namespace Dispatcher
