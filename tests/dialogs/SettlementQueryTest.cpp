// The settlement statement query on the UI layer (off-screen): 打印 hands the shown
// statement to the desktop's printing, which shows it in a print preview with the print
// dialog (the choice of printer) behind its print button.
#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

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

TEST(SettlementQuery, PrintShowsTheStatementInThePrintPreview) {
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
    std::vector<PRINTTEXT> printed;
    SetCommonDialogTestHook([&](CommonDialogRequest& request) {
        if (request.kind == CommonDialogRequest::Print) printed.push_back(*request.print);
        return request.kind == CommonDialogRequest::Print;
    });
    std::vector<std::string> started;
    SetShellExecuteTestHook([&](const std::string& verb, const std::string& file, const std::string&) {
        started.push_back(verb + " " + file);
        return INT_PTR(42);
    });

    dialog.SendMessage(WM_COMMAND, 4);  // nothing shown yet: nothing happens
    EXPECT_TRUE(printed.empty());
    dialog.Query(VxDataType::CVxTypeDate("20240603"));
    Dispatcher::CDispatcherAgentWindow graph("TestGraph");
    graph.Post(Dispatcher::set_of(Item("GUI_DialogQrySettlementInfo", "Show"),
                                  Item("TID", "", static_cast<int>(FakeStatementQuery::LastId()))),
               CVxParam(VxDataType::CVxTypeSettlementInfo("交易日期：20240603")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return !dialog.StatementText().empty(); }));

    dialog.SendMessage(WM_COMMAND, 4);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].title, "结算单_20240603");
    EXPECT_EQ(printed[0].text, "交易日期：20240603");
    EXPECT_EQ(printed[0].hwndOwner, dialog.m_hWnd);
    EXPECT_TRUE(started.empty()) << "no printing command runs: " << started.front();

    // Without the hook: Qt Print Support's preview, with its pages laid out.
    SetCommonDialogTestHook(nullptr);
    QString title;
    int pages = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) return;
        title = preview->windowTitle();
        if (auto* view = preview->findChild<QPrintPreviewWidget*>()) pages = view->pageCount();
        preview->reject();
    });
    poll.start(50);
    dialog.SendMessage(WM_COMMAND, 4);
    EXPECT_EQ(title.toStdString(), "打印预览 - 结算单_20240603");
    EXPECT_EQ(pages, 1);

    SetShellExecuteTestHook(nullptr);
    Dialogs::SetNodeManager(nullptr);
}

}  // namespace
