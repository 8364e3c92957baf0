// The popup "日志记录": every log record of the program in arrival order (time, level,
// category, text), as a sink of the logger "GLOBAL", which every named logger also
// reaches. It keeps the latest 10,000 records; closing it only hides it. Records logged
// on other threads are handed to the window's thread.
#pragma once

#include <string>
#include <thread>

#include "listctrl/VxListCtrlSimple.h"
#include "log/Logger.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"

class CViewLog : public Skin::CSkinDialog<CViewLog>, public VxLog::CLoggerHandleBase {
public:
    enum { IDD = 284 };
    static constexpr int kMaxRows = 10000;

    struct CVxStructLog {
        std::string time;      // local time with date and milliseconds
        std::string level;     // level name
        std::string category;  // the logger the record was written to
        std::string message;
    };

    explicit CViewLog(const std::string& name = "日志记录");
    ~CViewLog() override;

    BEGIN_MSG_MAP(CViewLog)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(kRecordMessage, OnRecord)
    END_MSG_MAP()

    // A record of the logger: a row at the end of the list (dropped while there is no window).
    void Write(int level, const std::string& text, const std::string& loggerName, const std::string& extra) override;
    // The close box and Esc hide the window.
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;
    // Selects the last row (scrolling it into view) and shows the window.
    void ShowLastRow();

    CVxListCtrlSimple<CVxStructLog>& List() { return m_List; }

private:
    // A record handed over from another thread; its row is the message's payload.
    static constexpr Platform::UINT kRecordMessage = 0x0400 + 0x4C47;

    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnRecord(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);

    CVxListCtrlSimple<CVxStructLog> m_List;
    Platform::CDialogResize m_Layout;
    std::thread::id m_Thread;
};
