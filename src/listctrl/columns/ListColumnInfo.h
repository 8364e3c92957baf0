// The column accessor interface and one entry of a list-column table. Light on purpose:
// the settings record includes it for its ten tables, so the records are only declared
// here; the accessor classes themselves are in listctrl/columns/ItemPtr.h.
#pragma once

#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>

namespace VxDataType {

// Binds one list column to one value of a row record S: the cell text, an edit written
// back from text, and the order of two rows by the column. Never changes once made, so
// one object serves every list that shows the column.
template <class S>
class CVxStructItemPtrBase {
public:
    virtual ~CVxStructItemPtrBase() = default;
    virtual std::string GetText(const S& row) const = 0;
    // Writes an edited cell text into the row. False, with the row unchanged, when the
    // text is not a value of the column (a number that does not read in full, a name
    // that is no display text) or the column cannot be written (a computed value).
    virtual bool SetText(S& row, const std::string& text) const = 0;
    // a's value orders strictly before b's.
    virtual bool Less(const S& a, const S& b) const = 0;
    // The value is read from outside the row too (rates, the core's counters), so a new
    // copy of a row cannot tell whether it changed.
    virtual bool ReadsOutsideRow() const { return false; }
    // What the cell text may carry after the value at times (the mark of a figure worked
    // out before its rates were in), which a layout that must not move keeps room for.
    virtual const char* MayAppend() const { return ""; }
};

// Column flags a table entry gives its column: right-aligned for numbers, else none.
enum : int { kColumnAlignDefault = 0, kColumnAlignRight = 2 };

// One column of a list-column table: the caption (header text and the name under which
// the user's column choices are saved), the shared accessor and the alignment flags.
// Copies share the accessor.
template <class S>
struct CVxListColumnInfo {
    std::string Caption;
    boost::shared_ptr<CVxStructItemPtrBase<S>> Accessor;
    int Alignment = kColumnAlignDefault;

    CVxListColumnInfo() = default;
    CVxListColumnInfo(std::string caption, boost::shared_ptr<CVxStructItemPtrBase<S>> accessor, int alignment)
        : Caption(std::move(caption)), Accessor(std::move(accessor)), Alignment(alignment) {}
    // An entry made from a binding (member pointer, getter, function or callback pair);
    // the accessor class and the alignment follow from the binding's value type. Defined
    // in listctrl/columns/ItemPtr.h.
    template <class Binding>
    CVxListColumnInfo(std::string caption, Binding binding);
};

struct CVxStructAccount;
struct CVxStructOrder;
struct CVxStructPosition;
struct CVxStructTrade;
struct CVxStructQuote;
struct CVxStructInstrument;
struct CVxStructPositionDetail;
struct CVxStructPositionCombine;

}  // namespace VxDataType
