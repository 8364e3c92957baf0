#include "ListTestSupport.h"
namespace ListTest {
TEST_F(ListFixture, ZzShot) {
    Make(4, 30, 420, 260);
    list.AddColumn("勾选", 50, ITEM_FORMAT_CHECKBOX);
    list.AddColumn("进度", 80, ITEM_FORMAT_PROGRESS);
    list.AddColumn("链接", 60, ITEM_FORMAT_HYPERLINK);
    for (int r = 0; r < 30; ++r) { list.rows[r].push_back(r % 2 ? "1" : "0"); list.rows[r].push_back(std::to_string(r * 10)); list.rows[r].push_back("link"); }
    list.rows[2][1] = "中文很长的文本内容超出单元格";
    list.SetFocus();
    list.SelectItem(2, -1, 0);
    list.SelectItem(4, -1, MK_SHIFT);
    Click(HeaderPoint(1));
    list.SelectItem(6, -1, 0);
    Testing::SaveWindowImage(list, "/tmp/k_list.png");
}
}
