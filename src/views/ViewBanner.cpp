// The account banner: its fields, its two looks and the account query.
#include "views/ViewBanner.h"

#include <algorithm>
#include <boost/function.hpp>

#include "listctrl/VxListCtrlAdv.h"
#include "platform/TextCodec.h"
#include "platform/ui/Gdi.h"
#include "settings/Config.h"
#include "skin/SkinGdi.h"
#include "views/PaneDrawing.h"
#include "views/PaneSupport.h"
#include "vxnodes/VxNodeManager.h"

using namespace Platform;
using namespace VxDataType;
using PaneDrawing::CSelect;

namespace {

// Shows the trading account either as a strip of cells or as a grid two fields wide, the look
// being read from the pane's configuration. A refresh copies the account, compares the field texts
// before and after, and invalidates the rectangles whose value changed. For the strip these come
// from m_Places, which PaintBanner records while laying out the cells; when their number does not
// match the fields, the whole pane is repainted. GetFieldTexts supplies texts and order to
// painting and comparison alike, so one index serves the texts, m_Places and m_CellWidths.
constexpr COLORREF kDefaultText = RGB(230, 255, 243);
constexpr int kGridWidth = 460;
constexpr int kGridRow = 21;

// The grid's fields in drawing order, left to right and then down. Each must equal a configured
// Caption exactly; one that is not found is left out and the later ones move up a cell.
const char* const kGridCaptions[] = {"静态权益", "可用资金", "冻结保证金", "持仓盈亏", "冻结手续费", "平仓盈亏", "占用保证金",
                                     "动态权益", "手续费", "可取资金", "上次结算准备金", "风险度", "上次信用额度", "信用金额",
                                     "上次质押金额", "今日入金", "质押金额", "今日出金", "保底资金"};

// The result points into the configuration's list, or is null. Callers copy the Field rather than
// keep the pointer.
const CViewBanner::Field* FindField(const std::string& caption) {
    for (const CViewBanner::Field& field : CConfig::GetInstance().m_AccountColumnInfo) {
        if (field.Caption == caption) return &field;
    }
    return nullptr;
}

// Edges are exclusive: 0..10 and 10..20 touch but do not meet.
bool Meets(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A banner cell is at least as wide as its value: half the width of "09" for each GBK
// byte of the value and one more, and for no fewer than 7 bytes.
int ValueWidth(int digitsWidth, const std::string& value) {
    // With a digit width of 16, a value of 5 bytes gives 8 * 16 / 2 = 64 and one of 10 bytes gives
    // 11 * 16 / 2 = 88.
    return digitsWidth * std::max<int>(static_cast<int>(GbkLength(value)) + 1, 8) / 2;
}

SIZE TextSize(HDC dc, HFONT font, const std::string& text) {
    CSelect select(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, text, &size);
    return size;
}

}  // namespace

CViewBanner::CViewBanner(const std::string& paneName) : CSkinDialog(paneName), m_PaneName(paneName) {
    RegisterDefaultColumns(paneName, VxListAdv::DefaultLayouts(CConfig::GetInstance()),
                           CConfig::GetInstance().m_AccountColumnInfo);
    for (const char* caption : kGridCaptions) {
        // The grid's fields are copied once, here, so the configuration must hold its account
        // columns before the pane is built. The strip's fields are rebuilt in
        // BroadcastApplySettings.
        if (const Field* field = FindField(caption)) m_GridFields.push_back(*field);
    }
}

LRESULT CViewBanner::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    Subscribe(Views::RefreshTopic("Account"), boost::function<void(const std::set<const CVxStructAccount*>&)>(
                                                  [this](const std::set<const CVxStructAccount*>& a) { OnRefreshAccount(a); }));
    return TRUE;
}

bool CViewBanner::IsBannerLook() const {
    const CConfig& config = CConfig::GetInstance();
    auto it = config.m_PaneConfig.find(m_PaneName);
    // A pane without a configuration entry gets the grid.
    return it != config.m_PaneConfig.end() && it->second.HideTitle;
}

void CViewBanner::OnRefreshAccount(const std::set<const CVxStructAccount*>& accounts) {
    // One record is shown, the first of the set; an empty set or a null pointer leaves the shown
    // account as it is.
    if (accounts.empty() || !*accounts.begin()) return;
    // Must be taken before m_Account is overwritten, as the old texts are derived from it.
    const Texts before = GetFieldTexts();
    m_Account = **accounts.begin();
    InvalidateChangedValues(before);
}

void CViewBanner::InvalidateChangedValues(const Texts& before) {
    if (!IsWindow()) return;
    const Texts now = GetFieldTexts();
    const bool banner = IsBannerLook();
    // The counts differ when the strip has not been painted yet or its fields have changed. The
    // indexes below would then not belong together.
    if (now.size() != before.size() || (banner && m_Places.size() != now.size())) {
        Invalidate(FALSE);
        return;
    }
    RECT client{};
    GetClientRect(&client);
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i].second == before[i].second) continue;
        if (!banner) {
            // Field 5 lies in row 2 of the right half: offset 230, top 42, value rectangle
            // 346..454 by 42..63. The numbers repeat PaintGrid's value rectangle and must change
            // together with it.
            const int top = static_cast<int>(i / 2) * kGridRow, offset = i % 2 ? 230 : 0;
            const RECT value{offset + 116, top, offset + 224, top + kGridRow};
            InvalidateRect(&value, FALSE);
            continue;
        }
        const Place& place = m_Places[i];
        // Measured the same way as in PaintBanner, so both agree on when a cell has to grow.
        // Returning after the wide invalidation is enough, since the later cells lie inside it.
        if (ValueWidth(m_DigitWidth, WithRoom(i, now[i].second)) > place.right - place.left) {
            // The cells after it move: the rest of the strip.
            const RECT rest{place.left - 1, client.top, client.right, client.bottom};
            InvalidateRect(&rest, FALSE);
            return;
        }
        // Inside the cell's edges.
        const RECT value{place.left + 1, place.valueTop, place.right - 1, place.valueBottom};
        InvalidateRect(&value, FALSE);
    }
}

void CViewBanner::BroadcastApplySettings(CSettingsChangeFlags*) {
    // Painting only ever widens the cells, so clearing the widths here is what lets them shrink to
    // new fields.
    m_CellWidths.clear();
    if (IsBannerLook()) {
        m_BannerFields.clear();
        const auto& saved = CConfig::GetInstance().m_ListCtrlColumns;
        auto it = saved.find(m_PaneName);
        if (it != saved.end()) {
            for (const CVxListColumnDisplay& column : it->second) {
                // The saved column order becomes the strip's order, and names without a matching
                // account field are skipped. With no saved entry the strip has no fields.
                if (const Field* field = FindField(column.Name)) m_BannerFields.push_back(*field);
            }
        }
    } else if (IsWindow()) {
        // In the grid look the button stands 10 to the right of the table, which is 460 wide. Its
        // two heights differ by 21, one grid row, as the table can be a row shorter under
        // OldRiskAlgFlag. In the strip PaintBanner places it.
        HWND button = GetDlgItem(3009);
        ::Platform::SetWindowPos(button, 0, 470, OldRiskAlgFlag ? 146 : 167, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ::Platform::ShowWindow(button, SW_SHOW);
    }
    if (IsWindow()) Invalidate(FALSE);
}

CVxStructAccount CViewBanner::DisplayAccount(bool banner) const {
    // The formatting is set on a copy, so m_Account keeps what the refresh delivered. The strip
    // shows no decimals and the grid two; a money member missing from this list keeps the format
    // it came with.
    CVxStructAccount a = m_Account;
    for (CVxTypeMoney* money : {&a.PreBalance, &a.PreCredit, &a.PreMortgage, &a.Interest, &a.Deposit, &a.Withdraw,
                                &a.FrozenMargin, &a.FrozenCommission, &a.CurrMargin, &a.Commission, &a.CloseProfit,
                                &a.PositionProfit, &a.MarginAdjust, &a.CommissionAdjust, &a.Balance, &a.Available,
                                &a.WithdrawQuota, &a.Reserve, &a.Credit, &a.DeliveryMargin, &a.Mortgage}) {
        money->decimals = banner ? 0 : 2;
        money->grouping = true;
    }
    return a;
}

std::vector<std::pair<std::string, std::string>> CViewBanner::GetFieldTexts() const {
    const bool banner = IsBannerLook();
    const CVxStructAccount account = DisplayAccount(banner);
    std::vector<std::pair<std::string, std::string>> texts;
    for (const Field& field : banner ? m_BannerFields : m_GridFields) {
        // Leaving a field out shifts the later ones, so an index into these texts does not always
        // fit m_GridFields. The strip leaves none out, and WithRoom relies on that to index
        // m_BannerFields.
        if (!banner && OldRiskAlgFlag && field.Caption == "手续费") continue;
        // This fixed text is the same before and after a refresh, so the strip's cell is not
        // marked as changed.
        const bool manual = banner && field.Caption == "可取资金";
        texts.emplace_back(field.Caption, manual ? std::string("需手动查询") : field.Accessor->GetText(account));
    }
    return texts;
}

// Reserves room for a suffix the field may add, so that its appearance does not widen the cell.
// With a mark of "%", "12" is measured as "12%" and "12%" stays as it is. The result serves for
// measuring, not for drawing.
std::string CViewBanner::WithRoom(std::size_t field, const std::string& value) const {
    if (field >= m_BannerFields.size()) return value;
    const std::string mark = m_BannerFields[field].Accessor->MayAppend();
    const bool carries = value.size() >= mark.size() && value.compare(value.size() - mark.size(), mark.size(), mark) == 0;
    return carries ? value : value + mark;
}

LRESULT CViewBanner::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // With its skin the pane paints every part repainted through a full buffer; without
    // it, what lies below shows.
    const bool skinned = Skin::CSkinElement::FindChildById(IDD) != nullptr;
    SetOpaquePaint(m_hWnd, skinned);
    if (!skinned) {  // nothing to draw without the pane's skin
        // Constructing the paint context validates the update region; without that, Windows would
        // keep sending WM_PAINT.
        if (!wParam) CPaintDC validate(m_hWnd);
        return 0;
    }
    PaneDrawing::PaintBuffered(m_hWnd, wParam, [this](HDC dc, const RECT& client) {
        if (IsBannerLook()) PaintBanner(dc, client);
        else PaintGrid(dc, client);
    });
    return 0;
}

// Lays out every cell on each call, even if one is drawn, because a cell's left edge depends on
// the widths before it and InvalidateChangedValues needs a full m_Places. PaintBuffered calls it
// once for each invalid part, so m_Places is rebuilt from scratch each time.
void CViewBanner::PaintBanner(HDC dc, const RECT& client) {
    const Skin::CSkinElement* element = Skin::CSkinElement::FindChildById(IDD);
    HBRUSH background = nullptr;
    if (Skin::FindBrush(element, "bgbanner", background)) FillRect(dc, &client, background);
    COLORREF labelColor = kDefaultText, moneyColor = kDefaultText;
    Skin::FindColor(element, "labelcolor", labelColor);
    Skin::FindColor(element, "moneycolor", moneyColor);
    HFONT current = reinterpret_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    HFONT labelFont = current, moneyFont = current;
    Skin::FindFont(element, "labelfont", labelFont);
    Skin::FindFont(element, "moneyfont", moneyFont);
    const SIZE cross = TextSize(dc, labelFont, "×");
    const SIZE digits = TextSize(dc, moneyFont, "09");
    // A cell gives each byte of the caption half a full-width character ("×" in 宋体) and
    // each byte of the value half the width of "09", bytes counted in GBK (an ideograph is
    // two). A font that draws "×" narrower than an ideograph would cut the captions, so
    // the wider of the two is the character width.
    const int fullWidth = std::max<int>(cross.cx, TextSize(dc, labelFont, "国").cx);
    SetBkMode(dc, TRANSPARENT);
    RECT clip{};
    GetClipBox(dc, &clip);
    m_DigitWidth = digits.cx;
    m_Places.clear();

    int x = client.left;
    const Texts texts = GetFieldTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& [caption, value] = texts[i];
        // With a character width of 12, a caption of four ideographs (8 bytes) gets the minimum,
        // 14 * 12 / 2 = 84; one of seven (14 bytes) gets 16 * 12 / 2 = 96.
        const int labelWidth = fullWidth * std::max<int>(static_cast<int>(GbkLength(caption)) + 2, 14) / 2;
        // A cell grows with its value and never narrows while the fields stay the same, so
        // that what follows it (the 查询 button) stays where the trader reaches for it.
        if (m_CellWidths.size() <= i) m_CellWidths.resize(i + 1, 0);
        // A caption needing 84 and a value needing 64 give 84. A value needing 88 widens the cell
        // to 88, and it stays there when the value shortens, until BroadcastApplySettings clears
        // the widths.
        const int width = m_CellWidths[i] = std::max({labelWidth, ValueWidth(digits.cx, WithRoom(i, value)), m_CellWidths[i]});
        RECT label{x, 4, x + width, cross.cy + 6};
        RECT money{x, label.bottom, x + width, label.bottom + digits.cy + 2};
        // Recorded before the clip test, so cells that are not drawn this time have a place too.
        m_Places.push_back(Place{x, x + width, labelWidth, static_cast<int>(money.top), static_cast<int>(money.bottom)});
        // Only the cells (with their edges) that meet what is being painted.
        if (!Meets(RECT{x - 1, client.top, x + width, client.bottom}, clip)) {
            x += width;
            continue;
        }
        if (Meets(label, clip)) {
            CSelect font(dc, labelFont);
            SetTextColor(dc, labelColor);
            DrawText(dc, caption, -1, &label, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
        }
        COLORREF color = moneyColor;
        HFONT font = moneyFont;
        Skin::CSkinElement* own = nullptr;
        // A skin child named like the caption can give this value its own colour and font. The
        // label is not affected, and the cell's width is still measured with moneyFont.
        if (element && element->FindChild(caption, own)) {
            Skin::FindColor(own, "textcolor", color);
            Skin::FindFont(own, "textfont", font);
        }
        {
            CSelect select(dc, font);
            SetTextColor(dc, color);
            DrawText(dc, value, -1, &money, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
        }
        RECT edge{x - 1, 6, x + 1, std::min<int>(money.bottom, client.bottom - 6)};
        DrawEdge(dc, &edge, EDGE_ETCHED, BF_LEFT);
        x += width;
    }
    HWND button = GetDlgItem(3009);
    const RECT rc = ::Platform::WindowRectIn(button, m_hWnd);
    // x is now the right end of the last cell. The comparison spares the button a move on repaints
    // that leave the widths alone.
    if (rc.left != x) ::Platform::SetWindowPos(button, 0, x, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Paints in layers, each over the one before: background, table, value columns, then texts and row
// lines. The order of the steps therefore matters.
void CViewBanner::PaintGrid(HDC dc, const RECT& client) {
    const Skin::CSkinElement* element = Skin::CSkinElement::FindChildById(IDD);
    const Skin::CSkinElement* list = Skin::FindSection("listctrl");
    const Skin::CSkinElement* dialog = Skin::FindSection("dialog");
    HBRUSH background = nullptr;
    if (Skin::FindBrush(element, "bgAccount", background) || Skin::FindBrush(dialog, "bgbrush", background))
        FillRect(dc, &client, background);
    const std::vector<std::pair<std::string, std::string>> texts = GetFieldTexts();
    const int fields = static_cast<int>(m_GridFields.size());
    // With all 19 captions found this is (19 + 1) / 2 = 10 rows. Under OldRiskAlgFlag
    // GetFieldTexts drops one field, and the remaining 18 fill 19 / 2 = 9 rows.
    const int rows = OldRiskAlgFlag ? fields / 2 : (fields + 1) / 2;
    HPEN frame = nullptr, grid = nullptr;
    Skin::FindPen(element, "penFrame", frame);
    if (!Skin::FindPen(element, "penGrid", grid)) grid = frame;
    {
        // The table and then its two value columns, each filled and outlined with the frame pen.
        CSelect pen(dc, frame);
        const int height = rows * kGridRow;
        auto box = [dc](int left, int right, int bottom, COLORREF fill) {
            // Declared before `select`, so that on leaving the old brush is selected back before
            // this one is destroyed; a GDI object must not be deleted while selected.
            CBrush brush;
            brush.CreateSolidBrush(fill);
            CSelect select(dc, brush);
            Rectangle(dc, left, 0, right, bottom);
        };
        COLORREF odd = 0, even = 0;
        if (Skin::FindColor(list, "colBgOddRow", odd)) box(0, kGridWidth, height, odd);
        if (Skin::FindColor(list, "colBgEvenRow", even)) {
            box(110, 230, height, even);
            // The right half repeats the left one shifted by 230: 110 + 230 = 340.
            box(340, kGridWidth, height, even);
        }
    }
    HFONT font = reinterpret_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    Skin::FindFont(list, "ListFont", font);
    // Looked up after the list's font so that the pane's own font has the last word.
    Skin::FindFont(element, "fontAccount", font);
    COLORREF text = RGB(0, 0, 0);
    Skin::FindColorInElements(element, "ItemText", text, list);
    CSelect pen(dc, grid);
    CSelect selectFont(dc, font);
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    RECT clip{};
    GetClipBox(dc, &clip);
    for (std::size_t cell = 0; cell < texts.size(); ++cell) {
        const int row = static_cast<int>(cell / 2);
        const int offset = cell % 2 ? 230 : 0;
        const int top = row * kGridRow, bottom = top + kGridRow;
        RECT caption{offset + 6, top, offset + 104, bottom}, value{offset + 116, top, offset + 224, bottom};
        if (Meets(caption, clip)) DrawText(dc, texts[cell].first, -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        if (Meets(value, clip)) DrawText(dc, texts[cell].second, -1, &value, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        // One line for each pair, drawn after its right-hand cell. A last row with a left cell
        // alone gets none; the table's outline closes it.
        if (cell % 2) {
            MoveToEx(dc, 1, bottom, nullptr);
            LineTo(dc, kGridWidth, bottom);
        }
    }
    // The note takes the row just below the table: with 10 rows, 210 to 231.
    RECT note{0, rows * kGridRow, 400, rows * kGridRow + kGridRow};
    DrawText(dc, "可取资金、出入金、信用额度及质押金额需手动查询", -1, &note, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

LRESULT CViewBanner::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (!IsBannerLook() || !info) {
        // Leaves the message to the default handling, so the grid look has no height limit from
        // here.
        handled = FALSE;
        return 0;
    }
    // Equal minimum and maximum heights leave the strip resizable in width alone.
    info->ptMinTrackSize.y = info->ptMaxTrackSize.y = kBannerHeight;
    return 0;
}

LRESULT CViewBanner::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    if (IsBannerLook()) Post(Views::RightClickTopic<CVxStructAccount>());
    return 0;
}

LRESULT CViewBanner::OnQuery(WORD, WORD, HWND, BOOL&) {
    // Only starts the query; no result is read here. The figures shown change when an account
    // refresh reaches OnRefreshAccount.
    Views::NodeManager().CreateAndCall("USER_FUNCTION", "QryAccount", CVxParam(), Dispatcher::CTopic(), "", nullptr);
    return 0;
}
