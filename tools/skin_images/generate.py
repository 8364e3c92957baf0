#!/usr/bin/env python3
"""Draws the pictures of the shipped colour schemes (resources/skins/<scheme>/*.png) from code.

Two schemes share every drawing and differ in their colours: "normal" (经典浅色, the skin
file resources/config/skin_normal.xml) and "dark" (深色, resources/config/skin_dark.xml).
The skin files refer to the pictures by their path in the program folder
("skins/normal/...", "skins/dark/..."). Run from anywhere:
    python3 tools/skin_images/generate.py
and commit the pictures it writes. Only the standard library is used.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import png  # noqa: E402

SKINS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "skins")


def write_png(folder, name, width, height, pixel):
    """pixel(x, y) -> (r, g, b); writes the scheme's picture of that name."""
    png.write_png(os.path.join(folder, name), width, height, pixel)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# ---- the colours of the two schemes ----
# button: per state (normal, hover, pressed, disabled): gradient top, bottom, border;
# button_corner: what the cut corners of buttons, pads and keys blend with (the dialog face).
# box: check box and radio button per state: face, border (a disabled box's border stands
# out at 3:1 from its face and from the dialog face); box_mark: tick and dot (disabled);
# box_outside: around the radio circle (the dialog face).
# pad_bg: keyboard background top, bottom, border; key_gap: between keys; pad_key and
# list_row: key faces (normal top/bottom, selected top/bottom, border).
# scroll_*: the scroll bars (see below); tile_*: the quote tiles (see below).
LIGHT = {
    "button": [
        ((252, 252, 252), (222, 226, 232), (112, 120, 132)),
        ((236, 245, 255), (196, 222, 250), (60, 120, 200)),
        ((196, 210, 228), (226, 234, 244), (50, 96, 160)),
        ((238, 238, 238), (238, 238, 238), (176, 176, 176)),
    ],
    "button_corner": (240, 240, 240),
    "box": [
        ((255, 255, 255), (112, 112, 112)),
        ((236, 245, 255), (60, 120, 200)),
        ((206, 224, 246), (50, 96, 160)),
        ((236, 236, 236), (128, 128, 128)),
    ],
    "box_mark": ((60, 60, 60), (120, 120, 120)),
    "box_outside": (240, 240, 240),
    "pad_bg": ((246, 247, 250), (226, 230, 238), (120, 128, 140)),
    "key_gap": (236, 238, 244),
    "pad_key": (((255, 255, 255), (228, 232, 238)), ((70, 130, 215), (40, 96, 180)), (150, 158, 170)),
    "list_row": (((255, 255, 255), (255, 255, 255)), ((56, 117, 215), (56, 117, 215)), (255, 255, 255)),
    "scroll_track": (240, 240, 240),
    "scroll_track_edge": (226, 226, 226),
    "scroll_page_pressed": (218, 218, 218),
    "scroll_arrows": [(None, (96, 96, 96)), ((218, 218, 218), (32, 32, 32)), ((150, 150, 150), (255, 255, 255))],
    "scroll_thumbs": [((208, 208, 208), (180, 180, 180), (160, 160, 160)),
                      ((186, 186, 186), (160, 160, 160), (136, 136, 136)),
                      ((150, 150, 150), (128, 128, 128), (204, 204, 204))],
    "tile_border": (150, 162, 180),
    # The update band is dark enough that the white code and the yellow price stand out.
    "tile_bands": [((72, 102, 144), (48, 74, 112), (38, 58, 90)), ((52, 96, 160), (36, 72, 128), (28, 60, 112))],
    "tile_body": (255, 255, 255),
    "tile_hover": (234, 242, 252),
    "tile_pressed": (206, 224, 248),
    "tile_divider": (222, 226, 232),
}

DARK = {
    "button": [
        ((74, 80, 90), (52, 57, 65), (112, 120, 132)),
        ((64, 92, 130), (46, 70, 104), (92, 150, 224)),
        ((36, 52, 76), (52, 72, 100), (92, 150, 224)),
        ((52, 54, 58), (52, 54, 58), (78, 82, 88)),
    ],
    "button_corner": (40, 43, 48),
    "box": [
        ((30, 32, 36), (140, 146, 156)),
        ((36, 52, 76), (92, 150, 224)),
        ((46, 70, 104), (120, 170, 236)),
        ((44, 46, 50), (124, 128, 134)),
    ],
    "box_mark": ((230, 232, 236), (140, 144, 150)),
    "box_outside": (40, 43, 48),
    "pad_bg": ((52, 56, 63), (36, 39, 45), (96, 104, 116)),
    "key_gap": (40, 43, 49),
    "pad_key": (((78, 84, 94), (58, 63, 71)), ((70, 130, 215), (40, 96, 180)), (104, 112, 124)),
    "list_row": (((34, 36, 41), (34, 36, 41)), ((56, 117, 215), (56, 117, 215)), (34, 36, 41)),
    "scroll_track": (40, 43, 48),
    "scroll_track_edge": (30, 32, 36),
    "scroll_page_pressed": (58, 62, 69),
    "scroll_arrows": [(None, (150, 156, 166)), ((64, 69, 77), (220, 224, 230)), ((96, 104, 116), (255, 255, 255))],
    "scroll_thumbs": [((80, 86, 96), (100, 107, 118), (120, 128, 140)),
                      ((98, 105, 116), (120, 128, 140), (146, 154, 166)),
                      ((124, 132, 144), (146, 154, 166), (60, 64, 72))],
    "tile_border": (70, 78, 92),
    "tile_bands": [((44, 58, 82), (30, 40, 58), (22, 30, 44)), ((64, 96, 146), (44, 70, 112), (36, 58, 94))],
    "tile_body": (20, 22, 26),
    "tile_hover": (32, 42, 58),
    "tile_pressed": (44, 62, 92),
    "tile_divider": (52, 58, 68),
}

SCHEMES = {"normal": LIGHT, "dark": DARK}


def framed(x, y, w, h, top, bottom, border, corner):
    """A vertical gradient from top to bottom inside a one-pixel border with cut corners."""
    if (x in (0, w - 1)) and (y in (0, h - 1)):
        return mix(border, corner, 0.6)
    if x in (0, w - 1) or y in (0, h - 1):
        return border
    return mix(top, bottom, y / max(1, h - 1))


# ---- push button: four states side by side (normal, hover, pressed, disabled) ----
BUTTON_W, BUTTON_H = 24, 24


def button(c):
    def pixel(x, y):
        top, bottom, border = c["button"][x // BUTTON_W]
        return framed(x % BUTTON_W, y, BUTTON_W, BUTTON_H, top, bottom, border, c["button_corner"])
    return pixel


# ---- check box and radio button: normal, hover, pressed, disabled, then checked ----
BOX = 13
TICK = {(3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4), (3, 7), (4, 8), (5, 9), (6, 8), (7, 7), (8, 6), (9, 5)}


def check_box(c):
    def pixel(x, y):
        index, bx = divmod(x, BOX)
        face, border = c["box"][index % 4]
        mark = c["box_mark"][index % 4 == 3]
        if bx in (0, BOX - 1) or y in (0, BOX - 1):
            return border
        if index >= 4 and (bx, y) in TICK:
            return mark
        return face
    return pixel


def radio(c):
    def pixel(x, y):
        index, bx = divmod(x, BOX)
        face, border = c["box"][index % 4]
        mark = c["box_mark"][index % 4 == 3]
        d2 = (bx - 6) ** 2 + (y - 6) ** 2
        if d2 > 40:
            return c["box_outside"]
        if d2 > 25:
            return border
        if index >= 4 and d2 <= 6:
            return mark
        return face
    return pixel


# ---- soft keyboards: a background and key faces (image 0 normal, 1 selected) ----
def keyboard_background(c, w, h):
    top, bottom, border = c["pad_bg"]
    return lambda x, y: framed(x, y, w, h, top, bottom, border, c["button_corner"])


def key_face(c, unit_w, unit_h, units, look):
    normal, selected, border = c[look]
    width = unit_w * units

    def pixel(x, y):
        state, kx = divmod(x, width)
        top, bottom = (normal if state == 0 else selected)
        # one pixel of the key area's background between neighbouring keys
        if kx == 0 or y == 0:
            return c["key_gap"]
        return framed(kx - 1, y - 1, width - 1, unit_h - 1, top, bottom, border, c["button_corner"])

    return width * 2, unit_h, pixel


# Key faces: the digit pads' keys and the instrument list's rows (name: unit, look).
KEY_FACES = {"pad": (32, 24, "pad_key"), "list": (60, 20, "list_row")}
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
# long thumb. The bar's height is the cell size. Per state (normal, under the pointer, pressed)
# an arrow is (background or None for the track, glyph) and a thumb (fill, border, grip).
SCROLL = 16
SCROLL_TRIANGLE = {(x, y) for y in range(4) for x in range(7 - y, 9 + y)}  # apex up, 4 rows


def scroll_cell(c, n, x, y):
    """Pixel (x across the bar, y along it) of cell n of the vertical bar."""
    s = SCROLL

    def track():
        return c["scroll_track_edge"] if x == 0 else c["scroll_track"]

    if n == 16:
        return c["scroll_track_edge"] if x == 0 else c["scroll_page_pressed"]
    state, kind = divmod(n, 6)
    if kind in (0, 1):
        background, glyph = c["scroll_arrows"][state]
        gy = y - 6 if kind == 0 else 9 - y  # rows 6 to 9; the down arrow is the up arrow upside down
        if (x, gy) in SCROLL_TRIANGLE:
            return glyph
        if background and 0 < x < s - 1 and 0 < y < s - 1:
            return background
        return track()
    if kind in (2, 3):
        fill, border, grip = c["scroll_thumbs"][state]
        left, right = 3, s - 4
        grip_cell = kind == 3
        top, bottom = (-1, s) if grip_cell else (1, s - 2)  # the grip lies inside the thumb's middle
        if not (left <= x <= right and top <= y <= bottom):
            return track()
        if x in (left, right) and y in (top, bottom):
            return mix(border, track(), 0.5)  # rounded corners
        if x in (left, right) or y in (top, bottom):
            return border
        if grip_cell and 6 <= x <= s - 7 and y in (5, 7, 9):
            return grip
        return fill
    return track()


def vertical_scroll(c):
    return lambda x, y: scroll_cell(c, x // SCROLL, x % SCROLL, y)


def horizontal_scroll(c):
    # every cell turned: up becomes left, the list-facing side the top
    return lambda x, y: scroll_cell(c, x // SCROLL, y, x % SCROLL)


# ---- quote tiles: ten images side by side: normal, pointer over the left (bid) half, over the
# right (ask) half, pressed on the left, on the right; then the same five while a quote update
# is shown (a lighter title band). The title band is the top 26 rows; the texts are the
# program's, placed by the skin's "quoteblock" points. ----
TILE_W, TILE_H = 172, 107


def quote_tile(c):
    def pixel(x, y):
        index, tx = divmod(x, TILE_W)
        state, flash = index % 5, index >= 5
        if tx in (0, TILE_W - 1) or y in (0, TILE_H - 1):
            return c["tile_border"]
        top, bottom, edge = c["tile_bands"][flash]
        if y < 25:
            return mix(top, bottom, (y - 1) / 23)
        if y == 25:
            return edge
        right = tx >= TILE_W // 2
        if state and right == (state % 2 == 0):
            return c["tile_hover"] if state <= 2 else c["tile_pressed"]
        if tx == TILE_W // 2 and 30 <= y <= 72:
            return c["tile_divider"]
        return c["tile_body"]
    return pixel


def draw(name, c):
    out = os.path.join(SKINS, name)
    os.makedirs(out, exist_ok=True)
    write_png(out, "button.png", BUTTON_W * 4, BUTTON_H, button(c))
    write_png(out, "checkbox.png", BOX * 8, BOX, check_box(c))
    write_png(out, "radio.png", BOX * 8, BOX, radio(c))
    write_png(out, "vscroll.png", SCROLL * 17, SCROLL, vertical_scroll(c))
    write_png(out, "hscroll.png", SCROLL * 17, SCROLL, horizontal_scroll(c))
    write_png(out, "quoteblock.png", TILE_W * 10, TILE_H, quote_tile(c))
    for face, (unit_w, unit_h, look) in KEY_FACES.items():
        for units in (1, 2, 3):
            width, height, pixel = key_face(c, unit_w, unit_h, units, look)
            write_png(out, "key%d_%s.png" % (units, face), width, height, pixel)
    for board, (columns, rows, face) in KEYBOARDS.items():
        unit_w, unit_h = KEY_FACES[face][:2]
        w, h = columns * unit_w + 8, rows * unit_h + 8
        write_png(out, "keybg_%s.png" % board, w, h, keyboard_background(c, w, h))


def main():
    for name, colours in SCHEMES.items():
        draw(name, colours)


if __name__ == "__main__":
    main()
