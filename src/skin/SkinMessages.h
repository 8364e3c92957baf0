// The private window messages of the skin and control library: settings broadcasts,
// focus restoring, label clicks, the soft keyboard's talk with its owner, and the input
// controls' reports to their parents. All are sent (SendMessage) unless said otherwise.
#pragma once

#include "platform/ui/WinTypes.h"

// Skinned window to each direct child: settings were applied. wParam: CSettingsChangeFlags*
// (null = everything).
constexpr Platform::UINT WM_SETTINGS_APPLIED = 0x594C;
// The same, settings are to be saved.
constexpr Platform::UINT WM_SAVE_SETTINGS = 0x574C;
// Skinned dialog to itself, posted when it was hidden: give the focus back.
constexpr Platform::UINT WM_RESTORE_FOCUS = 0x5746;
// Skinned dialog to each window that holds the one with the keyboard, before Esc cancels
// the dialog: a nonzero answer says the keyboard is in an edit of that window's own (a
// list's cell editor), which Esc ends instead.
constexpr Platform::UINT WM_EDIT_TAKES_ESCAPE = 0x4554;
// CVxStatic to its parent: the label was clicked. wParam: the control id.
constexpr Platform::UINT WM_LABEL_CLICKED = 0x4753;
// Soft keyboard to its owner: a key was clicked. wParam: the key index.
constexpr Platform::UINT WM_SOFTKEYBD_KEY = 0x6FD;
// Soft keyboard to its owner at each pointer check; a nonzero answer keeps it open.
constexpr Platform::UINT WM_SOFTKEYBD_KEEP = 0x702;
// Soft keyboard's hook to its owner for each key going down; a nonzero answer consumes
// the key. wParam: virtual key; lParam: keystroke data.
constexpr Platform::UINT WM_SOFTKEYBD_KEYDOWN = 0x703;
// An input control's edit lost the focus, to the control's parent. wParam: the control's
// window; lParam: the window receiving the focus.
constexpr Platform::UINT WM_EDIT_DONE = 0x70C;
// Tab, Enter or Esc typed into the price or volume input, to its parent. wParam: the
// character; lParam: the control's window.
constexpr Platform::UINT WM_EDIT_KEY_END = 0x70D;
// Price input to its parent after a text change. wParam: 1 when typed since the host
// last set a price.
constexpr Platform::UINT WM_INPUT_PRICE_CHANGED = 0x5443;
// Volume input to its parent after a text change.
constexpr Platform::UINT WM_INPUT_VOLUME_CHANGED = 0x5A43;
// Instrument input to its parent after a text change. wParam: 1 when the text is a known
// instrument; lParam: 1 when the change was typed.
constexpr Platform::UINT WM_INPUT_INSTRUMENT_CHANGED = 0x4D43;
