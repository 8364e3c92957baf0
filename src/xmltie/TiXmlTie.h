// The XML binding layer: a tie binds one variable of a record to one child element or
// attribute by name, with a default for when it is missing. A record declares its
// persistent members in order on a tie list (its `BindXml`); the list then loads the
// record from a parent element, saves it, loads or saves a whole file, or gives the
// record's text image.
//
// The form of a value follows its type, in this order of precedence:
//  - bool, int, long, unsigned short, std::string: text (see XmlText.h);
//  - a record with a member `void BindXml(Utility::TieList&)` or an ADL function
//    `void BindXml(T&, Utility::TieList&)`: an element holding its own ties;
//  - a type with a text form: its member `std::string ToXmlText() const` when it has one
//    (the stored form where it differs from the display text; a member, so that the form
//    is the type's own and cannot depend on what the file making the tie includes),
//    otherwise `ToText(const T&)`; read back with `FromText(std::string_view, T&)`;
//  - std::map from std::string to a sequence: one child "sequence" per entry with the
//    key in the attribute "_key" and the entries as "item" children;
//  - std::vector, std::list, std::set and keyed lists (containers with `Set`): one child
//    "item" per entry;
//  - a type with ADL functions `ReadXmlElement(const TiXmlElement*, T&)` and
//    `WriteXmlElement(const std::string& name, const T&) -> TiXmlElement*`: its own form.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "xmltie/XmlText.h"

namespace Utility {

class TiXmlTieBase {
public:
    explicit TiXmlTieBase(std::string tieName) : name(std::move(tieName)) {}
    virtual ~TiXmlTieBase() = default;
    // Sets the bound variable from the parent node (which may be null), or to the default.
    virtual void Load(const TiXmlNode* parent) = 0;
    // Writes the bound variable into the parent; returns the appended node, or null.
    virtual TiXmlNode* Save(TiXmlNode* parent) const = 0;

    std::string name;
};

// The ties of one record, in declaration order (the order of the saved elements).
class TieList : public std::list<std::shared_ptr<TiXmlTieBase>> {};

namespace TieDetail {

template <typename T, typename = void>
struct HasMemberBindXml : std::false_type {};
template <typename T>
struct HasMemberBindXml<T, std::void_t<decltype(std::declval<T&>().BindXml(std::declval<TieList&>()))>>
    : std::true_type {};

template <typename T, typename = void>
struct HasFreeBindXml : std::false_type {};
template <typename T>
struct HasFreeBindXml<T, std::void_t<decltype(BindXml(std::declval<T&>(), std::declval<TieList&>()))>>
    : std::true_type {};

template <typename T, typename = void>
struct HasXmlText : std::false_type {};
template <typename T>
struct HasXmlText<T, std::void_t<decltype(std::declval<const T&>().ToXmlText())>> : std::true_type {};

template <typename T, typename = void>
struct HasText : std::false_type {};
template <typename T>
struct HasText<T, std::void_t<decltype(ToText(std::declval<const T&>()))>> : std::true_type {};

template <typename T, typename = void>
struct IsKeyedList : std::false_type {};
template <typename T>
struct IsKeyedList<T, std::void_t<decltype(std::declval<T&>().Set(std::declval<const typename T::mapped_type&>()))>>
    : std::true_type {};

template <typename T, typename = void>
struct IsMap : std::false_type {};
template <typename T>
struct IsMap<T, std::void_t<typename T::key_type, typename T::mapped_type>> : std::true_type {};

template <typename T, typename = void>
struct IsContainer : std::false_type {};
template <typename T>
struct IsContainer<T, std::void_t<typename T::value_type, decltype(std::declval<T&>().begin()),
                                  decltype(std::declval<T&>().clear())>> : std::true_type {};

template <typename T, typename = void>
struct IsSelfXml : std::false_type {};
template <typename T>
struct IsSelfXml<T, std::void_t<decltype(ReadXmlElement(std::declval<const TiXmlElement*>(), std::declval<T&>()))>>
    : std::true_type {};

template <typename T>
constexpr bool kIsPlain = std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, long> ||
                          std::is_same_v<T, unsigned short> || std::is_same_v<T, std::string>;
template <typename T>
constexpr bool kIsRecord = !kIsPlain<T> && (HasMemberBindXml<T>::value || HasFreeBindXml<T>::value);
template <typename T>
constexpr bool kIsText = kIsPlain<T> || (!kIsRecord<T> && (HasXmlText<T>::value || HasText<T>::value));
template <typename T>
constexpr bool kIsKeyedList = IsKeyedList<T>::value;
template <typename T>
constexpr bool kIsStringMap = !kIsText<T> && !kIsRecord<T> && !kIsKeyedList<T> && IsMap<T>::value;
template <typename T>
constexpr bool kIsSequence = !kIsText<T> && !kIsRecord<T> && !kIsStringMap<T> && IsContainer<T>::value;

template <typename T>
void BindRecord(T& value, TieList& ties) {
    if constexpr (HasMemberBindXml<T>::value) value.BindXml(ties);
    else BindXml(value, ties);
}

template <typename T>
std::string ValueToText(const T& value) {
    if constexpr (kIsPlain<T>) return XmlToText(value);
    else if constexpr (HasXmlText<T>::value) return value.ToXmlText();
    else return ToText(value);
}

template <typename T>
void ValueFromText(const std::string& text, T& value) {
    if constexpr (kIsPlain<T>) XmlFromText(text, value);
    else FromText(text, value);
}

template <typename T>
void ReadValue(const TiXmlElement* element, T& value);
template <typename T>
void WriteValue(TiXmlElement* element, const T& value);

template <typename C>
void AddEntry(C& container, const typename C::mapped_type& entry, std::true_type /*keyed*/) {
    container.Set(entry);
}
template <typename C, typename = void>
struct HasPushBack : std::false_type {};
template <typename C>
struct HasPushBack<C, std::void_t<decltype(std::declval<C&>().push_back(std::declval<const typename C::value_type&>()))>>
    : std::true_type {};

template <typename C>
void AddEntry(C& container, const typename C::value_type& entry, std::false_type) {
    if constexpr (HasPushBack<C>::value) container.push_back(entry);
    else container.insert(entry);  // sets: an equal entry already present stays
}

// One entry per child element, in document order; other child nodes are skipped.
template <typename C>
void ReadSequence(const TiXmlElement* element, C& container) {
    container.clear();
    for (const TiXmlElement* child = FirstChildElement(AsNode(element)); child; child = NextSiblingElement(child)) {
        if constexpr (kIsKeyedList<C>) {
            typename C::mapped_type entry{};
            ReadValue(child, entry);
            AddEntry(container, entry, std::true_type());
        } else {
            typename C::value_type entry{};
            ReadValue(child, entry);
            AddEntry(container, entry, std::false_type());
        }
    }
}

template <typename C>
void WriteSequence(TiXmlElement* element, const C& container) {
    for (const auto& entry : container) {
        if constexpr (kIsKeyedList<C>) WriteValue(AppendElement(AsNode(element), "item"), entry.second);
        else WriteValue(AppendElement(AsNode(element), "item"), entry);
    }
}

template <typename T>
void ReadValue(const TiXmlElement* element, T& value) {
    if constexpr (kIsRecord<T>) {
        TieList ties;
        BindRecord(value, ties);
        for (auto& tie : ties) tie->Load(AsNode(element));
    } else if constexpr (kIsStringMap<T>) {
        value.clear();
        for (const TiXmlElement* child = FirstChildElement(AsNode(element)); child; child = NextSiblingElement(child)) {
            std::string key;
            if (!GetAttribute(AsNode(child), "_key", key)) key = ElementName(child);
            if (value.count(key)) continue;  // the first entry of a key counts
            ReadSequence(child, value[key]);
        }
    } else if constexpr (kIsSequence<T>) {
        ReadSequence(element, value);
    } else {
        static_assert(kIsText<T>, "no XML form for this type");
        ValueFromText(GetElementText(AsNode(element)), value);
    }
}

template <typename T>
void WriteValue(TiXmlElement* element, const T& value) {
    TiXmlNode* node = AsNode(element);
    if constexpr (kIsRecord<T>) {
        TieList ties;
        BindRecord(const_cast<T&>(value), ties);  // saving only reads through the ties
        for (auto& tie : ties) tie->Save(node);
    } else if constexpr (kIsStringMap<T>) {
        for (const auto& [key, sequence] : value) {
            TiXmlElement* child = AppendElement(node, "sequence");
            WriteSequence(child, sequence);
            SetAttribute(AsNode(child), "_key", key);
        }
    } else if constexpr (kIsSequence<T>) {
        WriteSequence(element, value);
    } else {
        static_assert(kIsText<T>, "no XML form for this type");
        AppendText(node, ValueToText(value));
    }
}

}  // namespace TieDetail

enum class TieMode { Element = 0, Attribute = 1 };

// A tie of one variable of type T; the form follows T (see the top of this file).
template <typename T, TieMode Mode = TieMode::Element>
class TiXmlTie : public TiXmlTieBase {
public:
    TiXmlTie(std::string tieName, T& member, T defaultValue)
        : TiXmlTieBase(std::move(tieName)), member_(&member), default_(std::move(defaultValue)) {}

    void Load(const TiXmlNode* parent) override {
        if constexpr (Mode == TieMode::Attribute) {
            std::string text;
            if (!GetAttribute(parent, name, text)) *member_ = default_;
            else TieDetail::ValueFromText(text, *member_);
        } else {
            const TiXmlElement* element = FindChildElement(parent, name);
            if (!element) *member_ = default_;
            else if constexpr (TieDetail::IsSelfXml<T>::value) ReadXmlElement(element, *member_);
            else TieDetail::ReadValue(element, *member_);
        }
    }

    TiXmlNode* Save(TiXmlNode* parent) const override {
        if (!parent) return nullptr;
        if constexpr (Mode == TieMode::Attribute) {
            SetAttribute(parent, name, TieDetail::ValueToText(*member_));
            return nullptr;
        } else if constexpr (TieDetail::IsSelfXml<T>::value) {
            return LinkChild(parent, WriteXmlElement(name, *member_));
        } else {
            TiXmlElement* element = AppendElement(parent, name);
            TieDetail::WriteValue(element, *member_);
            return AsNode(element);
        }
    }

private:
    T* member_;
    T default_;
};

// A tie whose content is a whole tie list of its own, bound to the child element `name`.
class TiXmlTieTieList : public TiXmlTieBase {
public:
    TiXmlTieTieList(std::string tieName, TieList nested) : TiXmlTieBase(std::move(tieName)), nested_(std::move(nested)) {}
    void Load(const TiXmlNode* parent) override;
    TiXmlNode* Save(TiXmlNode* parent) const override;

private:
    TieList nested_;
};

// A tie that carries a piece of XML through unchanged.
class TiXmlTieTiXmlElement : public TiXmlTieBase {
public:
    TiXmlTieTiXmlElement(std::string tieName, TiXmlElement& element) : TiXmlTieBase(std::move(tieName)), element_(&element) {}
    void Load(const TiXmlNode* parent) override;
    TiXmlNode* Save(TiXmlNode* parent) const override;

private:
    TiXmlElement* element_;
};

inline void AppendTie(std::shared_ptr<TiXmlTieBase> tie, TieList& list) { list.push_back(std::move(tie)); }

// A child element tie.
template <typename T>
void AddTie(TieList& list, const std::string& name, T& member, const T& defaultValue) {
    AppendTie(std::make_shared<TiXmlTie<T, TieMode::Element>>(name, member, defaultValue), list);
}
// An attribute tie (text forms only).
template <typename T>
void AddAttributeTie(TieList& list, const std::string& name, T& member, const T& defaultValue) {
    AppendTie(std::make_shared<TiXmlTie<T, TieMode::Attribute>>(name, member, defaultValue), list);
}
void AddTie(TieList& list, const std::string& name, const TieList& nested);
void AddTie(TieList& list, const std::string& name, TiXmlElement& element);

void LoadTies(const TieList& list, const TiXmlNode* parent);
// False, doing nothing, when parent is null.
bool SaveTies(const TieList& list, TiXmlNode* parent);

// Loads every tie from the root element of a file (whatever its name); false, touching
// nothing, when the file cannot be read or parsed (reason in `error`).
bool LoadTiesFromFile(const std::string& path, const TieList& list, std::string* error = nullptr);
// The bytes of a file with a declaration naming `encoding` and the root "root".
std::string TiesFileBytes(const std::string& encoding, const TieList& list);
// Writes TiesFileBytes to a file, atomically.
bool SaveTiesToFile(const std::string& encoding, const TieList& list, const std::string& path,
                    std::string* error = nullptr, unsigned mode = 0600);
// The text image of the ties under a root element named rootName (no declaration).
bool SaveTiesToString(const TieList& list, const std::string& rootName, std::string& text);
bool LoadTiesFromString(const std::string& text, const TieList& list, std::string* error = nullptr);
// Copies between two lists of the same record type through an element "item".
void CopyTies(const TieList& from, const TieList& to);
// Removes the first tie of that name.
bool RemoveTie(TieList& list, const std::string& name);

}  // namespace Utility
