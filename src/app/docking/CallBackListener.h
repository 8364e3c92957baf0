// The listener interface of the docking framework: each level (tab strip, tab pane,
// split pane) reports what it cannot decide itself to the level above, and the split
// pane reports to its owner. Coordinates are screen coordinates; keys are the MK_*
// flags of the mouse message.
#pragma once

#include "platform/ui/WinTypes.h"

namespace DockSplitTab {

class CallBackListener {
public:
    virtual ~CallBackListener() = default;

    // A pane got the focus (view: its selected view, or 0 for an empty pane), or a tab
    // became selected and focused.
    virtual void OnClientViewActivated(Platform::HWND /*sender*/, Platform::HWND /*view*/) {}
    virtual void OnTabDoubleClicked(Platform::HWND /*sender*/, Platform::HWND /*view*/) {}
    // The tab strip's button was clicked; view is the selected tab's view.
    virtual void OnTabButtonClicked(Platform::HWND /*sender*/, Platform::HWND /*view*/) {}
    // A tab drag left every drop target of the sender.
    virtual void OnDragBegun(Platform::HWND /*sender*/, Platform::HWND /*view*/, int /*x*/, int /*y*/, Platform::UINT /*keys*/) {}
    // The pointer moved while outside the sender's targets (also right after OnDragBegun).
    virtual void OnDragMoved(Platform::HWND /*sender*/, Platform::HWND /*view*/, int /*x*/, int /*y*/, Platform::UINT /*keys*/) {}
    // The button was released outside the sender's targets.
    virtual void OnDropped(Platform::HWND /*sender*/, Platform::HWND /*view*/, int /*x*/, int /*y*/, Platform::UINT /*keys*/) {}
    // A drag that had left the sender's targets came back over them, or ended without a drop.
    virtual void OnDragAborted(Platform::HWND /*sender*/, Platform::HWND /*view*/) {}
    // True keeps the focus where it is when a tab becomes selected.
    virtual bool IsActivationSuppressed() { return false; }
    // True: tab drags do not start.
    virtual bool IsDockingLocked() { return false; }
};

}  // namespace DockSplitTab
