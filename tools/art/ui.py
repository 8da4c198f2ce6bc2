#!/usr/bin/python3
"""Draws every picture of assets/ui, its README table and a contact sheet to look at.

    /usr/bin/python3 tools/art/ui.py OUT_DIR [--sheet SHEET.png] [--only NAME ...]

Pictures are written at twice their size on the 1280 x 800 design page (the sizes the
screens pass to their sizing rules), so they stay crisp on phones and big monitors.
Full-screen flat pictures (dimming, black) are tiny: the screens stretch them anyway.
"""
import argparse
import math
import multiprocessing
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from drawing import (AMBER, BLUE, CREAM, GOLD, GREEN, GREY, INK, NAVY, NAVY_LIGHT, ORANGE,  # noqa: E402
                     PURPLE, RED, STEEL, TEAL, WHITE, Canvas, darker, grow, intersect, lighter,
                     shrink, star_points, subtract, union)
from icons import icon_mask  # noqa: E402

TITLE = "RAIL DRIVE"
STUDIO = "RAILWRIGHT"

# --- building blocks -----------------------------------------------------------------


def raised(cv, shape_mask_fn, colour, x0, y0, x1, y1, rim=3.0, lip=3.5, gloss=True, shadow=True):
    """A glossy raised face: a soft shadow, a darker rim with a lip below, a lit face."""
    outer = shape_mask_fn(x0, y0, x1, y1)
    if shadow:
        cv.shadow(outer, 0, 2.0, 2.2, 120)
    cv.fill(outer, cv.vgrad(darker(colour, 0.25), darker(colour, 0.55), y0, y1))
    face = shape_mask_fn(x0 + rim, y0 + rim, x1 - rim, y1 - rim - lip)
    cv.fill(face, cv.vgrad(lighter(colour, 0.3), darker(colour, 0.05), y0, y1 - lip))
    if gloss:
        hy = y0 + rim + (y1 - y0 - 2 * rim - lip) * 0.48
        g = intersect(face, shape_mask_fn(x0 + rim * 1.6, y0 + rim * 1.3, x1 - rim * 1.6, hy))
        cv.fill(g, cv.vgrad(WHITE, WHITE, y0, hy, 95, 12))
    return face


def rrect_fn(cv, r):
    return lambda a, b, c, d: cv.rrect_mask(a, b, c, d, r)


def ellipse_fn(cv):
    return lambda a, b, c, d: cv.ellipse_mask(a, b, c, d)


def put_icon(cv, name, cx, cy, size, colour=WHITE, shadow_alpha=110):
    m = icon_mask(cv, name, cx - size / 2, cy - size / 2, size)
    cv.shadow(m, 0, size * 0.035, size * 0.02, shadow_alpha, INK)
    cv.fill(m, colour)
    return m


def icon_button(w, h, icon, colour, icon_colour=WHITE, round_=False):
    cv = Canvas(w, h)
    m = 2.5
    fn = ellipse_fn(cv) if round_ else rrect_fn(cv, min(w, h) * 0.24)
    raised(cv, fn, colour, m, m * 0.6, w - m, h - m)
    put_icon(cv, icon, w / 2, h / 2 - 1.8, min(w, h) * 0.56, icon_colour)
    return cv


def label_button(w, h, label, colour, icon=None):
    cv = Canvas(w, h)
    m = 2.5
    raised(cv, rrect_fn(cv, h * 0.3), colour, m, m * 0.6, w - m, h - m)
    cy = h / 2 - 1.8
    if icon:
        s = h * 0.5
        put_icon(cv, icon, h * 0.55, cy, s)
        cv.text(label, (w + h * 0.75) / 2, cy, h * 0.38, max_w=w - h * 1.15, outline=darker(colour, 0.5),
                outline_w=h * 0.03)
    else:
        cv.text(label, w / 2, cy, h * 0.4, max_w=w - h * 0.6, outline=darker(colour, 0.5),
                outline_w=h * 0.03)
    return cv


def panel(w, h, title=None, accent=ORANGE, alpha=240, radius=28, bar=None):
    """A rounded pop-up frame: a dark body, a light border and an optional title bar."""
    cv = Canvas(w, h)
    m = 6
    outer = cv.rrect_mask(m, m * 0.7, w - m, h - m, radius)
    cv.shadow(outer, 0, 4, 5, 130)
    cv.fill(outer, cv.vgrad(lighter(NAVY_LIGHT, 0.25), NAVY_LIGHT, m, h), alpha)
    body = cv.rrect_mask(m + 4, m * 0.7 + 4, w - m - 4, h - m - 4, radius - 4)
    cv.fill(subtract(outer, body), cv.vgrad(lighter(NAVY_LIGHT, 0.3), NAVY_LIGHT, m, h))
    cv.fill(body, cv.vgrad(lighter(NAVY, 0.08), darker(NAVY, 0.25), m, h), alpha)
    if bar is None:
        bar = min(86.0, h * 0.17)
    if title is not None:
        top = m * 0.7 + 4
        band = intersect(body, cv.rrect_mask(m + 4, top, w - m - 4, top + bar, radius - 4))
        flat = cv.mask()
        ImageDraw.Draw(flat).rectangle(cv.box(m + 4, top + radius, w - m - 4, top + bar), fill=255)
        band = intersect(body, union(band, flat))
        cv.fill(band, cv.vgrad(lighter(accent, 0.2), darker(accent, 0.15), top, top + bar))
        cv.fill(intersect(band, cv.rrect_mask(m + 10, top + 4, w - m - 10, top + bar * 0.45, radius - 8)),
                cv.vgrad(WHITE, WHITE, top, top + bar * 0.45, 70, 10))
        edge = cv.mask()
        ImageDraw.Draw(edge).rectangle(cv.box(m + 4, top + bar - 2, w - m - 4, top + bar + 1), fill=255)
        cv.fill(intersect(edge, body), darker(accent, 0.45))
        if title:
            cv.text(title, w / 2, top + bar / 2, bar * 0.46, max_w=w - 2 * m - 60,
                    outline=darker(accent, 0.55), outline_w=bar * 0.035)
    return cv


def wrap(cv, text, size, max_w, path):
    f = cv.font(size, path)
    words, lines, line = text.split(), [], ""
    for wd in words:
        cand = (line + " " + wd).strip()
        if f.getlength(cand) <= cv.p(max_w) or not line:
            line = cand
        else:
            lines.append(line)
            line = wd
    if line:
        lines.append(line)
    return lines


def body_text(cv, text, x0, y0, x1, y1, size, colour=CREAM):
    from drawing import FONT_BOLD
    lines = []
    for para in text.split("\n"):
        lines += wrap(cv, para, size, x1 - x0, FONT_BOLD)
    while size > 8 and len(lines) * size * 1.3 > (y1 - y0):
        size *= 0.92
        lines = []
        for para in text.split("\n"):
            lines += wrap(cv, para, size, x1 - x0, FONT_BOLD)
    lh = size * 1.3
    top = (y0 + y1) / 2 - lh * len(lines) / 2 + lh / 2
    for i, ln in enumerate(lines):
        cv.text(ln, (x0 + x1) / 2, top + i * lh, size, colour, shadow=True)


def tutorial(w, h, title, text, icon=None, accent=BLUE):
    cv = panel(w, h, title, accent)
    bar = min(86.0, h * 0.17)
    top = 6 * 0.7 + 4 + bar
    foot = 46
    x0 = 40
    if icon:
        s = min(h - top - foot - 40, w * 0.24)
        cx = 40 + s / 2
        cy = top + (h - top - foot) / 2
        disc = cv.ellipse_mask(cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2)
        cv.fill(disc, cv.vgrad(lighter(accent, 0.15), darker(accent, 0.3), cy - s / 2, cy + s / 2))
        put_icon(cv, icon, cx, cy, s * 0.6)
        x0 = 40 + s + 26
    body_text(cv, text, x0, top + 20, w - 40, h - foot - 20, min(40, h * 0.095))
    cv.text("TAP TO CONTINUE", w / 2, h - foot / 2 - 10, 20, lighter(accent, 0.45))
    return cv


def bar_track(w, h, colour_a, colour_b, fill=False):
    cv = Canvas(w, h)
    r = h / 2 - 1
    outer = cv.rrect_mask(1, 1, w - 1, h - 1, r)
    if fill:
        cv.fill(outer, cv.vgrad(lighter(colour_a, 0.35), darker(colour_a, 0.2), 1, h - 1))
        cv.fill(intersect(outer, cv.rrect_mask(3, 3, w - 3, h * 0.45, r * 0.6)),
                cv.vgrad(WHITE, WHITE, 3, h * 0.45, 120, 20))
        # Diagonal stripes make a stretched fill still read as progress.
        stripes = cv.mask()
        d = ImageDraw.Draw(stripes)
        step = h * 1.2
        x = -h
        while x < w + h:
            d.polygon(cv.poly([(x, h), (x + h * 0.5, h), (x + h * 1.1, 0), (x + h * 0.6, 0)]), fill=255)
            x += step
        cv.fill(intersect(stripes, outer), WHITE, 28)
    else:
        cv.fill(outer, darker(NAVY, 0.4))
        inner = cv.rrect_mask(3, 3, w - 3, h - 3, r - 2)
        cv.fill(subtract(outer, inner), colour_b)
        cv.fill(inner, cv.vgrad(darker(NAVY, 0.5), NAVY, 3, h - 3))
    return cv


# --- driving controls ----------------------------------------------------------------


def lever_bg():
    w, h = 102, 358
    cv = Canvas(w, h)
    outer = cv.rrect_mask(4, 3, w - 4, h - 4, 22)
    cv.shadow(outer, 0, 2, 3, 130)
    cv.fill(outer, cv.vgrad(lighter(NAVY_LIGHT, 0.25), darker(NAVY_LIGHT, 0.2)), 245)
    inner = cv.rrect_mask(8, 7, w - 8, h - 8, 18)
    cv.fill(inner, cv.vgrad(darker(NAVY, 0.2), darker(NAVY, 0.45)), 245)
    # The demand scale: green at the bottom (slow) to red at the top (full power).
    strip = cv.rrect_mask(14, 22, 22, h - 22, 4)
    grad = Image.new("RGBA", cv.size)
    top_half = cv.vgrad(RED, AMBER, 22, h / 2)
    bottom_half = cv.vgrad(AMBER, GREEN, h / 2, h - 22)
    grad.paste(top_half.crop((0, 0, cv.size[0], round(cv.p(h / 2)))), (0, 0))
    grad.paste(bottom_half.crop((0, round(cv.p(h / 2)), cv.size[0], cv.size[1])), (0, round(cv.p(h / 2))))
    cv.fill(strip, grad)
    # Ticks every tenth of the travel, longer at the half.
    ticks = cv.mask()
    d = ImageDraw.Draw(ticks)
    for i in range(11):
        y = 22 + (h - 44) * i / 10
        ln = 14 if i % 5 == 0 else 8
        d.rounded_rectangle(cv.box(w - 14 - ln, y - 1.2, w - 14, y + 1.2), radius=cv.p(1), fill=255)
    cv.fill(ticks, lighter(STEEL, 0.3))
    # The slot the knob runs in.
    slot = cv.rrect_mask(w / 2 - 7, 18, w / 2 + 7, h - 18, 7)
    cv.fill(slot, (6, 9, 14))
    cv.fill(subtract(slot, cv.rrect_mask(w / 2 - 7, 21, w / 2 + 7, h - 18, 7)), (0, 0, 0), 200)
    cv.fill(subtract(slot, cv.rrect_mask(w / 2 - 7, 18, w / 2 + 7, h - 20, 7)), lighter(NAVY_LIGHT, 0.3), 160)
    return cv


def lever_knob():
    w, h = 140, 88
    cv = Canvas(w, h)
    grip = rrect_fn(cv, 18)
    raised(cv, grip, (208, 58, 48), 6, 16, w - 6, h - 14, rim=3, lip=4)
    # Finger ridges and the index line that reads against the scale.
    ridges = cv.mask()
    d = ImageDraw.Draw(ridges)
    for i in range(-3, 4):
        x = w / 2 + i * 11
        d.rounded_rectangle(cv.box(x - 2, 28, x + 2, h - 30), radius=cv.p(2), fill=255)
    cv.fill(ridges, darker((208, 58, 48), 0.35), 200)
    line = cv.rrect_mask(12, h / 2 - 3, 30, h / 2 + 1, 2)
    line = union(line, cv.rrect_mask(w - 30, h / 2 - 3, w - 12, h / 2 + 1, 2))
    cv.fill(line, WHITE, 230)
    return cv


def brake():
    cv = Canvas(88, 88)
    raised(cv, ellipse_fn(cv), RED, 3, 2, 85, 86, rim=3.5, lip=3.5)
    ring = cv.mask()
    d = ImageDraw.Draw(ring)
    d.ellipse(cv.box(28, 19, 60, 51), outline=255, width=round(cv.p(4)))
    d.arc(cv.box(20, 13, 68, 57), 125, 235, fill=255, width=round(cv.p(4)))
    d.arc(cv.box(20, 13, 68, 57), -55, 55, fill=255, width=round(cv.p(4)))
    ex = icon_mask(cv, "exclamation", 35, 26, 18)
    ring = union(ring, ex)
    cv.shadow(ring, 0, 1.2, 0.8, 110, INK)
    cv.fill(ring, WHITE)
    cv.text("BRAKE", 44, 66, 14.5, WHITE, outline=darker(RED, 0.5), outline_w=0.9)
    return cv


def zoom_bg():
    w, h = 128, 256
    cv = Canvas(w, h)
    outer = cv.rrect_mask(30, 4, w - 30, h - 4, 30)
    cv.shadow(outer, 0, 2, 3, 120)
    cv.fill(outer, cv.vgrad(NAVY_LIGHT, darker(NAVY_LIGHT, 0.3)), 230)
    slot = cv.rrect_mask(w / 2 - 5, 46, w / 2 + 5, h - 46, 5)
    cv.fill(slot, (6, 9, 14))
    for name, cy in (("plus", 24), ("minus", h - 24)):
        put_icon(cv, name, w / 2, cy, 26)
    return cv


def zoom_knob():
    w, h = 128, 32
    cv = Canvas(w, h)
    raised(cv, rrect_fn(cv, 12), lighter(STEEL, 0.2), 14, 2, w - 14, h - 2, rim=2, lip=2.5)
    ridges = cv.mask()
    d = ImageDraw.Draw(ridges)
    for i in range(-2, 3):
        x = w / 2 + i * 9
        d.rounded_rectangle(cv.box(x - 1.5, 9, x + 1.5, h - 11), radius=cv.p(1.5), fill=255)
    cv.fill(ridges, darker(STEEL, 0.3))
    return cv


def accel_bg():
    w, h = 100, 248
    cv = Canvas(w, h)
    outer = cv.rrect_mask(14, 3, w - 14, h - 3, 20)
    cv.shadow(outer, 0, 2, 3, 110)
    cv.fill(outer, cv.vgrad(lighter(NAVY_LIGHT, 0.15), darker(NAVY, 0.3)), 230)
    slot = cv.rrect_mask(w / 2 - 6, 16, w / 2 + 6, h - 16, 6)
    cv.fill(slot, cv.vgrad(RED, GREEN, 16, h - 16))
    ticks = cv.mask()
    d = ImageDraw.Draw(ticks)
    for i in range(9):
        y = 20 + (h - 40) * i / 8
        d.rounded_rectangle(cv.box(22, y - 1, 32, y + 1), radius=cv.p(1), fill=255)
        d.rounded_rectangle(cv.box(w - 32, y - 1, w - 22, y + 1), radius=cv.p(1), fill=255)
    cv.fill(ticks, lighter(STEEL, 0.3))
    return cv


def accel_knob():
    # A pointer on the scale, not a knob: a needle across it between two arrowheads, with
    # nothing that looks like it could be taken hold of.
    w, h = 124, 44
    cv = Canvas(w, h)
    m = h / 2
    needle = cv.rrect_mask(16, m - 2.5, w - 16, m + 2.5, 2)
    heads = union(cv.poly_mask([(3, m - 13), (3, m + 13), (24, m)]),
                  cv.poly_mask([(w - 3, m - 13), (w - 3, m + 13), (w - 24, m)]))
    cv.shadow(union(needle, heads), 0, 1, 2, 140)
    cv.fill(heads, AMBER)
    cv.fill(needle, WHITE, 240)
    return cv


def junction_bg():
    w, h = 300, 66
    cv = Canvas(w, h)
    outer = cv.rrect_mask(3, 3, w - 3, h - 3, 30)
    cv.shadow(outer, 0, 2, 3, 110)
    cv.fill(outer, cv.vgrad(NAVY_LIGHT, darker(NAVY, 0.3)), 235)
    # A short piece of track: sleepers under two rails.
    sl = cv.mask()
    d = ImageDraw.Draw(sl)
    for i in range(11):
        x = 40 + (w - 80) * i / 10
        d.rounded_rectangle(cv.box(x - 3, 16, x + 3, h - 16), radius=cv.p(1.5), fill=255)
    cv.fill(sl, (120, 90, 62))
    rails = union(cv.rrect_mask(30, 22, w - 30, 26, 2), cv.rrect_mask(30, h - 26, w - 30, h - 22, 2))
    cv.fill(rails, lighter(STEEL, 0.35))
    for name, cx in (("left", 18), ("right", w - 18)):
        put_icon(cv, name, cx, h / 2, 24, lighter(STEEL, 0.5))
    return cv


def junction_knob():
    cv = Canvas(49, 49)
    raised(cv, ellipse_fn(cv), AMBER, 2, 1.5, 47, 47, rim=2.5, lip=2.5)
    cv.fill(cv.ellipse_mask(18, 16, 31, 29), darker(AMBER, 0.3), 200)
    return cv


def leftright_bg():
    w, h = 350, 100
    cv = Canvas(w, h)
    outer = cv.rrect_mask(3, 3, w - 3, h - 3, 26)
    cv.fill(outer, cv.vgrad(NAVY_LIGHT, darker(NAVY, 0.3)), 170)
    cv.fill(subtract(outer, cv.rrect_mask(5, 5, w - 5, h - 5, 24)), lighter(NAVY_LIGHT, 0.3), 200)
    return cv


# --- HUD read-outs -------------------------------------------------------------------


def limit_sign(cv, cx, cy, r):
    cv.fill(cv.ellipse_mask(cx - r, cy - r, cx + r, cy + r), RED)
    cv.fill(cv.ellipse_mask(cx - r * 0.72, cy - r * 0.72, cx + r * 0.72, cy + r * 0.72), WHITE)


def gauge(cv, cx, cy, r, needle_deg=-40, w=3.0):
    d = ImageDraw.Draw(m := cv.mask())
    d.arc(cv.box(cx - r, cy - r, cx + r, cy + r), 150, 390, fill=255, width=round(cv.p(w)))
    cv.fill(m, WHITE)
    hot = cv.mask()
    ImageDraw.Draw(hot).arc(cv.box(cx - r, cy - r, cx + r, cy + r), 330, 390, fill=255, width=round(cv.p(w)))
    cv.fill(hot, RED)
    a = math.radians(needle_deg)
    nd = cv.mask()
    ImageDraw.Draw(nd).line([cv.pt(cx, cy), cv.pt(cx + r * 0.8 * math.cos(a), cy + r * 0.8 * math.sin(a))],
                            fill=255, width=round(cv.p(w * 0.9)))
    ImageDraw.Draw(nd).ellipse(cv.box(cx - w, cy - w, cx + w, cy + w), fill=255)
    cv.fill(nd, GOLD)


def clock(cv, cx, cy, r):
    cv.fill(cv.ellipse_mask(cx - r, cy - r, cx + r, cy + r), WHITE)
    cv.fill(cv.ellipse_mask(cx - r * 0.78, cy - r * 0.78, cx + r * 0.78, cy + r * 0.78), NAVY)
    hands = cv.mask()
    d = ImageDraw.Draw(hands)
    d.line([cv.pt(cx, cy), cv.pt(cx, cy - r * 0.6)], fill=255, width=round(cv.p(r * 0.16)))
    d.line([cv.pt(cx, cy), cv.pt(cx + r * 0.45, cy)], fill=255, width=round(cv.p(r * 0.16)))
    cv.fill(hands, WHITE)


def star_shape(cv, cx, cy, r, colour, outline):
    outer = cv.poly_mask(star_points(cx, cy, r, r * 0.47))
    inner = cv.poly_mask(star_points(cx, cy + r * 0.02, r * 0.8, r * 0.37))
    cv.fill(outer, outline)
    cv.fill(inner, cv.vgrad(lighter(colour, 0.3), darker(colour, 0.1), cy - r, cy + r))
    return outer, inner


# Widths of the speed-limit panel's four cells (limit, speed, XP, time) inside its 6 px rim.
SPEED_HUD_CELLS = (110, 113, 132, 142)


def speed_hud():
    w, h = 509, 92
    cv = Canvas(w, h)
    outer = cv.rrect_mask(3, 3, w - 3, h - 3, 22)
    cv.shadow(outer, 0, 2, 3, 120)
    cv.fill(outer, cv.vgrad(lighter(NAVY_LIGHT, 0.2), NAVY_LIGHT), 235)
    inner = cv.rrect_mask(6, 6, w - 6, h - 6, 19)
    cv.fill(inner, cv.vgrad(NAVY, darker(NAVY, 0.35)), 235)
    # Four read-outs, left to right: limit, speed, experience, time, each cell as wide as its
    # number needs (the countdown "02:50" is the widest). Icons sit on the left of each cell;
    # the numbers are texts drawn over the rest. content/level_hud.cpp places them alike.
    cells = SPEED_HUD_CELLS
    x = 6
    for width in cells[:-1]:
        x += width
        cv.fill(cv.rrect_mask(x - 1, 16, x + 1, h - 16, 1), NAVY_LIGHT)
    starts = [6 + sum(cells[:i]) for i in range(4)]
    cy = h / 2
    limit_sign(cv, starts[0] + 24, cy, 19)
    gauge(cv, starts[1] + 24, cy + 4, 18)
    star_shape(cv, starts[2] + 24, cy, 20, GOLD, darker(GOLD, 0.45))
    clock(cv, starts[3] + 24, cy, 18)
    return cv


def speed_readout():
    w, h = 180, 100
    cv = Canvas(w, h)
    outer = cv.rrect_mask(3, 3, w - 3, h - 3, 20)
    cv.shadow(outer, 0, 2, 3, 120)
    cv.fill(outer, cv.vgrad(lighter(NAVY_LIGHT, 0.2), NAVY_LIGHT), 235)
    inner = cv.rrect_mask(6, 6, w - 6, h - 6, 17)
    cv.fill(inner, cv.vgrad(darker(NAVY, 0.1), darker(NAVY, 0.45)), 240)
    d = ImageDraw.Draw(arc := cv.mask())
    d.arc(cv.box(18, 14, w - 18, h * 2 - 30), 195, 345, fill=255, width=round(cv.p(4)))
    cv.fill(arc, lighter(NAVY_LIGHT, 0.35))
    d = ImageDraw.Draw(hot := cv.mask())
    d.arc(cv.box(18, 14, w - 18, h * 2 - 30), 315, 345, fill=255, width=round(cv.p(4)))
    cv.fill(hot, RED)
    cv.text("km/h", w / 2, h - 18, 15, lighter(STEEL, 0.4), shadow=False)
    return cv


def overspeed():
    w, h = 233, 166
    cv = Canvas(w, h)
    outer = cv.rrect_mask(5, 4, w - 5, h - 5, 24)
    cv.shadow(outer, 0, 3, 4, 130)
    cv.fill(outer, cv.vgrad(lighter(RED, 0.1), darker(RED, 0.3)))
    inner = cv.rrect_mask(11, 10, w - 11, h - 11, 18)
    cv.fill(inner, cv.vgrad(darker(RED, 0.55), darker(RED, 0.75)), 235)
    tri = cv.poly_mask([(w / 2, 20), (w / 2 + 46, 98), (w / 2 - 46, 98)])
    tri = grow(tri, cv.p(3))
    cv.fill(tri, GOLD)
    put_icon(cv, "exclamation", w / 2, 68, 46, INK, 0)
    cv.text("SLOW DOWN!", w / 2, 128, 27, WHITE, max_w=w - 36, outline=darker(RED, 0.6), outline_w=1.5)
    return cv


def signal_lamp(colour, lit):
    cv = Canvas(64, 64)
    housing = cv.ellipse_mask(2, 2, 62, 62)
    cv.shadow(housing, 0, 1.5, 1.5, 120)
    cv.fill(housing, cv.vgrad((58, 62, 68), (18, 20, 24), 2, 62))
    cv.fill(cv.ellipse_mask(7, 7, 57, 57), (8, 9, 11))
    glass = cv.ellipse_mask(10, 10, 54, 54)
    if lit:
        cv.fill(glass, cv.radial(lighter(colour, 0.75), darker(colour, 0.1), 30, 28, 24))
        cv.glow(glass, lighter(colour, 0.4), 1.2, 120)
    else:
        cv.fill(glass, cv.radial((70, 74, 80), (26, 28, 32), 28, 26, 24))
    hi = cv.ellipse_mask(18, 14, 34, 26)
    cv.fill(hi, WHITE, 150 if lit else 60)
    return cv


def star(filled):
    cv = Canvas(96, 96)
    outer = cv.poly_mask(star_points(48, 51, 44, 21))
    cv.shadow(outer, 0, 2, 2, 120)
    if filled:
        cv.fill(outer, darker(GOLD, 0.45))
        inner = cv.poly_mask(star_points(48, 52, 36, 17))
        cv.fill(inner, cv.vgrad(lighter(GOLD, 0.45), AMBER, 10, 86))
        hi = intersect(inner, cv.ellipse_mask(20, 8, 76, 48))
        cv.fill(hi, WHITE, 90)
    else:
        cv.fill(outer, (70, 78, 90))
        inner = cv.poly_mask(star_points(48, 52, 36, 17))
        cv.fill(inner, cv.vgrad((44, 52, 64), (28, 34, 44), 10, 86), 230)
    return cv


def coin_shape(cv, x0, y0, s):
    disc = cv.ellipse_mask(x0, y0, x0 + s, y0 + s)
    cv.shadow(disc, 0, s * 0.03, s * 0.03, 110)
    cv.fill(disc, darker(AMBER, 0.3))
    face = cv.ellipse_mask(x0 + s * 0.05, y0 + s * 0.04, x0 + s * 0.95, y0 + s * 0.92)
    cv.fill(face, cv.vgrad(lighter(GOLD, 0.35), AMBER, y0, y0 + s))
    inner = cv.ellipse_mask(x0 + s * 0.17, y0 + s * 0.15, x0 + s * 0.83, y0 + s * 0.81)
    cv.fill(subtract(grow(inner, cv.p(s * 0.025)), inner), darker(AMBER, 0.25))
    cv.fill(inner, cv.vgrad(AMBER, lighter(GOLD, 0.1), y0, y0 + s))
    m = cv.text_mask("R", x0 + s * 0.5, y0 + s * 0.49, s * 0.44)
    cv.shadow(m, 0, s * 0.02, 0, 140, darker(AMBER, 0.5))
    cv.fill(m, lighter(GOLD, 0.55))
    cv.fill(intersect(face, cv.ellipse_mask(x0 + s * 0.2, y0 + s * 0.06, x0 + s * 0.6, y0 + s * 0.3)), WHITE, 90)


def coin():
    cv = Canvas(64, 64)
    coin_shape(cv, 2, 2, 60)
    return cv


def lock():
    cv = Canvas(64, 64)
    shackle = cv.mask()
    ImageDraw.Draw(shackle).arc(cv.box(17, 5, 47, 40), 180, 360, fill=255, width=round(cv.p(7)))
    legs = union(cv.rrect_mask(17, 20, 24, 32, 1), cv.rrect_mask(40, 20, 47, 32, 1))
    shackle = union(shackle, legs)
    cv.shadow(shackle, 0, 1.5, 1.2, 110)
    cv.fill(shackle, cv.hgrad(lighter(STEEL, 0.5), darker(STEEL, 0.2), 17, 47))
    body = cv.rrect_mask(9, 27, 55, 61, 7)
    cv.shadow(body, 0, 1.5, 1.5, 120)
    cv.fill(body, cv.vgrad(lighter(GOLD, 0.2), darker(AMBER, 0.2), 27, 61))
    cv.fill(subtract(body, cv.rrect_mask(11, 29, 53, 59, 6)), darker(AMBER, 0.45))
    key = union(cv.ellipse_mask(27.5, 36, 36.5, 45), cv.poly_mask([(30, 42), (34, 42), (35, 53), (29, 53)]))
    cv.fill(key, darker(AMBER, 0.6))
    return cv


def level_button(locked):
    w = h = 160
    cv = Canvas(w, h)
    if locked:
        raised(cv, rrect_fn(cv, 30), GREY, 5, 3, w - 5, h - 5, rim=5, lip=6)
        put_icon(cv, "lock", w / 2, h / 2 - 3, 70, lighter(STEEL, 0.55))
    else:
        # Light body with a dark rim: the screen tints the newest level yellow by colour
        # multiplication, which only shows on a light picture.
        raised(cv, rrect_fn(cv, 30), (236, 240, 246), 5, 3, w - 5, h - 5, rim=5, lip=6)
        rim = cv.rrect_mask(5, 3, w - 5, h - 5, 30)
        cv.fill(subtract(rim, cv.rrect_mask(11, 9, w - 11, h - 17, 25)), cv.vgrad(BLUE, darker(BLUE, 0.45)))
    return cv


def train_card():
    w, h = 360, 240
    cv = Canvas(w, h)
    outer = cv.rrect_mask(5, 4, w - 5, h - 5, 24)
    cv.shadow(outer, 0, 3, 4, 130)
    window = cv.rrect_mask(17, 16, w - 17, h - 60, 14)
    frame = subtract(outer, window)
    cv.fill(frame, cv.vgrad(lighter(BLUE, 0.2), darker(BLUE, 0.45)))
    cv.fill(subtract(grow(window, cv.p(3)), window), darker(BLUE, 0.6))
    cv.fill(window, cv.vgrad(lighter(NAVY_LIGHT, 0.35), NAVY, 16, h - 60), 70)
    plate = cv.rrect_mask(40, h - 50, w - 40, h - 14, 12)
    cv.fill(plate, cv.vgrad(darker(NAVY, 0.1), darker(NAVY, 0.4)))
    cv.fill(subtract(plate, shrink(plate, cv.p(2))), lighter(BLUE, 0.4), 180)
    return cv


def price_tag(owned):
    w, h = 220, 70
    cv = Canvas(w, h)
    colour = GREEN if owned else ORANGE
    shape = cv.poly_mask([(26, 4), (w - 6, 4), (w - 6, h - 6), (26, h - 6), (4, h / 2 - 1)])
    shape = intersect(shape, cv.rrect_mask(0, 4, w - 6, h - 6, 10))
    cv.shadow(shape, 0, 2, 2, 120)
    cv.fill(shape, cv.vgrad(lighter(colour, 0.2), darker(colour, 0.25), 4, h - 6))
    cv.fill(cv.ellipse_mask(17, h / 2 - 6, 29, h / 2 + 6), darker(colour, 0.55))
    if owned:
        put_icon(cv, "check", 58, h / 2 - 1, 36)
        cv.text("OWNED", 140, h / 2 - 1, 26, WHITE, max_w=130, outline=darker(colour, 0.5), outline_w=1.2)
    else:
        coin_shape(cv, 40, h / 2 - 21, 40)
    return cv


def xp_bar(fill):
    return bar_track(300, 28, TEAL, lighter(NAVY_LIGHT, 0.3), fill)


def loading_bar(fill):
    return bar_track(800, 40, GREEN, lighter(NAVY_LIGHT, 0.3), fill)


def switch_bg():
    w, h = 120, 56
    cv = Canvas(w, h)
    outer = cv.rrect_mask(3, 3, w - 3, h - 3, h / 2 - 3)
    cv.fill(outer, cv.vgrad(darker(NAVY, 0.4), NAVY_LIGHT))
    cv.fill(subtract(outer, shrink(outer, cv.p(2.5))), lighter(NAVY_LIGHT, 0.3))
    cv.text("ON", 34, h / 2, 17, GREEN, shadow=False)
    cv.text("OFF", w - 36, h / 2, 17, lighter(STEEL, 0.2), shadow=False)
    return cv


def switch_knob():
    cv = Canvas(52, 52)
    raised(cv, ellipse_fn(cv), lighter(STEEL, 0.45), 2, 1.5, 50, 50, rim=2.5, lip=2.5)
    return cv


def day_tile(claimed):
    w, h = 150, 180
    cv = Canvas(w, h)
    colour = GREEN if claimed else BLUE
    raised(cv, rrect_fn(cv, 20), colour, 4, 3, w - 4, h - 4, rim=4, lip=5, gloss=False)
    band = cv.rrect_mask(10, 9, w - 10, 44, 14)
    cv.fill(band, darker(colour, 0.35), 200)
    coin_shape(cv, w / 2 - 30, 58, 60)
    return cv


def stamp():
    cv = Canvas(120, 120)
    disc = cv.ellipse_mask(4, 4, 116, 116)
    cv.shadow(disc, 0, 2, 2, 120)
    cv.fill(disc, darker(GREEN, 0.35))
    cv.fill(cv.ellipse_mask(10, 10, 110, 110), cv.vgrad(lighter(GREEN, 0.3), GREEN, 10, 110))
    put_icon(cv, "check", 60, 60, 70)
    return cv


def gift():
    cv = Canvas(96, 96)
    box = cv.rrect_mask(14, 40, 82, 88, 6)
    lid = cv.rrect_mask(8, 28, 88, 44, 5)
    cv.shadow(union(box, lid), 0, 2, 2, 120)
    cv.fill(box, cv.vgrad(lighter(PURPLE, 0.25), darker(PURPLE, 0.2), 40, 88))
    cv.fill(lid, cv.vgrad(lighter(PURPLE, 0.4), PURPLE, 28, 44))
    ribbon = union(cv.rrect_mask(42, 28, 54, 88, 1), cv.rrect_mask(8, 32, 88, 39, 1))
    cv.fill(intersect(ribbon, union(box, lid)), GOLD)
    bow = cv.mask()
    d = ImageDraw.Draw(bow)
    d.ellipse(cv.box(24, 10, 48, 30), outline=255, width=round(cv.p(6)))
    d.ellipse(cv.box(48, 10, 72, 30), outline=255, width=round(cv.p(6)))
    cv.fill(bow, GOLD)
    cv.fill(cv.ellipse_mask(42, 22, 54, 32), darker(GOLD, 0.2))
    return cv


def flat(colour, alpha):
    cv = Canvas(8, 5, out_scale=1, ss=1)
    cv.img = Image.new("RGBA", cv.size, (colour[0], colour[1], colour[2], alpha))
    return cv


# --- titles, logos and screens -------------------------------------------------------


def track_band(cv, x0, x1, y, h, colour=(150, 104, 60)):
    """A strip of track seen from the side, the underline of the title."""
    sl = cv.mask()
    d = ImageDraw.Draw(sl)
    n = int((x1 - x0) / (h * 0.9))
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        d.rounded_rectangle(cv.box(x - h * 0.16, y, x + h * 0.16, y + h), radius=cv.p(h * 0.08), fill=255)
    cv.shadow(sl, 0, 2, 2, 100)
    cv.fill(sl, colour)
    rail = cv.rrect_mask(x0 - h * 0.4, y + h * 0.18, x1 + h * 0.4, y + h * 0.42, h * 0.08)
    cv.fill(rail, cv.vgrad(lighter(STEEL, 0.6), darker(STEEL, 0.2), y + h * 0.18, y + h * 0.42))


def title_logo():
    w, h = 720, 240
    cv = Canvas(w, h)
    track_band(cv, 70, w - 70, 178, 40)
    size = cv.fit_font(TITLE, 120, max_w=w - 40)[1]
    m = cv.text_mask(TITLE, w / 2, 104, size, stroke=0)
    thick = cv.text_mask(TITLE, w / 2, 104, size, stroke=9)
    cv.shadow(thick, 0, 6, 5, 150)
    cv.fill(thick, INK)
    mid = cv.text_mask(TITLE, w / 2, 104, size, stroke=4)
    cv.fill(mid, WHITE)
    cv.fill(m, cv.vgrad(lighter(GOLD, 0.4), ORANGE, 50, 150))
    hi = intersect(m, cv.rrect_mask(0, 40, w, 92, 0))
    cv.fill(hi, WHITE, 70)
    return cv


def wheel_emblem(cv, cx, cy, r, colour=ORANGE):
    """Our studio's mark: a spoked driving wheel in a ring."""
    ring = subtract(cv.ellipse_mask(cx - r, cy - r, cx + r, cy + r),
                    cv.ellipse_mask(cx - r * 0.86, cy - r * 0.86, cx + r * 0.86, cy + r * 0.86))
    cv.fill(ring, colour)
    tyre = subtract(cv.ellipse_mask(cx - r * 0.76, cy - r * 0.76, cx + r * 0.76, cy + r * 0.76),
                    cv.ellipse_mask(cx - r * 0.64, cy - r * 0.64, cx + r * 0.64, cy + r * 0.64))
    spokes = cv.mask()
    d = ImageDraw.Draw(spokes)
    for i in range(10):
        a = math.radians(i * 36)
        d.line([cv.pt(cx, cy), cv.pt(cx + r * 0.68 * math.cos(a), cy + r * 0.68 * math.sin(a))],
               fill=255, width=round(cv.p(r * 0.08)))
    hub = cv.ellipse_mask(cx - r * 0.2, cy - r * 0.2, cx + r * 0.2, cy + r * 0.2)
    # The counterweight of a driving wheel, between the spokes opposite the crank.
    weight = cv.mask()
    ImageDraw.Draw(weight).pieslice(cv.box(cx - r * 0.64, cy - r * 0.64, cx + r * 0.64, cy + r * 0.64),
                                    40, 140, fill=255)
    weight = subtract(weight, cv.ellipse_mask(cx - r * 0.36, cy - r * 0.36, cx + r * 0.36, cy + r * 0.36))
    crank = cv.ellipse_mask(cx - r * 0.1, cy - r * 0.52, cx + r * 0.1, cy - r * 0.32)
    cv.fill(union(tyre, spokes, hub, weight), WHITE)
    cv.fill(crank, colour)
    cv.fill(cv.ellipse_mask(cx - r * 0.08, cy - r * 0.08, cx + r * 0.08, cy + r * 0.08), colour)


def splash_logo():
    w, h = 512, 512
    cv = Canvas(w, h)
    badge = cv.ellipse_mask(w / 2 - 170, 30, w / 2 + 170, 370)
    cv.shadow(badge, 0, 4, 5, 120)
    cv.fill(badge, cv.vgrad(NAVY_LIGHT, darker(NAVY, 0.3), 30, 370))
    wheel_emblem(cv, w / 2, 200, 150)
    cv.text(STUDIO, w / 2, 410, 64, WHITE, max_w=w - 30, outline=INK, outline_w=3)
    cv.text("STUDIO", w / 2, 470, 30, ORANGE, outline=INK, outline_w=2)
    return cv


def tap_prompt():
    w, h = 480, 64
    cv = Canvas(w, h)
    cv.text("TAP TO START", w / 2, h / 2, 38, WHITE, max_w=w - 20, outline=INK, outline_w=2.5)
    return cv


def topbar():
    w, h = 1280, 90
    cv = Canvas(w, h)
    shape = cv.mask()
    ImageDraw.Draw(shape).rectangle(cv.box(0, 0, w, h - 14), fill=255)
    shape = union(shape, cv.rrect_mask(0, 0, w, h, 14))
    cv.fill(shape, cv.vgrad(darker(NAVY, 0.3), NAVY, 0, h), 215)
    edge = cv.mask()
    ImageDraw.Draw(edge).rectangle(cv.box(0, h - 4, w, h), fill=255)
    cv.fill(intersect(edge, shape), ORANGE)
    return cv


def menu_background():
    """A dusk landscape with a railway across it: the still behind the menus."""
    w, h = 1280, 800
    cv = Canvas(w, h, out_scale=1, ss=2)
    cv.fill(cv.mask().point(lambda v: 255), cv.vgrad((40, 70, 130), (246, 170, 110), 0, 520))
    sun = cv.ellipse_mask(880, 300, 1040, 460)
    cv.glow(sun, (255, 220, 160), 40, 160)
    cv.fill(sun, (255, 236, 190))

    def hills(base, amp, period, phase, colour):
        pts = [(0, h)]
        for x in range(0, w + 20, 20):
            y = base - amp * (0.6 * math.sin(x / period + phase) + 0.4 * math.sin(x / (period * 0.43) + phase * 2))
            pts.append((x, y))
        pts.append((w, h))
        cv.fill(cv.poly_mask(pts), colour)

    hills(470, 50, 170, 0.5, (98, 92, 140))
    hills(520, 40, 120, 2.0, (70, 98, 110))
    hills(580, 26, 90, 4.0, (52, 104, 76))
    ground = cv.mask()
    ImageDraw.Draw(ground).rectangle(cv.box(0, 610, w, h), fill=255)
    cv.fill(ground, cv.vgrad((58, 120, 70), (34, 74, 46), 610, h))
    # Track crossing the scene.
    bed = cv.poly_mask([(0, 650), (w, 630), (w, 700), (0, 722)])
    cv.fill(bed, (120, 110, 100))
    sl = cv.mask()
    d = ImageDraw.Draw(sl)
    for i in range(0, 66):
        x = i * 20
        y0 = 654 - 20 * x / w
        d.polygon(cv.poly([(x, y0), (x + 9, y0), (x + 9, y0 + 62), (x, y0 + 62)]), fill=255)
    cv.fill(intersect(sl, bed), (86, 62, 44))
    for off in (14, 46):
        rail = cv.poly_mask([(0, 650 + off), (w, 630 + off), (w, 634 + off), (0, 654 + off)])
        cv.fill(rail, (200, 206, 214))
    # Telegraph poles give the eye a rhythm along the line.
    poles = cv.mask()
    d = ImageDraw.Draw(poles)
    for x in range(60, w, 260):
        d.rectangle(cv.box(x, 520, x + 6, 640), fill=255)
        d.rectangle(cv.box(x - 16, 528, x + 22, 533), fill=255)
    cv.fill(poles, (40, 44, 56))
    # Darker corners keep the eye on the middle, where the menus sit.
    corners = Image.new("L", (64, 64))
    corners.putdata([min(255, int(max(0.0, math.hypot((x - 31.5) / 32, (y - 31.5) / 32) - 0.6) * 300))
                     for y in range(64) for x in range(64)])
    cv.fill(corners.resize(cv.size, Image.BILINEAR), (0, 0, 0), 120)
    return cv


def driver_view():
    """The cab seen from the driver's seat: two window panes, a pillar and the desk."""
    w, h = 1280, 800
    cv = Canvas(w, h, out_scale=1, ss=2)
    whole = cv.mask().point(lambda v: 255)
    left_pane = cv.rrect_mask(36, 36, 624, 566, 40)
    right_pane = cv.rrect_mask(656, 36, 1244, 566, 40)
    shell = subtract(subtract(whole, left_pane), right_pane)
    cv.fill(shell, cv.vgrad((58, 64, 72), (30, 33, 38), 0, h))
    rims = subtract(union(grow(left_pane, cv.p(10)), grow(right_pane, cv.p(10))), union(left_pane, right_pane))
    cv.fill(rims, (18, 20, 24))
    desk = cv.poly_mask([(0, 622), (w, 622), (w, h), (0, h)])
    cv.fill(desk, cv.vgrad((44, 48, 56), (22, 24, 28), 622, h))
    cv.fill(cv.rrect_mask(0, 618, w, 628, 3), (90, 96, 106))
    # A few gauges on the desk.
    for cx in (330, 450, 830, 950):
        cv.fill(cv.ellipse_mask(cx - 42, 660, cx + 42, 744), (12, 14, 16))
        gauge(cv, cx, 710, 32, -60, 4)
    wiper = cv.mask()
    ImageDraw.Draw(wiper).line([cv.pt(330, 560), cv.pt(470, 330)], fill=255, width=round(cv.p(8)))
    cv.fill(intersect(wiper, left_pane), (14, 16, 18), 230)
    return cv


def hud_signal_head(lit_red, lit_green):
    """The HUD's crossing signal: a two-lamp head, red over green, one of them lit."""
    w, h = 72, 172
    cv = Canvas(w, h)
    head = cv.rrect_mask(4, 3, w - 4, h - 3, 22)
    cv.shadow(head, 0, 2, 2, 130)
    cv.fill(head, cv.vgrad((60, 64, 70), (22, 24, 28), 3, h - 3))
    cv.fill(cv.rrect_mask(8, 7, w - 8, h - 7, 18), cv.vgrad((30, 33, 38), (12, 13, 16), 7, h - 7))
    for cy, colour, lit in ((48, RED, lit_red), (124, (40, 220, 110), lit_green)):
        r = 25
        cv.fill(cv.ellipse_mask(w / 2 - r - 3, cy - r - 3, w / 2 + r + 3, cy + r + 3), (6, 7, 9))
        # A hood over each lamp, as on the masts by the track.
        hood = cv.poly_mask([(w / 2 - r - 5, cy - r + 2), (w / 2 + r + 5, cy - r + 2), (w / 2 + r - 2, cy - r - 8),
                             (w / 2 - r + 2, cy - r - 8)])
        cv.fill(hood, (70, 75, 82))
        glass = cv.ellipse_mask(w / 2 - r, cy - r, w / 2 + r, cy + r)
        if lit:
            cv.fill(glass, cv.radial(lighter(colour, 0.75), darker(colour, 0.1), w / 2, cy - 2, r))
            cv.glow(glass, lighter(colour, 0.4), 2.0, 140)
        else:
            cv.fill(glass, cv.radial(darker(colour, 0.72), darker(colour, 0.86), w / 2, cy - 2, r))
        cv.fill(cv.ellipse_mask(w / 2 - 12, cy - 17, w / 2 + 2, cy - 7), WHITE, 150 if lit else 45)
    return cv


HELP_W, HELP_H = 1000, 640

# (title, accent, [(icon, heading, text)], footer)
HELP_PAGES = [
    ("help_1", "DRIVING", GREEN, [
        ("throttle", "THROTTLE", "Drag the red handle on the right up to pull away and down to slow down."),
        ("stop", "BRAKE", "Hold BRAKE with the handle at the bottom to stop the train."),
        ("speedometer", "SPEED LIMIT", "Stay under the limit on the panel to earn XP; over it you lose XP."),
     ], "TAP FOR THE NEXT PAGE  1 / 3"),
    ("help_2", "BUTTONS", BLUE, [
        ("horn", "HORN AND BELL", "Sound the horn at the horn boards before crossings for a bonus."),
        ("camera", "CAMERA", "Step through the views, or drag anywhere on the scenery to look around."),
        ("right", "JUNCTIONS", "Tap left or right before a junction to choose your track."),
     ], "TAP FOR THE NEXT PAGE  2 / 3"),
    ("help_3", "THE RULES", ORANGE, [
        ("signal", "SIGNALS", "A red signal means stop: wait until the other train has passed and it turns green."),
        ("clock", "STATIONS", "Stop inside each platform zone for two seconds before the clock runs out."),
        ("pause", "PAUSE", "The pause button (or Escape) pauses the level; this help is there too."),
     ], "TAP TO DRIVE  3 / 3"),
]


def help_page(title, accent, rows, footer):
    from drawing import FONT_BOLD
    w, h = HELP_W, HELP_H
    cv = panel(w, h, title, accent)
    top = 6 * 0.7 + 4 + min(86.0, h * 0.17) + 18
    foot = 60
    row_h = (h - top - foot) / len(rows)
    for i, (icon, heading, text) in enumerate(rows):
        cy = top + row_h * (i + 0.5)
        s = row_h * 0.72
        disc = cv.ellipse_mask(52, cy - s / 2, 52 + s, cy + s / 2)
        cv.shadow(disc, 0, 3, 3, 110)
        cv.fill(disc, cv.vgrad(lighter(accent, 0.15), darker(accent, 0.3), cy - s / 2, cy + s / 2))
        put_icon(cv, icon, 52 + s / 2, cy, s * 0.6)
        x0 = 52 + s + 34
        cv.text(heading, x0, cy - row_h * 0.2, 30, lighter(accent, 0.5), anchor="lm")
        lines = wrap(cv, text, 27, w - 60 - x0, FONT_BOLD)
        for j, line in enumerate(lines[:2]):
            cv.text(line, x0, cy + row_h * 0.06 + j * 34, 27, CREAM, anchor="lm")
        if i < len(rows) - 1:
            rule = cv.mask()
            ImageDraw.Draw(rule).rectangle(cv.box(52, top + row_h * (i + 1) - 1, w - 52, top + row_h * (i + 1) + 1),
                                           fill=255)
            cv.fill(rule, lighter(NAVY, 0.25), 160)
    cv.text(footer, w / 2, h - foot / 2 - 8, 22, lighter(accent, 0.45))
    return cv


CONTROL_ROWS = [
    ("throttle", "THROTTLE", "Up / Down  or  W / S"),
    ("stop", "BRAKE", "Space"),
    ("horn", "HORN", "H"),
    ("bell", "BELL", "B"),
    ("light_on", "LIGHTS", "L"),
    ("camera", "CAMERA", "C"),
    ("left", "LEFT / RIGHT", "Left / Right  or  A / D"),
    ("pause", "PAUSE", "P  or  Escape"),
]


def controls_page():
    """The second pause page: what each control does, and its keys."""
    w, h = 888, 480
    cv = panel(w, h, "CONTROLS", BLUE)
    top = 6 * 0.7 + 4 + min(86.0, h * 0.17) + 14
    bottom = h - 118  # the page's buttons stand below the table
    rows = len(CONTROL_ROWS) // 2
    row_h = (bottom - top) / rows
    for i, (icon, name, keys) in enumerate(CONTROL_ROWS):
        col, row = i // rows, i % rows
        x0 = 40 + col * (w - 80) / 2
        cy = top + row_h * (row + 0.5)
        s = row_h * 0.78
        disc = cv.ellipse_mask(x0, cy - s / 2, x0 + s, cy + s / 2)
        cv.fill(disc, cv.vgrad(lighter(BLUE, 0.15), darker(BLUE, 0.3), cy - s / 2, cy + s / 2))
        put_icon(cv, icon, x0 + s / 2, cy, s * 0.62)
        cv.text(name, x0 + s + 14, cy - row_h * 0.17, 19, lighter(BLUE, 0.55), anchor="lm")
        cv.text(keys, x0 + s + 14, cy + row_h * 0.2, 18, CREAM, anchor="lm")
    return cv


# --- the catalogue -------------------------------------------------------------------
# (name, design width, design height, what it is for, builder)

TUTORIALS = [
    ("tut_slider", 741, 344, "THROTTLE", "Drag the red handle up to pull away and down to slow. Hold BRAKE to stop.", "throttle"),
    ("tut_camera", 523, 415, "CAMERA", "Tap the camera button to change the view.", "camera"),
    ("tut_speed", 523, 376, "SPEED LIMIT", "Keep under the limit shown on the panel to earn XP.", "speedometer"),
    ("tut_time", 523, 376, "TIME", "Reach the last station before the clock runs out.", "clock"),
    ("tut_stop", 601, 420, "STATION STOP", "Stop inside the platform zone and wait two seconds.", "stop"),
    ("tut_horn", 787, 376, "HORN", "Sound the horn at the horn board before the crossing.", "horn"),
    ("tut_right_turn", 616, 440, "JUNCTION", "Tap the right arrow to take the right-hand track.", "right"),
    ("tut_left_turn", 760, 424, "JUNCTION", "Tap the left arrow to take the left-hand track.", "left"),
    ("tut_signal", 836, 436, "SIGNAL", "A red signal means stop. Wait until the other train has passed and the signal turns green.", "signal"),
]

ICON_BUTTONS = [
    ("btn_horn", "horn", BLUE, "sound the horn"),
    ("btn_bell", "bell", BLUE, "ring the bell"),
    ("btn_light_on", "light_on", AMBER, "head light, shown while it is on"),
    ("btn_light_off", "light_off", GREY, "head light, shown while it is off"),
    ("btn_camera", "camera", BLUE, "change the camera view"),
    ("btn_left", "left", BLUE, "take the left track at a junction; previous train"),
    ("btn_right", "right", BLUE, "take the right track at a junction; next train"),
    ("btn_stop", "stop", RED, "the HUD's stop control"),
    ("btn_pause", "pause", ORANGE, "pause the level"),
    ("btn_play", "play", GREEN, "play / resume"),
    ("btn_restart", "restart", ORANGE, "retry the level"),
    ("btn_home", "home", ORANGE, "to the main menu"),
    ("btn_next", "next", GREEN, "next page or screen"),
    ("btn_back", "back", ORANGE, "back to the previous screen"),
    ("btn_close", "close", RED, "close a pop-up"),
    ("btn_settings", "settings", ORANGE, "open the settings page"),
    ("btn_sound_on", "sound_on", TEAL, "sound switch, on"),
    ("btn_sound_off", "sound_off", GREY, "sound switch, off"),
    ("btn_shop", "shop", AMBER, "shop"),
    ("btn_coins", "coins", AMBER, "get coins"),
    ("btn_video", "video", PURPLE, "watch a video for a reward"),
    ("btn_rate", "rate", AMBER, "rate the game"),
    ("btn_share", "share", TEAL, "share the game"),
    ("btn_more_games", "more_games", PURPLE, "our other games"),
    ("btn_leaderboard", "leaderboard", TEAL, "leaderboards"),
    ("btn_achievements", "achievements", AMBER, "achievements"),
    ("btn_like", "like", BLUE, "like us (social reward)"),
    ("btn_follow", "follow", BLUE, "follow us (social reward)"),
    ("btn_channel", "channel", TEAL, "follow our video channel (reward)"),
    ("btn_gift", "gift", PURPLE, "daily gift / welcome gift"),
]

LABEL_BUTTONS = [
    ("btn_resume_wide", "RESUME", GREEN, "play", 248, 84, "pause panel: resume"),
    ("btn_retry_wide", "RETRY", ORANGE, "restart", 248, 84, "pause panel and level failed: retry"),
    ("btn_play_wide", "PLAY", GREEN, "play", 248, 84, "main menu and train selection: play"),
    ("btn_next_wide", "NEXT", GREEN, "next", 248, 84, "level complete: next"),
    ("btn_buy", "BUY", AMBER, "shop", 248, 84, "train selection: buy the shown train"),
    ("btn_claim", "CLAIM", GREEN, "gift", 248, 84, "daily reward and coin pop-ups: claim"),
    ("btn_watch_wide", "FREE COINS", PURPLE, "video", 248, 84, "rewarded video for coins"),
    ("btn_yes", "YES", GREEN, None, 204, 70, "exit pop-up: yes"),
    ("btn_no", "NO", RED, None, 204, 70, "exit pop-up: no"),
    ("btn_continue", "CONTINUE", GREEN, None, 204.8, 70.4, "objective page: continue"),
    ("btn_ok", "OK", GREEN, None, 204, 70, "pop-ups: acknowledge"),
    ("btn_controls_wide", "CONTROLS", BLUE, "throttle", 248, 84, "pause panel: the controls page"),
    ("btn_help_wide", "HELP", BLUE, "exclamation", 248, 84, "controls page: the help pages"),
    ("btn_wide_green", "", GREEN, None, 248, 84, "blank wide button for a text label"),
    ("btn_wide_orange", "", ORANGE, None, 248, 84, "blank wide button for a text label"),
]

PANELS = [
    ("panel_pause", 888, 480, "PAUSED", ORANGE, "pause panel background"),
    ("panel_level_complete", 888, 520, "LEVEL COMPLETE", GREEN, "level complete page"),
    ("panel_level_failed", 888, 520, "LEVEL FAILED", RED, "level failed page"),
    ("panel_objective", 794, 479, "OBJECTIVE", BLUE, "objective page of a level"),
    ("panel_settings", 700, 460, "SETTINGS", ORANGE, "settings page of the menu"),
    ("panel_daily_reward", 1000, 600, "DAILY REWARD", PURPLE, "seven-day reward pop-up"),
    ("panel_rate", 640, 420, "ENJOYING THE RIDE?", AMBER, "rate pop-up"),
    ("panel_share", 640, 420, "SHARE", TEAL, "share pop-up"),
    ("panel_exit", 640, 380, "LEAVE THE GAME?", RED, "exit pop-up"),
    ("panel_reward", 640, 380, "REWARD", GREEN, "coin-claim pop-up"),
    ("panel_welcome", 800, 520, "WELCOME", BLUE, "first-run welcome page"),
    ("panel_plain", 640, 400, "", BLUE, "pop-up frame with an empty title bar"),
    ("panel_body", 640, 400, None, BLUE, "frame without a title bar"),
]


def catalogue():
    pics = [
        ("lever_bg", 102, 358, "throttle lever background (`SliderBG`, also `ZoomSliderTempBg`)", lever_bg),
        ("lever_knob", 140, 88, "throttle lever knob (`SliderThumb`)", lever_knob),
        ("brake", 88, 88, "brake button (`BrakeBtn`)", brake),
        ("zoom_bg", 128, 256, "zoom slider background (`ZoomBg`)", zoom_bg),
        ("zoom_knob", 128, 32, "zoom slider knob (`ZoomSlider`)", zoom_knob),
        ("accel_bg", 100, 248, "passive lever display background (`AccelBg` of the display)", accel_bg),
        ("accel_knob", 124, 44, "passive display's pointer on its scale (`Accel`)", accel_knob),
        ("junction_bg", 300, 66, "junction control strips (`AccelBg`, `AccelBg1` of the junction)", junction_bg),
        ("junction_knob", 49, 49, "junction control knob (`Accelator`)", junction_knob),
        ("leftright_bg", 350, 100, "panel behind the left and right buttons (`LeftRightBg`)", leftright_bg),
        ("speed_hud", 509, 92, "speed-limit panel (`SpeedLimitHud`): four cells from x 6, 110, 113, 132 and 142 wide (limit, speed, XP, time), icon in the left 46 of each, numbers to its right", speed_hud),
        ("speed_readout", 180, 100, "backdrop of a speed read-out", speed_readout),
        ("overspeed", 233, 166, "over-speed warning (`OverSpeedTex`)", overspeed),
        ("signal_red", 64, 64, "HUD signal lamp, red (`RedSignal`)", lambda: signal_lamp(RED, True)),
        ("signal_green", 64, 64, "HUD signal lamp, green (`GreenSignal`)", lambda: signal_lamp((40, 220, 110), True)),
        ("signal_off", 64, 64, "HUD signal lamp, dark", lambda: signal_lamp(RED, False)),
        ("star_filled", 96, 96, "a won star", lambda: star(True)),
        ("star_empty", 96, 96, "a star not won", lambda: star(False)),
        ("coin", 64, 64, "a coin (balances, prices, rewards)", coin),
        ("lock", 64, 64, "a lock (locked trains and levels, `lockImg`)", lock),
        ("level_button_unlocked", 160, 160, "level button, playable; light so a tint colours it", lambda: level_button(False)),
        ("level_button_locked", 160, 160, "level button, locked", lambda: level_button(True)),
        ("train_card", 360, 240, "frame around a train picture; the window is see-through", train_card),
        ("price_tag", 220, 70, "price tag (`cost`): coin at the left, the price as text on the right", lambda: price_tag(False)),
        ("price_tag_owned", 220, 70, "price tag of an owned train", lambda: price_tag(True)),
        ("xp_bar_bg", 300, 28, "XP bar track", lambda: xp_bar(False)),
        ("xp_bar_fill", 300, 28, "XP bar fill; stretch its width", lambda: xp_bar(True)),
        ("loading_bar_bg", 800, 40, "loading bar track (`ProgressBar`)", lambda: loading_bar(False)),
        ("loading_bar_fill", 800, 40, "loading bar fill (`fillbg`); stretch its width", lambda: loading_bar(True)),
        ("switch_bg", 120, 56, "sound switch track (`soundbutton`)", switch_bg),
        ("switch_knob", 52, 52, "sound switch knob (`sounddummy`)", switch_knob),
        ("day_tile", 150, 180, "daily reward day tile (`daytex`), day text drawn over the band", lambda: day_tile(False)),
        ("day_tile_claimed", 150, 180, "daily reward day tile, already claimed", lambda: day_tile(True)),
        ("stamp_claimed", 120, 120, "stamp on the claimed day (`today`)", stamp),
        ("gift", 96, 96, "a gift box", gift),
        ("title_logo", 720, 240, "the game's title (`Title`, `title`)", title_logo),
        ("splash_logo", 512, 512, "our studio's logo", splash_logo),
        ("tap_to_start", 480, 64, "title screen tap prompt (`tap`)", tap_prompt),
        ("topbar", 1280, 90, "menu bar behind coins and XP (`topbar`)", topbar),
    ]
    for name, icon, colour, purpose in ICON_BUTTONS:
        size = 84 if name == "btn_home" else 88
        pics.append((name, size, size, "button: " + purpose, lambda i=icon, c=colour, s=size: icon_button(s, s, i, c)))
    for name, label, colour, icon, w, h, purpose in LABEL_BUTTONS:
        pics.append((name, w, h, "button: " + purpose, lambda l=label, c=colour, i=icon, w=w, h=h: label_button(w, h, l, c, i)))
    for name, w, h, title, accent, purpose in PANELS:
        pics.append((name, w, h, purpose, lambda w=w, h=h, t=title, a=accent: panel(w, h, t, a)))
    for name, w, h, title, text, icon in TUTORIALS:
        pics.append((name, w, h, "tutorial pop-up: " + text, lambda w=w, h=h, t=title, x=text, i=icon: tutorial(w, h, t, x, i)))
    pics += [
        ("dim", 1280, 800, "full-screen dimming behind pop-ups (`AlphaImg`); 8 x 5 pixels, stretched", lambda: flat((0, 0, 0), 170)),
        ("black", 1280, 800, "full-screen black (`PauseBlack`, `BlackImage`); 8 x 5 pixels, stretched", lambda: flat((0, 0, 0), 255)),
        ("white", 1280, 800, "full-screen white, for tinted covers (`dummy`); 8 x 5 pixels", lambda: flat((255, 255, 255), 255)),
        ("bg_menu", 1280, 800, "menu and result screen background, at 1x", menu_background),
        ("driver_view", 1280, 800, "driver's cab overlay with see-through windows (`DriverView`), at 1x", driver_view),
        ("hud_signal_red", 72, 172, "HUD crossing signal showing red (`RedSignal`, `RedSignal1`)",
         lambda: hud_signal_head(True, False)),
        ("hud_signal_green", 72, 172, "HUD crossing signal showing green (`GreenSignal`, `GreenSignal1`)",
         lambda: hud_signal_head(False, True)),
    ]
    pics.append(("panel_controls", 888, 480, "second pause page: the controls and their keys (`Pausepage`)", controls_page))
    for name, title, accent, rows, footer in HELP_PAGES:
        pics.append((name, HELP_W, HELP_H, "help overlay page: " + title.lower() + " (`helptex` of `HelpImage`)",
                     lambda t=title, a=accent, r=rows, f=footer: help_page(t, a, r, f)))
    return pics


def contact_sheet(items, path):
    """All pictures on a dark and a light band, scaled to fit cells, with their names."""
    from PIL import ImageFont
    from drawing import FONT_REGULAR
    cell_w, cell_h, cols = 200, 170, 12
    rows = (len(items) + cols - 1) // cols
    band_h = rows * cell_h
    sheet = Image.new("RGBA", (cols * cell_w, band_h * 2), (0, 0, 0, 255))
    d = ImageDraw.Draw(sheet)
    d.rectangle([0, 0, sheet.width, band_h], fill=(30, 34, 42, 255))
    d.rectangle([0, band_h, sheet.width, sheet.height], fill=(214, 222, 230, 255))
    font = ImageFont.truetype(FONT_REGULAR, 12)
    for band in range(2):
        for i, (name, img) in enumerate(items):
            x = (i % cols) * cell_w
            y = band * band_h + (i // cols) * cell_h
            t = img.copy()
            t.thumbnail((cell_w - 16, cell_h - 34), Image.LANCZOS)
            sheet.alpha_composite(t, (x + (cell_w - t.width) // 2, y + 8 + (cell_h - 34 - t.height) // 2))
            d.text((x + cell_w // 2, y + cell_h - 14), name, font=font, anchor="mm",
                   fill=(230, 230, 230, 255) if band == 0 else (30, 30, 30, 255))
    sheet.convert("RGB").save(path)


def readme(pics, sizes):
    lines = [
        "# UI pictures",
        "",
        "Made by `tools/art/ui.py` (run `tools/make_assets.sh`); do not edit the PNGs by hand.",
        "Every picture is a PNG with alpha, drawn at twice its design size on the 1280 x 800",
        "page, so a screen passes the design size to its sizing rule and the picture stays",
        "sharp up to 2560 x 1600. Full-screen flat pictures are tiny and only stretched; the",
        "two full-screen illustrations are at 1x. Button pictures include their press lip;",
        "their icon sits 2 design pixels above the centre.",
        "",
        "Text is drawn by the screens (DejaVu Sans Bold) over pictures that leave room for it:",
        "the speed-limit panel's cells, price tags, day tiles, level buttons, blank wide buttons.",
        "",
        "| name | design size | file pixels | for |",
        "| --- | --- | --- | --- |",
    ]
    for (name, w, h, purpose, _), (pw, ph) in zip(pics, sizes):
        ws = ("%g" % w)
        hs = ("%g" % h)
        lines.append(f"| `{name}` | {ws} x {hs} | {pw} x {ph} | {purpose} |")
    lines.append("")
    return "\n".join(lines)


def save_png(img, path):
    """256-colour PNG with alpha: a third of the bytes, no visible change on these flat,
    glossy pictures (libimagequant's dithering hides the gradient steps)."""
    from PIL import ImageChops

    clear = img.getchannel("A").point(lambda v: 255 if v < 8 else 0)
    for method in (Image.LIBIMAGEQUANT, Image.FASTOCTREE):
        try:
            q = img.quantize(colors=255, method=method, dither=Image.FLOYDSTEINBERG)
        except (ValueError, OSError):
            continue
        # The quantisers can give see-through pixels (a panel's corners) a colour: the last
        # entry is kept clear for them.
        palette = (q.getpalette("RGBA") or [])[: 255 * 4]
        palette += [0, 0, 0, 255] * (255 - len(palette) // 4) + [0, 0, 0, 0]
        q.putpalette(palette, "RGBA")
        q.paste(255, mask=clear)
        diff = ImageChops.difference(q.convert("RGBA").getchannel("A"), img.getchannel("A"))
        if diff.getextrema()[1] <= 24:
            q.save(path, optimize=True)
            return
    img.save(path, optimize=True)


def build_one(job):
    """Draws picture `index` of the catalogue into out (run in a worker process)."""
    index, out = job
    name = catalogue()[index][0]
    img = catalogue()[index][4]().result()
    save_png(img, os.path.join(out, name + ".png"))
    return img.size


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--sheet", help="also write a contact sheet of every picture here")
    ap.add_argument("--only", nargs="*", help="redraw only these pictures")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    pics = catalogue()
    names = [p[0] for p in pics]
    assert len(names) == len(set(names)), "duplicate picture names"
    todo = [i for i, n in enumerate(names) if not args.only or n in args.only]
    with multiprocessing.get_context("fork").Pool(args.jobs) as pool:
        pool.map(build_one, [(i, args.out) for i in todo])
    made = []
    for name in names:
        path = os.path.join(args.out, name + ".png")
        if os.path.exists(path):
            made.append((name, Image.open(path).convert("RGBA")))
    if len(made) == len(pics):
        with open(os.path.join(args.out, "README.md"), "w") as f:
            f.write(readme(pics, [img.size for _, img in made]))
    if args.sheet:
        contact_sheet(made, args.sheet)
    print(f"ui: drew {len(todo)} of {len(pics)} pictures into {args.out}")


if __name__ == "__main__":
    main()
