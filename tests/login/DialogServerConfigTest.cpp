// The server-configuration dialog: the proxy settings it shows and stores, brokers,
// groups and address rows edited and written back only when they changed, renames onto
// another broker, deletions, Cancel, Esc in a cell editor, a failed write, and the
// connection test's results.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "FullDisk.h"
#include "LoginUiFixture.h"
#include "ScopedEnv.h"
#include "platform/AtomicFile.h"
#include "login/DialogServerConfig.h"

using namespace LoginTest;

namespace {

class ServerDialog : public DialogFixture {
protected:
    void TearDown() override {
        if (dialog) dialog.reset();
        DialogFixture::TearDown();
    }
    CDialogServerConfig& Open() {
        dialog = std::make_unique<CDialogServerConfig>();
        EXPECT_TRUE(dialog->Create(0));
        dialog->ShowWindow(SW_SHOW);
        Testing::Pump();
        return *dialog;
    }
    void Press(int id) { SendMessage(dialog->GetDlgItem(id), BM_CLICK, 0, 0); }
    void Ok() { SendMessage(*dialog, WM_COMMAND, IDOK, 0); }
    std::vector<std::string> Entries(int id) {
        CComboBox box(dialog->GetDlgItem(id));
        std::vector<std::string> texts;
        for (int i = 0; i < box.GetCount(); ++i) texts.push_back(box.GetLBText(i));
        return texts;
    }
    void ChooseBroker(const std::string& key) {
        CComboBox box(dialog->GetDlgItem(CDialogServerConfig::IDC_BROKER));
        for (int i = 0; i < box.GetCount(); ++i)
            if (box.GetLBText(i) == key) box.SetCurSel(i);
        SendMessage(*dialog, WM_COMMAND, MAKEWPARAM(CDialogServerConfig::IDC_BROKER, CBN_SELCHANGE),
                    static_cast<LPARAM>(box.m_hWnd));
    }
    std::string Selected(int id) {
        CComboBox box(dialog->GetDlgItem(id));
        return box.GetCurSel() < 0 ? std::string() : box.GetLBText(box.GetCurSel());
    }
    std::string Text(int id) { return dialog->GetDlgItemText(id); }
    void Type(int id, const std::string& text) { SetWindowText(dialog->GetDlgItem(id), text); }
    // "address:port status" of every row of an address list, top to bottom.
    static std::vector<std::string> Rows(CDialogServerConfig::FrontList& list) {
        std::vector<std::string> rows;
        for (int d = 0; d < list.GetCount(); ++d)
            rows.push_back(GetAddressText(*list.GetRowAt(d)) + " " + list.GetRowAt(d)->status);
        return rows;
    }
    std::vector<std::string> Groups() {
        std::vector<std::string> names;
        for (int d = 0; d < dialog->GetGroupList().GetCount(); ++d) names.push_back(dialog->GetGroupList().GetRowAt(d)->Name);
        return names;
    }
    BrokerFile ReadBack() {
        BrokerFile file;
        EXPECT_TRUE(ReadBrokerFile(BrokersPath(), file));
        return file;
    }

    std::unique_ptr<CDialogServerConfig> dialog;
};

constexpr int kAddressColumn = 0, kPortColumn = 1;

}  // namespace

TEST_F(ServerDialog, OpensWithTheProxySettingsAndTheFirstBroker) {
    WriteBrokers(kTwoBrokers);
    CConfig& config = CConfig::GetInstance();
    config.m_ProxyUseProxy = 5;
    config.m_ProxyProtocol = "socks5";
    config.m_ProxyIP = "10.1.1.1";
    config.m_ProxyPort = "1080";
    config.m_ProxyUsername = "trader";
    config.m_ProxyPassword = "秘密";
    Open();
    EXPECT_EQ(config.m_ProxyUseProxy, 0) << "a state beyond 0..2";
    EXPECT_EQ(IsDlgButtonChecked(*dialog, CDialogServerConfig::IDC_USE_PROXY), BST_UNCHECKED);
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_PROXY_TYPE), (std::vector<std::string>{"http", "socks4", "socks5"}));
    EXPECT_EQ(Selected(CDialogServerConfig::IDC_PROXY_TYPE), "socks5");
    EXPECT_EQ(Text(CDialogServerConfig::IDC_PROXY_HOST), "10.1.1.1");
    EXPECT_EQ(Text(CDialogServerConfig::IDC_PROXY_PASSWORD), "秘密");
    EXPECT_FALSE(IsWindowEnabled(dialog->GetDlgItem(CDialogServerConfig::IDC_PROXY_PASSWORD)));
    Press(CDialogServerConfig::IDC_USE_PROXY);
    EXPECT_TRUE(IsWindowEnabled(dialog->GetDlgItem(CDialogServerConfig::IDC_PROXY_TYPE)));
    EXPECT_TRUE(IsWindowEnabled(dialog->GetDlgItem(CDialogServerConfig::IDC_PROXY_PASSWORD)));

    // Brokers in key order (the UTF-8 bytes of 乙 come first); the first is shown.
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_BROKER), (std::vector<std::string>{"乙(0002)", "甲(0001)"}));
    EXPECT_EQ(Selected(CDialogServerConfig::IDC_BROKER), "乙(0002)");
    EXPECT_EQ(Text(CDialogServerConfig::IDC_BROKER_CODE), "0002");
    EXPECT_EQ(Groups(), std::vector<std::string>{"主站"});
    EXPECT_EQ(Rows(dialog->GetTradingList()), std::vector<std::string>{"10.0.1.1:1 未测试"});

    ChooseBroker("甲(0001)");
    EXPECT_EQ(Groups(), (std::vector<std::string>{"一区", "二区"}));
    EXPECT_EQ(Rows(dialog->GetTradingList()),
              (std::vector<std::string>{"tcp://10.0.0.1:41205 未测试", "udp://10.0.0.2:41205 未测试"}));
    EXPECT_EQ(Rows(dialog->GetMarketDataList()),
              (std::vector<std::string>{"tcp://10.0.0.1:41213 未测试", "udp://10.0.0.3:41213 未测试"}));

    // OK stores the proxy settings in the settings record.
    Ok();
    EXPECT_EQ(config.m_ProxyUseProxy, 1);
    EXPECT_EQ(config.m_ProxyPassword, "秘密");
    EXPECT_EQ(config.m_ProxyProtocol, "socks5");
}

TEST_F(ServerDialog, OkWritesOnlyWhatChangedAndAsksFirst) {
    BrokerFile written;
    written.rootAttributes = {{"UpgradeURL", "http://update.example"}};
    BrokerConfig broker;
    broker.BrokerID = "0001";
    broker.BrokerName = "甲";
    broker.IsDiscountCZCE = 0;  // as read from a file without the element
    ServerConfig group;
    group.Name = "一区";
    group.Trading = {"10.0.0.1:41205"};
    broker.Servers = {group};
    written.brokers.Set(broker);
    ASSERT_TRUE(WriteBrokerFile(BrokersPath(), written));
    const std::string before = ReadFileBytes(BrokersPath());

    Open();
    Ok();
    EXPECT_TRUE(boxes.empty()) << "nothing changed, nothing asked";
    EXPECT_EQ(ReadFileBytes(BrokersPath()), before);

    // A stored group the dialog would write differently: asked, and Cancel writes nothing.
    WriteBrokers("<item BrokerID=\"0001\" BrokerName=\"甲\"><Servers><item><Name>一区</Name><Trading>"
                 "<item> 10.0.0.1 : 41205 </item><item>10.0.0.1:41205</item><item>10.0.0.2:x</item></Trading>"
                 "</item></Servers></item>\n",
                 " UpgradeURL=\"http://update.example\"");
    const std::string untidy = ReadFileBytes(BrokersPath());
    answers = {IDCANCEL};
    Open();
    EXPECT_EQ(Rows(dialog->GetTradingList()), (std::vector<std::string>{"10.0.0.1:41205 未测试", "10.0.0.2:x:0 未测试"}));
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "服务器配置已发生改动，是否保存？");
    EXPECT_EQ(boxes[0].caption, "提示");
    EXPECT_EQ(ReadFileBytes(BrokersPath()), untidy);

    // Answered with OK, the tidy form is written and the root's attributes kept.
    Open();
    Ok();
    EXPECT_EQ(ReadFileBytes(BrokersPath()), before);
}

TEST_F(ServerDialog, EditedBrokersGroupsAndAddressesAreWritten) {
    WriteBrokers(kTwoBrokers, " UpgradeURL=\"u\"");
    Open();
    ChooseBroker("甲(0001)");
    auto& trading = dialog->GetTradingList();
    auto& groups = dialog->GetGroupList();

    // Addresses of 一区: a port changed, a row added and filled, an empty row left.
    ASSERT_TRUE(trading.SetItemText(0, kPortColumn, "41206"));
    EXPECT_EQ(Rows(trading)[0], "tcp://10.0.0.1:41206 未测试");
    Press(CDialogServerConfig::IDC_ADD_TRADING);
    ASSERT_EQ(trading.GetCount(), 3);
    ASSERT_TRUE(trading.SetItemText(2, kAddressColumn, " 10.0.0.9 : 41300"));
    Press(CDialogServerConfig::IDC_ADD_TRADING);
    EXPECT_EQ(Rows(trading), (std::vector<std::string>{"tcp://10.0.0.1:41206 未测试", "udp://10.0.0.2:41205 未测试",
                                                       "10.0.0.9:41300 未测试", ":0 未测试"}));
    // A row may not take the address and port of another.
    EXPECT_FALSE(trading.SetItemText(2, kAddressColumn, "udp://10.0.0.2:41205"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "字段重复，修改失败！");

    // 二区 gets a market-data front; a new group 三区 a trading front.
    groups.SelectItem(1, -1, 0);
    EXPECT_EQ(dialog->GetSelectedGroup(), 1);
    EXPECT_TRUE(Rows(trading).empty());
    Press(CDialogServerConfig::IDC_ADD_MARKET_DATA);
    ASSERT_TRUE(dialog->GetMarketDataList().SetItemText(0, kAddressColumn, "10.9.9.9:7"));
    Press(CDialogServerConfig::IDC_ADD_GROUP);
    EXPECT_EQ(Groups(), (std::vector<std::string>{"一区", "二区", ""}));
    EXPECT_EQ(dialog->GetSelectedGroup(), 2);
    ASSERT_TRUE(groups.SetItemText(2, 0, "三区"));
    Press(CDialogServerConfig::IDC_ADD_TRADING);
    ASSERT_TRUE(trading.SetItemText(0, kAddressColumn, "10.3.3.3:3"));

    // A renamed broker; adding a broker keeps the edits of the one shown.
    Type(CDialogServerConfig::IDC_BROKER_NAME, "甲期货");
    Press(CDialogServerConfig::IDC_ADD_BROKER);
    EXPECT_EQ(Selected(CDialogServerConfig::IDC_BROKER), "()");
    EXPECT_EQ(Text(CDialogServerConfig::IDC_BROKER_NAME), "");
    EXPECT_TRUE(Groups().empty());
    EXPECT_EQ(dialog->GetSelectedGroup(), -1);
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_BROKER), (std::vector<std::string>{"乙(0002)", "甲期货(0001)", "()"}));

    boxes.clear();
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "服务器配置已发生改动，是否保存？");
    const BrokerFile file = ReadBack();
    EXPECT_EQ(file.rootAttributes, (std::vector<std::pair<std::string, std::string>>{{"UpgradeURL", "u"}}));
    ASSERT_EQ(file.brokers.size(), 2u) << "the broker left without code and name is dropped";
    const BrokerConfig& renamed = file.brokers.At("甲期货(0001)");
    EXPECT_EQ(renamed.TitleBarText, "甲期货") << "what the dialog does not edit stays";
    EXPECT_EQ(renamed.IsOldRiskAlg, 1);
    ASSERT_EQ(renamed.Servers.size(), 3u);
    EXPECT_EQ(renamed.Servers[0].Trading,
              (std::vector<std::string>{"tcp://10.0.0.1:41206", "udp://10.0.0.2:41205", "10.0.0.9:41300"}));
    EXPECT_EQ(renamed.Servers[0].MarketData, (std::vector<std::string>{"tcp://10.0.0.1:41213", "udp://10.0.0.3:41213"}));
    EXPECT_EQ(renamed.Servers[1].MarketData, std::vector<std::string>{"10.9.9.9:7"});
    EXPECT_EQ(renamed.Servers[2].Name, "三区");
    EXPECT_EQ(renamed.Servers[2].Trading, std::vector<std::string>{"10.3.3.3:3"});
    EXPECT_EQ(file.brokers.At("乙(0002)").Servers[0].Trading, std::vector<std::string>{"10.0.1.1:1"});
}

// A port that is none (99999, a letter, nothing) is refused with a message and the row
// keeps its port; an address left without a port keeps the dialog open on 确定 instead of
// being dropped from the list written.
TEST_F(ServerDialog, APortThatIsNoneIsRefusedAndTheRowKept) {
    WriteBrokers(kTwoBrokers);
    Open();
    ChooseBroker("甲(0001)");
    auto& trading = dialog->GetTradingList();
    for (const char* text : {"99999", "0", "65536", "4120x", ""}) {
        SCOPED_TRACE(text);
        boxes.clear();
        EXPECT_FALSE(trading.SetItemText(0, kPortColumn, text));
        NMHDR edited{trading.m_hWnd, CDialogServerConfig::IDC_TRADING, static_cast<UINT>(ListCtrl::LCN_MODIFIED)};
        SendMessage(*dialog, WM_NOTIFY, CDialogServerConfig::IDC_TRADING, reinterpret_cast<LPARAM>(&edited));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "端口 \"" + std::string(text) + "\" 无效: 端口须为1到65535之间的整数。该行保留原来的端口。");
        EXPECT_EQ(Rows(trading)[0], "tcp://10.0.0.1:41205 未测试");
    }
    ASSERT_TRUE(trading.SetItemText(0, kPortColumn, "65535"));
    EXPECT_EQ(Rows(trading)[0], "tcp://10.0.0.1:65535 未测试");

    Press(CDialogServerConfig::IDC_ADD_TRADING);
    ASSERT_TRUE(trading.SetItemText(2, kAddressColumn, "10.0.0.9"));
    boxes.clear();
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "服务器地址 10.0.0.9 没有有效的端口(1-65535), 请填写端口或删除该行。");
    EXPECT_TRUE(dialog->IsWindowVisible()) << "closed with the row dropped";
    ASSERT_TRUE(trading.SetItemText(2, kPortColumn, "41300"));
    boxes.clear();
    Ok();
    const BrokerFile file = ReadBack();
    EXPECT_EQ(file.brokers.At("甲(0001)").Servers[0].Trading,
              (std::vector<std::string>{"tcp://10.0.0.1:65535", "udp://10.0.0.2:41205", "10.0.0.9:41300"}));
}

TEST_F(ServerDialog, RenameOntoAnotherBrokerIsRefusedAndKeepsTheEdits) {
    WriteBrokers(kTwoBrokers);
    const std::string before = ReadFileBytes(BrokersPath());
    Open();
    Type(CDialogServerConfig::IDC_BROKER_CODE, "0001");
    Type(CDialogServerConfig::IDC_BROKER_NAME, "甲");
    ChooseBroker("甲(0001)");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "该经纪公司已经存在");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(Selected(CDialogServerConfig::IDC_BROKER), "乙(0002)") << "still on the broker being edited";
    EXPECT_EQ(Text(CDialogServerConfig::IDC_BROKER_CODE), "0001");
    EXPECT_EQ(dialog->GetCurrentBrokerKey(), "乙(0002)");

    Press(CDialogServerConfig::IDC_ADD_BROKER);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_BROKER).size(), 2u) << "nothing added";

    Ok();
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(dialog->IsWindowVisible()) << "OK waits for a code and name of its own";
    EXPECT_EQ(ReadFileBytes(BrokersPath()), before);
    Type(CDialogServerConfig::IDC_BROKER_CODE, "0003");
    Ok();
    EXPECT_EQ(ReadBack().brokers.count("甲(0003)"), 1u);
}

TEST_F(ServerDialog, DeletingBrokersAndGroups) {
    WriteBrokers(kTwoBrokers + std::string("<item BrokerID=\"0003\" BrokerName=\"丙\"/>\n"));
    Open();
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_BROKER), (std::vector<std::string>{"丙(0003)", "乙(0002)", "甲(0001)"}));
    ChooseBroker("乙(0002)");
    answers = {IDCANCEL};
    Press(CDialogServerConfig::IDC_DELETE_BROKER);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "删除经纪公司服务器配置，可能会导致无法登录，是否继续？");
    EXPECT_EQ(boxes[0].caption, "警告");
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_BROKER).size(), 3u);

    Press(CDialogServerConfig::IDC_DELETE_BROKER);
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_BROKER), (std::vector<std::string>{"丙(0003)", "甲(0001)"}));
    EXPECT_EQ(Selected(CDialogServerConfig::IDC_BROKER), "甲(0001)") << "the following broker";
    EXPECT_EQ(Groups(), (std::vector<std::string>{"一区", "二区"}));

    // Deleting the group shown shows none: its addresses cannot end up in another group.
    dialog->GetGroupList().SelectItem(0, -1, 0);
    Press(CDialogServerConfig::IDC_DELETE_GROUPS);
    EXPECT_EQ(Groups(), std::vector<std::string>{"二区"});
    EXPECT_EQ(dialog->GetSelectedGroup(), -1);
    EXPECT_TRUE(Rows(dialog->GetTradingList()).empty());
    boxes.clear();
    Press(CDialogServerConfig::IDC_ADD_TRADING);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "请先选择服务器组！");
    EXPECT_TRUE(Rows(dialog->GetTradingList()).empty());

    Press(CDialogServerConfig::IDC_DELETE_BROKER);
    Press(CDialogServerConfig::IDC_DELETE_BROKER);
    EXPECT_TRUE(Entries(CDialogServerConfig::IDC_BROKER).empty());
    EXPECT_EQ(Text(CDialogServerConfig::IDC_BROKER_NAME), "");
    EXPECT_TRUE(Groups().empty());
    // A list without any server is saved only when the trader knows what the login box
    // will do with it.
    boxes.clear();
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "服务器配置已发生改动，这里没有列出任何服务器：保存后，登录时改为列出随程序提供的服务器。\n是否保存？");
    EXPECT_TRUE(ReadBack().brokers.empty());
}

TEST_F(ServerDialog, LeavingAGroupWithoutANameRemovesItAndShowsTheChosenOne) {
    WriteBrokers(kTwoBrokers);
    Open();
    ChooseBroker("甲(0001)");
    auto& groups = dialog->GetGroupList();
    auto& trading = dialog->GetTradingList();
    Press(CDialogServerConfig::IDC_ADD_GROUP);
    ASSERT_TRUE(groups.SetItemText(2, 0, "三区"));
    Press(CDialogServerConfig::IDC_ADD_TRADING);
    ASSERT_TRUE(trading.SetItemText(0, kAddressColumn, "10.3.3.3:3"));

    // 一区 loses its name, then 二区 is chosen: 一区 goes and the rows below it move up.
    groups.SelectItem(0, -1, 0);
    ASSERT_EQ(dialog->GetSelectedGroup(), 0);
    ASSERT_TRUE(groups.SetItemText(0, 0, ""));
    groups.SelectItem(1, -1, 0);
    EXPECT_EQ(Groups(), (std::vector<std::string>{"二区", "三区"}));
    EXPECT_EQ(dialog->GetSelectedGroup(), 0);
    EXPECT_TRUE(Rows(trading).empty()) << "二区 has no trading front";

    Ok();
    const BrokerFile file = ReadBack();
    const BrokerConfig& written = file.brokers.At("甲(0001)");
    ASSERT_EQ(written.Servers.size(), 2u);
    EXPECT_EQ(written.Servers[0].Name, "二区");
    EXPECT_TRUE(written.Servers[0].Trading.empty());
    EXPECT_EQ(written.Servers[1].Trading, std::vector<std::string>{"10.3.3.3:3"});
}

TEST_F(ServerDialog, ModalRunEndsWithOkOrCancel) {
    WriteBrokers(kTwoBrokers);
    const std::string before = ReadFileBytes(BrokersPath());
    CConfig& config = CConfig::GetInstance();

    CDialogServerConfig cancelled;
    tasks.Post([&] {
        CheckDlgButton(cancelled, CDialogServerConfig::IDC_USE_PROXY, BST_CHECKED);
        SetWindowText(cancelled.GetDlgItem(CDialogServerConfig::IDC_PROXY_HOST), "10.2.2.2");
        SetWindowText(cancelled.GetDlgItem(CDialogServerConfig::IDC_BROKER_NAME), "改名");
        Testing::PressKey(cancelled.GetDlgItem(CDialogServerConfig::IDC_BROKER_NAME), VK_ESCAPE);
    });
    EXPECT_EQ(cancelled.DoModal(0), IDCANCEL);
    EXPECT_EQ(config.m_ProxyUseProxy, 0);
    EXPECT_EQ(config.m_ProxyIP, "");
    EXPECT_EQ(ReadFileBytes(BrokersPath()), before);

    CDialogServerConfig accepted;
    tasks.Post([&] {
        CheckDlgButton(accepted, CDialogServerConfig::IDC_USE_PROXY, BST_CHECKED);
        SetWindowText(accepted.GetDlgItem(CDialogServerConfig::IDC_PROXY_HOST), "10.2.2.2");
        SetWindowText(accepted.GetDlgItem(CDialogServerConfig::IDC_PROXY_PORT), "1080");
        CComboBox(accepted.GetDlgItem(CDialogServerConfig::IDC_PROXY_TYPE)).SetCurSel(0);
        Testing::ClickCenter(accepted.GetDlgItem(IDOK));
    });
    EXPECT_EQ(accepted.DoModal(0), IDOK);
    EXPECT_EQ(config.m_ProxyUseProxy, 1);
    EXPECT_EQ(config.m_ProxyIP, "10.2.2.2");
    EXPECT_EQ(config.m_ProxyProtocol, "http");
}

// Esc in the editor of an address cell ends that edit without storing it and leaves the
// dialog open with the edits made before; the next Esc cancels the dialog.
TEST_F(ServerDialog, EscInACellEditorEndsThatEditOnly) {
    WriteBrokers(kTwoBrokers);
    const std::string before = ReadFileBytes(BrokersPath());
    CDialogServerConfig config;
    tasks.Post([&] {
        HWND name = config.GetDlgItem(CDialogServerConfig::IDC_BROKER_NAME);
        SetWindowText(name, "改名");
        auto& trading = config.GetTradingList();
        SetFocus(trading);
        trading.SelectItem(0, kPortColumn, 0);
        Testing::PressKey(GetFocus(), VK_F2);
        ASSERT_TRUE(trading.IsEditing()) << "F2 opened no editor";
        Testing::TypeText(GetFocus(), "9");
        Testing::PressKey(GetFocus(), VK_ESCAPE);
        EXPECT_FALSE(trading.IsEditing()) << "the Esc went to the dialog, not to the editor";
        EXPECT_EQ(Rows(trading), std::vector<std::string>{"10.0.1.1:1 未测试"});
        EXPECT_EQ(GetWindowText(name), "改名");
        EXPECT_EQ(GetFocus(), trading.m_hWnd);
        Testing::PressKey(GetFocus(), VK_ESCAPE);
    });
    EXPECT_EQ(config.DoModal(0), IDCANCEL);
    EXPECT_EQ(ReadFileBytes(BrokersPath()), before);
}

// 使用代理 with no type, no host or no usable port: OK says so and the dialog stays,
// storing nothing (such a proxy would make front addresses that cannot be read).
TEST_F(ServerDialog, AnIncompleteProxyIsRefused) {
    WriteBrokers(kTwoBrokers);
    CConfig& config = CConfig::GetInstance();
    struct Case {
        const char* what;
        int type;  // entry chosen, -1 none
        const char* host;
        const char* port;
    } cases[] = {
        {"no type", -1, "10.1.1.1", "1080"},
        {"no host", 2, "", "1080"},
        {"no port", 2, "10.1.1.1", ""},
        {"a port that is no port", 2, "10.1.1.1", "70000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config.m_ProxyUseProxy = 0;
        config.m_ProxyIP.clear();
        boxes.clear();
        Open();
        Press(CDialogServerConfig::IDC_USE_PROXY);
        CComboBox(dialog->GetDlgItem(CDialogServerConfig::IDC_PROXY_TYPE)).SetCurSel(c.type);
        Type(CDialogServerConfig::IDC_PROXY_HOST, c.host);
        Type(CDialogServerConfig::IDC_PROXY_PORT, c.port);
        Ok();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "使用代理时请选择代理类型, 并填写代理地址和端口(1-65535)");
        EXPECT_EQ(config.m_ProxyUseProxy, 0);
        EXPECT_TRUE(config.m_ProxyIP.empty());
        EXPECT_TRUE(IsWindow(*dialog));
        dialog.reset();
    }
}

TEST_F(ServerDialog, FailedWriteTellsTheUser) {
    std::filesystem::remove(BrokersPath());
    std::filesystem::create_directory(BrokersPath());  // neither readable nor replaceable as a file
    Open();
    EXPECT_TRUE(Entries(CDialogServerConfig::IDC_BROKER).empty()) << "an unreadable list opens empty";
    Press(CDialogServerConfig::IDC_ADD_BROKER);
    Type(CDialogServerConfig::IDC_BROKER_NAME, "甲");
    Ok();
    ASSERT_EQ(boxes.size(), 2u) << "asked, then failing";
    EXPECT_EQ(boxes[0].text.rfind("服务器配置文件无法读取:\n", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(BrokersPath()), std::string::npos) << boxes[0].text;
    // The box says why, naming the file.
    EXPECT_EQ(boxes[1].text.rfind("保存失败！\n", 0), 0u) << boxes[1].text;
    EXPECT_NE(boxes[1].text.find(BrokersPath()), std::string::npos) << boxes[1].text;
    EXPECT_EQ(boxes[1].caption, "错误");
    EXPECT_TRUE(std::filesystem::is_directory(BrokersPath()));
    std::filesystem::remove_all(BrokersPath());
}

// A list with a typo is set aside as brokers.xml.bad at its first reading, as every file
// the trader keeps is: nothing is written over it, and a list made in its place is saved
// as any other. A list that cannot be read (a loop of links, unreadable even by root)
// stays as it is: OK without a change writes nothing, and a list made in its place is
// saved only when the trader agrees, the unreadable file kept as .bad.
TEST_F(ServerDialog, AListWithATypoIsSetAsideAndOneThatCannotBeReadIsNeverSavedOver) {
    const std::string typo = BrokerFileText("<item BrokerID=\"0001 BrokerName=\"甲\"/>\n", std::string());
    WriteGbkFile(BrokersPath(), typo);
    const std::string before = ReadFileBytes(BrokersPath());
    Open();
    EXPECT_TRUE(Entries(CDialogServerConfig::IDC_BROKER).empty());
    EXPECT_EQ(ReadFileBytes(BrokersPath() + ".bad"), before) << "the list with a typo was not set aside";
    Press(CDialogServerConfig::IDC_ADD_BROKER);
    Type(CDialogServerConfig::IDC_BROKER_CODE, "0002");
    Type(CDialogServerConfig::IDC_BROKER_NAME, "乙");
    answers = {IDOK};
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("服务器配置已发生改动，", 0), 0u) << boxes[0].text;
    BrokerConfig made;
    EXPECT_TRUE(ReadBack().brokers.Find("乙(0002)", made));
    EXPECT_EQ(ReadFileBytes(BrokersPath() + ".bad"), before);
    std::filesystem::remove(BrokersPath() + ".bad");

    std::filesystem::remove(BrokersPath());
    std::filesystem::create_symlink(BrokersPath(), BrokersPath());
    boxes.clear();
    Open();
    Ok();
    EXPECT_TRUE(boxes.empty()) << "nothing to save, nothing asked";
    EXPECT_TRUE(std::filesystem::is_symlink(BrokersPath())) << "written over while it could not be read";
    // A broker made in its place: asked, naming the file and what saving does.
    for (const int answer : {IDCANCEL, IDOK}) {
        boxes.clear();
        answers = {answer};
        Open();
        Press(CDialogServerConfig::IDC_ADD_BROKER);
        Type(CDialogServerConfig::IDC_BROKER_CODE, "0002");
        Type(CDialogServerConfig::IDC_BROKER_NAME, "乙");
        Ok();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("服务器配置文件无法读取:\n", 0), 0u) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(BrokersPath()), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("保存时该文件改名保留为 brokers.xml.bad"), std::string::npos) << boxes[0].text;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(BrokersPath() + ".bad")) << "the unreadable list was not kept";
    EXPECT_TRUE(ReadBack().brokers.Find("乙(0002)", made));
    std::filesystem::remove(BrokersPath() + ".bad");
}

// The trader's own list cannot be read: the shipped list is shown in its place, and OK
// without a change leaves the trader's file as it is.
TEST_F(ServerDialog, AnUnreadableOwnListShowsTheShippedOneAndStaysAsItIs) {
    VxTest::TempDir installed, data;
    ASSERT_TRUE(WriteFileAtomic(installed / "config", "not a folder"));  // the user folder is apart
    WriteGbkFile(installed / "brokers.xml", BrokerFileText(kTwoBrokers, std::string()));
    VxTest::ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
    Utility::SetModuleFolder(installed.path.string());
    const std::string own = CConfig::GetInstance().GetUserFilePath("brokers.xml");
    std::filesystem::create_directories(std::filesystem::path(own).parent_path());
    std::filesystem::create_symlink(own, own);

    Open();
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_BROKER), (std::vector<std::string>{"乙(0002)", "甲(0001)"}));
    Ok();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(own));
    EXPECT_FALSE(std::filesystem::exists(own + ".bad"));
    dialog.reset();
    Utility::SetModuleFolder(ProgramFolder().path.string());
}

// An installed copy: the program folder cannot be written, so the user folder is in the
// data folder. The edited list is saved there, the shipped one stays as it was, and the
// saved list is what the dialog and the login box read from then on.
TEST_F(ServerDialog, AnInstalledCopyKeepsTheEditedListInTheUserFolder) {
    VxTest::TempDir installed, data;
    // Root writes into read-only folders; a "config" that is not a folder keeps the
    // program folder from being the user folder all the same.
    ASSERT_TRUE(WriteFileAtomic(installed / "config", "not a folder"));
    WriteGbkFile(installed / "brokers.xml", BrokerFileText(kTwoBrokers, std::string()));
    std::string shipped, after;
    ASSERT_TRUE(ReadWholeFile(installed / "brokers.xml", shipped));
    VxTest::ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
    Utility::SetModuleFolder(installed.path.string());
    const std::string own = CConfig::GetInstance().GetUserFilePath("brokers.xml");
    ASSERT_EQ(own.rfind(data.path.string(), 0), 0u) << own;

    Open();
    ChooseBroker("甲(0001)");
    Type(CDialogServerConfig::IDC_BROKER_NAME, "丙");
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "服务器配置已发生改动，是否保存？");
    ASSERT_TRUE(ReadWholeFile(installed / "brokers.xml", after));
    EXPECT_EQ(after, shipped) << "the program folder is never written";
    BrokerFile saved;
    ASSERT_TRUE(ReadBrokerFile(own, saved));
    BrokerConfig renamed;
    EXPECT_TRUE(saved.brokers.Find("丙(0001)", renamed));
    EXPECT_EQ(CConfig::GetInstance().GetBrokerListPath(), own);
    Open();
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_BROKER), (std::vector<std::string>{"丙(0001)", "乙(0002)"}));
    dialog.reset();

    Utility::SetModuleFolder(ProgramFolder().path.string());
}

namespace {

// An installed copy over a data folder: the shipped list (kTwoBrokers) in a program folder
// that is not the user folder, the trader's own list in `data`/VxTerminal.
struct InstalledCopy {
    explicit InstalledCopy(const std::string& dataHome) : xdg("XDG_DATA_HOME", dataHome) {
        EXPECT_TRUE(WriteFileAtomic(program / "config", "not a folder"));
        WriteGbkFile(program / "brokers.xml", BrokerFileText(kTwoBrokers, std::string()));
        Utility::SetModuleFolder(program.path.string());
        own = CConfig::GetInstance().GetUserFilePath("brokers.xml");
    }
    ~InstalledCopy() { Utility::SetModuleFolder(ProgramFolder().path.string()); }
    VxTest::TempDir program;
    VxTest::ScopedEnv xdg;
    std::string own;
};

unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// The trader's own list offers no server ("<root />"): the dialog shows the shipped list
// in its place and 确定 offers to save it, which brings the shipped servers back; nothing
// of the empty file is kept.
TEST_F(ServerDialog, AListWithoutAServerShowsTheShippedOneWhichOkBringsBack) {
    VxTest::TempDir data;
    InstalledCopy copy(data.path.string());
    std::filesystem::create_directories(std::filesystem::path(copy.own).parent_path());
    WriteGbkFile(copy.own, "<root />\n");
    answers = {IDCANCEL};
    Open();
    EXPECT_EQ(Entries(CDialogServerConfig::IDC_BROKER), (std::vector<std::string>{"乙(0002)", "甲(0001)"}));
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "服务器配置文件中没有服务器:\n" + copy.own + "\n\n保存后登录时列出这里的服务器。\n是否保存？");
    EXPECT_EQ(ReadFileBytes(copy.own), "<root />\n") << "saved though the trader said no";

    Open();
    Ok();
    BrokerFile saved;
    ASSERT_TRUE(ReadBrokerFile(copy.own, saved));
    EXPECT_EQ(BrokerListImage(saved.brokers), BrokerListImage(dialog->GetBrokers()));
    EXPECT_EQ(saved.brokers.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(copy.own + ".bad")) << "an empty list kept as if it held something";
    EXPECT_EQ(Mode(copy.own), 0600u);
    dialog.reset();
}

// Saving a list in place of the trader's unreadable one on a full disk: nothing is written,
// and the trader's file keeps its name (not left as brokers.xml.bad with no list in its
// place), which the box says. With room again the same save goes through, keeping the old
// file as brokers.xml.bad; the list saved is for its owner only.
TEST_F(ServerDialog, ASaveThatFailsOnAFullDiskLeavesTheTradersListWhereItWas) {
    VxTest::TempDir mount;
    VxTest::FullDisk disk(mount.path.string(), "256k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    disk.MakeRoom();
    InstalledCopy copy(mount.path.string());
    std::filesystem::create_symlink(copy.own, copy.own);  // a loop: it cannot be read
    const auto folder = std::filesystem::path(copy.own).parent_path();
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto before = names();

    disk.Fill();
    Open();
    ChooseBroker("甲(0001)");
    Type(CDialogServerConfig::IDC_BROKER_NAME, "丙");
    Ok();
    ASSERT_EQ(boxes.size(), 2u) << "asked, then failing";
    EXPECT_EQ(boxes[1].text.rfind("保存失败！\n", 0), 0u) << boxes[1].text;
    EXPECT_NE(boxes[1].text.find("磁盘上的服务器配置文件没有改变: " + copy.own), std::string::npos) << boxes[1].text;
    EXPECT_EQ(Text(CDialogServerConfig::IDC_BROKER_NAME), "丙") << "what was typed is gone";
    EXPECT_TRUE(std::filesystem::is_symlink(copy.own)) << "the trader's file lost its name";
    EXPECT_EQ(names(), before) << "a copy or a temporary file was left beside it";

    disk.MakeRoom();
    boxes.clear();
    Open();
    ChooseBroker("甲(0001)");
    Type(CDialogServerConfig::IDC_BROKER_NAME, "丙");
    Ok();
    ASSERT_EQ(boxes.size(), 1u) << boxes.front().text << "\n----\n" << boxes.back().text;
    EXPECT_TRUE(std::filesystem::is_symlink(copy.own + ".bad")) << "the trader's file was not kept";
    BrokerFile saved;
    ASSERT_TRUE(ReadBrokerFile(copy.own, saved));
    EXPECT_EQ(saved.brokers.count("丙(0001)"), 1u);
    EXPECT_EQ(Mode(copy.own), 0600u);
    dialog.reset();
}

// A group name typed right after 新增 goes into the new group, Enter or not; 确定 with a
// group left without a name, or a broker without code and name that holds a group, says
// so and stays open instead of dropping them.
TEST_F(ServerDialog, ANameTypedAfterNewIsKeptAndNothingNamelessIsDropped) {
    WriteBrokers(kTwoBrokers);
    Open();
    ChooseBroker("甲(0001)");
    Press(CDialogServerConfig::IDC_ADD_GROUP);
    Testing::TypeText(GetFocus(), "三区");
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "服务器配置已发生改动，是否保存？");
    ASSERT_EQ(ReadBack().brokers.At("甲(0001)").Servers.size(), 3u);
    EXPECT_EQ(ReadBack().brokers.At("甲(0001)").Servers[2].Name, "三区");

    // Typed, then on to the group's addresses with the mouse: the name stays.
    Open();
    ChooseBroker("甲(0001)");
    Press(CDialogServerConfig::IDC_ADD_GROUP);
    Testing::TypeText(GetFocus(), "四区");
    Testing::ClickCenter(dialog->GetDlgItem(CDialogServerConfig::IDC_ADD_TRADING));
    ASSERT_TRUE(dialog->GetTradingList().SetItemText(0, kAddressColumn, "10.4.4.4:4"));
    EXPECT_EQ(Groups(), (std::vector<std::string>{"一区", "二区", "三区", "四区"}));

    const std::string before = ReadFileBytes(BrokersPath());
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* told;
    } cases[] = {
        {"a group without a name", [&] { Press(CDialogServerConfig::IDC_ADD_GROUP); },
         "有一个服务器组没有名称, 请填写名称或删除该组。"},
        {"a broker without code and name, with a group",
         [&] {
             Press(CDialogServerConfig::IDC_ADD_BROKER);
             Press(CDialogServerConfig::IDC_ADD_GROUP);
             Testing::TypeText(GetFocus(), "五区");
         },
         "有一个经纪公司没有代码和名称, 请填写代码和名称或删除它。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        c.make();
        boxes.clear();
        Ok();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.told);
        EXPECT_TRUE(dialog->IsWindowVisible()) << "closed, dropping it";
        EXPECT_EQ(ReadFileBytes(BrokersPath()), before);
    }
}

namespace {

// A loopback port that accepts connections, and one that refuses them.
struct Ports {
    Ports() {
        for (int* fd : {&open, &refused}) {
            *fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::bind(*fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            socklen_t length = sizeof address;
            ::getsockname(*fd, reinterpret_cast<sockaddr*>(&address), &length);
            (fd == &open ? openPort : refusedPort) = std::to_string(ntohs(address.sin_port));
        }
        ::listen(open, 8);
    }
    ~Ports() {
        ::close(open);
        ::close(refused);
    }
    int open, refused;
    std::string openPort, refusedPort;
};

bool AnyTesting(CDialogServerConfig::FrontList& list) {
    for (int d = 0; d < list.GetCount(); ++d)
        if (list.GetRowAt(d)->status == FrontServer::kTesting) return true;
    return false;
}

}  // namespace

TEST_F(ServerDialog, ConnectionTestShowsEachRowsResult) {
    Ports ports;
    const std::string refused = "127.0.0.1:" + ports.refusedPort;
    WriteBrokers("<item BrokerName=\"甲\"><Servers><item><Name>A</Name><Trading>"
                 "<item>tcp://127.0.0.1:" + ports.openPort + "</item><item>" + refused + "</item>"
                 "<item>no such host.invalid:" + ports.openPort + "</item></Trading>"
                 "<MarketData><item>" + refused + "</item></MarketData></item>"
                 "<item><Name>B</Name><MarketData><item>" + refused + "</item></MarketData></item></Servers></item>\n");
    Open();
    auto& trading = dialog->GetTradingList();
    Press(CDialogServerConfig::IDC_TEST_TRADING);
    EXPECT_EQ(Rows(trading)[0], "tcp://127.0.0.1:" + ports.openPort + " 检测中...");
    ASSERT_TRUE(Testing::PumpUntil([&] { return !AnyTesting(trading); }, 30000));
    const std::vector<std::string> rows = Rows(trading);
    const std::string reached = trading.GetRowAt(0)->status;
    EXPECT_TRUE(reached.size() > 2 && reached.substr(reached.size() - 2) == "ms") << reached;
    EXPECT_EQ(rows[1], refused + " 连接失败");
    EXPECT_EQ(rows[2], "no such host.invalid:" + ports.openPort + " 连接失败");

    // A result that comes back after the user switched group is not shown there, even on
    // a row with the same address.
    auto& marketData = dialog->GetMarketDataList();
    Press(CDialogServerConfig::IDC_TEST_MARKET_DATA);
    EXPECT_EQ(Rows(marketData), std::vector<std::string>{refused + " 检测中..."});
    dialog->GetGroupList().SelectItem(1, -1, 0);
    EXPECT_EQ(Rows(marketData), std::vector<std::string>{refused + " 未测试"});
    Testing::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Rows(marketData), std::vector<std::string>{refused + " 未测试"});

    // An empty list tests nothing; the dialog closed during a test drops its results.
    Press(CDialogServerConfig::IDC_TEST_TRADING);
    dialog->GetGroupList().SelectItem(0, -1, 0);
    Press(CDialogServerConfig::IDC_TEST_TRADING);
    dialog.reset();
    Testing::PumpUntil([] { return false; }, 300);
}
