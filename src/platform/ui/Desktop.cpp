// Monitors and work areas from the screens of the desktop, and dates and times in the
// user's Chinese formats.
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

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

std::string GetDateFormat(DWORD flags, const SYSTEMTIME& st, const std::string& picture) {
    QDate d(st.wYear, st.wMonth, st.wDay);
    if (!d.isValid()) return std::string();
    QString p = picture.empty() ? ((flags & DATE_LONGDATE) ? QStringLiteral("yyyy年M月d日") : QStringLiteral("yyyy/M/d"))
                                : Picture(picture);
    return FromQ(QLocale(QLocale::Chinese, QLocale::China).toString(d, p));
}

std::string GetTimeFormat(DWORD flags, const SYSTEMTIME& st, const std::string& picture) {
    QTime t(st.wHour, st.wMinute, st.wSecond);
    if (!t.isValid()) return std::string();
    QString p = picture.empty() ? ((flags & TIME_NOSECONDS) ? QStringLiteral("H:mm") : QStringLiteral("H:mm:ss"))
                                : Picture(picture);
    return FromQ(QLocale(QLocale::Chinese, QLocale::China).toString(t, p));
}

}  // namespace Platform
