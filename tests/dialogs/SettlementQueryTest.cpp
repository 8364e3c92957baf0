// The settlement statement query on the UI layer (off-screen): 打印 writes the shown
// statement into the private temporary folder, hands it to the printing program and tells
// the trader what happened, printed or not.
#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TestSupport.h"
#include "vxnodes/VxNodeManager.h"
#include "vxnodes/VxNodePinT.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

namespace {

// Stands in for the user-function graph: remembers its instance for the answer.
class FakeStatementQuery : public CVxNode {
public:
    static long& LastId() {
        static long id = 0;
        return id;
    }
    FakeStatementQuery(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : CVxNode(agent, name, id, ownAgent, parent) {
        DeclareInPin<void()>(this, "QrySettlementInfo");
    }
    CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                    CVxNode* parent) override {
        return new FakeStatementQuery(agent, name, id, ownAgent, parent);
    }
    void Describe(std::string& className, std::string& description, std::string& header, int& line) override {
        className = "USER_FUNCTION";
        description = "test";
        header = __FILE__;
        line = __LINE__;
    }
    void OnInput(CVxNodeInPin*, const CTopic&, const CVxParam&) override { LastId() = GetId(); }
};

struct Box {
    std::string text;
    std::string caption;
};

TEST(SettlementQuery, PrintSaysWhatBecameOfTheStatement) {
    static VxTest::TempDir temp;  // the private temporary folder lives below it
    ::setenv("TMPDIR", temp.path.c_str(), 1);
    InitUiApplication();
    static CMessageLoop loop;
    if (!AppModule().GetMessageLoop()) AppModule().AddMessageLoop(&loop);
    AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/resources/ui/dialogs");
    CVxNodeManager nodes;
    nodes.RegisterSample(new FakeStatementQuery(nullptr, "USER_FUNCTION", 0, false, nullptr));
    Dialogs::SetNodeManager(&nodes);

    CDialogQuerySettlementInfo dialog;
    ASSERT_TRUE(dialog.Create(0));
    std::vector<Box> boxes;
    SetMessageBoxTestHook([&](const std::string& text, const std::string& caption, UINT) {
        boxes.push_back({text, caption});
        return static_cast<int>(IDOK);
    });
    std::vector<std::string> printed;
    INT_PTR answer = 42;
    SetShellExecuteTestHook([&](const std::string& verb, const std::string& file, const std::string&) {
        if (verb == "print") printed.push_back(file);
        return answer;
    });

    dialog.SendMessage(WM_COMMAND, 4);  // nothing shown yet: nothing happens
    EXPECT_TRUE(boxes.empty());
    dialog.Query(VxDataType::CVxTypeDate("20240603"));
    Dispatcher::CDispatcherAgentWindow graph("TestGraph");
    graph.Post(Dispatcher::set_of(Item("GUI_DialogQrySettlementInfo", "Show"),
                                  Item("TID", "", static_cast<int>(FakeStatementQuery::LastId()))),
               CVxParam(VxDataType::CVxTypeSettlementInfo("交易日期：20240603")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return !dialog.StatementText().empty(); }));

    dialog.SendMessage(WM_COMMAND, 4);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(std::filesystem::path(printed[0]).filename(), "20240603.txt");
    std::ifstream file(printed[0]);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), "交易日期：20240603");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "提示");
    EXPECT_NE(boxes[0].text.find("已交给打印程序打印"), std::string::npos) << boxes[0].text;

    answer = SE_ERR_NOASSOC;  // no printing program on this machine
    dialog.SendMessage(WM_COMMAND, 4);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "错误");
    EXPECT_NE(boxes[1].text.find("没有可用的打印程序"), std::string::npos) << boxes[1].text;
    EXPECT_NE(boxes[1].text.find(printed[0]), std::string::npos) << "where the statement is";

    SetShellExecuteTestHook(nullptr);
    SetMessageBoxTestHook(nullptr);
    Dialogs::SetNodeManager(nullptr);
}

}  // namespace
