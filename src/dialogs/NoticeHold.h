// What the windows of notices share (the message box, the HTML notice box). A notice that
// arrives by itself is shown without taking the keyboard, on the desktop too, so it never
// catches keys meant for the field being typed in; it takes the keyboard only while the
// window it belongs to (the trading screen) is not shown, when it answers what the trader
// just did at the login box. Esc typed into the trading screen or the login box while a
// notice is in sight closes the newest such notice and goes no further (a field's refusal
// tip, when one shows, is closed first by the field's own Esc). While the trader answers a
// question of the program (a dialog or box run modally) a notice window is kept back, so
// that it never covers the question, and it comes back once the last such run has ended.
// A notice that answers what the trader just did in a dialog (the dialog owns it) comes in
// front of that dialog with the keyboard; Enter or Esc typed into that dialog while the
// answer is in sight closes the answer (a window manager may leave the keyboard in the
// dialog a moment longer) and presses nothing in the dialog. A notice that must be seen at
// once (the user folder's own: the disk does not answer) is shown over a modal run too,
// and stays through later ones, still without the keyboard.
#pragma once

#include "platform/ui/WinTypes.h"

namespace Dispatcher {
class CTopic;
}
namespace Skin {
class CSkinDialogBase;
}

class CNoticeHold {
public:
    explicit CNoticeHold(Skin::CSkinDialogBase& dialog);
    ~CNoticeHold();
    CNoticeHold(const CNoticeHold&) = delete;
    CNoticeHold& operator=(const CNoticeHold&) = delete;

    // The window has a new notice to show: now, or when the modal run ends. It becomes
    // the newest notice. One that answers the window it belongs to (a dialog raised it)
    // while that window has the keyboard is shown at once in front of it and takes the
    // keyboard, also when that window is the question of a modal run. One `atOnce` is
    // shown now whatever runs, without the keyboard.
    void Show(bool answer = false, bool atOnce = false);
    // The notices are read: the window goes.
    void Hide();

    // Esc typed into this window (the login box, which owns no notice) closes the newest
    // notice too, as it does in the window the notices belong to.
    static void CloseWithEscFrom(Platform::HWND window);

    // The dialog of the trading screen `screen` whose agent published the topic (0 when it
    // was none, or when agents of that name live in two dialogs): a notice it raised
    // answers it. The trading screen itself, its panes and the windows of the log-in
    // (which have no owner) raise none.
    static Platform::HWND RaisedBy(const Dispatcher::CTopic& topic, Platform::HWND screen, Platform::HWND notice);

private:
    Platform::HWND Window() const;
    void OnModalRun(bool running);
    // At the login box (its window is not shown) a new notice takes the keyboard at once.
    void TakeKeyboardAtLogin();
    // The notice takes the keyboard, and gives it back to `back` when it goes.
    void TakeKeyboard(Platform::HWND back);
    // Esc in a window beneath the notices while one is in sight, or Enter in the dialog an
    // answer in sight answers: the newest goes; true then.
    static bool CloseNewestOnKey(Platform::WPARAM key);

    Skin::CSkinDialogBase& m_Dialog;
    bool m_bWanted = false;
    bool m_bTakeKeyboard = false;  // a new notice that has not had the keyboard yet
    bool m_bAnswering = false;     // shown in front of the window it answers, with the keyboard
    bool m_bAtOnce = false;        // holds a notice to be seen whatever runs
    int m_nListener;
};
