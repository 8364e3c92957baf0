// CSV export of a skinned list: the column titles, then every row's cell texts in the
// display order, in the program's ANSI code page (GBK) with CR LF line ends, written
// atomically. Fields holding a comma, a quote or a line break are quoted with their
// quotes doubled, so every row reads back as the cells it had.
#include <ctime>

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/ui/Shell.h"
#include "skin/list/SkinListCtrl.h"

namespace Skin {

using namespace Platform;

namespace {

void AppendField(std::string& out, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string CSkinListCtrl::ProposedExportName() const {
    // The list's caption: its agent name without the first "ListCtrl".
    std::string caption = m_Agent.GetAgentName();
    const std::string::size_type at = caption.find("ListCtrl");
    if (at != std::string::npos) caption.erase(at, 8);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "_%y%m%d", &local);
    return caption + date;
}

bool CSkinListCtrl::ExportCSV(const std::string& fileName) {
    std::string path = fileName;
    const bool fromDialog = path.empty();
    if (fromDialog) {
        CFileDialog dialog(FALSE, "csv", ProposedExportName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "文本文件(*.txt; *.csv)|*.csv;*.txt|所有文件|*.*", GetActiveWindow());
        if (dialog.DoModal(GetActiveWindow()) != IDOK) return false;
        path = dialog.GetPathName();
        if (path.empty()) return false;
    }
    HCURSOR previous = SetCursor(LoadCursor(IDC_WAIT));
    std::string data;
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (i) data += ',';
        AppendField(data, m_aColumns[static_cast<std::size_t>(i)].title);
    }
    data += "\r\n";
    for (int row = 0; row < GetItemCount(); ++row) {
        for (int i = 0; i < GetColumnCount(); ++i) {
            if (i) data += ',';
            AppendField(data, GetItemText(row, m_aColumns[static_cast<std::size_t>(i)].index));
        }
        data += "\r\n";
    }
    std::string error;
    const bool written = WriteFileAtomic(path, Utf8ToGbk(data), &error, 0600);
    SetCursor(previous);
    if (!written && fromDialog && IsWindow()) MessageBox(m_hWnd, "保存文件失败!", "错误", MB_ICONERROR);
    return written;
}

}  // namespace Skin
