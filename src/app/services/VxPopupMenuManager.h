// The context menus of every list: a right click on any list (the gesture
// ("ListCtrl", "MouseAction") with "ListRightClicked") builds a menu from the type of the
// clicked rows (quotes, orders, positions), lets other parts add items, shows it at the
// pointer and carries out the chosen command by posting or sending a topic. Other
// windows can hand it a ready list of items ("CVxPopupMenuManager", "PopMenus").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/services/MenuItem.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/WindowImpl.h"

class CConfig;

// First command id of the menu's items; item i has id kMenuFirstCommand + i.
constexpr int kMenuFirstCommand = 40000;
// Ids up to kMenuFirstCommand + kMenuMaxIndex are recognised.
constexpr int kMenuMaxIndex = 100;

class CVxPopupMenuManager : public Platform::CWindowImpl<CVxPopupMenuManager, Platform::CWindow, Platform::CWinTraits<0, 0>>,
                            public Dispatcher::CDispatcherAgent {
public:
    DECLARE_WND_CLASS("VxPopupMenuManager")

    // Creates the hidden window that owns the menus and receives their commands.
    explicit CVxPopupMenuManager(CConfig& config);
    ~CVxPopupMenuManager() override;

    // Opens the options dialog at a page path ("自选合约", "表格设置/持仓"); unset: nothing.
    std::function<void(const std::string& page)> m_fnShowOptionPage;

    void OnListMouseAction(const Dispatcher::CTopic& topic, const VxDataType::CVxParam& rows);
    void PopMenus(const std::vector<VxDataType::MenuItem>& items);
    void ShowMenu();
    void OnMenuCommand(int id);

    const std::vector<VxDataType::MenuItem>& GetItems() const { return m_Items; }

    // The agent's deliveries first, then WM_CREATE (subscriptions) and the menu commands.
    Platform::BOOL ProcessWindowMessage(Platform::HWND hWnd, Platform::UINT uMsg, Platform::WPARAM wParam,
                                        Platform::LPARAM lParam, Platform::LRESULT& lResult,
                                        Platform::DWORD dwMsgMapID = 0) override;

private:
    void SubscribeTopics();
    void CancelByKeys(const VxDataType::MenuItem& item);
    // Carries out one item; throws bad_param_cast when a parameter has another type.
    void RunItem(const VxDataType::MenuItem& item);

    CConfig* m_pConfig;
    std::vector<VxDataType::MenuItem> m_Items;
};
