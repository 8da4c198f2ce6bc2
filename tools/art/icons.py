"""White pictograms for the buttons, drawn as masks in a unit square.

Each icon function gets a Pen that maps (u, v) in 0..1 of the icon's square to canvas
pixels, and draws with 255 for ink and 0 for holes.
"""
import math

from PIL import ImageDraw

from drawing import star_points


class Pen:
    def __init__(self, cv, mask, x, y, size):
        self.cv, self.mask = cv, mask
        self.d = ImageDraw.Draw(mask)
        self.x, self.y, self.s = x, y, size

    def P(self, u, v):
        return (self.cv.p(self.x + u * self.s), self.cv.p(self.y + v * self.s))

    def L(self, w):
        return max(1, round(self.cv.p(w * self.s)))

    def box(self, u0, v0, u1, v1):
        a, b = self.P(u0, v0)
        c, d = self.P(u1, v1)
        return [a, b, c, d]

    def poly(self, pts, ink=255):
        self.d.polygon([self.P(u, v) for u, v in pts], fill=ink)

    def rect(self, u0, v0, u1, v1, r=0.0, ink=255):
        if r > 0:
            self.d.rounded_rectangle(self.box(u0, v0, u1, v1), radius=self.L(r), fill=ink)
        else:
            self.d.rectangle(self.box(u0, v0, u1, v1), fill=ink)

    def circle(self, u, v, r, ink=255):
        self.d.ellipse(self.box(u - r, v - r, u + r, v + r), fill=ink)

    def ring(self, u, v, r, w, ink=255):
        self.d.ellipse(self.box(u - r, v - r, u + r, v + r), outline=ink, width=self.L(w))

    def line(self, pts, w, ink=255, round_caps=True):
        self.d.line([self.P(u, v) for u, v in pts], fill=ink, width=self.L(w), joint="curve")
        if round_caps:
            for u, v in (pts[0], pts[-1]):
                self.circle(u, v, w / 2, ink)

    def arc(self, u, v, r, start, end, w, ink=255):
        self.d.arc(self.box(u - r, v - r, u + r, v + r), start, end, fill=ink, width=self.L(w))

    def arrow_head(self, u, v, angle_deg, size, ink=255):
        a = math.radians(angle_deg)
        tip = (u + size * math.cos(a), v + size * math.sin(a))
        left = (u + size * 0.8 * math.cos(a + 2.3), v + size * 0.8 * math.sin(a + 2.3))
        right = (u + size * 0.8 * math.cos(a - 2.3), v + size * 0.8 * math.sin(a - 2.3))
        self.poly([tip, left, right], ink)


def horn(p):
    # An air horn: mouthpiece, tube and a wide flared bell, with the sound leaving it.
    p.rect(0.04, 0.39, 0.18, 0.61, 0.04)
    p.rect(0.16, 0.43, 0.4, 0.57)
    p.poly([(0.38, 0.43), (0.7, 0.16), (0.7, 0.84), (0.38, 0.57)])
    p.d.ellipse(p.box(0.63, 0.16, 0.77, 0.84), fill=255)
    p.arc(0.7, 0.5, 0.24, -38, 38, 0.06)


def bell(p):
    p.circle(0.5, 0.17, 0.06)
    p.d.chord(p.box(0.27, 0.2, 0.73, 0.58), 180, 360, fill=255)
    p.poly([(0.27, 0.39), (0.73, 0.39), (0.8, 0.7), (0.2, 0.7)])
    p.rect(0.13, 0.67, 0.87, 0.77, 0.05)
    p.circle(0.5, 0.84, 0.075)


def _lamp(p):
    # A head lamp seen from the side: a "D" facing right.
    p.d.pieslice(p.box(0.1, 0.24, 0.6, 0.76), 90, 270, fill=255)
    p.rect(0.35, 0.24, 0.45, 0.76)


def light_on(p):
    _lamp(p)
    for v0, v1 in ((0.3, 0.24), (0.43, 0.41), (0.57, 0.59), (0.7, 0.76)):
        p.line([(0.56, v0), (0.9, v1)], 0.07)


def light_off(p):
    # The same lamp, hollow and without its beams.
    p.d.pieslice(p.box(0.16, 0.24, 0.66, 0.76), 90, 270, fill=255)
    p.rect(0.41, 0.24, 0.51, 0.76)
    p.d.pieslice(p.box(0.25, 0.33, 0.57, 0.67), 90, 270, fill=0)
    p.rect(0.41, 0.33, 0.43, 0.67, ink=0)
    for v in (0.34, 0.5, 0.66):
        p.line([(0.62, v), (0.8, v)], 0.05)


def camera(p):
    p.rect(0.1, 0.3, 0.9, 0.8, 0.1)
    p.rect(0.34, 0.2, 0.62, 0.34, 0.04)
    p.circle(0.5, 0.55, 0.2, ink=0)
    p.circle(0.5, 0.55, 0.12)
    p.circle(0.78, 0.4, 0.04, ink=0)


def _arrow_right(p):
    p.rect(0.14, 0.4, 0.56, 0.6, 0.03)
    p.poly([(0.5, 0.18), (0.88, 0.5), (0.5, 0.82)])


def right(p):
    _arrow_right(p)


def left(p):
    p.rect(0.44, 0.4, 0.86, 0.6, 0.03)
    p.poly([(0.5, 0.18), (0.12, 0.5), (0.5, 0.82)])


def pause(p):
    p.rect(0.27, 0.22, 0.43, 0.78, 0.04)
    p.rect(0.57, 0.22, 0.73, 0.78, 0.04)


def play(p):
    p.poly([(0.32, 0.2), (0.82, 0.5), (0.32, 0.8)])


def restart(p):
    p.arc(0.5, 0.52, 0.28, -30, 250, 0.11)
    a = math.radians(-30)
    p.arrow_head(0.5 + 0.28 * math.cos(a), 0.52 + 0.28 * math.sin(a), 75, 0.2)


def home(p):
    p.poly([(0.1, 0.5), (0.5, 0.14), (0.9, 0.5), (0.8, 0.5), (0.5, 0.25), (0.2, 0.5)])
    p.poly([(0.22, 0.48), (0.5, 0.24), (0.78, 0.48), (0.78, 0.86), (0.22, 0.86)])
    p.rect(0.42, 0.6, 0.58, 0.86, 0.02, ink=0)
    p.rect(0.66, 0.18, 0.76, 0.36)


def next_(p):
    p.line([(0.2, 0.22), (0.46, 0.5), (0.2, 0.78)], 0.13)
    p.line([(0.5, 0.22), (0.76, 0.5), (0.5, 0.78)], 0.13)


def back(p):
    # A return arrow: back along the top, then down.
    p.arc(0.55, 0.55, 0.25, 270, 450, 0.12)
    p.rect(0.3, 0.24, 0.56, 0.36)
    p.rect(0.3, 0.74, 0.56, 0.86)
    p.poly([(0.08, 0.3), (0.34, 0.1), (0.34, 0.5)])


def close(p):
    p.line([(0.24, 0.24), (0.76, 0.76)], 0.15)
    p.line([(0.76, 0.24), (0.24, 0.76)], 0.15)


def settings(p):
    teeth = 8
    for i in range(teeth):
        a = math.radians(i * 360 / teeth)
        ca, sa = math.cos(a), math.sin(a)
        w, r0, r1 = 0.085, 0.2, 0.42
        pts = []
        for r, side in ((r0, -1), (r1, -1), (r1, 1), (r0, 1)):
            pts.append((0.5 + r * ca - side * w * sa, 0.5 + r * sa + side * w * ca))
        p.poly(pts)
    p.circle(0.5, 0.5, 0.31)
    p.circle(0.5, 0.5, 0.13, ink=0)


def _speaker(p):
    p.rect(0.1, 0.38, 0.28, 0.62, 0.02)
    p.poly([(0.26, 0.38), (0.5, 0.18), (0.5, 0.82), (0.26, 0.62)])


def sound_on(p):
    _speaker(p)
    p.arc(0.5, 0.5, 0.16, -50, 50, 0.07)
    p.arc(0.5, 0.5, 0.3, -50, 50, 0.07)


def sound_off(p):
    _speaker(p)
    p.line([(0.62, 0.38), (0.86, 0.62)], 0.08)
    p.line([(0.86, 0.38), (0.62, 0.62)], 0.08)


def shop(p):
    p.line([(0.06, 0.2), (0.2, 0.2), (0.3, 0.64), (0.8, 0.64)], 0.07)
    p.poly([(0.22, 0.28), (0.9, 0.28), (0.82, 0.56), (0.29, 0.56)])
    p.circle(0.36, 0.8, 0.08)
    p.circle(0.74, 0.8, 0.08)


def coins(p):
    for v in (0.7, 0.56, 0.42):
        p.d.ellipse(p.box(0.14, v - 0.12, 0.66, v + 0.12), fill=255)
        p.d.arc(p.box(0.14, v - 0.12, 0.66, v + 0.12), 0, 180, fill=0, width=p.L(0.03))
    p.rect(0.66, 0.42, 0.9, 0.54, 0.02)
    p.rect(0.72, 0.36, 0.84, 0.6, 0.02)


def video(p):
    p.rect(0.08, 0.26, 0.68, 0.74, 0.08)
    p.poly([(0.66, 0.44), (0.92, 0.28), (0.92, 0.72), (0.66, 0.56)])
    p.poly([(0.3, 0.38), (0.5, 0.5), (0.3, 0.62)], ink=0)


def rate(p):
    p.poly(star_points(0.5, 0.53, 0.42, 0.18))


def share(p):
    pts = [(0.72, 0.24), (0.28, 0.5), (0.72, 0.76)]
    p.line([pts[0], pts[1], pts[2]], 0.07, round_caps=False)
    for u, v in pts:
        p.circle(u, v, 0.13)


def more_games(p):
    for u in (0.16, 0.54):
        for v in (0.16, 0.54):
            p.rect(u, v, u + 0.3, v + 0.3, 0.07)


def stop(p):
    pts = []
    for i in range(8):
        a = math.radians(22.5 + i * 45)
        pts.append((0.5 + 0.42 * math.cos(a), 0.5 + 0.42 * math.sin(a)))
    p.poly(pts)
    p.rect(0.24, 0.43, 0.76, 0.57, 0.03, ink=0)


def leaderboard(p):
    p.rect(0.1, 0.48, 0.36, 0.86, 0.03)
    p.rect(0.37, 0.26, 0.63, 0.86, 0.03)
    p.rect(0.64, 0.58, 0.9, 0.86, 0.03)


def achievements(p):
    p.d.chord(p.box(0.24, -0.1, 0.76, 0.6), 0, 180, fill=255)
    p.rect(0.24, 0.14, 0.76, 0.26)
    p.arc(0.24, 0.3, 0.13, 90, 270, 0.06)
    p.arc(0.76, 0.3, 0.13, -90, 90, 0.06)
    p.rect(0.45, 0.58, 0.55, 0.74)
    p.rect(0.3, 0.72, 0.7, 0.86, 0.03)


def like(p):
    p.rect(0.1, 0.44, 0.26, 0.86, 0.03)
    p.poly([(0.3, 0.46), (0.48, 0.16), (0.58, 0.2), (0.54, 0.42), (0.86, 0.42),
            (0.9, 0.5), (0.8, 0.86), (0.3, 0.86)])


def follow(p):
    p.circle(0.4, 0.32, 0.16)
    p.d.chord(p.box(0.12, 0.52, 0.68, 1.08), 180, 360, fill=255)
    p.rect(0.66, 0.5, 0.94, 0.6, 0.02)
    p.rect(0.75, 0.41, 0.85, 0.69, 0.02)


def channel(p):
    # A television with its aerial: our video channel.
    p.line([(0.34, 0.1), (0.5, 0.26), (0.66, 0.1)], 0.06)
    p.rect(0.1, 0.26, 0.9, 0.82, 0.08)
    p.rect(0.18, 0.34, 0.82, 0.74, 0.04, ink=0)
    p.poly([(0.42, 0.42), (0.62, 0.54), (0.42, 0.66)])
    p.rect(0.3, 0.82, 0.7, 0.88, 0.02)


def signal(p):
    # A two-lamp colour-light signal on its post, top lamp lit.
    p.rect(0.3, 0.06, 0.7, 0.7, 0.14)
    p.circle(0.5, 0.24, 0.12, ink=0)
    p.circle(0.5, 0.24, 0.08)
    p.circle(0.5, 0.52, 0.12, ink=0)
    p.rect(0.45, 0.7, 0.55, 0.9)
    p.rect(0.32, 0.88, 0.68, 0.94, 0.02)


def gift(p):
    p.rect(0.14, 0.4, 0.86, 0.54, 0.02)
    p.rect(0.2, 0.54, 0.8, 0.88, 0.02)
    p.rect(0.46, 0.4, 0.54, 0.88, ink=0)
    p.ring(0.38, 0.3, 0.1, 0.06)
    p.ring(0.62, 0.3, 0.1, 0.06)


def check(p):
    p.line([(0.2, 0.52), (0.42, 0.74), (0.8, 0.3)], 0.14)


def lock(p):
    p.arc(0.5, 0.42, 0.2, 180, 360, 0.1)
    p.rect(0.25, 0.4, 0.3, 0.46)
    p.rect(0.7, 0.4, 0.75, 0.46)
    p.rect(0.18, 0.44, 0.82, 0.88, 0.08)
    p.circle(0.5, 0.61, 0.07, ink=0)
    p.rect(0.47, 0.62, 0.53, 0.76, ink=0)


def plus(p):
    p.rect(0.18, 0.42, 0.82, 0.58, 0.04)
    p.rect(0.42, 0.18, 0.58, 0.82, 0.04)


def minus(p):
    p.rect(0.18, 0.42, 0.82, 0.58, 0.04)


def exclamation(p):
    p.poly([(0.4, 0.14), (0.6, 0.14), (0.56, 0.62), (0.44, 0.62)])
    p.circle(0.5, 0.78, 0.08)


def throttle(p):
    # The lever: a slot with the handle across it, and which way is faster.
    p.rect(0.42, 0.08, 0.58, 0.92, 0.08)
    p.rect(0.46, 0.12, 0.54, 0.88, 0.04, ink=0)
    p.rect(0.16, 0.42, 0.84, 0.6, 0.06)
    p.poly([(0.8, 0.1), (0.92, 0.26), (0.68, 0.26)])
    p.poly([(0.8, 0.9), (0.92, 0.74), (0.68, 0.74)])


def clock(p):
    p.ring(0.5, 0.5, 0.36, 0.1)
    p.line([(0.5, 0.5), (0.5, 0.28)], 0.08)
    p.line([(0.5, 0.5), (0.66, 0.58)], 0.08)


def speedometer(p):
    p.arc(0.5, 0.58, 0.38, 150, 390, 0.1)
    p.line([(0.5, 0.58), (0.7, 0.36)], 0.08)
    p.circle(0.5, 0.58, 0.08)


ICONS = {
    "horn": horn, "bell": bell, "light_on": light_on, "light_off": light_off,
    "camera": camera, "left": left, "right": right, "pause": pause, "play": play,
    "restart": restart, "home": home, "next": next_, "back": back, "close": close,
    "settings": settings, "sound_on": sound_on, "sound_off": sound_off, "shop": shop,
    "coins": coins, "video": video, "rate": rate, "share": share,
    "more_games": more_games, "stop": stop, "leaderboard": leaderboard,
    "achievements": achievements, "like": like, "follow": follow, "channel": channel, "signal": signal,
    "gift": gift, "check": check, "lock": lock, "plus": plus, "minus": minus,
    "exclamation": exclamation, "throttle": throttle, "clock": clock,
    "speedometer": speedometer,
}


def icon_mask(cv, name, x, y, size):
    m = cv.mask()
    ICONS[name](Pen(cv, m, x, y, size))
    return m
