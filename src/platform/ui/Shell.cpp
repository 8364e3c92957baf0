// Message box, common dialogs, tray icon, registered messages and opening files or
// web addresses, over the Qt dialogs and desktop services.
#include "platform/ui/Shell.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <map>
#include <optional>

#include "platform/ShownText.h"
#include "platform/ui/Application.h"
#include "platform/ui/GdiPrivate.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/TestSeam.h"
#include "platform/ui/TextPages.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {
namespace {

// The test seam's answer to a common dialog, when there is a seam and it answers.
std::optional<BOOL> SeamAnswer(CommonDialogRequest request) {
    ITestSeam* seam = TestSeam();
    const std::optional<bool> answer = seam ? seam->AnswerCommonDialog(request) : std::nullopt;
    if (!answer) return std::nullopt;
    return *answer ? TRUE : FALSE;
}

QWidget* OwnerWidget(HWND owner) {
    WindowData* d = Data(owner ? GetAncestor(owner, GA_ROOT) : 0);
    return d && d->frame ? d->frame->window() : nullptr;
}

// Runs a Qt modal dialog with the owner's top-level window disabled, as a modal dialog
// of ours would; window messages keep flowing meanwhile.
template <class Fn>
auto RunModalNative(HWND owner, Fn fn) {
    EnsureApplication();
    // Raised while the screen is locked, it comes once it is unlocked.
    WaitWhileLocked(owner);
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : 0;
    bool disabled = top && IsWindowEnabled(top) && !EnableWindow(top, FALSE);
    RequestDrain();
    const CModalRun run;
    auto result = fn();
    if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
    return result;
}

QString QtFilter(const std::string& filter) {
    std::string f = filter;
    for (char& c : f) {
        if (c == '\0') c = '|';
    }
    QStringList parts = ToQ(f).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!desc.contains(QLatin1Char('('))) desc += QStringLiteral(" (") + patterns + QLatin1Char(')');
        else desc = desc.left(desc.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
        out << desc;
    }
    return out.join(QStringLiteral(";;"));
}

// The folder a file dialog opens in: the one asked for, else the user's documents folder
// when there is one, else the home folder (never the program's working folder).
QString StartFolder(const std::string& initialDir) {
    if (!initialDir.empty()) return ToQ(initialDir);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

BOOL FileDialog(OPENFILENAME* ofn, bool open) {
    if (!ofn) return FALSE;
    CommonDialogRequest asked;
    asked.kind = open ? CommonDialogRequest::OpenFile : CommonDialogRequest::SaveFile;
    asked.file = ofn;
    if (const std::optional<BOOL> answer = SeamAnswer(asked)) return *answer;
    return RunModalNative(ofn->hwndOwner, [&]() -> BOOL {
        QString filters = QtFilter(ofn->filter);
        QStringList list = filters.split(QStringLiteral(";;"));
        QString selected = ofn->nFilterIndex >= 1 && static_cast<int>(ofn->nFilterIndex) <= list.size()
                               ? list[static_cast<int>(ofn->nFilterIndex) - 1] : QString();
        QString start = ToQ(ofn->file);
        if (QFileInfo(start).isRelative()) start = QDir(StartFolder(ofn->initialDir)).filePath(start);
        QFileDialog::Options opts = QFileDialog::DontUseNativeDialog;
        if (!(ofn->flags & OFN_OVERWRITEPROMPT)) opts |= QFileDialog::DontConfirmOverwrite;
        QString caption = ToQ(ofn->title);
        QString path = open ? QFileDialog::getOpenFileName(OwnerWidget(ofn->hwndOwner), caption, start, filters, &selected, opts)
                            : QFileDialog::getSaveFileName(OwnerWidget(ofn->hwndOwner), caption, start, filters, &selected, opts);
        if (path.isEmpty()) return FALSE;
        if (!open && !ofn->defExt.empty() && QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + ToQ(ofn->defExt);
        ofn->file = FromQ(path);
        int idx = list.indexOf(selected);
        if (idx >= 0) ofn->nFilterIndex = static_cast<DWORD>(idx + 1);
        return TRUE;
    });
}

BOOL PrintPreview(PRINTTEXT* request) {
    if (!request) return FALSE;
    CommonDialogRequest asked;
    asked.kind = CommonDialogRequest::Print;
    asked.print = request;
    if (const std::optional<BOOL> answer = SeamAnswer(asked)) return *answer;
    return RunModalNative(request->hwndOwner, [&]() -> BOOL {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(ToQ(request->title));
        const QString text = ToQ(request->text);
        QPrintPreviewDialog preview(&printer, OwnerWidget(request->hwndOwner));
        preview.setWindowTitle(ToQ("打印预览 - " + request->title));
        // Laid out anew for the page size and orientation chosen in the preview.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                         [&](QPrinter* target) { PaintTextPages(text, target); });
        // The preview ends accepted once its print button printed through the print dialog.
        return preview.exec() == QDialog::Accepted ? TRUE : FALSE;
    });
}

struct TrayEntry {
    QSystemTrayIcon* icon = nullptr;
    UINT callback = 0;
};
std::map<std::pair<HWND, UINT>, TrayEntry>& Trays() {
    static std::map<std::pair<HWND, UINT>, TrayEntry> trays;
    return trays;
}

}  // namespace
}  // namespace UiPrivate

using namespace UiPrivate;

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return MessageBoxKeptCurrent(owner, text, caption, type, nullptr, IDCANCEL);
}

int MessageBoxKeptCurrent(HWND owner, const std::string& text, const std::string& caption, UINT type,
                          const std::function<std::string()>& current, int closedAs) {
    WaitWhileLocked(owner);  // before anyone, a test's seam too, answers it
    if (ITestSeam* seam = TestSeam())
        if (const std::optional<int> answer = seam->AnswerMessageBox(text, caption, type)) return *answer;
    return RunModalNative(owner, [&]() -> int {
        QMessageBox box(OwnerWidget(owner));
        box.setWindowTitle(ToQ(ShownText(caption)));
        box.setText(ToQ(ShownText(text)));
        switch (type & MB_ICONMASK) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct Button {
            const char* text;
            int id;
            QMessageBox::ButtonRole role;
        };
        static const Button kOk[] = {{"确定", IDOK, QMessageBox::AcceptRole}};
        static const Button kOkCancel[] = {{"确定", IDOK, QMessageBox::AcceptRole}, {"取消", IDCANCEL, QMessageBox::RejectRole}};
        static const Button kAbortRetryIgnore[] = {{"中止(&A)", IDABORT, QMessageBox::RejectRole},
                                                   {"重试(&R)", IDRETRY, QMessageBox::AcceptRole},
                                                   {"忽略(&I)", IDIGNORE, QMessageBox::AcceptRole}};
        static const Button kYesNoCancel[] = {{"是(&Y)", IDYES, QMessageBox::YesRole}, {"否(&N)", IDNO, QMessageBox::NoRole},
                                              {"取消", IDCANCEL, QMessageBox::RejectRole}};
        static const Button kYesNo[] = {{"是(&Y)", IDYES, QMessageBox::YesRole}, {"否(&N)", IDNO, QMessageBox::NoRole}};
        static const Button kRetryCancel[] = {{"重试(&R)", IDRETRY, QMessageBox::AcceptRole}, {"取消", IDCANCEL, QMessageBox::RejectRole}};
        const Button* first = kOk;
        std::size_t count = 1;
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: first = kOkCancel, count = 2; break;
        case MB_ABORTRETRYIGNORE: first = kAbortRetryIgnore, count = 3; break;
        case MB_YESNOCANCEL: first = kYesNoCancel, count = 3; break;
        case MB_YESNO: first = kYesNo, count = 2; break;
        case MB_RETRYCANCEL: first = kRetryCancel, count = 2; break;
        default: break;
        }
        std::vector<std::pair<QPushButton*, int>> made;
        for (std::size_t i = 0; i < count; ++i) made.emplace_back(box.addButton(QString::fromUtf8(first[i].text), first[i].role), first[i].id);
        std::size_t def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
        if (def < made.size()) box.setDefaultButton(made[def].first);
        for (auto& [button, id] : made) {
            if (id == IDCANCEL || made.size() == 1) box.setEscapeButton(button);
        }
        if (type & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // Wide enough for its title in the desktop's title bar.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        bool closedByItself = false;
        QTimer watch;
        if (current) {
            QObject::connect(&watch, &QTimer::timeout, &box, [&] {
                const std::string now = current();
                if (now.empty()) {
                    closedByItself = true;
                    box.done(0);
                } else if (ToQ(ShownText(now)) != box.text()) {
                    box.setText(ToQ(ShownText(now)));
                }
            });
            watch.start(1000);
        }
        box.exec();
        if (closedByItself) return closedAs;
        for (auto& [button, id] : made) {
            if (box.clickedButton() == button) return id;
        }
        return made.size() == 1 ? IDOK : IDCANCEL;
    });
}

BOOL GetOpenFileName(OPENFILENAME* ofn) { return FileDialog(ofn, true); }
BOOL PrintText(PRINTTEXT* request) { return PrintPreview(request); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return FileDialog(ofn, false); }

BOOL ChooseColor(CHOOSECOLOR* cc) {
    if (!cc) return FALSE;
    CommonDialogRequest asked;
    asked.kind = CommonDialogRequest::Color;
    asked.color = cc;
    if (const std::optional<BOOL> answer = SeamAnswer(asked)) return *answer;
    return RunModalNative(cc->hwndOwner, [&]() -> BOOL {
        QColor c = QColorDialog::getColor(ToQColor(cc->rgbResult), OwnerWidget(cc->hwndOwner), QString(),
                                          QColorDialog::DontUseNativeDialog);
        if (!c.isValid()) return FALSE;
        cc->rgbResult = FromQColor(c);
        return TRUE;
    });
}

BOOL ChooseFont(CHOOSEFONT* cf) {
    if (!cf) return FALSE;
    CommonDialogRequest asked;
    asked.kind = CommonDialogRequest::Font;
    asked.font = cf;
    if (const std::optional<BOOL> answer = SeamAnswer(asked)) return *answer;
    return RunModalNative(cf->hwndOwner, [&]() -> BOOL {
        HFONT initial = CreateFontIndirect(&cf->lf);
        QFont start = FontOf(initial);
        DeleteObject(initial);
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, start, OwnerWidget(cf->hwndOwner), QString(), QFontDialog::DontUseNativeDialog);
        if (!ok) return FALSE;
        cf->lf.lfFaceName = FromQ(f.family());
        int px = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(f.pointSizeF() * 96 / 72 + 0.5);
        cf->lf.lfHeight = -px;
        cf->lf.lfWeight = f.weight();
        cf->lf.lfItalic = f.italic() ? 1 : 0;
        cf->lf.lfUnderline = f.underline() ? 1 : 0;
        cf->lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
        return TRUE;
    });
}

CFileDialog::CFileDialog(BOOL open, const std::string& defExt, const std::string& fileName, DWORD flags,
                         const std::string& filter, HWND parent)
    : m_bOpenFileDialog(open) {
    m_ofn.defExt = defExt;
    m_ofn.file = fileName;
    m_ofn.flags = flags;
    m_ofn.filter = filter;
    m_ofn.hwndOwner = parent;
}

INT_PTR CFileDialog::DoModal(HWND parent) {
    if (parent) m_ofn.hwndOwner = parent;
    BOOL ok = m_bOpenFileDialog ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CColorDialog::CColorDialog(COLORREF init, DWORD flags, HWND parent) {
    m_cc.rgbResult = init;
    m_cc.flags = flags | CC_RGBINIT;
    m_cc.hwndOwner = parent;
}

INT_PTR CColorDialog::DoModal(HWND parent) {
    if (parent) m_cc.hwndOwner = parent;
    return ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}

CFontDialog::CFontDialog(const LOGFONT* init, DWORD flags, HWND parent) {
    if (init) m_cf.lf = *init;
    m_cf.flags = flags;
    m_cf.hwndOwner = parent;
}

INT_PTR CFontDialog::DoModal(HWND parent) {
    if (parent) m_cf.hwndOwner = parent;
    return ChooseFont(&m_cf) ? IDOK : IDCANCEL;
}

BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data) {
    if (!data) return FALSE;
    EnsureApplication();
    auto key = std::make_pair(data->hWnd, data->uID);
    auto& trays = Trays();
    auto it = trays.find(key);
    if (message == NIM_DELETE) {
        if (it == trays.end()) return FALSE;
        delete it->second.icon;
        trays.erase(it);
        return TRUE;
    }
    if (message == NIM_ADD && it != trays.end()) return FALSE;
    if (message == NIM_MODIFY && it == trays.end()) return FALSE;
    TrayEntry& e = trays[key];
    if (!e.icon) {
        e.icon = new QSystemTrayIcon;
        HWND hwnd = data->hWnd;
        UINT id = data->uID;
        QObject::connect(e.icon, &QSystemTrayIcon::activated, e.icon, [hwnd, id](QSystemTrayIcon::ActivationReason reason) {
            auto found = Trays().find(std::make_pair(hwnd, id));
            if (found == Trays().end() || !found->second.callback) return;
            UINT cb = found->second.callback;
            auto post = [&](UINT mouse) { PostMessage(hwnd, cb, id, static_cast<LPARAM>(mouse)); };
            switch (reason) {
            case QSystemTrayIcon::Trigger: post(WM_LBUTTONDOWN); post(WM_LBUTTONUP); break;
            case QSystemTrayIcon::DoubleClick: post(WM_LBUTTONDBLCLK); break;
            case QSystemTrayIcon::Context: post(WM_RBUTTONDOWN); post(WM_RBUTTONUP); break;
            case QSystemTrayIcon::MiddleClick: post(WM_MBUTTONUP); break;
            default: break;
            }
        });
    }
    if (data->uFlags & NIF_MESSAGE) e.callback = data->uCallbackMessage;
    if (data->uFlags & NIF_TIP) e.icon->setToolTip(ToQ(data->szTip));
    if (data->uFlags & NIF_ICON) {
        QImage* img = ImageOfBitmap(data->hIcon);
        e.icon->setIcon(img ? QIcon(QPixmap::fromImage(*img)) : QIcon());
    }
    if ((data->uFlags & NIF_INFO) && !data->szInfo.empty()) e.icon->showMessage(ToQ(data->szInfoTitle), ToQ(data->szInfo));
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return FALSE;
    e.icon->show();
    return TRUE;
}

UINT RegisterWindowMessage(const std::string& name) {
    static std::map<std::string, UINT> names;
    static UINT next = 0xC000;
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    names[name] = next;
    return next++;
}

UINT RegisterClipboardFormat(const std::string& name) { return RegisterWindowMessage(name); }

INT_PTR ShellExecute(HWND, const std::string& verb, const std::string& file, const std::string& params,
                     const std::string& dir, int) {
    if (ITestSeam* seam = TestSeam())
        if (const std::optional<INT_PTR> answer = seam->CatchShellExecute(verb, file, params)) return *answer;
    EnsureApplication();
    QString target = ToQ(file);
    if (!dir.empty() && QFileInfo(target).isRelative() && !target.contains(QStringLiteral("://"))) {
        target = QDir(ToQ(dir)).filePath(target);
    }
    bool isUrl = target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"));
    if (!verb.empty() && verb != "open") return SE_ERR_NOASSOC;
    QUrl url;
    if (isUrl) {
        url = QUrl(target, QUrl::StrictMode);
        if (!url.isValid()) return SE_ERR_NOASSOC;
    } else {
        if (!QFileInfo::exists(target)) return SE_ERR_FNF;
        if (QFileInfo(target).isExecutable() && !QFileInfo(target).isDir()) {
            QStringList args = QProcess::splitCommand(ToQ(params));
            return QProcess::startDetached(target, args, ToQ(dir)) ? 42 : SE_ERR_NOASSOC;
        }
        url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    }
    return QDesktopServices::openUrl(url) ? 42 : SE_ERR_NOASSOC;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir) {
    QStringList list;
    for (const auto& a : args) list << ToQ(a);
    return QProcess::startDetached(ToQ(program), list, ToQ(workingDir));
}

}  // namespace Platform
