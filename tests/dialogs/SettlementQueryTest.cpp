// The settlement statement query on the UI layer (off-screen): 打印 hands the shown
// statement to the desktop's printing, which shows it in a print preview with the print
// dialog (the choice of printer) behind its print button; the printed pages read line for
// line as the statement does on screen.
#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <tuple>

#include "TempDir.h"
#include "TestSupport.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "sim/Settlement.h"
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

// The words of a line with the runs of blanks between them made one blank.
std::string Words(const std::string& line) {
    std::istringstream in(line);
    std::string word, words;
    while (in >> word) words += (words.empty() ? "" : " ") + word;
    return words;
}

// The lines of a PDF file's text as they stand on its pages (pdftotext of poppler-utils).
std::vector<std::string> PdfLines(const std::string& pdf) {
    std::vector<std::string> lines;
    FILE* out = ::popen(("pdftotext -layout -enc UTF-8 '" + pdf + "' - 2>&1").c_str(), "r");
    if (!out) return lines;
    std::string text;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;) text.append(chunk, n);
    ::pclose(out);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(Words(line));
    return lines;
}

// The statement of a day with lots held from the day before, as the broker prints it: the
// account summary (two labelled figures a line) and tables wider than a portrait page at
// the screen's size, each printed on A4 in either orientation. Every line of it is found
// whole on one printed line: no figure drops under the next label, no rule or table row
// breaks in two.
TEST(SettlementQuery, EveryLineOfThePrintedStatementStaysWholeOnItsLine) {
    InitUiApplication();
    Sim::SimConfig config;
    Sim::InvestorConfig investor;
    investor.id = "000001";
    investor.name = "模拟客户";
    Sim::Account account(investor, config.brokerId);
    const Sim::Universe universe = Sim::Universe::Build("20240603");
    std::vector<Sim::Detail> lots;
    for (const auto& [instrument, exchange, direction, price] :
         {std::tuple{"rb2410", "SHFE", '0', 3650.0}, std::tuple{"m2409", "DCE", '1', 3420.0}}) {
        Sim::Detail lot;
        lot.instrument = instrument;
        lot.exchange = exchange;
        lot.direction = direction;
        lot.openDate = "20240531";
        lot.tradeId = "1";
        lot.volume = lot.openVolume = 2;
        lot.openPrice = lot.lastSettlement = price;
        ASSERT_NE(universe.Find(instrument), nullptr) << instrument;
        lots.push_back(lot);
    }
    account.BeginDay("20240603", 1000000, lots);
    const std::string statement =
        Sim::DailyStatement(config, account, universe, {{"rb2410", 3660.0}, {"m2409", 3400.0}}, "20240603");
    ASSERT_NE(statement.find("期末结存 Balance c/f"), std::string::npos);
    std::size_t widest = 0;
    for (std::istringstream in(statement); !in.eof();) {
        std::string line;
        std::getline(in, line);
        widest = std::max(widest, line.size());
    }
    ASSERT_GT(widest, 120u) << "no line wider than a portrait page holds at 10 point";

    VxTest::TempDir temp;
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        const std::string pdf = (temp.path / (landscape ? "landscape.pdf" : "portrait.pdf")).string();
        ASSERT_TRUE(Testing::PrintTextToPdf(statement, pdf, landscape));
        const std::vector<std::string> printed = PdfLines(pdf);
        ASSERT_FALSE(printed.empty()) << "pdftotext read nothing from " << pdf;
        std::string broken;
        std::istringstream in(statement);
        for (std::string line; std::getline(in, line);) {
            const std::string words = Words(line);
            if (!words.empty() && std::find(printed.begin(), printed.end(), words) == printed.end())
                broken += "  " + words + "\n";
        }
        EXPECT_TRUE(broken.empty()) << "lines not printed whole:\n" << broken;
    }
}

}  // namespace
