// The volume multiple keys page: its list, with a multiple column that takes only
// positive numbers.
#include "options/OptionOrderAdvance.h"

#include "listctrl/columns/ColumnValue.h"
#include "options/PageLists.h"
#include "platform/ui/Shell.h"

namespace Option {

using namespace Platform;
using VxDataType::CVxStructOptionKeyVolumeMultiple;

namespace {

// The "数量乘数" column: a number greater than 0, else the edit is refused with a message.
class CPositiveMultiple : public VxDataType::CVxStructItemPtrBase<CVxStructOptionKeyVolumeMultiple> {
public:
    explicit CPositiveMultiple(const CWindow& list) : m_List(list) {}
    std::string GetText(const CVxStructOptionKeyVolumeMultiple& row) const override {
        return VxDataType::Column::Text(row.VolumeMultiple);
    }
    bool SetText(CVxStructOptionKeyVolumeMultiple& row, const std::string& text) const override {
        VxDataType::CVxTypeVolumeMultiple multiple = row.VolumeMultiple;
        if (!VxDataType::Column::Parse(text, multiple)) return false;
        if (!(multiple.value > 0)) {
            MessageBox(m_List.m_hWnd, "数量乘数必须大于0！", "错误", MB_OK | MB_ICONERROR);
            return false;
        }
        row.VolumeMultiple = multiple;
        return true;
    }
    bool Less(const CVxStructOptionKeyVolumeMultiple& a, const CVxStructOptionKeyVolumeMultiple& b) const override {
        return VxDataType::Column::Less(a.VolumeMultiple, b.VolumeMultiple);
    }

private:
    const CWindow& m_List;
};

}  // namespace

void COptionOrderAdvance::InitPage() {
    AttachList(m_List, GetDlgItem(1164));
    AddKeyColumn(m_List, "快捷键", &CVxStructOptionKeyVolumeMultiple::KeyCode, 150);
    ListCtrl::CListColumn multiple;
    multiple.title = "数量乘数";
    multiple.width = 80;
    multiple.format = ListCtrl::ITEM_FORMAT_EDIT;
    multiple.flags = ListCtrl::ITEM_FLAGS_RIGHT | ListCtrl::ITEM_FLAGS_EDIT_FLOAT;
    m_List.AddColumn(multiple, CVxListCtrlKeyVolumeMultiple::AccessorPtr(new CPositiveMultiple(m_List)));
}

void COptionOrderAdvance::OnLoad(CConfig& config) { ReplaceRows(m_List, config.m_VolumeMultipleFastKeys); }

void COptionOrderAdvance::OnSave(CConfig& config) { SaveKeyedRows(m_List, config.m_VolumeMultipleFastKeys); }

LRESULT COptionOrderAdvance::OnAdd(WORD, WORD, HWND, BOOL&) {
    AddEmptyRow(m_List, CVxStructOptionKeyVolumeMultiple());
    return 0;
}

LRESULT COptionOrderAdvance::OnDelete(WORD, WORD, HWND, BOOL&) {
    m_List.DeleteSelectedItems();
    return 0;
}

}  // namespace Option
