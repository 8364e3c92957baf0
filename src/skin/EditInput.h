// Helpers of the input controls around their inner edit fields: a character entered as
// if typed (the soft keyboards' keys), a refusal shown, text as characters, and the
// strict reading of a number typed by the user.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/WinTypes.h"

namespace Skin {

// Enters one character into an edit field as its own typing would: a printable
// character replaces the selection (subject to the field's limit), Backspace (8)
// deletes the selection or the character before the caret; other control characters
// change nothing.
void TypeIntoEdit(Platform::HWND edit, char32_t ch);

// The dialog code of an input that takes every key but Tab: plain Tab and Shift+Tab (the
// key of a WM_GETDLGCODE query) go on to the dialog's next and previous control.
Platform::LRESULT AllKeysButTab(Platform::WPARAM virtualKey);

// UTF-8 text as code points and back.
std::u32string ToCodePoints(const std::string& utf8);
std::string ToUtf8(const std::u32string& text);
std::string ToUtf8(char32_t ch);

// The selection of an edit field in characters: [start, end).
void GetEditSelection(Platform::HWND edit, int& start, int& end);

// Refuses what was typed into an input's edit field, visibly: a beep and a tip under the
// field that says why (the field then takes no characters until the trader edits it).
void RefuseTyping(Platform::HWND edit, const std::string& why);
// Whether the field shows such a refusal now.
bool IsTypingRefused(Platform::HWND edit);

// The number the whole text stands for: optional blanks around, thousands separators
// allowed; nothing for an empty text, "-", "." or any other text.
std::optional<double> ParseTypedNumber(const std::string& text);

}  // namespace Skin
