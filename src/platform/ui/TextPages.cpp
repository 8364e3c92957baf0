// A plain text laid out on printed pages as it reads on screen: in the fixed-width face,
// one printed line for each line of the text, never wrapped, so that columns and the
// figure beside its label stay where the text put them.
#include "platform/ui/TextPages.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace Platform {
namespace UiPrivate {
namespace {

// The face whose ideographs are two Latin letters wide, as on screen; at most this size.
constexpr double kPointSize = 10.0;
// Tab stops every eight columns.
constexpr int kTabColumns = 8;

QStringList TextLines(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = plain.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines) {
        for (int at = line.indexOf(QLatin1Char('\t')); at >= 0; at = line.indexOf(QLatin1Char('\t'), at))
            line.replace(at, 1, QString(kTabColumns - at % kTabColumns, QLatin1Char(' ')));
    }
    return lines;
}

double WidestLine(const QStringList& lines, const QFont& font, QPaintDevice* device) {
    const QFontMetricsF metrics(font, device);
    double widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

}  // namespace

QFont PageFont(const QString& text, QPagedPaintDevice* device) {
    QFont font(QStringLiteral("WenQuanYi Zen Hei Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(kPointSize);
    const QStringList lines = TextLines(text);
    const double room = device->pageLayout().paintRectPixels(device->logicalDpiX()).width();
    // Smaller until the longest line fits the page's width (the advance of a face does not
    // shrink exactly in proportion to its size, so it is measured again).
    for (double widest = WidestLine(lines, font, device); widest > room && font.pointSizeF() > 1;
         widest = WidestLine(lines, font, device))
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * room / widest * 0.995));
    return font;
}

bool PaintTextPages(const QString& text, QPagedPaintDevice* device) {
    QPainter painter;
    if (!painter.begin(device)) return false;
    const QFont font = PageFont(text, device);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, device);
    const double height = device->pageLayout().paintRectPixels(device->logicalDpiX()).height();
    const int perPage = std::max(1, static_cast<int>(height / metrics.lineSpacing()));
    const QStringList lines = TextLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % perPage == 0) device->newPage();
        painter.drawText(QPointF(0, (i % perPage) * metrics.lineSpacing() + metrics.ascent()), lines[i]);
    }
    return painter.end();
}

}  // namespace UiPrivate
}  // namespace Platform
