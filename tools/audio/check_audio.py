#!/usr/bin/python3
"""Prints what an ear would check in each clip: length, peak, loudness, clipping, and for
the loops whether the seam (last sample into the first) steps more than the samples near it.

    /usr/bin/python3 tools/audio/check_audio.py assets/audio [--readme assets/audio/README.md]

Exits 1 when a clip the game plays is missing, clips (peak at full scale with a flat top),
or a loop clicks at its seam. --readme writes the folder's list of clips with their lengths.
"""
import glob
import os
import struct
import subprocess
import sys

# Every clip the game plays: name (the file name without ".ogg"), looped, what it is.
CLIPS = [
    ("BRAKE", False, "air brake: a valve thump, the air blowing off, the blocks squealing"),
    ("trainHorn", False, "three-chime air horn, one long blast"),
    ("train_horn_02", False, "two-chime air horn, a short and a long blast (the HUD horn button)"),
    ("trainBell", False, "locomotive bell, four strikes"),
    ("train station announcement", False, "station chime, then a platform announcement"),
    ("trainCrash01", False, "crash: a heavy boom, metal clangs and debris"),
    ("engine_slow", True, "diesel engine at low revs"),
    ("engine_medium", True, "diesel engine at medium revs"),
    ("engine_fast", True, "diesel engine at high revs"),
    ("rail_clack", True, "wheels over rail joints, two bogies"),
    ("electric_slow", True, "electric traction motors at low speed"),
    ("electric_medium", True, "electric traction motors at medium speed"),
    ("electric_fast", True, "electric traction motors at high speed"),
    ("steam_slow", True, "steam engine standing: fire roar and blower"),
    ("steam_medium", True, "steam engine under way, between its beats"),
    ("steam_fast", True, "steam engine running fast, between its beats"),
    ("steam_chuff", False, "one exhaust beat of a steam engine"),
    ("rail_joint", False, "one axle over a rail joint"),
    ("brake_squeal", True, "brakes squealing on at speed"),
    ("button_click", False, "button press"),
    ("coin", False, "coins collected or paid"),
    ("level_complete", False, "level won jingle"),
    ("level_failed", False, "level lost jingle"),
]
LOOPS = {name for name, loop, _ in CLIPS if loop}


def stats(path):
    out = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True).stderr
    values = {}
    for line in out.splitlines():
        parts = line.rsplit(None, 1)
        if len(parts) == 2:
            values[parts[0].strip()] = parts[1]
    return values


def samples(path):
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", "-"],
                         capture_output=True, check=True).stdout
    return struct.unpack("<%dh" % (len(raw) // 2), raw)


def seam_ratio(s, span=60):
    window = list(s[-span:]) + list(s[:span])
    steps = [abs(window[i + 1] - window[i]) for i in range(len(window) - 1)]
    seam = steps[span - 1]
    nearby = max(steps[:span - 1] + steps[span:]) or 1
    return seam / nearby


def main():
    args = sys.argv[1:]
    readme = None
    if "--readme" in args:
        i = args.index("--readme")
        readme = args[i + 1]
        del args[i:i + 2]
    folder = args[0] if args else "assets/audio"
    bad = 0
    lengths = {}
    for name, _, _ in CLIPS:
        if not os.path.exists(os.path.join(folder, name + ".ogg")):
            print(f"{name:32s} MISSING")
            bad += 1
    for path in sorted(glob.glob(os.path.join(folder, "*.ogg")) + glob.glob(os.path.join(folder, "*.wav"))):
        name = os.path.splitext(os.path.basename(path))[0]
        st = stats(path)
        peak, rms, flat = float(st["Pk lev dB"]), float(st["RMS lev dB"]), float(st["Flat factor"])
        seconds = float(subprocess.run(["soxi", "-D", path], capture_output=True, text=True).stdout)
        lengths[name] = seconds
        note = ""
        if peak > -0.1 and flat > 0:
            note += " CLIPS"
            bad += 1
        if name in LOOPS:
            r = seam_ratio(samples(path))
            note += f" seam {r:.2f} of the largest nearby step"
            if r > 1.0:
                note += " CLICK"
                bad += 1
        print(f"{name:32s} {seconds:6.2f} s  peak {peak:6.2f} dB  rms {rms:6.2f} dB  "
              f"{os.path.getsize(path):6d} bytes{note}")
    if readme:
        write_readme(readme, lengths)
    sys.exit(1 if bad else 0)


def write_readme(path, lengths):
    lines = [
        "# Sound clips",
        "",
        "Made by `tools/audio/make_audio.sh` (run `tools/make_assets.sh`); do not edit by hand.",
        "Mono Ogg Vorbis, 22 050 Hz. A clip's name is its file name without \".ogg\", spaces",
        "included. Loops are exactly periodic: play them looped with no gap or crossfade.",
        "One-shots peak at -1 to -5 dB; the loops sit lower (-4 to -7 dB) as they play under",
        "everything else.",
        "",
        "| clip | seconds | loop | what it is |",
        "| --- | --- | --- | --- |",
    ]
    for name, loop, what in CLIPS:
        secs = f"{lengths[name]:.2f}" if name in lengths else "missing"
        lines.append(f"| `{name}` | {secs} | {'yes' if loop else 'no'} | {what} |")
    lines.append("")
    with open(path, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
