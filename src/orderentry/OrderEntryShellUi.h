// The window side of the order entry's shell for the application manager to build on:
// modifier keys from the keyboard state, the focused window described by its window
// classes, and the focus tests against the main frame, the focused pane and the quote
// table. InstallOrderEntryUi makes the confirmation dialog the order channel's and
// gives the trading core the Alt key.
#pragma once

#include "orderentry/OrderEntryShell.h"

class COrderEntryShellUi : public OrderEntry::IOrderEntryShell {
public:
    bool IsCtrlDown() const override;
    bool IsAltDown() const override;
    OrderEntry::FocusedEdit DescribeFocus(Platform::HWND focus) const override;
    // Inside MainFrameWindow() or FocusedPaneWindow().
    bool IsInTradingWindows(Platform::HWND focus) const override;
    // Inside QuoteTableWindow().
    bool IsInQuoteTable(Platform::HWND focus) const override;
    // A message box.
    bool AskToGoOn(Platform::HWND owner, const std::string& text, const std::string& title) override;
    // The quote table's pane window; none by default.
    virtual Platform::HWND QuoteTableWindow() const { return 0; }
};

void InstallOrderEntryUi();
