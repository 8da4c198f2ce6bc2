"""Small drawing kit on top of PIL for the game's flat, glossy look.

Everything is drawn on a supersampled canvas and scaled down once at the end, which is
how we get smooth edges out of PIL's aliased primitives. Coordinates are given in design
pixels (the 1280 x 800 page); the canvas maps them to its own pixels.
"""
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
FONT_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
FONT_REGULAR = FONT_DIR + "DejaVuSans.ttf"
FONT_CONDENSED_BOLD = FONT_DIR + "DejaVuSansCondensed-Bold.ttf"

# One palette for every picture, so the screens look like one game.
INK = (20, 26, 36)            # outlines, text shadows
NAVY = (28, 40, 58)           # panel bodies
NAVY_LIGHT = (52, 72, 99)     # panel borders, slots
STEEL = (132, 146, 164)       # metal parts, disabled things
WHITE = (255, 255, 255)
CREAM = (250, 244, 226)
BLUE = (44, 128, 226)         # driving controls
ORANGE = (242, 140, 40)       # navigation, title bars
GREEN = (46, 178, 96)         # go, confirm, unlocked
RED = (226, 64, 64)           # brake, close, warnings
PURPLE = (142, 84, 214)       # videos and other games
GOLD = (246, 196, 48)         # coins, stars
AMBER = (230, 160, 30)
GREY = (104, 116, 130)        # switched-off states
TEAL = (32, 168, 176)


def mix(a, b, t):
    """Colour between a and b; t = 0 gives a."""
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def lighter(c, t=0.35):
    return mix(c, WHITE, t)


def darker(c, t=0.35):
    return mix(c, (0, 0, 0), t)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


class Canvas:
    """A picture of w x h design pixels, written at `out_scale` x that size."""

    def __init__(self, w, h, out_scale=2, ss=None):
        self.w, self.h = w, h
        self.out = (max(1, round(w * out_scale)), max(1, round(h * out_scale)))
        if ss is None:
            ss = max(1, min(4, 4200 // max(self.out)))
        self.ss = ss
        self.k = out_scale * ss
        self.size = (self.out[0] * ss, self.out[1] * ss)
        self.img = Image.new("RGBA", self.size, (0, 0, 0, 0))

    # --- coordinates -----------------------------------------------------------------
    def p(self, v):
        return v * self.k

    def pt(self, x, y):
        return (x * self.k, y * self.k)

    def box(self, x0, y0, x1, y1):
        return [x0 * self.k, y0 * self.k, x1 * self.k, y1 * self.k]

    def poly(self, pts):
        return [(x * self.k, y * self.k) for x, y in pts]

    # --- masks -----------------------------------------------------------------------
    def mask(self):
        return Image.new("L", self.size, 0)

    def rrect_mask(self, x0, y0, x1, y1, r):
        m = self.mask()
        ImageDraw.Draw(m).rounded_rectangle(self.box(x0, y0, x1, y1), radius=self.p(r), fill=255)
        return m

    def ellipse_mask(self, x0, y0, x1, y1):
        m = self.mask()
        ImageDraw.Draw(m).ellipse(self.box(x0, y0, x1, y1), fill=255)
        return m

    def poly_mask(self, pts):
        m = self.mask()
        ImageDraw.Draw(m).polygon(self.poly(pts), fill=255)
        return m

    # --- paint -----------------------------------------------------------------------
    def fill(self, mask, paint, alpha=255):
        """Paints a colour, or an RGBA image of canvas size, through a mask."""
        if isinstance(paint, Image.Image):
            src = paint.copy()
            a = src.getchannel("A")
            a = ImageChops.multiply(a, mask)
        else:
            src = Image.new("RGBA", self.size, rgba(paint))
            a = mask
        if alpha != 255:
            a = a.point(lambda v: v * alpha // 255)
        src.putalpha(a)
        self.img.alpha_composite(src)

    def vgrad(self, top, bottom, y0=0, y1=None, alpha_top=255, alpha_bottom=255):
        """A vertical gradient image from design y0 (top colour) to y1 (bottom colour)."""
        y1 = self.h if y1 is None else y1
        hpx = self.size[1]
        col = Image.new("RGBA", (1, hpx))
        a0, a1 = self.p(y0), self.p(y1)
        span = max(1.0, a1 - a0)
        data = []
        for y in range(hpx):
            t = min(1.0, max(0.0, (y - a0) / span))
            c = mix(top, bottom, t)
            data.append((c[0], c[1], c[2], round(alpha_top + (alpha_bottom - alpha_top) * t)))
        col.putdata(data)
        return col.resize(self.size, Image.NEAREST)

    def hgrad(self, left, right, x0=0, x1=None):
        x1 = self.w if x1 is None else x1
        wpx = self.size[0]
        row = Image.new("RGBA", (wpx, 1))
        a0, a1 = self.p(x0), self.p(x1)
        span = max(1.0, a1 - a0)
        row.putdata([rgba(mix(left, right, min(1.0, max(0.0, (x - a0) / span)))) for x in range(wpx)])
        return row.resize(self.size, Image.NEAREST)

    def radial(self, inner, outer, cx, cy, r):
        """A radial gradient centred at (cx, cy) design pixels, reaching `outer` at r."""
        small = 64
        g = Image.new("RGBA", (small, small))
        data = []
        for y in range(small):
            for x in range(small):
                d = math.hypot(x - small / 2 + 0.5, y - small / 2 + 0.5) / (small / 2)
                data.append(rgba(mix(inner, outer, min(1.0, d))))
        g.putdata(data)
        side = max(1, round(2 * self.p(r)))
        g = g.resize((side, side), Image.BILINEAR)
        out = Image.new("RGBA", self.size, rgba(outer))
        out.paste(g, (round(self.p(cx) - side / 2), round(self.p(cy) - side / 2)))
        return out

    def shadow(self, mask, dx=0, dy=3, blur=4, alpha=110, colour=(0, 0, 0)):
        """A soft shadow of a mask, offset and blurred (in design pixels)."""
        m = self.mask()
        m.paste(mask, (round(self.p(dx)), round(self.p(dy))))
        if blur > 0:
            m = m.filter(ImageFilter.GaussianBlur(self.p(blur)))
        self.fill(m, colour, alpha)

    def glow(self, mask, colour, blur, alpha=200):
        m = mask.filter(ImageFilter.GaussianBlur(self.p(blur)))
        self.fill(m, colour, alpha)

    # --- text ------------------------------------------------------------------------
    def font(self, size, path=FONT_BOLD):
        return ImageFont.truetype(path, max(1, round(self.p(size))))

    def fit_font(self, text, size, path=FONT_BOLD, max_w=None):
        f = self.font(size, path)
        while max_w is not None and size > 4:
            l, t, r, b = f.getbbox(text)
            if r - l <= self.p(max_w):
                break
            size *= 0.94
            f = self.font(size, path)
        return f, size

    def text_mask(self, text, cx, cy, size, path=FONT_BOLD, max_w=None, anchor="mm", stroke=0.0):
        """Mask of a line of text centred at (cx, cy); shrinks to fit max_w."""
        f, size = self.fit_font(text, size, path, max_w)
        m = self.mask()
        ImageDraw.Draw(m).text(self.pt(cx, cy), text, font=f, fill=255, anchor=anchor,
                               stroke_width=round(self.p(stroke)), stroke_fill=255)
        return m

    def text(self, text, cx, cy, size, colour=WHITE, path=FONT_BOLD, max_w=None, outline=None,
             outline_w=0.0, shadow=True, anchor="mm"):
        if max_w is not None:
            size = self.fit_font(text, size, path, max_w - 2 * outline_w)[1]
        m = self.text_mask(text, cx, cy, size, path, None, anchor)
        if outline is not None and outline_w > 0:
            grown = self.text_mask(text, cx, cy, size, path, None, anchor, outline_w)
            if shadow:
                self.shadow(grown, 0, size * 0.07, size * 0.04, 120)
            self.fill(grown, outline)
        elif shadow:
            self.shadow(m, 0, size * 0.06, size * 0.02, 130, INK)
        self.fill(m, colour)
        return m

    # --- finishing -------------------------------------------------------------------
    def result(self):
        # Scale premultiplied, so transparent edges do not pick up black fringes.
        img = self.img.convert("RGBa").resize(self.out, Image.LANCZOS).convert("RGBA")
        return img

    def save(self, path):
        self.result().save(path, optimize=True)


def grow(mask, pixels):
    """Dilates a mask by about `pixels` canvas pixels (a blur and a threshold: fast and smooth)."""
    if pixels <= 0:
        return mask
    m = mask.filter(ImageFilter.GaussianBlur(pixels / 2.0))
    return m.point(lambda v: 0 if v < 6 else min(255, (v - 6) * 16))


def shrink(mask, pixels):
    if pixels <= 0:
        return mask
    m = mask.filter(ImageFilter.GaussianBlur(pixels / 2.0))
    return m.point(lambda v: 0 if v < 249 - 16 else min(255, (v - 233) * 16))


def subtract(a, b):
    return ImageChops.subtract(a, b)


def union(*masks):
    out = masks[0]
    for m in masks[1:]:
        out = ImageChops.lighter(out, m)
    return out


def intersect(a, b):
    return ImageChops.multiply(a, b)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts
