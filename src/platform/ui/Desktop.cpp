// Monitors and work areas from the screens of the desktop, dates and times in the user's
// Chinese formats, and the program's names and language on the desktop.
#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <cstdlib>

#include "platform/ui/Application.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {
namespace {

HMONITOR H(QScreen* s) { return reinterpret_cast<HMONITOR>(s); }

QScreen* Nearest(const QRect& r, DWORD flags) {
    EnsureApplication();
    QScreen* best = nullptr;
    long long bestArea = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        QRect overlap = s->geometry().intersected(r.isEmpty() ? QRect(r.topLeft(), QSize(1, 1)) : r);
        long long area = overlap.isEmpty() ? 0 : static_cast<long long>(overlap.width()) * overlap.height();
        if (area > bestArea) bestArea = area, best = s;
    }
    if (bestArea > 0) return best;
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return QGuiApplication::primaryScreen();
    // Nearest by distance to the screen's centre.
    QPoint c = r.center();
    best = QGuiApplication::primaryScreen();
    long long bestDistance = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        QPoint d = s->geometry().center() - c;
        long long dist = static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
        if (bestDistance < 0 || dist < bestDistance) bestDistance = dist, best = s;
    }
    return best;
}

QString Picture(const std::string& picture) {
    QString p = ToQ(picture);
    p.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    return p;
}

}  // namespace
}  // namespace UiPrivate

using namespace UiPrivate;

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) { return H(Nearest(QRect(pt.x, pt.y, 1, 1), flags)); }
HMONITOR MonitorFromRect(const RECT* rc, DWORD flags) { return rc ? H(Nearest(ToQRect(*rc), flags)) : nullptr; }

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT rc;
    if (!GetWindowRect(hwnd, &rc)) return flags == MONITOR_DEFAULTTONULL ? nullptr : H(QGuiApplication::primaryScreen());
    return MonitorFromRect(&rc, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    auto* s = reinterpret_cast<QScreen*>(monitor);
    if (!s || !info || !QGuiApplication::screens().contains(s)) return FALSE;
    info->rcMonitor = FromQRect(s->geometry());
    info->rcWork = FromQRect(s->availableGeometry());
    info->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT, void* pv, UINT) {
    EnsureApplication();
    if (!pv) return FALSE;
    LOGFONT uiFont;
    GetFontLogFont(DefaultGuiFont(), &uiFont);
    switch (action) {
    case SPI_GETWORKAREA: {
        QScreen* s = QGuiApplication::primaryScreen();
        *static_cast<RECT*>(pv) = s ? FromQRect(s->availableGeometry()) : RECT{0, 0, 1024, 768};
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
        *static_cast<LOGFONT*>(pv) = uiFont;
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICS*>(pv);
        m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        m->iCaptionWidth = m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
        m->iSmCaptionWidth = m->iSmCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 4;
        m->iMenuWidth = m->iMenuHeight = GetSystemMetrics(SM_CYMENU);
        m->lfCaptionFont = m->lfSmCaptionFont = m->lfMenuFont = m->lfStatusFont = m->lfMessageFont = uiFont;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

std::string GetLocaleInfo(DWORD type) {
    if (type == LOCALE_SSHORTDATE) return "yyyy/M/d";
    if (type == LOCALE_STIMEFORMAT) return "H:mm:ss";
    return std::string();
}

std::string GetDateFormat(DWORD flags, const SYSTEMTIME& st, const std::string& picture) {
    QDate d(st.wYear, st.wMonth, st.wDay);
    if (!d.isValid()) return std::string();
    QString p = picture.empty() ? ((flags & DATE_LONGDATE) ? QStringLiteral("yyyy年M月d日") : ToQ(GetLocaleInfo(LOCALE_SSHORTDATE)))
                                : Picture(picture);
    return FromQ(QLocale(QLocale::Chinese, QLocale::China).toString(d, p));
}

std::string GetTimeFormat(DWORD flags, const SYSTEMTIME& st, const std::string& picture) {
    QTime t(st.wHour, st.wMinute, st.wSecond);
    if (!t.isValid()) return std::string();
    QString p = picture.empty() ? ((flags & TIME_NOSECONDS) ? QStringLiteral("H:mm") : ToQ(GetLocaleInfo(LOCALE_STIMEFORMAT)))
                                : Picture(picture);
    return FromQ(QLocale(QLocale::Chinese, QLocale::China).toString(t, p));
}

void SetApplicationIdentity(const std::string& desktopEntry) {
    EnsureApplication();
    // No application display name: Qt would add it to every title that does not end with
    // it, and the title bar would show the product twice after a broker's title.
    QGuiApplication::setDesktopFileName(ToQ(desktopEntry));
}

std::string DesktopLanguage() {
    // A locale name without its code set and modifier ("zh_CN.UTF-8" is "zh_CN").
    auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        std::string text = value ? value : "";
        text = text.substr(0, text.find_first_of(":.@"));
        return text == "C" || text == "POSIX" ? std::string() : text;
    };
    // As gettext reads them: the first locale variable set decides, and LANGUAGE names the
    // language beside any locale but C.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string locale = named(variable);
        if (locale.empty()) return std::string();
        const std::string language = named("LANGUAGE");
        return language.empty() ? locale : language;
    }
    return std::string();
}

bool LoadQtTranslations(const std::string& locale) {
    EnsureApplication();
    const QLocale wanted(ToQ(locale));
    if (wanted.language() == QLocale::C) return false;
    static QTranslator* installed = nullptr;  // one set of Qt's texts at a time
    auto* translator = new QTranslator(qApp);
    if (!translator->load(wanted, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    QLocale::setDefault(wanted);
    return true;
}

bool HasChineseFont() { return !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty(); }

}  // namespace Platform
