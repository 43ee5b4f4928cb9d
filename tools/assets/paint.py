"""Drawing helpers for the picture maker: shapes, text and glow on an RGBA
canvas that is drawn at four times its final size and shrunk when saved, so
that every edge comes out anti-aliased.

All coordinates and sizes are in final pixels, y down, origin top-left.
"""

import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

SUPERSAMPLE = 4

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# The game's palette: black field, accent (0, 255, 145), dark greys.
ACCENT = (0, 255, 145)
BLACK = (0, 0, 0)
PANEL = (16, 20, 18)
GREY = (127, 127, 127)
DIM = (60, 66, 63)
WHITE = (255, 255, 255)

FONTS = {
    "thin": os.path.join(ROOT, "Resources", "font", "HelveticaNeueThin.ttf"),
    "light": os.path.join(HERE, "fonts", "Lato-Light.ttf"),
    "regular": os.path.join(HERE, "fonts", "Lato-Regular.ttf"),
    # Japanese face of Debian's fonts-noto-cjk.
    "cjk": "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "cjk-bold": "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
}

_font_cache = {}


def font(name, size):
    """The named font at `size` final pixels (scaled for the supersampled canvas)."""
    key = (name, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(FONTS[name], int(round(size * SUPERSAMPLE)), index=0)
    return _font_cache[key]


def rgba(color, alpha=255):
    """An RGBA tuple from an RGB (or RGBA) colour and an alpha that multiplies it."""
    if len(color) == 4:
        return color[:3] + (int(color[3] * alpha / 255),)
    return tuple(color) + (int(alpha),)


def mix(a, b, t):
    """The colour a fraction t of the way from a to b."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


class Art:
    """One picture being drawn."""

    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.image = Image.new("RGBA", (width * SUPERSAMPLE, height * SUPERSAMPLE), background)

    # --- layers ---------------------------------------------------------

    def layer(self):
        """A transparent canvas of the same size, to be pasted back with `paste`."""
        return Art(self.width, self.height)

    def copy(self):
        """An independent copy of this canvas."""
        twin = Art(self.width, self.height)
        twin.image = self.image.copy()
        return twin

    def tint(self, color):
        """Recolours every pixel to `color` (RGB), keeping its alpha."""
        alpha = self.image.getchannel("A")
        self.image = Image.new("RGBA", self.image.size, rgba(color))
        self.image.putalpha(alpha)

    def paste(self, other, opacity=1.0, blur=0.0):
        """Composites another canvas over this one, optionally blurred (radius
        in final pixels) and with its alpha scaled by `opacity`."""
        img = other.image
        if blur > 0:
            # Blur premultiplied, so transparent pixels do not darken the edge.
            img = img.convert("RGBa").filter(ImageFilter.GaussianBlur(blur * SUPERSAMPLE)).convert("RGBA")
        if opacity != 1.0:
            alpha = img.getchannel("A").point(lambda a: min(255, int(a * opacity)))
            img = img.copy()
            img.putalpha(alpha)
        self.image.alpha_composite(img)

    def glow(self, draw, radius, strength=1.0, crisp=True):
        """Draws `draw(canvas)` with a soft halo of the given radius below it.
        `strength` above 1 stacks the halo for a brighter glow."""
        shape = self.layer()
        draw(shape)
        remaining = strength
        while remaining > 0:
            self.paste(shape, opacity=min(1.0, remaining), blur=radius)
            remaining -= 1.0
        if crisp:
            self.paste(shape)

    # --- shapes -----------------------------------------------------------
    # Every shape is drawn on a scratch image of its own bounding box and
    # composited, so that translucent colours blend with what lies below
    # (Pillow's drawing replaces RGBA pixels instead).

    def _blend(self, box, draw, pad=2):
        """Calls draw(pen, dx, dy) on a scratch image covering `box` (final
        pixels) and composites it; dx, dy shift supersampled coordinates."""
        x0 = max(0, int(math.floor(box[0] * SUPERSAMPLE)) - pad)
        y0 = max(0, int(math.floor(box[1] * SUPERSAMPLE)) - pad)
        x1 = min(self.image.width, int(math.ceil(box[2] * SUPERSAMPLE)) + pad)
        y1 = min(self.image.height, int(math.ceil(box[3] * SUPERSAMPLE)) + pad)
        if x1 <= x0 or y1 <= y0:
            return
        scratch = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        draw(ImageDraw.Draw(scratch), -x0, -y0)
        self.image.alpha_composite(scratch, dest=(x0, y0))

    @staticmethod
    def _shift(box, dx, dy):
        return [box[0] * SUPERSAMPLE + dx, box[1] * SUPERSAMPLE + dy,
                box[2] * SUPERSAMPLE + dx, box[3] * SUPERSAMPLE + dy]

    def rect(self, box, fill):
        """A filled axis-aligned rectangle (x0, y0, x1, y1)."""
        self._blend(box, lambda pen, dx, dy: pen.rectangle(
            self._shift((box[0], box[1], box[2] - 1 / SUPERSAMPLE, box[3] - 1 / SUPERSAMPLE), dx, dy),
            fill=fill))

    def rounded_rect(self, box, radius, fill=None, outline=None, width=0):
        """A rounded rectangle; an outline of `width` pixels lies inside the box."""
        self._blend(box, lambda pen, dx, dy: pen.rounded_rectangle(
            self._shift(box, dx, dy), radius=radius * SUPERSAMPLE, fill=fill, outline=outline,
            width=int(round(width * SUPERSAMPLE))))

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        """A circle of radius r; an outline lies inside the radius."""
        box = (cx - r, cy - r, cx + r, cy + r)
        self._blend(box, lambda pen, dx, dy: pen.ellipse(
            self._shift(box, dx, dy), fill=fill, outline=outline,
            width=int(round(width * SUPERSAMPLE))))

    def ring(self, cx, cy, r, width, color):
        """A ring whose stroke is centred on radius r."""
        self.circle(cx, cy, r + width / 2, outline=color, width=width)

    def line(self, points, color, width):
        """A polyline with round joints and round caps."""
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        box = (min(xs) - width, min(ys) - width, max(xs) + width, max(ys) + width)
        w = width * SUPERSAMPLE

        def draw(pen, dx, dy):
            pts = [(x * SUPERSAMPLE + dx, y * SUPERSAMPLE + dy) for x, y in points]
            pen.line(pts, fill=color, width=int(round(w)), joint="curve")
            for x, y in (pts[0], pts[-1]):
                pen.ellipse((x - w / 2, y - w / 2, x + w / 2, y + w / 2), fill=color)
        self._blend(box, draw)

    def arc(self, cx, cy, r, start, end, color, width):
        """An arc centred on radius r from `start` to `end` degrees (0 = right,
        clockwise on screen), with round caps."""
        box = (cx - r - width, cy - r - width, cx + r + width, cy + r + width)
        w = width * SUPERSAMPLE

        def draw(pen, dx, dy):
            R = r * SUPERSAMPLE + w / 2
            c = (cx * SUPERSAMPLE + dx, cy * SUPERSAMPLE + dy)
            pen.arc((c[0] - R, c[1] - R, c[0] + R, c[1] + R), start, end, fill=color,
                    width=int(round(w)))
            for a in (start, end):
                x = c[0] + r * SUPERSAMPLE * math.cos(math.radians(a))
                y = c[1] + r * SUPERSAMPLE * math.sin(math.radians(a))
                pen.ellipse((x - w / 2, y - w / 2, x + w / 2, y + w / 2), fill=color)
        self._blend(box, draw)

    def polygon(self, points, fill):
        """A filled polygon."""
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self._blend((min(xs), min(ys), max(xs), max(ys)), lambda pen, dx, dy: pen.polygon(
            [(x * SUPERSAMPLE + dx, y * SUPERSAMPLE + dy) for x, y in points], fill=fill))

    def vertical_gradient(self, box, top, bottom):
        """Fills a box with a colour running from `top` to `bottom` (RGBA)."""
        def draw(pen, dx, dy):
            x0, y0, x1, y1 = [int(round(v)) for v in self._shift(box, dx, dy)]
            for y in range(y0, y1):
                t = (y - y0) / max(1, y1 - y0 - 1)
                pen.line([(x0, y), (x1 - 1, y)], fill=mix(top, bottom, t))
        self._blend(box, draw, pad=0)

    def radial_disc(self, cx, cy, r, inner, outer, focus=(0.0, 0.0)):
        """An opaque disc shaded from `inner` at a focus point (offset as a
        fraction of r from the centre) to `outer` at the rim."""
        steps = int(r * SUPERSAMPLE)
        fx, fy = cx + focus[0] * r, cy + focus[1] * r

        def draw(pen, dx, dy):
            for i in range(steps, 0, -1):
                t = i / steps
                rr = r * t * SUPERSAMPLE
                x = (fx + (cx - fx) * t) * SUPERSAMPLE + dx
                y = (fy + (cy - fy) * t) * SUPERSAMPLE + dy
                pen.ellipse((x - rr, y - rr, x + rr, y + rr), fill=mix(inner, outer, t ** 1.6))
        self._blend((cx - r, cy - r, cx + r, cy + r), draw)

    # --- text -------------------------------------------------------------

    def text_width(self, text, face, size, tracking=0.0):
        """Width in final pixels of a text set with extra `tracking` per letter."""
        f = font(face, size)
        if not tracking:
            return f.getlength(text) / SUPERSAMPLE
        return sum(f.getlength(ch) for ch in text) / SUPERSAMPLE + tracking * (len(text) - 1)

    def text(self, x, y, text, face, size, color, anchor="mm", tracking=0.0):
        """Draws one line of text. `anchor` as in Pillow ("mm" = centred on
        x, y; "lm" = left end, "rm" = right end); `tracking` adds space
        between letters, in pixels."""
        f = font(face, size)
        total = self.text_width(text, face, size, tracking)
        left = {"l": x, "m": x - total / 2, "r": x - total}[anchor[0]]
        box = (left - size, y - 1.5 * size, left + total + size, y + 1.5 * size)

        def draw(pen, dx, dy):
            if not tracking:
                pen.text((x * SUPERSAMPLE + dx, y * SUPERSAMPLE + dy), text, font=f, fill=color,
                         anchor=anchor)
                return
            pos = left
            for ch in text:
                pen.text((pos * SUPERSAMPLE + dx, y * SUPERSAMPLE + dy), ch, font=f, fill=color,
                         anchor="l" + anchor[1])
                pos += f.getlength(ch) / SUPERSAMPLE + tracking
        self._blend(box, draw)

    # --- output -----------------------------------------------------------

    def save(self, path):
        """Shrinks to the final size and writes an optimised PNG."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        final = self.image.resize((self.width, self.height), Image.LANCZOS)
        final.save(path, optimize=True)
