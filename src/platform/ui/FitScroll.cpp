// A top-level window larger than the work area of its screen shows: the window is cut to
// what the work area shows, and its client keeps the size its layout takes, scrolled inside
// the window by two scroll bars of the window's own, so that every control can still be
// reached: by the bars, and by the keyboard (the control that takes it comes into view).
// A dialog of a fixed layout loses no button at twice the scale on a small screen.
#include <QApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

QScrollBar* Bar(WindowData& d, Qt::Orientation orientation) {
    QPointer<QScrollBar>& bar = orientation == Qt::Horizontal ? d.fit.across : d.fit.down;
    if (!bar) {
        bar = new QScrollBar(orientation, d.frame);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(20);
        const QPointer<QWidget> frame = d.frame;
        QObject::connect(bar.data(), &QScrollBar::valueChanged, bar.data(), [frame] {
            if (WindowData* again = frame ? DataOfWidget(frame) : nullptr) ApplyFrameLayout(*again);
        });
    }
    return bar;
}

// Shows the bar along the edge of the part shown (when `on`), for a client `length` long
// of which `shown` is in sight; where the client starts, scrolled.
int PlaceBar(WindowData& d, Qt::Orientation orientation, bool on, const QRect& along, int length, int shown) {
    QPointer<QScrollBar>& existing = orientation == Qt::Horizontal ? d.fit.across : d.fit.down;
    if (!on && !existing) return 0;
    QScrollBar* bar = Bar(d, orientation);
    const QSignalBlocker quiet(bar);
    bar->setRange(0, on ? length - shown : 0);
    bar->setPageStep(std::max(1, shown));
    bar->setGeometry(along);
    bar->setVisible(on);
    if (on) bar->raise();
    return on ? bar->value() : 0;
}

}  // namespace

void NoteLaidOutSize(WindowData& d, const QSize& asked) {
    if (d.desk.fitting || (d.style & WS_THICKFRAME)) return;
    d.fit.least = asked;
}

void NoteLeastSize(WindowData& d, const QSize& least) {
    if (d.style & WS_THICKFRAME) d.fit.least = least;
}

void PlaceClient(WindowData& d, const QRect& area) {
    // What the client needs where the work area cannot show the frame's least size: that
    // size less what the frame keeps around the client (a menu bar, a border). A window the
    // work area can show whole lays itself out at the size it has (a tiling window manager's
    // tile).
    QSize need = area.size();
    if (d.frame->isWindow() && d.fit.least.isValid()) {
        const QSize largest = LargestShown(d, d.frame->geometry()), around = d.frame->size() - area.size();
        if (d.fit.least.width() > largest.width()) need.setWidth(d.fit.least.width() - around.width());
        if (d.fit.least.height() > largest.height()) need.setHeight(d.fit.least.height() - around.height());
    }
    const int thick = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, d.frame);
    bool across = need.width() > area.width();
    const bool down = need.height() > area.height() - (across ? thick : 0);
    across = need.width() > area.width() - (down ? thick : 0);
    const QRect shown(area.topLeft(), QSize(std::max(0, area.width() - (down ? thick : 0)),
                                            std::max(0, area.height() - (across ? thick : 0))));
    const QSize size(std::max(shown.width(), need.width()), std::max(shown.height(), need.height()));
    d.fit.shown = shown;
    const int x = PlaceBar(d, Qt::Horizontal, across, QRect(shown.left(), shown.bottom() + 1, shown.width(), thick),
                           size.width(), shown.width());
    const int y = PlaceBar(d, Qt::Vertical, down, QRect(shown.right() + 1, shown.top(), thick, shown.height()),
                           size.height(), shown.height());
    d.client->setGeometry(QRect(shown.topLeft() - QPoint(x, y), size));
    // Cut now (shown, fitted), the window shows the control that has its keyboard: the
    // button a dialog opens on.
    if (across || down)
        if (QWidget* focus = d.frame->focusWidget()) ShowFocusedControl(focus);
}

void ShowFocusedControl(QWidget* focus) {
    QWidget* top = focus ? focus->window() : nullptr;
    WindowData* d = top ? DataOfWidget(top) : nullptr;
    if (!d || d->frame != top || !d->client || !d->client->isAncestorOf(focus)) return;
    // Where the control is, in the frame; the bars move the client until it is in sight.
    const QRect control(focus->mapTo(top, QPoint(0, 0)), focus->size());
    const auto bring = [](QScrollBar* bar, int from, int to, int first, int last) {
        if (!bar || !bar->isVisible()) return;
        if (to > last) bar->setValue(bar->value() + std::min(to - last, from - first));
        else if (from < first) bar->setValue(bar->value() - (first - from));
    };
    const QRect shown = d->fit.shown;
    bring(d->fit.across, control.left(), control.right(), shown.left(), shown.right());
    bring(d->fit.down, control.top(), control.bottom(), shown.top(), shown.bottom());
}

}  // namespace UiPrivate
}  // namespace Platform
