// What the option pages do alike with their lists of settings rows: taking over a list
// placeholder of the page, key-combination and enumeration columns with their choice
// lists, the "增加" button (a row with an empty key, reset by a second press), reading
// the rows in display order and refilling the list.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "datatype/MultiKey.h"
#include "datatype/VxEnumBase.h"
#include "listctrl/VxListCtrl.h"
#include "options/OptionSources.h"

namespace Option {

// Every name of the key-name table in ascending key-code order.
std::vector<std::string> KeyNameChoices();

// The display texts of an enumeration in ascending code order.
template <class E>
std::vector<std::string> EnumChoices() {
    std::vector<std::string> texts;
    for (const auto& entry : E::GetTextMap()) texts.push_back(entry.second);
    return texts;
}

// Subclasses the page's placeholder control and initialises the list.
template <class List>
bool AttachList(List& list, Platform::HWND control) {
    return control && list.SubclassWindow(control) && list.Initialize();
}

// A combo column of choices: editable with key capture for key combinations.
template <class List, class Binding>
void AddChoiceColumn(List& list, const std::string& caption, Binding binding, int width, int flags,
                     const std::vector<std::string>& choices) {
    const int position = list.AddColumn(caption, binding, width, ListCtrl::ITEM_FORMAT_COMBO, flags);
    list.SetColumnComboList(position, flags, choices);
}
template <class List, class Binding>
void AddKeyColumn(List& list, const std::string& caption, Binding binding, int width) {
    AddChoiceColumn(list, caption, binding, width, ListCtrl::ITEM_FLAGS_KEY_CAPTURE | ListCtrl::ITEM_FLAGS_COMBO_EDIT,
                    KeyNameChoices());
}

// The "增加" button: the list takes the focus, the row (whose key is empty) is stored
// by key, so that a second press resets the same row, and is selected.
template <class List>
void AddEmptyRow(List& list, const typename List::Row& row) {
    list.SetFocus();
    const int index = list.UpdateItem(row);
    if (index >= 0) list.SelectItem(index, 0, 0);
}

// The rows of the shown store in display order.
template <class List>
std::vector<typename List::Row> Rows(const List& list) {
    std::vector<typename List::Row> rows;
    for (int i = 0; i < list.GetCount(); ++i) rows.push_back(*list.GetRowAt(i));
    return rows;
}

// Empties the list and adds the rows in order (a repeated key keeps its first place).
template <class List, class Range>
void ReplaceRows(List& list, const Range& rows) {
    list.DeleteAllItems();
    for (const auto& row : rows) {
        if constexpr (std::is_same_v<std::decay_t<decltype(row)>, typename List::Row>) list.AddItem(row);
        else list.AddItem(row.second);  // a keyed list's entry
    }
}

// Stores the rows whose key combination is set into a keyed settings list, emptied first.
template <class List, class KeyedList>
void SaveKeyedRows(const List& list, KeyedList& target) {
    target.clear();
    for (const auto& row : Rows(list)) {
        if (row.KeyCode.IsSet()) target.Set(row);
    }
}

// After an edit of a row with an instrument or product code: the code the trading core
// knows it by replaces the typed one (a code it does not know stays as typed). The row
// is stored under that code by key: a row already holding it takes the edited values in
// its place; the row with the typed code goes when its key was another.
template <class List>
void NormalizeRowCode(List& list, const typename List::Row& edited) {
    typename List::Row row = edited;
    if (!NormalizeInstrumentID(row.InstrumentID)) return;
    if (List::KeyOf(row) != List::KeyOf(edited)) list.DeleteRow(edited);
    list.UpdateItem(row);
}

}  // namespace Option
