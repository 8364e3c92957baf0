// Private to the UI layer: the objects behind graphics handles and device contexts.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QStaticText>
#include <memory>
#include <vector>

#include "platform/ui/Gdi.h"

namespace Platform {
namespace UiPrivate {

constexpr int kRegionKind = 8;

struct GdiObject {
    explicit GdiObject(int k) : kind(k) {}
    virtual ~GdiObject() = default;
    int kind;
    bool stock = false;
};

struct FontObj : GdiObject {
    FontObj() : GdiObject(OBJ_FONT) {}
    LOGFONT lf;
    QFont font;
    // Single lines of text laid out in this font, kept for the next time they are drawn
    // (list cells and banners draw the same texts again and again); forgotten all at
    // once when there are many.
    struct Line {
        QStaticText text;
        int width = 0;
    };
    mutable QHash<QString, Line> lines;
};

struct PenObj : GdiObject {
    PenObj() : GdiObject(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushObj : GdiObject {
    BrushObj() : GdiObject(OBJ_BRUSH) {}
    bool null = false;
    COLORREF color = 0;
    int hatch = -1;
    QImage pattern;
};

struct DcData;
struct BitmapObj : GdiObject {
    BitmapObj() : GdiObject(OBJ_BITMAP) {}
    QImage image;
    DcData* selectedIn = nullptr;
};

struct RegionObj : GdiObject {
    RegionObj() : GdiObject(kRegionKind) {}
    QRegion region;
};

struct DcState {
    HFONT font = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT align = 0;
    QPoint pos;
    QPoint origin;
    bool hasClip = false;
    QRegion clip;  // device coordinates
};

struct DcData {
    QPainter* painter = nullptr;  // null: measuring only
    std::unique_ptr<QPainter> owned;
    bool memory = false;
    HBITMAP bitmap = nullptr;  // selected into a memory context
    std::unique_ptr<BitmapObj> defaultBitmap;
    QRect paintClip;  // clip of a paint context (device), empty: none
    DcState st;
    std::vector<DcState> saved;
};

inline GdiObject* Obj(HGDIOBJ h) { return reinterpret_cast<GdiObject*>(h); }
inline HGDIOBJ Handle(GdiObject* o) { return reinterpret_cast<HGDIOBJ>(o); }
inline DcData* Dc(HDC dc) { return reinterpret_cast<DcData*>(dc); }
inline HDC DcHandle(DcData* d) { return reinterpret_cast<HDC>(d); }

// A paint context over a widget being painted (its own painter, clipped to rect).
HDC MakePaintDc(QWidget* widget, const QRect& rect, HFONT font);
// A context that draws with an existing painter (not owned).
HDC MakePainterDc(QPainter* painter, HFONT font);
void FreeDc(HDC dc);

}  // namespace UiPrivate
}  // namespace Platform
