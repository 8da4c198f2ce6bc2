#!/usr/bin/python3
"""Renders the studio splash, our wheel emblem spinning in and the name rising under it,
and encodes it with the ffmpeg command-line tool.

    /usr/bin/python3 tools/art/splash.py OUT.mp4 [--frames-dir DIR]

3 s at 30 frames per second, 1280 x 720, H.264 (ffmpeg's own mpeg4 encoder when it has no
H.264 encoder), yuv420p so every decoder reads it. --frames-dir also keeps a few PNG
frames to look at.
"""
import argparse
import math
import os
import subprocess
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from drawing import INK, NAVY, NAVY_LIGHT, ORANGE, WHITE, Canvas, darker  # noqa: E402
from ui import STUDIO, wheel_emblem  # noqa: E402

W, H, FPS, SECONDS = 1280, 720, 30, 3.0


def ease_out_back(t, s=1.7):
    t -= 1.0
    return t * t * ((s + 1) * t + s) + 1.0


def ease_out_cubic(t):
    return 1.0 - (1.0 - t) ** 3


def clamp01(v):
    return max(0.0, min(1.0, v))


def background():
    img = Image.new("RGB", (W, H))
    small = Image.new("RGB", (64, 36))
    inner, outer = darker(NAVY_LIGHT, 0.1), darker(NAVY, 0.6)
    small.putdata([tuple(round(inner[i] + (outer[i] - inner[i]) * min(1.0, math.hypot((x - 31.5) / 32, (y - 17.5) / 24) * 0.8))
                         for i in range(3)) for y in range(36) for x in range(64)])
    img.paste(small.resize((W, H), Image.BICUBIC))
    return img.convert("RGBA")


def emblem(size):
    cv = Canvas(size, size, out_scale=1, ss=3)
    wheel_emblem(cv, size / 2, size / 2, size * 0.48, ORANGE)
    return cv.result()


def words():
    cv = Canvas(900, 170, out_scale=1, ss=3)
    cv.text(STUDIO, 450, 62, 96, WHITE, outline=INK, outline_w=3)
    cv.text("STUDIO", 450, 140, 40, ORANGE, outline=INK, outline_w=2)
    return cv.result()


def with_alpha(img, a):
    if a >= 1.0:
        return img
    out = img.copy()
    out.putalpha(out.getchannel("A").point(lambda v: int(v * a)))
    return out


def frame(i, bg, wheel, text):
    t = i / FPS
    img = bg.copy()
    # The wheel rolls in from the left, spinning, and settles with a small overshoot.
    p = clamp01(t / 0.9)
    e = ease_out_back(p)
    scale = 0.35 + 0.65 * e
    size = max(2, round(wheel.width * scale))
    spin = (1.0 - ease_out_cubic(p)) * 540.0
    w = wheel.rotate(spin, resample=Image.BICUBIC).resize((size, size), Image.LANCZOS)
    cx = W / 2 - (1.0 - ease_out_cubic(p)) * 500
    cy = 300
    img.alpha_composite(with_alpha(w, clamp01(t / 0.3)), (round(cx - size / 2), round(cy - size / 2)))
    # The name rises and fades in under it.
    q = clamp01((t - 0.75) / 0.6)
    if q > 0:
        y = 520 + (1.0 - ease_out_cubic(q)) * 60
        img.alpha_composite(with_alpha(text, q), (round(W / 2 - text.width / 2), round(y - text.height / 2)))
    # A glint crosses the name once it is in place.
    g = (t - 1.55) / 0.5
    if 0.0 < g < 1.0:
        band = Image.new("L", (W, H), 0)
        x = -200 + g * (W + 400)
        ImageDraw.Draw(band).polygon([(x, 430), (x + 60, 430), (x - 40, 620), (x - 100, 620)], fill=90)
        ta = Image.new("L", (W, H), 0)
        ta.paste(text.getchannel("A"), (round(W / 2 - text.width / 2), round(520 - text.height / 2)))
        glint = Image.new("RGBA", (W, H), (255, 255, 255, 0))
        glint.putalpha(Image.composite(band, Image.new("L", (W, H), 0), ta))
        img.alpha_composite(glint)
    # Fade to black at the end, so the cut to the game is soft.
    f = clamp01((t - 2.55) / 0.45)
    if f > 0:
        img = Image.blend(img, Image.new("RGBA", (W, H), (0, 0, 0, 255)), f)
    return img.convert("RGB")


def encoder():
    out = subprocess.run(["ffmpeg", "-hide_banner", "-encoders"], capture_output=True, text=True).stdout
    if " libx264 " in out:
        return ["-c:v", "libx264", "-preset", "slow", "-crf", "27", "-profile:v", "high"]
    return ["-c:v", "mpeg4", "-q:v", "5"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--frames-dir")
    args = ap.parse_args()
    bg, wheel, text = background(), emblem(340), words()
    cmd = ["ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24",
           "-s", f"{W}x{H}", "-r", str(FPS), "-i", "-"] + encoder() + \
          ["-pix_fmt", "yuv420p", "-movflags", "+faststart", "-an", args.out]
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    frames = int(SECONDS * FPS)
    for i in range(frames):
        img = frame(i, bg, wheel, text)
        if args.frames_dir and i % 15 == 0:
            os.makedirs(args.frames_dir, exist_ok=True)
            img.save(os.path.join(args.frames_dir, f"splash_{i:03d}.png"))
        proc.stdin.write(img.tobytes())
    proc.stdin.close()
    if proc.wait() != 0:
        sys.exit("splash: ffmpeg failed")
    print(f"splash: {frames} frames into {args.out}")


if __name__ == "__main__":
    main()
