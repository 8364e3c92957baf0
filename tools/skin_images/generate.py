#!/usr/bin/env python3
"""Draws the pictures of the shipped skin (resources/skins/normal/*.png) from code.

The skin file resources/config/skin_normal.xml refers to them by their path in the
program folder ("skins/normal/..."). Run from anywhere:
    python3 tools/skin_images/generate.py
and commit the pictures it writes. Only the standard library is used.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "skins", "normal")


def write_png(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b); writes an 8-bit RGB PNG."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def framed(x, y, w, h, top, bottom, border):
    """A vertical gradient from top to bottom inside a one-pixel border with cut corners."""
    corner = (x in (0, w - 1)) and (y in (0, h - 1))
    if corner:
        return mix(border, (240, 240, 240), 0.6)
    if x in (0, w - 1) or y in (0, h - 1):
        return border
    return mix(top, bottom, y / max(1, h - 1))


# ---- push button: four states side by side (normal, hover, pressed, disabled) ----
BUTTON_W, BUTTON_H = 24, 24
BUTTON_STATES = [
    ((252, 252, 252), (222, 226, 232), (112, 120, 132)),
    ((236, 245, 255), (196, 222, 250), (60, 120, 200)),
    ((196, 210, 228), (226, 234, 244), (50, 96, 160)),
    ((238, 238, 238), (238, 238, 238), (176, 176, 176)),
]


def button(x, y):
    top, bottom, border = BUTTON_STATES[x // BUTTON_W]
    return framed(x % BUTTON_W, y, BUTTON_W, BUTTON_H, top, bottom, border)


# ---- check box and radio button: normal, hover, pressed, disabled, then checked ----
BOX = 13
BOX_STATES = [
    ((255, 255, 255), (112, 112, 112)),
    ((236, 245, 255), (60, 120, 200)),
    ((206, 224, 246), (50, 96, 160)),
    ((236, 236, 236), (176, 176, 176)),
]
TICK = {(3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4), (3, 7), (4, 8), (5, 9), (6, 8), (7, 7), (8, 6), (9, 5)}


def check_box(x, y):
    index, bx = divmod(x, BOX)
    face, border = BOX_STATES[index % 4]
    mark = (60, 60, 60) if index % 4 != 3 else (160, 160, 160)
    if bx in (0, BOX - 1) or y in (0, BOX - 1):
        return border
    if index >= 4 and (bx, y) in TICK:
        return mark
    return face


def radio(x, y):
    index, bx = divmod(x, BOX)
    face, border = BOX_STATES[index % 4]
    mark = (60, 60, 60) if index % 4 != 3 else (160, 160, 160)
    d2 = (bx - 6) ** 2 + (y - 6) ** 2
    if d2 > 40:
        return (240, 240, 240)  # the dialog face around the circle
    if d2 > 25:
        return border
    if index >= 4 and d2 <= 6:
        return mark
    return face


# ---- soft keyboards: a background and key faces (image 0 normal, 1 selected) ----
def keyboard_background(w, h):
    return lambda x, y: framed(x, y, w, h, (246, 247, 250), (226, 230, 238), (120, 128, 140))


def key_face(unit_w, unit_h, units, normal, selected, border):
    width = unit_w * units

    def pixel(x, y):
        state, kx = divmod(x, width)
        top, bottom = (normal if state == 0 else selected)
        # one pixel of the key area's background between neighbouring keys
        if kx == 0 or y == 0:
            return (236, 238, 244)
        return framed(kx - 1, y - 1, width - 1, unit_h - 1, top, bottom, border)

    return width * 2, unit_h, pixel


PAD_KEY = (((255, 255, 255), (228, 232, 238)), ((70, 130, 215), (40, 96, 180)), (150, 158, 170))
LIST_ROW = (((255, 255, 255), (255, 255, 255)), ((56, 117, 215), (56, 117, 215)), (255, 255, 255))

# Key faces: the digit pads' keys and the instrument list's rows (name: unit, look).
KEY_FACES = {"pad": (32, 24, PAD_KEY), "list": (60, 20, LIST_ROW)}
# Keyboards: name: (columns, rows, key faces).
KEYBOARDS = {
    "password": (4, 3, "pad"),
    "volume": (3, 3, "pad"),
    "price": (5, 3, "pad"),
    "instrument": (3, 8, "list"),
}


# ---- scroll bars: strips of square cells; "VScroll" for the vertical bar, "HScroll" the same turned ----
# Cells: 0/1 arrows, 2/3 thumb and grip, 4 track, 6/7 arrows and 8/9 thumb and grip under the
# pointer, 12/13 arrows and 14/15 thumb and grip pressed, 16 a pressed page area (5, 10 and 11
# are not used and show the track). The thumb's 4 end rows are drawn as they are, its middle rows
# are stretched, so every middle row is alike; the grip cell is drawn unscaled in the middle of a
# long thumb. The bar's height is the cell size.
SCROLL = 16
SCROLL_TRACK = (240, 240, 240)
SCROLL_TRACK_EDGE = (226, 226, 226)  # the side that faces the list
SCROLL_PAGE_PRESSED = (218, 218, 218)
# per state (normal, under the pointer, pressed): arrow (background or None for the track, glyph)
SCROLL_ARROWS = [(None, (96, 96, 96)), ((218, 218, 218), (32, 32, 32)), ((150, 150, 150), (255, 255, 255))]
# per state: thumb (fill, border, grip)
SCROLL_THUMBS = [((208, 208, 208), (180, 180, 180), (160, 160, 160)),
                 ((186, 186, 186), (160, 160, 160), (136, 136, 136)),
                 ((150, 150, 150), (128, 128, 128), (204, 204, 204))]
SCROLL_TRIANGLE = {(x, y) for y in range(4) for x in range(7 - y, 9 + y)}  # apex up, 4 rows


def scroll_track(x, y):
    return SCROLL_TRACK_EDGE if x == 0 else SCROLL_TRACK


def scroll_cell(n, x, y):
    """Pixel (x across the bar, y along it) of cell n of the vertical bar."""
    s = SCROLL
    if n == 16:
        return SCROLL_TRACK_EDGE if x == 0 else SCROLL_PAGE_PRESSED
    state, kind = divmod(n, 6)
    if kind in (0, 1):
        background, glyph = SCROLL_ARROWS[state]
        gy = y - 6 if kind == 0 else 9 - y  # rows 6 to 9; the down arrow is the up arrow upside down
        if (x, gy) in SCROLL_TRIANGLE:
            return glyph
        if background and 0 < x < s - 1 and 0 < y < s - 1:
            return background
        return scroll_track(x, y)
    if kind in (2, 3):
        fill, border, grip = SCROLL_THUMBS[state]
        left, right = 3, s - 4
        grip_cell = kind == 3
        top, bottom = (-1, s) if grip_cell else (1, s - 2)  # the grip lies inside the thumb's middle
        if not (left <= x <= right and top <= y <= bottom):
            return scroll_track(x, y)
        if x in (left, right) and y in (top, bottom):
            return mix(border, scroll_track(x, y), 0.5)  # rounded corners
        if x in (left, right) or y in (top, bottom):
            return border
        if grip_cell and 6 <= x <= s - 7 and y in (5, 7, 9):
            return grip
        return fill
    return scroll_track(x, y)


def vertical_scroll(x, y):
    return scroll_cell(x // SCROLL, x % SCROLL, y)


def horizontal_scroll(x, y):
    # every cell turned: up becomes left, the list-facing side the top
    return scroll_cell(x // SCROLL, y, x % SCROLL)


# ---- quote tiles: ten images side by side: normal, pointer over the left (bid) half, over the
# right (ask) half, pressed on the left, on the right; then the same five while a quote update
# is shown (a lighter title band). The title band is the top 26 rows; the texts are the
# program's, placed by the skin's "quoteblock" points. ----
TILE_W, TILE_H = 172, 107
TILE_BORDER = (150, 162, 180)
TILE_BANDS = [((72, 102, 144), (48, 74, 112), (38, 58, 90)), ((98, 148, 214), (66, 114, 184), (52, 94, 160))]
TILE_BODY = (255, 255, 255)
TILE_HOVER = (234, 242, 252)
TILE_PRESSED = (206, 224, 248)
TILE_DIVIDER = (222, 226, 232)


def quote_tile(x, y):
    index, tx = divmod(x, TILE_W)
    state, flash = index % 5, index >= 5
    if tx in (0, TILE_W - 1) or y in (0, TILE_H - 1):
        return TILE_BORDER
    top, bottom, edge = TILE_BANDS[flash]
    if y < 25:
        return mix(top, bottom, (y - 1) / 23)
    if y == 25:
        return edge
    right = tx >= TILE_W // 2
    if state and right == (state % 2 == 0):
        return TILE_HOVER if state <= 2 else TILE_PRESSED
    if tx == TILE_W // 2 and 30 <= y <= 72:
        return TILE_DIVIDER
    return TILE_BODY


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png("button.png", BUTTON_W * 4, BUTTON_H, button)
    write_png("checkbox.png", BOX * 8, BOX, check_box)
    write_png("radio.png", BOX * 8, BOX, radio)
    write_png("vscroll.png", SCROLL * 17, SCROLL, vertical_scroll)
    write_png("hscroll.png", SCROLL * 17, SCROLL, horizontal_scroll)
    write_png("quoteblock.png", TILE_W * 10, TILE_H, quote_tile)
    for name, (unit_w, unit_h, (normal, selected, border)) in KEY_FACES.items():
        for units in (1, 2, 3):
            width, height, pixel = key_face(unit_w, unit_h, units, normal, selected, border)
            write_png("key%d_%s.png" % (units, name), width, height, pixel)
    for name, (columns, rows, face) in KEYBOARDS.items():
        unit_w, unit_h = KEY_FACES[face][:2]
        w, h = columns * unit_w + 8, rows * unit_h + 8
        write_png("keybg_%s.png" % name, w, h, keyboard_background(w, h))


if __name__ == "__main__":
    main()
