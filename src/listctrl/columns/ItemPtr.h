// The column accessor classes: CVxStructItemPtr<S, B> binds a column to one value of the
// row record S through its binding B, and holds nothing else. The forms of binding:
//   M S::*                        a data member (read, edited and ordered by M's rules);
//   R (S::*)() const              a getter (computed value; edits are refused);
//   R (*)(const S&)               a free getter function, the same;
//   std::pair<getter, setter>     text getter with a setter that takes the edited text
//                                 (a member function, or a free function returning
//                                 whether it took the text);
//   std::pair<boost::function text getter, boost::function setter>  a callback pair
//                                 (values kept outside the row);
//   boost::function<int (const S&)>  an int computed outside the row (edits refused);
//   CProvisional<S, B>            the value of binding B, marked provisional while the
//                                 row's predicate says so (Provisional());
//   CShownAs<S, B>                the value of binding B shown by the row's own text
//                                 getter (ShownAs()).
// Free functions and callbacks may read outside the row (ReadsOutsideRow).
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/function.hpp>

#include "listctrl/columns/ColumnValue.h"
#include "listctrl/columns/ListColumnInfo.h"

namespace VxDataType {

template <class S, class B>
class CVxStructItemPtr;

// A data member.
template <class S, class M>
class CVxStructItemPtr<S, M S::*> : public CVxStructItemPtrBase<S> {
public:
    static constexpr int kAlignment = Column::Alignment<M>();
    explicit CVxStructItemPtr(M S::*member) : m_Member(member) {}
    std::string GetText(const S& row) const override { return Column::Text(row.*m_Member); }
    bool SetText(S& row, const std::string& text) const override { return Column::Parse(text, row.*m_Member); }
    bool Less(const S& a, const S& b) const override { return Column::Less(a.*m_Member, b.*m_Member); }

private:
    M S::*m_Member;
};

// A const getter returning its value by value; recomputed on every call.
template <class S, class R>
class CVxStructItemPtr<S, R (S::*)() const> : public CVxStructItemPtrBase<S> {
public:
    static constexpr int kAlignment = Column::Alignment<R>();
    explicit CVxStructItemPtr(R (S::*getter)() const) : m_Getter(getter) {}
    std::string GetText(const S& row) const override { return Column::Text((row.*m_Getter)()); }
    bool SetText(S&, const std::string&) const override { return false; }
    bool Less(const S& a, const S& b) const override { return Column::Less((a.*m_Getter)(), (b.*m_Getter)()); }

private:
    R (S::*m_Getter)() const;
};

// A free function computing the value from the row.
template <class S, class R>
class CVxStructItemPtr<S, R (*)(const S&)> : public CVxStructItemPtrBase<S> {
public:
    static constexpr int kAlignment = Column::Alignment<R>();
    explicit CVxStructItemPtr(R (*getter)(const S&)) : m_Getter(getter) {}
    std::string GetText(const S& row) const override { return Column::Text(m_Getter(row)); }
    bool SetText(S&, const std::string&) const override { return false; }
    bool Less(const S& a, const S& b) const override { return Column::Less(m_Getter(a), m_Getter(b)); }
    bool ReadsOutsideRow() const override { return true; }

private:
    R (*m_Getter)(const S&);
};

// A text getter and its setter: the getter's text as it is, ordered byte-wise; the edit
// goes to the setter.
template <class S, class Setter>
class CVxStructItemPtr<S, std::pair<std::string (S::*)() const, Setter>> : public CVxStructItemPtrBase<S> {
public:
    static constexpr int kAlignment = kColumnAlignDefault;
    explicit CVxStructItemPtr(std::pair<std::string (S::*)() const, Setter> binding) : m_Binding(binding) {}
    std::string GetText(const S& row) const override { return (row.*m_Binding.first)(); }
    bool SetText(S& row, const std::string& text) const override {
        if constexpr (std::is_member_function_pointer_v<Setter>) {
            (row.*m_Binding.second)(text);
            return true;
        } else {
            return m_Binding.second(row, text);
        }
    }
    bool Less(const S& a, const S& b) const override { return (a.*m_Binding.first)() < (b.*m_Binding.first)(); }

private:
    std::pair<std::string (S::*)() const, Setter> m_Binding;
};

// Two callbacks over a value kept outside the row (the row is not written).
template <class S>
class CVxStructItemPtr<S, std::pair<boost::function<std::string(const S&)>,
                                    boost::function<void(const S&, const std::string&)>>>
    : public CVxStructItemPtrBase<S> {
public:
    using Binding =
        std::pair<boost::function<std::string(const S&)>, boost::function<void(const S&, const std::string&)>>;
    static constexpr int kAlignment = kColumnAlignDefault;
    explicit CVxStructItemPtr(Binding binding) : m_Binding(std::move(binding)) {}
    std::string GetText(const S& row) const override { return m_Binding.first(row); }
    bool SetText(S& row, const std::string& text) const override {
        m_Binding.second(row, text);
        return true;
    }
    bool Less(const S& a, const S& b) const override { return m_Binding.first(a) < m_Binding.first(b); }
    bool ReadsOutsideRow() const override { return true; }

private:
    Binding m_Binding;
};

// An int computed outside the row.
template <class S>
class CVxStructItemPtr<S, boost::function<int(const S&)>> : public CVxStructItemPtrBase<S> {
public:
    static constexpr int kAlignment = kColumnAlignDefault;
    explicit CVxStructItemPtr(boost::function<int(const S&)> callback) : m_Callback(std::move(callback)) {}
    std::string GetText(const S& row) const override { return IntToText(m_Callback(row)); }
    bool SetText(S&, const std::string&) const override { return false; }
    bool Less(const S& a, const S& b) const override { return m_Callback(a) < m_Callback(b); }
    bool ReadsOutsideRow() const override { return true; }

private:
    boost::function<int(const S&)> m_Callback;
};

// A figure worked out before every rate it needs was in reads with this mark after it.
inline constexpr char kAwaitingRatesMark[] = "(待费率)";

// A value of another binding that is provisional while the row's predicate holds.
template <class S, class B>
struct CProvisional {
    B value;
    bool (S::*provisional)() const;
};
template <class S, class B>
CProvisional<S, B> Provisional(B value, bool (S::*provisional)() const) {
    return CProvisional<S, B>{value, provisional};
}

// The value's text with the mark while the row's predicate holds; edited, ordered and
// aligned as the value's own binding.
template <class S, class B>
class CVxStructItemPtr<S, CProvisional<S, B>> : public CVxStructItemPtrBase<S> {
public:
    static constexpr int kAlignment = CVxStructItemPtr<S, B>::kAlignment;
    explicit CVxStructItemPtr(CProvisional<S, B> binding) : m_Value(binding.value), m_Provisional(binding.provisional) {}
    std::string GetText(const S& row) const override {
        std::string text = m_Value.GetText(row);
        if ((row.*m_Provisional)()) text += kAwaitingRatesMark;
        return text;
    }
    bool SetText(S& row, const std::string& text) const override { return m_Value.SetText(row, text); }
    bool Less(const S& a, const S& b) const override { return m_Value.Less(a, b); }
    bool ReadsOutsideRow() const override { return m_Value.ReadsOutsideRow(); }
    const char* MayAppend() const override { return kAwaitingRatesMark; }

private:
    CVxStructItemPtr<S, B> m_Value;
    bool (S::*m_Provisional)() const;
};

// A value of another binding that the row reads out itself.
template <class S, class B>
struct CShownAs {
    B value;
    std::string (S::*text)() const;
};
template <class S, class B>
CShownAs<S, B> ShownAs(B value, std::string (S::*text)() const) {
    return CShownAs<S, B>{value, text};
}

// The row's text of the value; edited, ordered and aligned as the value's own binding.
template <class S, class B>
class CVxStructItemPtr<S, CShownAs<S, B>> : public CVxStructItemPtrBase<S> {
public:
    static constexpr int kAlignment = CVxStructItemPtr<S, B>::kAlignment;
    explicit CVxStructItemPtr(CShownAs<S, B> binding) : m_Value(binding.value), m_Text(binding.text) {}
    std::string GetText(const S& row) const override { return (row.*m_Text)(); }
    bool SetText(S& row, const std::string& text) const override { return m_Value.SetText(row, text); }
    bool Less(const S& a, const S& b) const override { return m_Value.Less(a, b); }
    bool ReadsOutsideRow() const override { return m_Value.ReadsOutsideRow(); }

private:
    CVxStructItemPtr<S, B> m_Value;
    std::string (S::*m_Text)() const;
};

template <class S>
template <class Binding>
CVxListColumnInfo<S>::CVxListColumnInfo(std::string caption, Binding binding)
    : Caption(std::move(caption)),
      Accessor(new CVxStructItemPtr<S, Binding>(std::move(binding))),
      Alignment(CVxStructItemPtr<S, Binding>::kAlignment) {}

}  // namespace VxDataType
