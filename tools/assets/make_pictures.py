#!/usr/bin/python3
"""Draws every picture the game loads into Resources/.

One style throughout: a black field, thin rounded strokes in the accent colour
(0, 255, 145) on black or dark grey, soft neon glow, drawn at 4x and shrunk.
Sizes are the game's design units (the field is 640 x 1136), so a 240 x 240
button is 240 x 240 pixels.

Usage: make_pictures.py [NAME-FILTER]  (draws only the paths containing it)
"""

import math
import os
import sys

from PIL import ImageChops

from paint import (ACCENT, BLACK, DIM, GREY, PANEL, ROOT, WHITE, Art, mix, rgba)

OUT = os.path.join(ROOT, "Resources")

PICTURES = {}


def picture(path):
    """Registers a function that draws the picture at `path` (relative to
    Resources/) and returns its Art."""
    def register(fn):
        PICTURES[path] = fn
        return fn
    return register


def pictures(pattern, values):
    """Registers one picture per value: `pattern` % value, drawn by fn(value)."""
    def register(fn):
        for v in values:
            PICTURES[pattern % v] = (lambda v=v: fn(v))
        return fn
    return register


# --- shared pieces ------------------------------------------------------------

def neon_outline(art, box, radius, color=ACCENT, width=3, glow=6, fill=None):
    """A rounded rectangle outline with a soft glow, optionally filled."""
    if fill is not None:
        art.rounded_rect(box, radius, fill=fill)
    art.glow(lambda a: a.rounded_rect(box, radius, outline=rgba(color), width=width), glow, 0.8)


def neon_text(art, x, y, text, face, size, color=ACCENT, glow=8, strength=1.0, tracking=0.0,
              anchor="mm"):
    """Text with a halo of its own colour."""
    art.glow(lambda a: a.text(x, y, text, face, size, rgba(color), anchor, tracking), glow, strength)


def round_button(size, draw_icon, color=ACCENT, fill=PANEL, ring=3):
    """A circular button: dark disc, glowing ring, and an icon drawn by
    draw_icon(art, centre, radius) in the ring's colour."""
    art = Art(size, size)
    c = size / 2
    r = c - 6
    art.circle(c, c, r, fill=rgba(fill, 235))
    art.glow(lambda a: a.ring(c, c, r - ring, ring, rgba(color)), 4, 0.9)
    icon = art.layer()
    draw_icon(icon, c, r)
    art.paste(icon, blur=3, opacity=0.7)
    art.paste(icon)
    return art


BALL_COLOURS = {
    # type + 1: (centre highlight, body, rim)
    1: ((255, 255, 255), (120, 235, 255), (210, 250, 255)),  # Player: white into cyan
    2: ((255, 235, 190), (255, 140, 30), (255, 200, 120)),   # Hit: orange, falling
    3: ((255, 200, 235), (240, 30, 140), (255, 120, 200)),   # Enemy: vivid magenta
}


def ball(art, cx, cy, r, kind, alpha=255):
    """A ball of the given kind (1 Player, 2 Hit, 3 Enemy) filling radius r."""
    centre, body, rim = BALL_COLOURS[kind]
    disc = art.layer()
    disc.radial_disc(cx, cy, r, centre, body, focus=(-0.35, -0.4))
    disc.ring(cx, cy, r - r * 0.06, r * 0.06, rgba(rim))
    shine = art.layer()
    shine.circle(cx - r * 0.38, cy - r * 0.42, r * 0.2, fill=rgba(WHITE, 150))
    disc.paste(shine, blur=r * 0.08)
    art.paste(disc, opacity=alpha / 255)


# --- balls, countdown, field ------------------------------------------------

# The palette for colour-blind players: hit and untouched balls differ by far
# more than hue. A hit ball is pale (CIELAB L* about 90) inside a bold dark
# outline; an untouched ball is deep blue (L* about 30) dotted with light spots.
def clear_ball(art, cx, cy, r, kind):
    """A ball of the colour-blind palette (2 Hit, 3 Enemy) filling radius r."""
    disc = art.layer()
    if kind == 2:
        disc.radial_disc(cx, cy, r, (255, 255, 245), (255, 236, 170), focus=(-0.35, -0.4))
        disc.ring(cx, cy, r - r * 0.14, r * 0.14, rgba((40, 30, 10)))
    else:
        disc.radial_disc(cx, cy, r, (70, 90, 190), (25, 40, 120), focus=(-0.35, -0.4))
        for row in range(-2, 3):
            for col in range(-2, 3):
                x, y = cx + (col + (row % 2) * 0.5) * r * 0.36, cy + row * r * 0.34
                if math.hypot(x - cx, y - cy) < r * 0.72:
                    disc.circle(x, y, r * 0.06, fill=rgba((190, 205, 255)))
        disc.ring(cx, cy, r - r * 0.06, r * 0.06, rgba((150, 170, 255)))
    art.paste(disc)


@pictures("game/ball/ball%d_2.png", (2, 3))
def clear_ball_picture(kind):
    art = Art(160, 160)
    clear_ball(art, 80, 80, 80, kind)
    return art


@pictures("game/ball/ball%d_1.png", (1, 2, 3))
def ball_picture(kind):
    art = Art(160, 160)
    ball(art, 80, 80, 80, kind)
    return art


@pictures("game/%d.png", (1, 2, 3))
def countdown_digit(digit):
    art = Art(200, 240)
    neon_text(art, 100, 120, str(digit), "thin", 250, glow=14, strength=2.0)
    return art


@picture("game/wall.png")
def wall():
    # Both walls use this picture (left at x -200..0, right at 640..840), so
    # both long edges carry the accent line; the outer one stays off screen.
    art = Art(200, 1136)
    art.rect((0, 0, 200, 1136), rgba((10, 12, 11)))
    for x in (0, 196):
        art.rect((x, 0, x + 4, 1136), rgba(ACCENT, 60))
    art.rect((1, 0, 3, 1136), rgba(ACCENT))
    art.rect((197, 0, 199, 1136), rgba(ACCENT))
    return art


@picture("game/game_line.png")
def aim_line():
    art = Art(8, 1136)
    for y in range(0, 1136, 28):
        art.rounded_rect((1, y + 2, 7, y + 20), 3, fill=rgba(ACCENT, 60))
        art.rounded_rect((3, y + 2, 5, y + 20), 1, fill=rgba(ACCENT, 200))
    return art


def try_bar(enabled):
    art = Art(640, 60)
    if enabled:
        art.vertical_gradient((0, 0, 640, 60), rgba(ACCENT, 40), rgba(ACCENT, 110))
        art.rect((0, 0, 640, 2), rgba(ACCENT))
        neon_text(art, 320, 31, "TAP HERE TO RESTART", "regular", 26, color=WHITE, glow=5,
                  tracking=5)
        for x in (110, 530):
            restart_arrow(art, x, 31, 13, rgba(WHITE))
    else:
        art.rect((0, 0, 640, 60), rgba((14, 16, 15), 230))
        art.rect((0, 0, 640, 2), rgba(DIM))
        art.text(320, 31, "RESTART", "light", 24, rgba(DIM), tracking=6)
    return art


@picture("game/btn_try.png")
def try_bar_on():
    return try_bar(True)


@picture("game/btn_try_off.png")
def try_bar_off():
    return try_bar(False)


def restart_arrow(art, cx, cy, r, color, width=None):
    """A circular arrow (restart / retry): an open ring turning clockwise with
    its head at the gap."""
    width = width or max(2.0, r * 0.22)
    start, end = -40, 250
    art.arc(cx, cy, r, start, end, color, width)
    a = math.radians(end)
    px, py = cx + r * math.cos(a), cy + r * math.sin(a)
    along = (-math.sin(a), math.cos(a))  # clockwise on screen
    out = (math.cos(a), math.sin(a))
    h = width * 2.2
    art.polygon([(px + along[0] * h * 1.1, py + along[1] * h * 1.1),
                 (px + out[0] * h * 0.9, py + out[1] * h * 0.9),
                 (px - out[0] * h * 0.9, py - out[1] * h * 0.9)], color)


@picture("game/btn_stop.png")
def stop_button():
    def icon(a, c, r):
        for dx in (-0.22, 0.22):
            a.line([(c + dx * r, c - 0.34 * r), (c + dx * r, c + 0.34 * r)], rgba(ACCENT), r * 0.13)
    return round_button(80, icon)


@picture("game/btn_play.png")
def play_button():
    def icon(a, c, r):
        pts = [(c - 0.25 * r, c - 0.38 * r), (c + 0.42 * r, c), (c - 0.25 * r, c + 0.38 * r)]
        a.line(pts + [pts[0]], rgba(ACCENT), r * 0.09)
    return round_button(100, icon)


@picture("common/btn_home.png")
def home_button():
    def icon(a, c, r):
        s = r * 0.42
        roof = [(c - s * 1.1, c - s * 0.05), (c, c - s * 1.05), (c + s * 1.1, c - s * 0.05)]
        a.line(roof, rgba(ACCENT), r * 0.09)
        body = [(c - s * 0.75, c - s * 0.3), (c - s * 0.75, c + s * 0.85),
                (c + s * 0.75, c + s * 0.85), (c + s * 0.75, c - s * 0.3)]
        a.line(body, rgba(ACCENT), r * 0.09)
        a.line([(c - s * 0.2, c + s * 0.85), (c - s * 0.2, c + s * 0.3), (c + s * 0.2, c + s * 0.3),
                (c + s * 0.2, c + s * 0.85)], rgba(ACCENT), r * 0.07)
    return round_button(100, icon)



# --- ball-size choice, energy gauge ---------------------------------------------

@picture("plus/select/flame.png")
def select_frame():
    # Behind the three size buttons (centred 20 above the window centre; the
    # title "SELECT_BALL" sits just above its top edge).
    art = Art(560, 600)
    neon_outline(art, (4, 4, 556, 596), 28, width=2, glow=8, fill=rgba(PANEL, 235))
    for y in (40, 560):
        art.line([(200, y), (360, y)], rgba(ACCENT, 90), 2)
    return art


SIZE_BALL_DIAMETERS = {1: 40, 2: 60, 3: 80}


def size_button(index, enabled):
    """A ball-size button: the ball at its real size on the left; the game
    writes the "NEED_POINT" caption in the middle and the price at x 340."""
    art = Art(400, 100)
    color = ACCENT if enabled else GREY
    fill = rgba(PANEL, 240) if enabled else rgba((14, 15, 15), 240)
    art.rounded_rect((3, 3, 397, 97), 20, fill=fill)
    if enabled:
        art.glow(lambda a: a.rounded_rect((3, 3, 397, 97), 20, outline=rgba(color), width=2.5), 5)
    else:
        art.rounded_rect((3, 3, 397, 97), 20, outline=rgba(DIM), width=2)
    r = SIZE_BALL_DIAMETERS[index] / 2
    if enabled:
        ball(art, 62, 50, r, 1)
    else:
        art.circle(62, 50, r, fill=rgba((40, 42, 41)), outline=rgba(DIM), width=2)
    return art


@pictures("plus/select/btn_%d.png", (1, 2, 3))
def size_button_on(index):
    return size_button(index, True)


@pictures("plus/select/btn_%d_off.png", (1, 2, 3))
def size_button_off(index):
    return size_button(index, False)


@picture("plus/select/btn_back.png")
def back_button():
    def icon(a, c, r):
        s = r * 0.34
        a.line([(c + s * 0.35, c - s), (c - s * 0.65, c), (c + s * 0.35, c + s)], rgba(ACCENT),
               r * 0.11)
    return round_button(80, icon)


@picture("plus/select/btn_close.png")
def close_button():
    art = Art(40, 40)
    art.circle(20, 20, 18, fill=rgba(BLACK, 230))
    art.ring(20, 20, 16.5, 2, rgba(ACCENT))
    for dx in (-1, 1):
        art.line([(20 - 6 * dx, 14), (20 + 6 * dx, 26)], rgba(ACCENT), 2.2)
    return art


def share_icon(art, cx, cy, r, color):
    """Three linked dots: the usual sign for sharing."""
    pts = [(cx + r * 0.55, cy - r * 0.7), (cx - r * 0.6, cy), (cx + r * 0.55, cy + r * 0.7)]
    art.line([pts[0], pts[1], pts[2]], color, r * 0.14)
    for x, y in pts:
        art.circle(x, y, r * 0.3, fill=color)


def share_button(pressed):
    art = Art(300, 90)
    box = (4, 4, 296, 86)
    if pressed:
        art.glow(lambda a: a.rounded_rect(box, 41, fill=rgba(ACCENT)), 6)
        ink = rgba(BLACK)
    else:
        art.rounded_rect(box, 41, fill=rgba(PANEL, 240))
        art.glow(lambda a: a.rounded_rect(box, 41, outline=rgba(ACCENT), width=3), 6)
        ink = rgba(ACCENT)
    share_icon(art, 82, 45, 20, ink)
    art.text(175, 46, "SHARE", "regular", 32, ink, tracking=4)
    return art


@picture("plus/select/btn_get_on.png")
def share_button_on():
    return share_button(False)


@picture("plus/select/btn_get_off.png")
def share_button_off():
    return share_button(True)


GAUGE_BOX = (2, 2, 298, 22)


@picture("plus/select/gauge_none.png")
def gauge_frame():
    art = Art(300, 24)
    art.rounded_rect(GAUGE_BOX, 10, fill=rgba((22, 26, 24), 240), outline=rgba(DIM), width=1.5)
    return art


@picture("plus/select/gauge.png")
def gauge_bar():
    # Same size as the frame: the game scales it from its left end by points / 100.
    art = Art(300, 24)
    art.rounded_rect((5, 5, 295, 19), 7, fill=rgba(ACCENT))
    art.rounded_rect((7, 6, 293, 10), 2, fill=rgba(WHITE, 90))
    return art


# --- result overlay, share panel ------------------------------------------------

@picture("result/btn_next.png")
def next_button_round():
    art = Art(240, 240)
    art.circle(120, 120, 112, fill=rgba(PANEL, 240))
    art.glow(lambda a: a.ring(120, 120, 108, 3, rgba(ACCENT)), 8, 1.2)
    neon_text(art, 120, 150, "NEXT", "light", 40, tracking=6, glow=5)
    art.glow(lambda a: a.line([(102, 60), (132, 88), (102, 116)], rgba(ACCENT), 5), 5)
    return art


@picture("result/btn_retry.png")
def retry_button_round():
    art = Art(240, 240)
    art.circle(120, 120, 112, fill=rgba(PANEL, 240))
    art.glow(lambda a: a.ring(120, 120, 108, 3, rgba(ACCENT)), 8, 1.2)
    neon_text(art, 120, 156, "RETRY", "light", 38, tracking=6, glow=5)
    art.glow(lambda a: restart_arrow(a, 120, 92, 30, rgba(ACCENT), 5), 5)
    return art


@picture("result/btn_next2.png")
def next_button_wide():
    art = Art(440, 100)
    box = (4, 4, 436, 96)
    art.rounded_rect(box, 46, fill=rgba(PANEL, 240))
    art.glow(lambda a: a.rounded_rect(box, 46, outline=rgba(ACCENT), width=3), 8, 1.2)
    neon_text(art, 200, 51, "NEXT STAGE", "light", 40, tracking=5, glow=5)
    art.glow(lambda a: a.line([(368, 34), (384, 50), (368, 66)], rgba(ACCENT), 4), 4)
    return art


CLEAR_WORD = "CLEAR!"
CLEAR_BASELINE = 58  # centre line of the letters, so they stay in the top of the frame


def clear_word(art, color=WHITE):
    art.text(250, CLEAR_BASELINE, CLEAR_WORD, "light", 104, rgba(color), tracking=10)


@pictures("result/%d.png", (1, 2, 3, 4, 5))
def clear_frame(step):
    """Frames 1 to 5 of the clear animation: the word is wiped in from the
    left behind a bright scan line; frame 5 is the whole word."""
    art = Art(500, 160)
    width = art.text_width(CLEAR_WORD, "light", 104, 10)
    left = 250 - width / 2
    edge = left + width * step / 5 + (6 if step == 5 else 0)
    word = art.layer()
    clear_word(word)
    mask = art.layer()
    mask.rect((0, 0, edge, 160), rgba(WHITE))
    word.image.putalpha(ImageChops.multiply(word.image.getchannel("A"), mask.image.getchannel("A")))
    halo = word.copy()
    halo.tint(ACCENT)
    art.paste(halo, blur=10)
    art.paste(word)
    if step < 5:
        art.glow(lambda a: a.rect((edge - 1.5, 4, edge + 1.5, 112), rgba(ACCENT)), 6, 1.5)
    return art


@picture("result/6.png")
def clear_halo():
    """The halo that fades in behind the finished word."""
    art = Art(500, 160)
    word = art.layer()
    clear_word(word, ACCENT)
    art.paste(word, blur=14, opacity=1.0)
    art.paste(word, blur=5, opacity=1.0)
    art.paste(word, blur=2, opacity=0.8)
    return art


@picture("result/w_flame.png")
def share_frame():
    """The share panel's frame. The game draws it above the 280 x 280 field
    picture, so the window in its middle is transparent."""
    art = Art(400, 430)
    cx, cy = 200, 215
    panel = art.layer()
    panel.rounded_rect((4, 4, 396, 426), 26, fill=rgba(PANEL, 235))
    hole = art.layer()
    hole.rect((cx - 140, cy - 140, cx + 140, cy + 140), rgba(WHITE))
    panel.image.putalpha(ImageChops.subtract(panel.image.getchannel("A"), hole.image.getchannel("A")))
    art.paste(panel)
    neon_outline(art, (4, 4, 396, 426), 26, width=2, glow=6)
    art.rounded_rect((cx - 142, cy - 142, cx + 142, cy + 142), 3, outline=rgba(ACCENT, 200), width=2)
    return art


# --- stage grid ----------------------------------------------------------------

TILE = 110
TILE_BOX = (3, 3, TILE - 3, TILE - 3)


@picture("stage/stagebg_off.png")
def open_tile():
    # The game writes the stage number in the middle.
    art = Art(TILE, TILE)
    art.rounded_rect(TILE_BOX, 18, fill=rgba((18, 22, 20), 245), outline=rgba(ACCENT, 150),
                     width=2)
    return art


@picture("stage/stagebg.png")
def clear_mark():
    # Drawn over a cleared tile, number included: a translucent fill that
    # leaves the number readable, a bright edge and a check in the corner.
    art = Art(TILE, TILE)
    art.rounded_rect(TILE_BOX, 18, fill=rgba(ACCENT, 56))
    art.glow(lambda a: a.rounded_rect(TILE_BOX, 18, outline=rgba(ACCENT), width=3), 4)
    art.circle(88, 22, 13, fill=rgba(ACCENT))
    art.line([(82, 22), (87, 27), (95, 17)], rgba(BLACK), 2.6)
    return art


@picture("stage/flame.png")
def selection_frame():
    art = Art(136, 136)
    art.glow(lambda a: a.rounded_rect((8, 8, 128, 128), 24, outline=rgba(mix(ACCENT, WHITE, 0.5)),
                                      width=4), 8, 2.0)
    return art


@picture("stage/addition_cover.png")
def addition_cover():
    # Below the last row of additional stages. The game centres the
    # "OPEN_SUNDAY" caption on the top edge, so the top stays empty; below it
    # wait the outlines of stages still to come.
    art = Art(600, 200)
    for i, x in enumerate((114, 238, 362, 486)):
        alpha = 110 - i * 22
        box = (x - 50, 62, x + 50, 162)
        dashed_rounded_square(art, box, 16, rgba(ACCENT, alpha))
        art.line([(x - 12, 112), (x + 12, 112)], rgba(ACCENT, alpha), 2)
        art.line([(x, 100), (x, 124)], rgba(ACCENT, alpha), 2)
    return art


def dashed_rounded_square(art, box, radius, color, dash=12, gap=9, width=2):
    """A rounded square outline drawn in dashes along its perimeter."""
    x0, y0, x1, y1 = box
    path = _rounded_path(x0, y0, x1, y1, radius)
    total = sum(math.dist(path[i], path[i + 1]) for i in range(len(path) - 1))
    pos, on = 0.0, True
    while pos < total:
        length = dash if on else gap
        if on:
            art.line(_subpath(path, pos, min(total, pos + length)), color, width)
        pos += length
        on = not on


def _rounded_path(x0, y0, x1, y1, r, steps=8):
    pts = []
    corners = [(x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)]
    for cx, cy, a0 in corners:
        for k in range(steps + 1):
            a = math.radians(a0 + 90 * k / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    pts.append(pts[0])
    return pts


def _subpath(path, start, end):
    """The part of a polyline between two distances along it."""
    out, walked = [], 0.0
    for a, b in zip(path, path[1:]):
        seg = math.dist(a, b)
        if walked + seg >= start and walked <= end:
            t0 = max(0.0, (start - walked) / seg)
            t1 = min(1.0, (end - walked) / seg)
            p0 = (a[0] + (b[0] - a[0]) * t0, a[1] + (b[1] - a[1]) * t0)
            p1 = (a[0] + (b[0] - a[0]) * t1, a[1] + (b[1] - a[1]) * t1)
            if not out:
                out.append(p0)
            out.append(p1)
        walked += seg
    return out or [path[0], path[0]]


@picture("plus/stage/title.png")
def stage_title():
    art = Art(400, 56)
    neon_text(art, 200, 29, "STAGE SELECT", "light", 36, tracking=8, glow=6)
    return art


def speaker(art, c, color):
    s = 10
    art.polygon([(c - 2.2 * s, c - 0.8 * s), (c - 1.2 * s, c - 0.8 * s), (c + 0.1 * s, c - 2.0 * s),
                 (c + 0.1 * s, c + 2.0 * s), (c - 1.2 * s, c + 0.8 * s), (c - 2.2 * s, c + 0.8 * s)],
                color)


@picture("plus/stage/sound_on.png")
def sound_on():
    art = Art(70, 70)
    art.circle(35, 35, 32, fill=rgba(PANEL, 235))
    art.glow(lambda a: a.ring(35, 35, 30, 2.5, rgba(ACCENT)), 3)
    speaker(art, 33, rgba(ACCENT))
    for r in (8, 15):
        art.arc(35, 35, r, -45, 45, rgba(ACCENT), 2.4)
    return art


@picture("common/btn_settings.png")
def settings_button():
    """The menu's gear (70 x 70, the sound switch's twin on the other side)."""
    art = Art(70, 70)
    art.circle(35, 35, 32, fill=rgba(PANEL, 235))
    art.glow(lambda a: a.ring(35, 35, 30, 2.5, rgba(ACCENT)), 3)
    teeth = []
    for i in range(16):
        a = math.radians(i * 22.5 - 11.25 / 2)
        r = 19 if i % 2 == 0 else 14
        for da in (0, 11.25):
            b = a + math.radians(da)
            teeth.append((35 + r * math.cos(b), 35 + r * math.sin(b)))
    art.line(teeth + [teeth[0]], rgba(ACCENT), 2.4)
    art.ring(35, 35, 6, 2.4, rgba(ACCENT))
    return art


@picture("plus/stage/sound_off.png")
def sound_off():
    art = Art(70, 70)
    art.circle(35, 35, 32, fill=rgba(PANEL, 235))
    art.ring(35, 35, 30, 2.5, rgba(GREY))
    speaker(art, 33, rgba(GREY))
    for d in (-1, 1):
        art.line([(40, 35 - 6 * d), (52, 35 + 6 * d)], rgba(GREY), 2.4)
    return art


# --- alert and loading overlays -------------------------------------------------

@pictures("common/%d.png", (1, 2, 3, 4))
def spinner(frame):
    # A bright arc with a fading tail, a quarter turn further in each frame.
    art = Art(100, 100)
    art.ring(50, 50, 34, 5, rgba(ACCENT, 40))
    head = -90 + 90 * (frame - 1)
    arc = art.layer()
    for k in range(24):
        t = k / 24
        arc.arc(50, 50, 34, head - 150 + 150 * t, head - 150 + 150 * (t + 1 / 24) + 1,
                rgba(ACCENT, int(255 * t ** 1.5)), 5)
    art.paste(arc, blur=3)
    art.paste(arc)
    return art


@picture("common/bg_alert.png")
def alert_background():
    # The buttons fill the strip below y = 80 (from the bottom); the title and
    # message fill the rest.
    art = Art(520, 360)
    art.rounded_rect((2, 2, 518, 358), 22, fill=rgba((20, 24, 22), 250))
    art.glow(lambda a: a.rounded_rect((2, 2, 518, 358), 22, outline=rgba(ACCENT), width=2), 6)
    return art


@picture("common/bar_hori.png")
def alert_horizontal_bar():
    art = Art(520, 4)
    art.rect((4, 1, 516, 3), rgba(ACCENT, 110))
    return art


@picture("common/bar_ver.png")
def alert_vertical_bar():
    art = Art(4, 80)
    art.rect((1, 0, 3, 78), rgba(ACCENT, 110))
    return art


def alert_button(width):
    # Nearly clear, so the dialog shows through; the caption is the game's label.
    art = Art(width, 80)
    art.rounded_rect((8, 8, width - 8, 72), 16, fill=rgba(ACCENT, 22))
    return art


@picture("common/alert_btn_small.png")
def alert_button_small():
    return alert_button(260)


@picture("common/alert_btn_big.png")
def alert_button_big():
    return alert_button(520)


def black_strip(solid):
    """A 640 x 154 strip of black, opaque for `solid` pixels from the top and
    fading out below, to hide the scrolling grid behind header or footer."""
    art = Art(640, 154)
    art.rect((0, 0, 640, solid), rgba(BLACK))
    art.vertical_gradient((0, solid, 640, 154), rgba(BLACK), rgba(BLACK, 0))
    return art


@picture("common/bg_black_top2.png")
def header_strip():
    return black_strip(104)


@picture("common/bg_black_top.png")
def footer_strip():
    # Shown upside down at the bottom of the stage grid.
    return black_strip(50)


# --- title screen ------------------------------------------------------------

LOGO_SIZE = (520, 260)


def logo_word(art):
    """ "Pomu+" : thin white letters, the o a stage ball with a player ball
    dropping onto it, the + in the accent colour, and the tag line below."""
    size, baseline = 150, 178
    face = "light"
    ball_r = 38
    parts = [("P", None), ("o", "ball"), ("mu", None), ("+", "accent")]
    widths = [2 * ball_r if kind == "ball" else art.text_width(text, face, size)
              for text, kind in parts]
    gap = 8
    x = (art.width - sum(widths) - gap * (len(parts) - 1)) / 2
    for (text, kind), w in zip(parts, widths):
        if kind == "ball":
            cx = x + w / 2
            ball(art, cx, baseline - ball_r - 1, ball_r, 3)
            ball(art, cx + 6, baseline - 2 * ball_r - 40, 15, 1)
        else:
            color = ACCENT if kind == "accent" else WHITE
            art.text(x, baseline, text, face, size, rgba(color), anchor="ls")
        x += w + gap
    art.text(art.width / 2, 222, "ONE-FINGER PHYSICS PUZZLE", "light", 20, rgba(ACCENT, 220),
             tracking=6)


@picture("top/logo1.png")
def logo_top():
    art = Art(*LOGO_SIZE)
    logo_word(art)
    return art


@picture("top/logo2.png")
def logo_glow():
    # The layer under the logo that blinks on the title screen; also the logo
    # stamped into shared screenshots, so it carries the word as well.
    art = Art(*LOGO_SIZE)
    word = art.layer()
    logo_word(word)
    halo = word.copy()
    halo.tint(ACCENT)
    art.paste(halo, blur=18, opacity=1.0)
    art.paste(halo, blur=6, opacity=0.9)
    art.paste(word)
    return art


@picture("top/start.png")
def start_prompt():
    art = Art(420, 60)
    neon_text(art, 210, 31, "TAP TO START", "light", 34, tracking=10, glow=6)
    return art


STUDIO = "LUMEN WORKS"


@picture("top/splash.png")
def splash():
    # Full screen, shown anchored at the bottom-right corner.
    art = Art(640, 1136, background=rgba(BLACK))
    cx, cy = 320, 540
    art.glow(lambda a: a.ring(cx, cy, 46, 3, rgba(ACCENT)), 16, 1.5)
    art.glow(lambda a: a.circle(cx, cy, 16, fill=rgba(WHITE)), 14, 2.0)
    neon_text(art, cx, cy + 120, STUDIO, "light", 40, color=WHITE, tracking=12, glow=6, strength=0.6)
    art.text(cx, cy + 170, "presents", "light", 22, rgba(GREY), tracking=4)
    return art


@picture("plus/plus.png")
def edition_badge():
    # The top-left corner of the title screen.
    art = Art(130, 130)
    art.polygon([(0, 0), (130, 0), (0, 130)], rgba(ACCENT, 36))
    art.glow(lambda a: a.line([(130, 0), (0, 130)], rgba(ACCENT), 2), 4)
    art.glow(lambda a: (a.line([(22, 42), (62, 42)], rgba(ACCENT), 5),
                        a.line([(42, 22), (42, 62)], rgba(ACCENT), 5)), 6, 1.5)
    return art


# --- the sibling game "Pomu" -------------------------------------------------------

SIBLING = "Pomu"

AD_TEXT = {
    "us": {"banner": ("Play Pomu!", "The original one-finger ball puzzle"),
           "tag": "FREE",
           "panel": ("STAGE 31 – 50", ["Install the free game Pomu", "to unlock these stages!"])},
    "jp": {"banner": ("「Pomu」で遊ぼう！", "元祖ワンタッチ物理パズル"),
           "tag": "無料",
           "panel": ("ステージ 31〜50", ["無料ゲーム「Pomu」を", "インストールすると遊べるよ！"])},
}


def faces(lang):
    """(headline face, body face) for a language."""
    return ("regular", "light") if lang == "us" else ("cjk-bold", "cjk")


def ball_cluster(art, x, y, scale=1.0):
    """Three balls, one of each kind, stacked like a little stage."""
    for dx, dy, r, kind in ((-22, 14, 20, 3), (20, 16, 18, 2), (0, -22, 16, 1)):
        ball(art, x + dx * scale, y + dy * scale, r * scale, kind)


def sibling_banner(lang):
    """The banner on the ball-size choice; the game puts its close button at
    the top-left corner (14 in, 37 down), so that corner stays plain."""
    head, sub = AD_TEXT[lang]["banner"]
    hface, bface = faces(lang)
    art = Art(600, 150)
    box = (3, 3, 597, 147)
    art.rounded_rect(box, 20, fill=rgba((10, 30, 22), 245))
    art.glow(lambda a: a.rounded_rect(box, 20, outline=rgba(ACCENT), width=2.5), 6)
    ball_cluster(art, 100, 80, 1.3)
    art.text(172, 62, head, hface, 38 if lang == "us" else 32, rgba(WHITE), anchor="lm")
    art.text(174, 108, sub, bface, 22, rgba(ACCENT), anchor="lm")
    art.rounded_rect((504, 22, 582, 58), 18, fill=rgba(ACCENT))
    art.text(543, 41, AD_TEXT[lang]["tag"], hface, 20, rgba(BLACK))
    return art


@picture("plus/game_ad_us.png")
def sibling_banner_us():
    return sibling_banner("us")


@picture("plus/game_ad_jp.png")
def sibling_banner_jp():
    return sibling_banner("jp")


def lock(art, cx, cy, color):
    art.arc(cx, cy - 14, 16, 180, 360, color, 4)
    art.line([(cx - 16, cy - 14), (cx - 16, cy - 4)], color, 4)
    art.line([(cx + 16, cy - 14), (cx + 16, cy - 4)], color, 4)
    art.rounded_rect((cx - 26, cy - 6, cx + 26, cy + 34), 7, fill=color)


def stage_panel(lang):
    """The panel over stages 31 to 50 while the sibling game is missing. It is
    450 high, so with its bottom 21 above the grid's bottom it stays clear of
    row 26-30. The game places the "plus/stage_ad_btn.png" button on it 30 above
    its bottom edge, in the free band under the text."""
    head, lines = AD_TEXT[lang]["panel"]
    hface, bface = faces(lang)
    art = Art(600, 450)
    box = (3, 3, 597, 447)
    art.rounded_rect(box, 28, fill=rgba((6, 14, 10), 236))
    art.glow(lambda a: a.rounded_rect(box, 28, outline=rgba(ACCENT), width=2.5), 8)
    art.glow(lambda a: lock(a, 300, 62, rgba(ACCENT)), 6)
    art.text(300, 134, head, hface, 40, rgba(WHITE))
    for i, line in enumerate(lines):
        art.text(300, 186 + 38 * i, line, bface, 28, rgba(ACCENT))
    ball_cluster(art, 300, 286, 0.6)
    return art


@picture("plus/stage_ad_us.png")
def stage_panel_us():
    return stage_panel("us")


@picture("plus/stage_ad_jp.png")
def stage_panel_jp():
    return stage_panel("jp")


@picture("plus/stage_ad_btn.png")
def stage_panel_button():
    art = Art(300, 90)
    box = (4, 4, 296, 86)
    art.glow(lambda a: a.rounded_rect(box, 41, fill=rgba(ACCENT)), 8)
    art.text(150, 46, "GET " + SIBLING, "regular", 34, rgba(BLACK), tracking=3)
    return art

if __name__ == "__main__":
    only = sys.argv[1] if len(sys.argv) > 1 else ""
    for rel, draw in sorted(PICTURES.items()):
        if only in rel:
            draw().save(os.path.join(OUT, rel))
            print("drew", rel)
