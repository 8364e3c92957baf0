// Private to the UI layer: a plain text (a settlement statement) laid out on the pages of
// a printer or a PDF file, line for line as it reads on screen.
#pragma once

#include <QFont>
#include <QString>

class QPagedPaintDevice;

namespace Platform {
namespace UiPrivate {

// The fixed-width face at the size its longest line fits the page's width with (10 point
// when every line fits at that size).
QFont PageFont(const QString& text, QPagedPaintDevice* device);
// Paints the text's lines onto the device's pages, as many to a page as fit, none wrapped.
// False when the device cannot be painted on.
bool PaintTextPages(const QString& text, QPagedPaintDevice* device);

}  // namespace UiPrivate
}  // namespace Platform
