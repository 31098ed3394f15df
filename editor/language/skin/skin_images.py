#!/usr/bin/env python3
"""Draws the skin bitmaps of the language module (RsLang.dll).

Every image the windows of DiscWright and the interface kit load by id is drawn here, at
build time, from the palette and the few shapes below, so that all of them share one quiet
dark-blue look around the page colour RGB(59,81,101). Only the standard library is used.

    skin_images.py --out DIR [--sheet FILE.png] [--header FILE.h]
        writes DIR/<name>.bmp (24-bit, bottom-up), DIR/skin_images.rc with one
        "<id> BITMAP" line per image, and optionally a contact sheet of all images and
        a C header with the id, size and cell layout of each image
    skin_images.py --list
        prints the file names it writes, one a line (for the build's dependency list)

The table IMAGES below is the reference for the images' ids, sizes and layouts; the code
that draws an image relies on nothing else.
"""

import argparse
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------
# The images: id, file name, cell size, cell grid and how the cells are used.
#
# State columns always come in the order of the frame's caption buttons:
#     0 normal, 1 pressed, 2 hot (under the cursor), 3 disabled
# so that a state s of the frame (1 normal, 2 pressed, 3 hot, 0 disabled) is column
# (s - 1) for s = 1..3 and column 3 for s = 0, for every kind of button alike.
#
# A frame caption image N comes with three derived images, which the image kit loads with
# it and which the caption image owns: 10*N + 1 the border, 10*N + 2 the caption buttons,
# 10*N + 3 the size grip. (Captions are 206, 209 and 211, so N + 1 .. N + 3 would collide
# with 207, 209, 211 and 212.)
# ---------------------------------------------------------------------------------------

STATES = ("normal", "pressed", "hot", "disabled")

IMAGES = [
    # id,  name,               cell w, h, cols, rows, layout
    (101,  "page_button",        40, 20, 4, 1, "flat push button of the pages (disc page 1120/1121): state columns; "
                                              "also the page background when text 43000 asks for one"),
    (102,  "check",              13, 13, 4, 3, "check box: state columns; rows unchecked, checked, indeterminate"),
    (103,  "sheet_background",   64, 64, 1, 1, "sheet client, drawn framed with the margins 6, 6, 6, 14 as borders"),
    (104,  "separator_v",         2, 16, 1, 1, "vertical separator line, stretched along its length"),
    (105,  "separator_h",        16,  2, 1, 1, "horizontal separator line, stretched along its length"),
    (106,  "picture_frame",      16, 16, 1, 1, "sunken frame of the output page's picture, borders 2, 2, 2, 2"),
    (107,  "list_separator",     32, 10, 1, 1, "groove below the pages, drawn framed with borders 2, 5, 2, 5"),
    (108,  "toolbar",            16, 15, 12, 1, "title list toolbar: TOOLBAR_GLYPHS, mask RGB(59,81,101)"),
    (109,  "toolbar_hot",        16, 15, 12, 1, "title list toolbar under the cursor, mask RGB(59,81,101)"),
    (110,  "row_images",         16, 20, 3, 1, "title rows: 0 normal, 1 current, 2 newly marked; mask white"),
    (111,  "row_states",         20, 20, 2, 1, "title rows' check boxes: 0 unchecked, 1 checked; mask white"),
    (114,  "expand_button",     109, 10, 4, 2, "fold button of the title list: state columns; "
                                              "row 0 list folded (opens it), row 1 list open (folds it)"),
    (125,  "preset_toolbar",     19, 19, 6, 1, "output-format presets toolbar: new, delete, delete all, save, "
                                              "up, down; mask RGB(192,192,192)"),
    (127,  "push_button",        54, 24, 4, 1, "push button of pages and dialogs: state columns, drawn framed "
                                              "with border 6; the text is drawn on top"),
    (129,  "lock_button",        20, 20, 4, 2, "lock toggle: state columns; rows unlocked, locked"),
    (169,  "small_button",       24, 20, 4, 1, "small push button (browse): state columns, drawn framed with "
                                              "border 4; the text is drawn on top"),
    (170,  "sheet_close",        51, 24, 4, 1, "sheet command button with its glyph (close): state columns"),
    (171,  "sheet_help",         51, 24, 4, 1, "sheet command button with its glyph (help): state columns"),
    (172,  "sheet_start",        51, 24, 4, 1, "sheet start button with its glyph: state columns"),
    (201,  "sheet_settings",     51, 24, 4, 1, "sheet command button with its glyph (settings): state columns"),
    (206,  "caption",            28, 24, 3, 1, "frame caption of the sheet: columns inactive, active, spare"),
    (2061, "caption_border",    120, 110, 1, 1, "frame border of 206, drawn over the whole window (9-slice, "
                                               "corners up to 50 either way)"),
    (2062, "caption_buttons",    51, 16, 4, 2, "caption buttons of 206: state columns of minimise, maximise, "
                                              "close (17 each); row 1 holds the restore glyph"),
    (2063, "caption_grip",        8,  8, 1, 1, "size grip of 206"),
    (207,  "toggle_button",      54, 20, 4, 2, "toggle push button (audio format and channels): state "
                                              "columns; rows off, on; the text is drawn on top"),
    (209,  "dialog_caption",     28, 24, 3, 1, "frame caption of the dialogs: columns inactive, active, spare"),
    (2091, "dialog_border",     120, 110, 1, 1, "frame border of 209"),
    (2092, "dialog_buttons",     51, 16, 4, 2, "caption buttons of 209"),
    (2093, "dialog_grip",         8,  8, 1, 1, "size grip of 209"),
    (211,  "busy_caption",       28, 24, 3, 1, "frame caption of the sheet while it writes"),
    (2111, "busy_border",       120, 110, 1, 1, "frame border of 211"),
    (2112, "busy_buttons",       51, 16, 4, 2, "caption buttons of 211"),
    (2113, "busy_grip",           8,  8, 1, 1, "size grip of 211"),
    (1086, "list_corner",        18, 18, 1, 1, "square where the list's two scroll bars meet, stretched"),
    (3001, "radio",              13, 13, 4, 2, "radio button: state columns; rows off, on"),
    (3002, "dropdown_button",    16, 20, 4, 1, "arrow button of drop-down lists and combos: state columns"),
    (3003, "field_frame",        16, 16, 4, 1, "frame of edits and lists, drawn framed with border 2: columns "
                                              "normal, focused, hot, disabled"),
    (3004, "progress",           24, 14, 1, 2, "progress bar, drawn framed with border 2: row 0 trough, "
                                              "row 1 filled part"),
    (3006, "tab_icons",          16, 16, 4, 1, "shared image 6: tab icons disc, video, audio, output "
                                              "(text 50063 = 16), background RGB(59,81,101)"),
    (3007, "tab_item",           48, 22, 4, 1, "tab of the tab control, drawn framed with border 4: columns "
                                              "normal, selected, hot, disabled"),
    (3011, "scroll_h",          120, 18, 1, 3, "horizontal scroll bar; rows normal, hot, pressed (thickness = "
                                              "height / 3); SCROLL_PARTS across"),
    (3012, "scroll_v",           18, 120, 3, 1, "vertical scroll bar: the horizontal one turned, columns "
                                              "normal, hot, pressed"),
    (3016, "header",             40, 18, 4, 1, "list header item: state columns, drawn framed with border 3"),
    (3018, "toolbar_disabled",   16, 15, 12, 1, "title list toolbar, disabled, mask RGB(59,81,101)"),
]

# The twelve glyphs of the title list's toolbar strips (108, 109, 3018), by index.
TOOLBAR_GLYPHS = ["add titles", "open list", "save list", "remove", "move up", "move down",
                  "output file", "output format", "write now", "convert checked", "apply changes",
                  "remove all"]

# Spans of the scroll bar image along its length (x of 3011, y of 3012).
SCROLL_PARTS = [("arrow back", 0, 18), ("arrow forward", 18, 36), ("thumb, ends 6", 36, 68),
                ("track", 68, 84), ("arrow back disabled", 84, 102),
                ("arrow forward disabled", 102, 120)]

# ---------------------------------------------------------------------------------------
# Palette: the page colour and its darker and lighter steps, one accent, one warm signal.
# ---------------------------------------------------------------------------------------

BACK = (59, 81, 101)           # page and list background
WHITE = (255, 255, 255)
MASK_GREY = (192, 192, 192)

OUTLINE = (17, 25, 34)         # outermost line of every control
SHADOW = (31, 44, 57)
DEEP = (40, 55, 70)            # troughs, pressed faces
FACE_TOP, FACE_BOTTOM = (86, 110, 132), (66, 88, 108)
HOT_TOP, HOT_BOTTOM = (100, 130, 157), (76, 104, 130)
PRESS_TOP, PRESS_BOTTOM = (42, 58, 74), (54, 74, 93)
DISABLED_FACE = (63, 79, 94)
DISABLED_LINE = (47, 60, 72)
HIGHLIGHT = (128, 152, 173)
INNER_SHADOW = (52, 70, 86)
ACCENT = (110, 170, 222)       # hover rings, marks, progress
ACCENT_DEEP = (66, 118, 168)
GLYPH = (212, 222, 232)
GLYPH_HOT = (244, 248, 252)
GLYPH_DIM = (104, 120, 136)
SIGNAL = (196, 92, 78)         # close under the cursor, removals, recording
SIGNAL_DEEP = (150, 62, 54)
BUSY = (214, 160, 82)          # the writing sheet's caption mark

CAPTION_TOP, CAPTION_BOTTOM = (56, 82, 108), (36, 54, 72)
BAND = (46, 63, 79)            # bottom band of the frame
BAND_LINE = (25, 36, 47)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# ---------------------------------------------------------------------------------------
# A tiny raster: 24-bit pixels, rectangles, gradients, glyphs with an automatic outline.
# ---------------------------------------------------------------------------------------

class Image:
    def __init__(self, w, h, colour=BACK):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]

    def get(self, x, y):
        return tuple(self.px[y * self.w + x])

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y * self.w + x] = list(c)

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        n = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            self.fill(x0, y, x1, y + 1, mix(top, bottom, (y - y0) / n))

    def hline(self, x0, x1, y, c):
        self.fill(x0, y, x1, y + 1, c)

    def vline(self, x, y0, y1, c):
        self.fill(x, y0, x + 1, y1, c)

    def blit(self, src, dx, dy, sx=0, sy=0, w=None, h=None):
        w = src.w if w is None else w
        h = src.h if h is None else h
        for y in range(h):
            for x in range(w):
                self.set(dx + x, dy + y, src.get(sx + x, sy + y))

    def transposed(self):
        out = Image(self.h, self.w)
        for y in range(self.h):
            for x in range(self.w):
                out.set(y, x, self.get(x, y))
        return out

    def scaled(self, k):
        out = Image(self.w * k, self.h * k)
        for y in range(out.h):
            for x in range(out.w):
                out.px[y * out.w + x] = self.px[(y // k) * self.w + x // k]
        return out


def glyph_from_art(rows):
    """A glyph as {(x, y): key} from rows of characters; '.' is empty."""
    return {(x, y): ch for y, row in enumerate(rows) for x, ch in enumerate(row) if ch != "."}


def glyph_from_test(w, h, test):
    return {(x, y): key for y in range(h) for x in range(w) for key in [test(x, y)] if key}


def glyph_size(g):
    return (max(x for x, _ in g) + 1, max(y for _, y in g) + 1)


def draw_glyph(img, g, cx, cy, colours, outline=None, offset=(0, 0)):
    """Draws glyph g centred on the cell whose top-left is (cx, cy) of size colours['cell'];
    every body pixel gets colours[key]; the 8-neighbours outside the body get outline."""
    gw, gh = glyph_size(g)
    cw, ch = colours["cell"]
    ox = cx + (cw - gw) // 2 + offset[0]
    oy = cy + (ch - gh) // 2 + offset[1]
    if outline:
        for (x, y) in g:
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if (x + dx, y + dy) not in g:
                        img.set(ox + x + dx, oy + y + dy, outline)
    for (x, y), key in g.items():
        img.set(ox + x, oy + y, colours.get(key, colours["X"]))


# ---------------------------------------------------------------------------------------
# Glyphs.
# ---------------------------------------------------------------------------------------

def _arrow(up=True, w=10, h=9):
    rows = []
    for y in range(h):
        if y < 5:
            half = y
            rows.append("." * (4 - half) + "a" * (2 + 2 * half) + "." * (4 - half))
        else:
            rows.append("...aaaa...")
    return glyph_from_art(rows if up else rows[::-1])


def _triangle(w=7, h=11, key="a"):
    mid = (h - 1) / 2
    return glyph_from_test(w, h, lambda x, y: key if x <= (mid - abs(y - mid)) * (w - 1) / mid + 0.01
                           and x < w else None)


def _cross(n=9, width=1.1, key="r"):
    c = n - 1
    return glyph_from_test(n, n, lambda x, y: key if abs(x - y) <= width * 0.75
                           or abs(x + y - c) <= width * 0.75 else None)


def _check_mark(key="a"):
    pts = [(0, 4), (1, 5), (2, 6), (3, 7), (4, 6), (5, 5), (6, 4), (7, 3), (8, 2), (9, 1), (10, 0)]
    g = {}
    for x, y in pts:
        g[(x, y + 1)] = key
        g[(x, y + 2)] = key
    return g


def _gear(key="X"):
    def test(x, y):
        dx, dy = x - 5, y - 5
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        if r < 1.5:
            return None
        if r <= 3.7:
            return key
        if r <= 5.3 and math.cos(6 * a) > 0.25:
            return key
        return None
    return glyph_from_test(11, 11, test)


def _disc(key="X", hole="o"):
    def test(x, y):
        r = math.hypot(x - 5, y - 5)
        if r <= 1.2:
            return hole
        if r <= 5.2:
            return "h" if (r > 2.0 and r < 3.3 and x < 5 and y < 5) else key
        return None
    return glyph_from_test(11, 11, test)


GLYPHS = {
    "add titles": glyph_from_art([
        "....aa....", "....aa....", "....aa....", "....aa....", "aaaaaaaaaa",
        "aaaaaaaaaa", "....aa....", "....aa....", "....aa....", "....aa...."]),
    "open list": glyph_from_art([
        "XXXX.......", "XXXXX......", "XXXXXXXXXXX", "hhhhhhhhhhh", "XXXXXXXXXXX",
        "XXXXXXXXXXX", "XXXXXXXXXXX", "XXXXXXXXXXX"]),
    "save list": glyph_from_art([
        "aaaaaaaaa.", "ahhhhhhaaa", "ahhhhhhaaa", "ahhhhhhaaa", "aaaaaaaaaa",
        "aaaaaaaaaa", "aaXXXXXXaa", "aaXoXXXXaa", "aaXoXXXXaa", "aaXXXXXXaa"]),
    "remove": _cross(),
    "move up": _arrow(True),
    "move down": _arrow(False),
    "output file": glyph_from_art([
        "XXXXXX...", "XXXXXXX..", "XoooXXXX.", "XXXXXXXXX", "XoooooooX",
        "XXXXXXXXX", "XoooooooX", "XXXXXXXXX", "XoooooXXX", "XXXXXXXXX"]),
    "output format": _gear(),
    "write now": _triangle(),
    "convert checked": glyph_from_art([
        "a....a....", "aa...aa...", "aaa..aaa..", "aaaa.aaaa.", "aaaaaaaaaa",
        "aaaa.aaaa.", "aaa..aaa..", "aa...aa...", "a....a...."]),
    "apply changes": _check_mark(),
    "remove all": glyph_from_art([
        "...XXXX...", "XXXXXXXXXX", "..........", ".XhXhXhXX.", ".XhXhXhXX.",
        ".XhXhXhXX.", ".XhXhXhXX.", ".XhXhXhXX.", ".XXXXXXXX."]),
    "new preset": glyph_from_art([
        "XXXXXX...", "XXXXXXX..", "XXXXXXXX.", "XXXXXXXXX", "XXXXXaaXX",
        "XXXXXaaXX", "XXXaaaaaa", "XXXaaaaaa", "XXXXXaaXX", "XXXXXaaXX"]),
    "film": glyph_from_art([
        "XoXoXoXoX", "XXXXXXXXX", "XhhhhhhhX", "XhhhhhhhX", "XhhhhhhhX",
        "XhhhhhhhX", "XXXXXXXXX", "XoXoXoXoX"]),
    "note": glyph_from_art([
        "....XXXXX", "..XXXXXXX", "..XXX...X", "..X.....X", "..X.....X",
        "..X...XXX", "XXX..XXXX", "XXXX.XXXX", "XXXX..XX.", ".XX......"]),
    "out arrow": glyph_from_art([
        "XXXXX.....", "X...X.....", "X...X..a..", "X...X..aa.", "X..aaaaaaa",
        "X..aaaaaaa", "X...X..aa.", "X...X..a..", "X...X.....", "XXXXX....."]),
    "disc": _disc(),
    "help": glyph_from_art([
        ".XXXX.", "XX..XX", "....XX", "...XX.", "..XX..", "..XX..", "......", "..XX..", "..XX.."]),
    "close": _cross(7, 1.4, "X"),
    "padlock open": glyph_from_art([
        "....XXXX", "...XX..XX", "...X....X", "...X.....", "XXXXXXX..", "XXXXXXX..",
        "XXXoXXX..", "XXXoXXX..", "XXXXXXX..", "XXXXXXX.."]),
    "padlock": glyph_from_art([
        ".XXXXX.", "XX...XX", "X.....X", "X.....X", "XXXXXXX", "XXXXXXX",
        "XXXoXXX", "XXXoXXX", "XXXXXXX", "XXXXXXX"]),
    "chevron down": glyph_from_art(["a.....a", "aa...aa", ".aa.aa.", "..aaa..", "...a..."]),
    "chevron up": glyph_from_art(["...a...", "..aaa..", ".aa.aa.", "aa...aa", "a.....a"]),
    "small down": glyph_from_art(["aaaaaaa", ".aaaaa.", "..aaa..", "...a..."]),
    "small left": glyph_from_art(["...a", "..aa", ".aaa", "aaaa", ".aaa", "..aa", "...a"]),
    "small right": glyph_from_art(["a...", "aa..", "aaa.", "aaaa", "aaa.", "aa..", "a..."]),
    "minimise": glyph_from_art(["XXXXXXX", "XXXXXXX"]),
    "maximise": glyph_from_art([
        "XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X", "X.......X", "X.......X",
        "X.......X", "XXXXXXXXX"]),
    "restore": glyph_from_art([
        "..XXXXXXX", "..XXXXXXX", "..X.....X", "XXXXXXX.X", "XXXXXXX.X", "X.....XXX",
        "X.....X..", "X.....X..", "XXXXXXX.."]),
    "caption close": _cross(8, 1.35, "X"),
    "sliders": glyph_from_art([
        ".X.....X..", ".X.....X..", "XXX....X..", "XXX....X..", ".X.....X..",
        ".X....XXX.", ".X....XXX.", ".X.....X..", ".X.....X..", ".X.....X.."]),
}


# ---------------------------------------------------------------------------------------
# Faces: push buttons and toggles in four states.
# ---------------------------------------------------------------------------------------

def face(img, x0, y0, w, h, state, on=False, around=BACK, rounded=True):
    """A push-button face in one of STATES; 'on' is the held-down look of a toggle."""
    x1, y1 = x0 + w, y0 + h
    if state == "disabled":
        img.fill(x0, y0, x1, y1, DISABLED_FACE)
        border = DISABLED_LINE
    else:
        if state == "pressed" or on:
            top, bottom = (PRESS_TOP, PRESS_BOTTOM) if state != "hot" else (mix(PRESS_TOP, HOT_TOP, 0.35),
                                                                            mix(PRESS_BOTTOM, HOT_BOTTOM, 0.35))
        elif state == "hot":
            top, bottom = HOT_TOP, HOT_BOTTOM
        else:
            top, bottom = FACE_TOP, FACE_BOTTOM
        img.vgradient(x0, y0, x1, y1, top, bottom)
        border = OUTLINE
        if state == "pressed" or on:
            img.hline(x0 + 1, x1 - 1, y0 + 1, SHADOW)
            img.vline(x0 + 1, y0 + 1, y1 - 1, SHADOW)
        else:
            img.hline(x0 + 1, x1 - 1, y0 + 1, mix(HIGHLIGHT, GLYPH, 0.25) if state == "hot" else HIGHLIGHT)
            img.vline(x0 + 1, y0 + 2, y1 - 2, mix(top, HIGHLIGHT, 0.5))
            img.hline(x0 + 1, x1 - 1, y1 - 2, INNER_SHADOW)
            img.vline(x1 - 2, y0 + 2, y1 - 2, mix(bottom, INNER_SHADOW, 0.5))
    img.hline(x0, x1, y0, border)
    img.hline(x0, x1, y1 - 1, border)
    img.vline(x0, y0, y1, border)
    img.vline(x1 - 1, y0, y1, border)
    if state == "hot":
        # A thin ring in the accent inside the outline says "under the cursor".
        ring = mix(ACCENT, HOT_TOP, 0.35)
        img.hline(x0 + 1, x1 - 1, y0 + 1, ring)
        img.vline(x0 + 1, y0 + 1, y1 - 1, mix(ring, HOT_BOTTOM, 0.3))
        img.vline(x1 - 2, y0 + 1, y1 - 1, mix(ring, HOT_BOTTOM, 0.3))
        img.hline(x0 + 1, x1 - 1, y1 - 2, mix(ring, HOT_BOTTOM, 0.5))
    if on and state != "disabled":
        # The held-down toggle carries an accent bar along its bottom.
        img.hline(x0 + 3, x1 - 3, y1 - 3, ACCENT)
    if on and state == "disabled":
        img.hline(x0 + 3, x1 - 3, y1 - 3, GLYPH_DIM)
    if rounded:
        for (cx, cy) in ((x0, y0), (x1 - 1, y0), (x0, y1 - 1), (x1 - 1, y1 - 1)):
            img.set(cx, cy, around if around else img.get(cx, cy))


def glyph_colours(state, cell, accent=ACCENT, signal=SIGNAL):
    if state == "disabled":
        return {"cell": cell, "X": GLYPH_DIM, "h": GLYPH_DIM, "a": GLYPH_DIM, "r": GLYPH_DIM,
                "o": DISABLED_FACE}
    bright = state == "hot"
    return {"cell": cell, "X": GLYPH_HOT if bright else GLYPH, "h": WHITE if bright else GLYPH_HOT,
            "a": mix(accent, WHITE, 0.35) if bright else accent, "r": mix(signal, WHITE, 0.2) if bright else signal,
            "o": SHADOW}


def state_strip(cw, ch, rows, draw):
    img = Image(cw * 4, ch * rows)
    for r in range(rows):
        for c, st in enumerate(STATES):
            draw(img, c * cw, r * ch, st, r)
    return img


# ---------------------------------------------------------------------------------------
# The images.
# ---------------------------------------------------------------------------------------

def draw_page_button():
    return state_strip(40, 20, 1, lambda img, x, y, st, r: face(img, x, y, 40, 20, st))


def draw_push_button():
    return state_strip(54, 24, 1, lambda img, x, y, st, r: face(img, x, y, 54, 24, st))


def draw_small_button():
    return state_strip(24, 20, 1, lambda img, x, y, st, r: face(img, x, y, 24, 20, st))


def draw_toggle_button():
    return state_strip(54, 20, 2, lambda img, x, y, st, r: face(img, x, y, 54, 20, st, on=(r == 1)))


def draw_command_button(glyph_name, signal=False):
    def draw(img, x, y, st, r):
        face(img, x, y, 51, 24, st)
        press = (1, 1) if st == "pressed" else (0, 0)
        cols = glyph_colours(st, (51, 24))
        draw_glyph(img, GLYPHS[glyph_name], x, y, cols, outline=None if st == "disabled" else SHADOW,
                   offset=press)
    return state_strip(51, 24, 1, draw)


def draw_lock_button():
    def draw(img, x, y, st, r):
        face(img, x, y, 20, 20, st, on=(r == 1))
        cols = glyph_colours(st, (20, 20))
        if r == 1 and st != "disabled":
            cols["X"] = mix(ACCENT, WHITE, 0.3 if st == "hot" else 0.0)
        draw_glyph(img, GLYPHS["padlock" if r == 1 else "padlock open"], x, y - 1, cols,
                   outline=None if st == "disabled" else SHADOW, offset=(1, 1) if st == "pressed" else (0, 0))
    return state_strip(20, 20, 2, draw)


def draw_expand_button():
    def draw(img, x, y, st, r):
        face(img, x, y, 109, 10, st)
        cols = glyph_colours(st, (109, 10))
        g = GLYPHS["chevron down" if r == 0 else "chevron up"]
        draw_glyph(img, g, x, y, cols, offset=(1, 1) if st == "pressed" else (0, 0))
        # Two short grooves either side make it read as a handle.
        for gx in (x + 30, x + 68):
            line = GLYPH_DIM if st == "disabled" else mix(SHADOW, BACK, 0.3)
            img.hline(gx, gx + 11, y + 4, line)
            img.hline(gx, gx + 11, y + 5, HIGHLIGHT if st != "disabled" else DISABLED_FACE)
    return state_strip(109, 10, 2, draw)


def draw_check(radio=False):
    rows = 2 if radio else 3
    n = 13

    def draw(img, x, y, st, r):
        disabled = st == "disabled"
        if radio:
            inside = lambda px, py, rad: math.hypot(px - 6, py - 6) <= rad
        else:
            inside = lambda px, py, rad: max(abs(px - 6), abs(py - 6)) <= rad
        top = {"normal": (222, 230, 238), "hot": (236, 242, 248), "pressed": (176, 192, 208),
               "disabled": (120, 134, 148)}[st]
        bottom = {"normal": (182, 196, 210), "hot": (206, 222, 236), "pressed": (200, 212, 224),
                  "disabled": (108, 122, 136)}[st]
        ring = (ACCENT_DEEP if st == "hot" else (DISABLED_LINE if disabled else OUTLINE))
        for py in range(n):
            for px in range(n):
                if inside(px, py, 6.4 if radio else 6):
                    if not inside(px, py, 5.3 if radio else 5):
                        img.set(x + px, y + py, ring)
                    else:
                        img.set(x + px, y + py, mix(top, bottom, py / (n - 1)))
        mark = GLYPH_DIM if disabled else (28, 52, 80)
        if r == 1 and radio:
            for py in range(n):
                for px in range(n):
                    if inside(px, py, 2.6):
                        img.set(x + px, y + py, mark if disabled else
                                (ACCENT_DEEP if math.hypot(px - 6, py - 6) > 1.5 else (40, 84, 130)))
        elif r == 1:
            for (px, py) in [(3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)]:
                img.set(x + px, y + py, mark)
                img.set(x + px, y + py - 1, mark)
        elif r == 2:
            img.fill(x + 3, y + 5, x + 10, y + 8, GLYPH_DIM if disabled else ACCENT_DEEP)
    return state_strip(n, n, rows, draw)


def draw_toolbar(state, mask=BACK, cell=(16, 15), names=None):
    names = names or TOOLBAR_GLYPHS
    img = Image(cell[0] * len(names), cell[1], mask)
    for i, name in enumerate(names):
        cols = glyph_colours("disabled" if state == "disabled" else state, cell)
        if state == "disabled":
            # Disabled glyphs are flat and a touch darker than the face, with no outline.
            draw_glyph(img, GLYPHS[name], i * cell[0], 0, cols)
        else:
            draw_glyph(img, GLYPHS[name], i * cell[0], 0, cols, outline=OUTLINE)
    return img


def draw_preset_toolbar():
    names = ["new preset", "remove", "remove all", "save list", "move up", "move down"]
    img = draw_toolbar("normal", MASK_GREY, (19, 19), names)
    return img


def draw_row_images():
    img = Image(48, 20, WHITE)
    cols = glyph_colours("normal", (16, 20))
    cols["o"] = (24, 36, 48)
    draw_glyph(img, GLYPHS["film"], 0, 0, cols, outline=OUTLINE)
    draw_glyph(img, _triangle(6, 11), 16, 0, glyph_colours("normal", (16, 20)), outline=OUTLINE)
    star = glyph_from_test(11, 11, lambda x, y: "a" if (abs(x - 5) + abs(y - 5) <= 5 and
                                                         (abs(x - 5) <= 1 or abs(y - 5) <= 1 or
                                                          abs(x - 5) + abs(y - 5) <= 3)) else None)
    draw_glyph(img, star, 32, 0, glyph_colours("normal", (16, 20)), outline=OUTLINE)
    return img


def draw_row_states():
    img = Image(40, 20, WHITE)
    box = draw_check()
    for i in range(2):
        img.blit(box, i * 20 + 4, 4, sx=0, sy=i * 13, w=13, h=13)
    return img


def draw_separator(vertical):
    img = Image(2, 16) if vertical else Image(16, 2)
    for i in range(16):
        if vertical:
            img.set(0, i, SHADOW)
            img.set(1, i, mix(BACK, HIGHLIGHT, 0.55))
        else:
            img.set(i, 0, SHADOW)
            img.set(i, 1, mix(BACK, HIGHLIGHT, 0.55))
    return img


def draw_list_separator():
    img = Image(32, 10)
    img.hline(0, 32, 4, SHADOW)
    img.hline(0, 32, 5, mix(BACK, HIGHLIGHT, 0.55))
    for x in (0, 31):
        img.set(x, 4, mix(SHADOW, BACK, 0.5))
        img.set(x, 5, mix(HIGHLIGHT, BACK, 0.6))
    return img


def draw_picture_frame():
    img = Image(16, 16, (8, 12, 16))
    img.hline(0, 16, 0, SHADOW)
    img.vline(0, 0, 16, SHADOW)
    img.hline(0, 16, 15, mix(BACK, HIGHLIGHT, 0.55))
    img.vline(15, 0, 16, mix(BACK, HIGHLIGHT, 0.55))
    img.hline(1, 15, 1, OUTLINE)
    img.vline(1, 1, 15, OUTLINE)
    img.hline(1, 15, 14, DEEP)
    img.vline(14, 1, 15, DEEP)
    return img


def draw_sheet_background():
    img = Image(64, 64)
    img.hline(0, 64, 0, mix(BACK, HIGHLIGHT, 0.35))
    img.vline(0, 0, 64, mix(BACK, HIGHLIGHT, 0.35))
    # The bottom margin (14) holds the command and fold buttons: a slightly deeper band,
    # set off from the pages by a groove.
    img.fill(0, 50, 64, 64, mix(BACK, DEEP, 0.45))
    img.hline(0, 64, 50, SHADOW)
    img.hline(0, 64, 51, mix(BACK, HIGHLIGHT, 0.4))
    img.set(0, 50, SHADOW)
    return img


def draw_corner():
    img = Image(18, 18, mix(BACK, DEEP, 0.6))
    img.hline(0, 18, 0, SHADOW)
    img.vline(0, 0, 18, SHADOW)
    for i in range(3):
        img.set(12 + i * 2, 15, HIGHLIGHT)
        img.set(15, 12 + i * 2, HIGHLIGHT)
    return img


def draw_dropdown_button():
    def draw(img, x, y, st, r):
        face(img, x, y, 16, 20, st, rounded=False)
        cols = glyph_colours(st, (16, 20))
        draw_glyph(img, GLYPHS["small down"], x, y, cols, offset=(1, 1) if st == "pressed" else (0, 0))
    return state_strip(16, 20, 1, draw)


def draw_field_frame():
    def draw(img, x, y, st, r):
        inner = {"normal": (236, 240, 244), "pressed": WHITE, "hot": (244, 247, 250),
                 "disabled": (150, 162, 174)}[st]
        img.fill(x, y, x + 16, y + 16, inner)
        outer = {"normal": OUTLINE, "pressed": ACCENT_DEEP, "hot": mix(ACCENT_DEEP, OUTLINE, 0.4),
                 "disabled": DISABLED_LINE}[st]
        img.hline(x, x + 16, y, outer)
        img.hline(x, x + 16, y + 15, outer)
        img.vline(x, y, y + 16, outer)
        img.vline(x + 15, y, y + 16, outer)
        second = {"normal": (150, 164, 178), "pressed": ACCENT, "hot": (170, 190, 210),
                  "disabled": (120, 132, 144)}[st]
        img.hline(x + 1, x + 15, y + 1, second)
        img.vline(x + 1, y + 1, y + 15, second)
        if st == "pressed":
            img.hline(x + 1, x + 15, y + 14, second)
            img.vline(x + 14, y + 1, y + 15, second)
    return state_strip(16, 16, 1, draw)


def draw_progress():
    img = Image(24, 28)
    img.fill(0, 0, 24, 14, DEEP)
    img.hline(0, 24, 0, OUTLINE)
    img.hline(0, 24, 13, mix(BACK, HIGHLIGHT, 0.5))
    img.vline(0, 0, 14, OUTLINE)
    img.vline(23, 0, 14, mix(BACK, HIGHLIGHT, 0.5))
    img.hline(1, 23, 1, SHADOW)
    img.vgradient(0, 14, 24, 28, mix(ACCENT, WHITE, 0.25), ACCENT_DEEP)
    img.hline(0, 24, 14, OUTLINE)
    img.hline(0, 24, 27, OUTLINE)
    img.vline(0, 14, 28, OUTLINE)
    img.vline(23, 14, 28, OUTLINE)
    img.hline(1, 23, 15, mix(ACCENT, WHITE, 0.55))
    return img


def draw_tab_icons():
    img = Image(64, 16)
    for i, name in enumerate(["disc", "film", "note", "out arrow"]):
        cols = glyph_colours("normal", (16, 16))
        cols["o"] = BACK
        draw_glyph(img, GLYPHS[name], i * 16, 0, cols, outline=OUTLINE)
    return img


def draw_tab_item():
    def draw(img, x, y, st, r):
        w, h = 48, 22
        if st == "pressed":       # the selected tab: joins the page below it
            img.vgradient(x, y, x + w, y + h, mix(BACK, HIGHLIGHT, 0.45), BACK)
            img.hline(x + 1, x + w - 1, y, OUTLINE)
            img.vline(x, y + 1, y + h, OUTLINE)
            img.vline(x + w - 1, y + 1, y + h, OUTLINE)
            img.hline(x + 2, x + w - 2, y + 1, mix(ACCENT, HIGHLIGHT, 0.3))
            img.hline(x + 2, x + w - 2, y + 2, mix(ACCENT, HIGHLIGHT, 0.6))
        else:
            top, bottom = {"normal": (FACE_BOTTOM, mix(FACE_BOTTOM, DEEP, 0.6)),
                           "hot": (HOT_TOP, HOT_BOTTOM),
                           "disabled": (DISABLED_FACE, mix(DISABLED_FACE, DEEP, 0.4))}[st]
            img.fill(x, y, x + w, y + 2, BACK)
            img.vgradient(x, y + 2, x + w, y + h, top, bottom)
            line = DISABLED_LINE if st == "disabled" else OUTLINE
            img.hline(x + 1, x + w - 1, y + 2, line)
            img.vline(x, y + 3, y + h, line)
            img.vline(x + w - 1, y + 3, y + h, line)
            img.hline(x, x + w, y + h - 1, line)
            if st != "disabled":
                img.hline(x + 2, x + w - 2, y + 3, HIGHLIGHT if st == "normal" else mix(ACCENT, HOT_TOP, 0.3))
    return state_strip(48, 22, 1, draw)


def draw_header():
    def draw(img, x, y, st, r):
        w, h = 40, 18
        top, bottom = {"normal": (FACE_TOP, FACE_BOTTOM), "pressed": (PRESS_TOP, PRESS_BOTTOM),
                       "hot": (HOT_TOP, HOT_BOTTOM), "disabled": (DISABLED_FACE, DISABLED_FACE)}[st]
        img.vgradient(x, y, x + w, y + h, top, bottom)
        if st != "disabled":
            img.hline(x, x + w - 1, y, HIGHLIGHT if st != "pressed" else SHADOW)
            img.vline(x, y, y + h - 1, mix(top, HIGHLIGHT, 0.5) if st != "pressed" else SHADOW)
        img.hline(x, x + w, y + h - 1, OUTLINE)
        img.vline(x + w - 2, y + 2, y + h - 2, SHADOW)
        img.vline(x + w - 1, y + 2, y + h - 2, mix(top, HIGHLIGHT, 0.6))
        img.vline(x + w - 1, y, y + 2, top)
        if st == "hot":
            img.hline(x, x + w - 2, y + h - 2, ACCENT)
    return state_strip(40, 18, 1, draw)


def draw_scroll_h():
    img = Image(120, 54)
    for r, st in enumerate(("normal", "hot", "pressed")):
        y = r * 18
        # Track first: it also lies behind the arrow buttons' rounded corners.
        img.fill(0, y, 120, y + 18, DEEP)
        img.hline(0, 120, y, SHADOW)
        img.hline(0, 120, y + 17, mix(DEEP, BACK, 0.5))
        for part, x0, x1 in SCROLL_PARTS:
            if part == "track":
                continue
            disabled = part.endswith("disabled")
            s = "disabled" if disabled else st
            if part.startswith("thumb"):
                face(img, x0, y + 1, x1 - x0, 16, "pressed" if st == "pressed" else st, around=DEEP)
                if st == "pressed":
                    # A pressed thumb stays raised but darker, with the accent ring.
                    face(img, x0, y + 1, x1 - x0, 16, "hot", around=DEEP)
                    img.hline(x0 + 2, x1 - 2, y + 14, ACCENT)
                continue
            face(img, x0, y, x1 - x0, 18, s, around=DEEP)
            g = GLYPHS["small left" if "back" in part else "small right"]
            draw_glyph(img, g, x0, y, glyph_colours(s, (18, 18)), offset=(1, 1) if s == "pressed" else (0, 0))
    return img


def draw_caption_set(kind):
    """Caption (3 columns), border, buttons and grip of one frame image set."""
    border = Image(120, 110)
    w, h = border.w, border.h
    border.fill(0, 0, w, h, BACK)
    border.vgradient(0, 0, w, 24, CAPTION_TOP, CAPTION_BOTTOM)
    border.hline(0, w, 23, BAND_LINE)
    border.fill(0, h - 10, w, h, BAND)
    border.hline(0, w, h - 10, BAND_LINE)
    # Side edges (3 pixels): outline, light, mid.
    for x, c in ((1, mix(CAPTION_TOP, HIGHLIGHT, 0.5)), (2, mix(BAND, BACK, 0.5))):
        border.vline(x, 1, h - 1, c)
    border.vline(w - 2, 1, h - 1, SHADOW)
    border.vline(w - 3, 24, h - 10, mix(BAND, BACK, 0.5))
    border.vline(2, 24, h - 10, mix(BAND, BACK, 0.5))
    border.hline(1, w - 1, 1, mix(CAPTION_TOP, HIGHLIGHT, 0.6))
    border.hline(1, w - 1, h - 2, SHADOW)
    border.hline(0, w, 0, OUTLINE)
    border.hline(0, w, h - 1, OUTLINE)
    border.vline(0, 0, h, OUTLINE)
    border.vline(w - 1, 0, h, OUTLINE)
    if kind == "busy":
        # While writing: a warm line under the caption band.
        border.hline(3, w - 3, 22, mix(BUSY, CAPTION_BOTTOM, 0.25))

    caption = Image(84, 24)
    for col in range(3):
        caption.blit(border, col * 28, 0, 0, 0, 28, 24)
        active = col == 1
        cols = glyph_colours("normal" if active else "disabled", (18, 18))
        if not active:
            cols = {"cell": (18, 18), "X": mix(GLYPH_DIM, CAPTION_TOP, 0.1), "h": GLYPH_DIM, "o": CAPTION_BOTTOM,
                    "a": GLYPH_DIM, "r": GLYPH_DIM}
        else:
            cols["o"] = CAPTION_BOTTOM
            cols["X"] = mix(ACCENT, GLYPH, 0.45)
            cols["h"] = GLYPH_HOT
        emblem = GLYPHS["sliders"] if kind == "dialog" else GLYPHS["disc"]
        if col == 2:
            cols = dict(cols, X=mix(GLYPH_DIM, CAPTION_BOTTOM, 0.4), h=GLYPH_DIM)
        draw_glyph(caption, emblem, col * 28 + 3, 3, cols, outline=OUTLINE if active else None)
        if kind == "busy" and col != 2:
            dot = glyph_from_test(5, 5, lambda x, y: "r" if math.hypot(x - 2, y - 2) <= 2.3 else None)
            draw_glyph(caption, dot, col * 28 + 14, 13, {"cell": (5, 5), "r": BUSY if active else GLYPH_DIM,
                                                          "X": BUSY}, outline=OUTLINE)

    buttons = Image(204, 32)
    names = ["minimise", "maximise", "caption close"]
    for row in range(2):
        for c, st in enumerate(STATES):
            for b in range(3):
                x, y = c * 51 + b * 17, row * 16
                buttons.blit(border, x, y, 60, 4, 17, 16)    # the caption band behind the button
                if st in ("hot", "pressed"):
                    signal = b == 2
                    top = (SIGNAL if signal else HOT_TOP) if st == "hot" else (SIGNAL_DEEP if signal else DEEP)
                    bottom = (SIGNAL_DEEP if signal else HOT_BOTTOM) if st == "hot" else \
                        (mix(SIGNAL_DEEP, DEEP, 0.4) if signal else mix(DEEP, SHADOW, 0.5))
                    buttons.vgradient(x + 1, y + 1, x + 16, y + 15, top, bottom)
                    edge = OUTLINE
                    buttons.hline(x + 2, x + 15, y, edge)
                    buttons.hline(x + 2, x + 15, y + 15, edge)
                    buttons.vline(x, y + 2, y + 14, edge)
                    buttons.vline(x + 16, y + 2, y + 14, edge)
                    for (px, py) in ((x + 1, y + 1), (x + 15, y + 1), (x + 1, y + 14), (x + 15, y + 14)):
                        buttons.set(px, py, edge)
                    if st == "hot":
                        buttons.hline(x + 2, x + 15, y + 1, mix(top, WHITE, 0.3))
                name = "restore" if (row == 1 and b == 1) else names[b]
                cols = glyph_colours(st, (17, 16))
                if st == "normal":
                    cols["X"] = GLYPH
                draw_glyph(buttons, GLYPHS[name], x, y, cols,
                           outline=None if st == "disabled" else OUTLINE,
                           offset=(1, 1) if st == "pressed" else (0, 0))

    # Six raised dots in a triangle towards the corner.
    grip = Image(8, 8, BAND)
    for i in range(3):
        for j in range(3 - i):
            gx, gy = 6 - 3 * j, 6 - 3 * i
            grip.set(gx, gy, HIGHLIGHT)
            grip.set(gx - 1, gy - 1, SHADOW)
    return caption, border, buttons, grip


def build_all():
    out = {}
    out[101] = draw_page_button()
    out[102] = draw_check()
    out[103] = draw_sheet_background()
    out[104] = draw_separator(True)
    out[105] = draw_separator(False)
    out[106] = draw_picture_frame()
    out[107] = draw_list_separator()
    out[108] = draw_toolbar("normal")
    out[109] = draw_toolbar("hot")
    out[3018] = draw_toolbar("disabled")
    out[110] = draw_row_images()
    out[111] = draw_row_states()
    out[114] = draw_expand_button()
    out[125] = draw_preset_toolbar()
    out[127] = draw_push_button()
    out[129] = draw_lock_button()
    out[169] = draw_small_button()
    out[170] = draw_command_button("close")
    out[171] = draw_command_button("help")
    out[172] = draw_command_button("write now")
    out[201] = draw_command_button("sliders")
    for cid, kind in ((206, "sheet"), (209, "dialog"), (211, "busy")):
        caption, border, buttons, grip = draw_caption_set(kind)
        out[cid], out[cid * 10 + 1], out[cid * 10 + 2], out[cid * 10 + 3] = caption, border, buttons, grip
    out[207] = draw_toggle_button()
    out[1086] = draw_corner()
    out[3001] = draw_check(radio=True)
    out[3002] = draw_dropdown_button()
    out[3003] = draw_field_frame()
    out[3004] = draw_progress()
    out[3006] = draw_tab_icons()
    out[3007] = draw_tab_item()
    out[3011] = draw_scroll_h()
    out[3012] = out[3011].transposed()
    out[3016] = draw_header()
    return out


# ---------------------------------------------------------------------------------------
# Checks of the table against the drawings.
# ---------------------------------------------------------------------------------------

def check(images):
    ids = [row[0] for row in IMAGES]
    assert len(ids) == len(set(ids)), "duplicate image id"
    names = [row[1] for row in IMAGES]
    assert len(names) == len(set(names)), "duplicate image name"
    assert set(ids) == set(images), "table and drawings differ: %s" % sorted(set(ids) ^ set(images))
    for iid, name, cw, ch, cols, rows, _ in IMAGES:
        img = images[iid]
        assert (img.w, img.h) == (cw * cols, ch * rows), "%d %s is %dx%d" % (iid, name, img.w, img.h)
    # Masked strips keep their mask colour in the top-left pixel of every cell.
    for iid, mask in ((108, BACK), (109, BACK), (3018, BACK), (110, WHITE), (111, WHITE), (125, MASK_GREY)):
        row = next(r for r in IMAGES if r[0] == iid)
        for c in range(row[4]):
            assert images[iid].get(c * row[2], 0) == mask, "%d cell %d lost its mask colour" % (iid, c)
    # The scroll bar thickness the list reads from the horizontal image.
    assert images[3011].h // 3 == 18


# ---------------------------------------------------------------------------------------
# Writers: BMP (24-bit, bottom-up), PNG (8-bit RGB), the .rc fragment and a C header.
# ---------------------------------------------------------------------------------------

def bmp_bytes(img):
    stride = (img.w * 3 + 3) & ~3
    rows = []
    for y in range(img.h - 1, -1, -1):
        row = bytearray()
        for x in range(img.w):
            r, g, b = img.get(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def png_bytes(img):
    raw = bytearray()
    for y in range(img.h):
        raw.append(0)
        for x in range(img.w):
            raw += bytes(img.get(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", img.w, img.h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def file_name(iid, name):
    return "%d_%s.bmp" % (iid, name)


def rc_text(folder):
    lines = ["// Skin bitmaps of the language module, written by skin_images.py: do not edit.", ""]
    for iid, name, cw, ch, cols, rows, _ in IMAGES:
        path = os.path.join(folder, file_name(iid, name)).replace("\\", "/")
        lines.append('%d BITMAP "%s"' % (iid, path))
    return "\n".join(lines) + "\n"


def header_text():
    lines = ["// Ids, sizes and cell layouts of the skin bitmaps, written by skin_images.py: do not edit.",
             "#pragma once", "", "typedef struct SkinImageInfo {",
             "    int id; const char* name; int cellWidth, cellHeight, columns, rows;",
             "} SkinImageInfo;", "", "static const SkinImageInfo kSkinImages[] = {"]
    for iid, name, cw, ch, cols, rows, _ in IMAGES:
        lines.append('    {%d, "%s", %d, %d, %d, %d},' % (iid, name, cw, ch, cols, rows))
    lines += ["};", "", "#define SKIN_IMAGE_COUNT %d" % len(IMAGES), ""]
    return "\n".join(lines)


def write_if_changed(path, data):
    if isinstance(data, str):
        data = data.encode("ascii")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    tmp = "%s.%d.tmp" % (path, os.getpid())   # several builds may share the contact sheet
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


# ---------------------------------------------------------------------------------------
# The contact sheet: every image at twice its size with its id, and a few of them put
# together the way the windows use them.
# ---------------------------------------------------------------------------------------

FONT = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111", "A": "010101111101101", "B": "110101110101110",
    "C": "011100100100011", "D": "110101101101110", "E": "111100110100111", "F": "111100110100100",
    "G": "011100101101011", "H": "101101111101101", "I": "111010010010111", "J": "001001001101010",
    "K": "101101110101101", "L": "100100100100111", "M": "101111111101101", "N": "110101101101101",
    "O": "010101101101010", "P": "110101110100100", "Q": "010101101110011", "R": "110101110101101",
    "S": "011100010001110", "T": "111010010010010", "U": "101101101101111", "V": "101101101101010",
    "W": "101101111111101", "X": "101101010101101", "Y": "101101010010010", "Z": "111001010100111",
    "-": "000000111000000", ".": "000000000000010", "/": "001001010100100", "(": "010100100100010",
    ")": "010001001001010", ":": "000010000010000", "+": "000010111010000", " ": "000000000000000",
    "_": "000000000000111", ",": "000000000010100",
}


def draw_text(img, x, y, text, colour, k=1):
    for ch in text.upper():
        bits = FONT.get(ch, FONT[" "])
        for i, b in enumerate(bits):
            if b == "1":
                img.fill(x + (i % 3) * k, y + (i // 3) * k, x + (i % 3) * k + k, y + (i // 3) * k + k, colour)
        x += 4 * k
    return x


def nine_slice(dst, src, dx, dy, dw, dh, left, top, right, bottom, sx=0, sy=0, sw=None, sh=None):
    """Framed draw as the image kit does it: corners kept, edges and middle stretched."""
    sw = src.w if sw is None else sw
    sh = src.h if sh is None else sh
    xs_src = [0, left, sw - right, sw]
    ys_src = [0, top, sh - bottom, sh]
    xs_dst = [0, left, dw - right, dw]
    ys_dst = [0, top, dh - bottom, dh]
    for j in range(3):
        for i in range(3):
            a0, a1, b0, b1 = xs_dst[i], xs_dst[i + 1], ys_dst[j], ys_dst[j + 1]
            s0, s1, t0, t1 = xs_src[i], xs_src[i + 1], ys_src[j], ys_src[j + 1]
            if a1 <= a0 or b1 <= b0 or s1 <= s0 or t1 <= t0:
                continue
            for y in range(b0, b1):
                sy_ = t0 + (y - b0) * (t1 - t0) // (b1 - b0)
                for x in range(a0, a1):
                    sx_ = s0 + (x - a0) * (s1 - s0) // (a1 - a0)
                    dst.set(dx + x, dy + y, src.get(sx + sx_, sy + sy_))


def masked_blit(dst, src, dx, dy, sx, sy, w, h, mask):
    for y in range(h):
        for x in range(w):
            c = src.get(sx + x, sy + y)
            if c != mask:
                dst.set(dx + x, dy + y, c)


def mock_window(images):
    """A small sheet-like window put together from the frame, page and list images."""
    W, H = 380, 380
    win = Image(W, H)
    nine_slice(win, images[2061], 0, 0, W, H, 50, 50, 50, 50)
    win.blit(images[206], 0, 0, 28, 0, 28, 24)                     # active caption logo
    strip_left = W - 3 - 51
    for b, col in enumerate((0, 2, 1)):                              # minimise normal, maximise hot, close pressed
        win.blit(images[2062], strip_left + b * 17, 4, col * 51 + b * 17, 0, 17, 16)
    win.blit(images[2063], W - 10, H - 10)
    draw_text(win, 34, 10, "(00:01:05:12) HOLIDAY.RSP", GLYPH)
    # client: 3, 24 .. W-3, H-10
    cl, ct, cr, cb = 3, 24, W - 3, H - 10
    nine_slice(win, images[103], cl, ct, cr - cl, cb - ct, 6, 6, 6, 14)
    # tabs
    for i in range(4):
        col = 1 if i == 0 else (2 if i == 2 else (3 if i == 3 else 0))
        nine_slice(win, images[3007], cl + 8 + i * 62, ct + 8, 61, 22, 4, 4, 4, 4, sx=col * 48, sw=48)
        win.blit(images[3006], cl + 14 + i * 62, ct + 11, i * 16, 0, 16, 16)
        draw_text(win, cl + 34 + i * 62, ct + 17, ["DISC", "VIDEO", "AUDIO", "OUTPUT"][i],
                  GLYPH_DIM if i == 3 else GLYPH)
    page_top = ct + 30
    # separators
    nine_slice(win, images[105], cl + 10, page_top + 44, 200, 2, 0, 0, 0, 0)
    nine_slice(win, images[104], cl + 220, page_top + 8, 2, 70, 0, 0, 0, 0)
    # labels, check, radio, field, drop-down
    draw_text(win, cl + 12, page_top + 10, "STREAM MODE", (200, 200, 200))
    nine_slice(win, images[3003], cl + 12, page_top + 20, 150, 20, 2, 2, 2, 2, sx=0, sw=16)
    draw_text(win, cl + 18, page_top + 27, "DVD MPEG-2", (20, 30, 40))
    win.blit(images[3002], cl + 146, page_top + 20, 0, 0, 16, 20)
    nine_slice(win, images[3003], cl + 168, page_top + 20, 40, 20, 2, 2, 2, 2, sx=16, sw=16)
    win.blit(images[102], cl + 12, page_top + 52, 0, 13, 13, 13)
    draw_text(win, cl + 30, page_top + 56, "FORCE RE-ENCODE", (200, 200, 200))
    win.blit(images[3001], cl + 12, page_top + 70, 0, 13, 13, 13)
    draw_text(win, cl + 30, page_top + 74, "CONSTANT RATE", (200, 200, 200))
    win.blit(images[3001], cl + 110, page_top + 70, 2 * 13, 0, 13, 13)
    draw_text(win, cl + 128, page_top + 74, "VARIABLE", (200, 200, 200))
    win.blit(images[129], cl + 190, page_top + 52, 0, 20, 20, 20)
    # toggles and buttons
    for i, col in enumerate((0, 2)):
        nine_slice(win, images[207], cl + 232 + i * 58, page_top + 10, 54, 20, 4, 4, 4, 4,
                   sx=col * 54, sy=20 * i, sw=54, sh=20)
        draw_text(win, cl + 240 + i * 58, page_top + 17, ["LAYER II", "AC-3"][i], GLYPH)
    for i, col in enumerate((0, 2, 1, 3)):
        nine_slice(win, images[127], cl + 232 + (i % 2) * 58, page_top + 38 + (i // 2) * 28, 54, 24, 6, 6, 6, 6,
                   sx=col * 54, sw=54)
        draw_text(win, cl + 244 + (i % 2) * 58, page_top + 47 + (i // 2) * 28, ["APPLY", "HOT", "PRESS", "OFF"][i],
                  GLYPH_DIM if col == 3 else GLYPH)
    # progress
    nine_slice(win, images[3004], cl + 12, page_top + 92, 200, 14, 2, 2, 2, 2, sh=14)
    nine_slice(win, images[3004], cl + 12, page_top + 92, 120, 14, 2, 2, 2, 2, sy=14, sh=14)
    draw_text(win, cl + 100, page_top + 97, "60 %", WHITE)
    # groove between pages and list
    nine_slice(win, images[107], cl + 4, page_top + 114, cr - cl - 8, 8, 2, 5, 2, 5)
    # the list: toolbar, header, rows, bars, corner
    ly = page_top + 126
    for i in range(12):
        strip = images[109] if i == 4 else (images[3018] if i in (10, 11) else images[108])
        masked_blit(win, strip, cl + 60 + i * 23, ly, i * 16, 0, 16, 15, BACK)
    lt = ly + 20
    lx0, lx1, lb = cl + 6, cr - 6, cb - 16
    win.fill(lx0, lt, lx1, lb, BACK)
    win.hline(lx0, lx1, lt, OUTLINE)
    widths = [150, 120]
    x = lx0 + 1
    for i in range(3):
        w = widths[i] if i < 2 else (lx1 - 1 - x)
        nine_slice(win, images[3016], x, lt + 1, w, 18, 3, 3, 3, 3, sx=(2 if i == 1 else 0) * 40, sw=40)
        if i < 2:
            draw_text(win, x + 6, lt + 7, ["TITLE", "OUTPUT FILE"][i], GLYPH)
        x += w
    rows = [("HOLIDAY", "D:/DVD/HOLIDAY.MPG", 1, 1), ("BIRTHDAY", "D:/DVD/BIRTHDAY.MPG", 0, 0),
            ("GARDEN", "D:/DVD/GARDEN.MPG", 2, 1)]
    for i, (name, path, image, checked) in enumerate(rows):
        y = lt + 20 + i * 20
        if i == 0:
            win.fill(lx0 + 1, y, lx1 - 19, y + 20, (109, 113, 138))
        win.hline(lx0 + 1, lx1 - 19, y + 19, mix(BACK, DEEP, 0.6))
        masked_blit(win, images[111], lx0 + 1, y, checked * 20, 0, 20, 20, WHITE)
        masked_blit(win, images[110], lx0 + 21, y, image * 16, 0, 16, 20, WHITE)
        draw_text(win, lx0 + 40, y + 8, name, WHITE if i == 0 else GLYPH)
        draw_text(win, lx0 + 153, y + 8, path, WHITE if i == 0 else GLYPH)
    # vertical bar below the header, horizontal bar at the bottom, corner between them
    vb_top, vb_bot = lt + 20, lb - 18
    bar_v = images[3012]
    nine_slice(win, bar_v, lx1 - 18, vb_top, 18, vb_bot - vb_top, 0, 18, 0, 0, sx=0, sy=0, sw=18, sh=36)
    nine_slice(win, bar_v, lx1 - 18, vb_top + 18, 18, vb_bot - vb_top - 36, 0, 0, 0, 0, sx=0, sy=68, sw=18, sh=16)
    win.blit(bar_v, lx1 - 18, vb_bot - 18, 0, 18, 18, 18)
    nine_slice(win, bar_v, lx1 - 18, vb_top + 18, 18, 30, 0, 6, 0, 6, sx=18, sy=36, sw=18, sh=32)
    bar_h = images[3011]
    win.blit(bar_h, lx0 + 1, lb - 18, 0, 0, 18, 18)
    nine_slice(win, bar_h, lx0 + 19, lb - 18, lx1 - 18 - 18 - lx0 - 19, 18, 0, 0, 0, 0, sx=68, sy=0, sw=16, sh=18)
    win.blit(bar_h, lx1 - 36, lb - 18, 18, 0, 18, 18)
    nine_slice(win, bar_h, lx0 + 60, lb - 18, 90, 18, 6, 0, 6, 0, sx=36, sy=36, sw=32, sh=18)
    nine_slice(win, images[1086], lx1 - 18, lb - 18, 18, 18, 0, 0, 0, 0)
    # the fold button in the bottom margin (the command buttons stay hidden)
    win.blit(images[114], cl + 130, cb - 14 + 2, 0, 10, 109, 10)
    return win


def contact_sheet(images):
    margin, k = 10, 2
    label_h = 14
    entries = [(iid, name) for iid, name, *_ in IMAGES]
    boxes = []
    x, y, row_h, width = margin, margin + 18, 0, 980
    for iid, name in entries:
        img = images[iid]
        w = max(img.w * k, len("%d %s" % (iid, name)) * 4 + 2)
        h = img.h * k + label_h
        if x + w > width - margin:
            x, y, row_h = margin, y + row_h + margin, 0
        boxes.append((iid, name, x, y))
        x += w + margin + 6
        row_h = max(row_h, h)
    mock = mock_window(images)
    sheet_h = y + row_h + margin * 2 + mock.h * k + 20
    sheet = Image(width, sheet_h, (28, 36, 44))
    draw_text(sheet, margin, margin, "SKIN IMAGES OF THE LANGUAGE MODULE, TWICE THEIR SIZE", GLYPH, 2)
    for iid, name, bx, by in boxes:
        img = images[iid]
        draw_text(sheet, bx, by, "%d %s" % (iid, name.replace("_", " ")), (170, 184, 198))
        sheet.blit(img.scaled(k), bx, by + label_h - 6)
    my = y + row_h + margin
    draw_text(sheet, margin, my, "PUT TOGETHER AS THE WINDOWS USE THEM", GLYPH, 2)
    sheet.blit(mock.scaled(k), margin, my + 16)
    return sheet


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", help="folder for the bitmaps and the .rc fragment")
    ap.add_argument("--sheet", help="contact sheet PNG to write")
    ap.add_argument("--header", help="C header with the table to write")
    ap.add_argument("--list", action="store_true", help="print the names of the files written")
    args = ap.parse_args(argv)
    if args.list:
        for iid, name, *_ in IMAGES:
            print(file_name(iid, name))
        print("skin_images.rc")
        return 0
    if not args.out:
        ap.error("--out is needed")
    images = build_all()
    check(images)
    os.makedirs(args.out, exist_ok=True)
    for iid, name, *_ in IMAGES:
        write_if_changed(os.path.join(args.out, file_name(iid, name)), bmp_bytes(images[iid]))
    write_if_changed(os.path.join(args.out, "skin_images.rc"), rc_text(os.path.abspath(args.out)))
    if args.header:
        write_if_changed(args.header, header_text())
    if args.sheet:
        os.makedirs(os.path.dirname(os.path.abspath(args.sheet)), exist_ok=True)
        write_if_changed(args.sheet, png_bytes(contact_sheet(images)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
