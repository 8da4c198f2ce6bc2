#!/usr/bin/python3
"""Synthesises the tonal layers and the loops of the game's sounds as WAV files.

    /usr/bin/python3 tools/audio/synth.py WORK_DIR

make_audio.sh mixes these with sox's noise layers and espeak-ng's voice, levels them and
encodes the clips. Everything is additive synthesis from a fixed seed, so a run always
makes the same files. Loops are built to be exactly periodic: every tone has a whole
number of cycles in the loop, pulses wrap around its end and the noise is filtered
circularly, so the last sample runs into the first without a click.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
NYQUIST = RATE / 2


def write_wav(path, samples, gain=1.0):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = gain * 0.95 / peak if gain > 0 else 1.0
    frames = bytearray()
    for s in samples:
        v = int(round(max(-1.0, min(1.0, s * scale)) * 32767))
        frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def buf(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix_into(dst, src, at=0.0, gain=1.0, wrap=False):
    start = int(round(at * RATE))
    n = len(dst)
    for i, s in enumerate(src):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        dst[j] += s * gain


def envelope(n, attack, decay=None, release=0.0, hold=None):
    """Attack (linear), then either an exponential decay (time constant `decay`) or a hold
    followed by a release, in seconds."""
    out = []
    a = max(1, int(attack * RATE))
    r = int(release * RATE)
    for i in range(n):
        t = i / RATE
        if i < a:
            e = i / a
        elif decay is not None:
            e = math.exp(-(t - attack) / decay)
        else:
            e = 1.0
        if r and i >= n - r:
            e *= (n - i) / r
        out.append(e)
    return out


def partials(freq, seconds, tones, vibrato=(0.0, 0.0), bend=(0.0, 0.0), phase_seed=0):
    """Sum of partials: tones is [(ratio, amplitude, decay seconds or None)]. vibrato is
    (rate Hz, depth as a fraction); bend is (start offset as a fraction, settle seconds)."""
    n = int(round(seconds * RATE))
    rnd = random.Random(phase_seed)
    out = [0.0] * n
    for ratio, amp, decay in tones:
        f0 = freq * ratio
        if f0 >= NYQUIST * 0.95:
            continue
        phase = rnd.random() * 2 * math.pi
        for i in range(n):
            t = i / RATE
            f = f0
            if vibrato[1]:
                f *= 1.0 + vibrato[1] * math.sin(2 * math.pi * vibrato[0] * t)
            if bend[0]:
                f *= 1.0 + bend[0] * math.exp(-t / max(1e-3, bend[1]))
            phase += 2 * math.pi * f / RATE
            e = amp if decay is None else amp * math.exp(-t / decay)
            out[i] += e * math.sin(phase)
    return out


def lowpass(samples, cutoff, circular=False):
    a = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    if circular:  # settle the filter on one pass, so the kept pass is periodic
        for s in samples:
            y += a * (s - y)
    out = []
    for s in samples:
        y += a * (s - y)
        out.append(y)
    return out


def highpass(samples, cutoff, circular=False):
    low = lowpass(samples, cutoff, circular)
    return [s - l for s, l in zip(samples, low)]


def bandpass(samples, centre, q, circular=False):
    """RBJ band-pass biquad (constant peak gain)."""
    w0 = 2 * math.pi * centre / RATE
    alpha = math.sin(w0) / (2 * q)
    b0, b1, b2 = alpha, 0.0, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w0), 1 - alpha
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    x1 = x2 = y1 = y2 = 0.0
    passes = 2 if circular else 1
    out = []
    for p in range(passes):
        out = []
        for x in samples:
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x, y1, y
            out.append(y)
    return out


def noise(seconds, seed):
    rnd = random.Random(seed)
    return [rnd.uniform(-1.0, 1.0) for _ in range(int(round(seconds * RATE)))]


def shape(samples, drive):
    """Soft saturation: the growl of air horns and diesel exhausts."""
    k = math.tanh(drive)
    return [math.tanh(drive * s) / k for s in samples]


def multiply(a, b):
    return [x * y for x, y in zip(a, b)]


# --- clips ---------------------------------------------------------------------------

def engine_loop(seconds, fire_rate, rumble_hz, whine_hz, seed):
    """A diesel engine held at one speed: exhaust pulses at fire_rate over a rumble.
    fire_rate, rumble_hz and whine_hz must fit a whole number of times in `seconds`."""
    n = int(round(seconds * RATE))
    out = [0.0] * n
    rnd = random.Random(seed)
    # The rumble: a low tone and its harmonics, pumped by the firing.
    for h, amp in ((1, 1.0), (2, 0.55), (3, 0.3), (4, 0.18), (6, 0.08)):
        f = rumble_hz * h
        for i in range(n):
            t = i / RATE
            pump = 0.65 + 0.35 * math.sin(2 * math.pi * fire_rate * t)
            out[i] += 0.45 * amp * pump * math.sin(2 * math.pi * f * t)
    # Exhaust pulses: a short burst of low, filtered noise for every firing.
    pulses = int(round(fire_rate * seconds))
    burst_len = min(0.9 / fire_rate, 0.12)
    for k in range(pulses):
        # Half a period in, so the loop's seam falls in the quiet between two firings.
        start = (k + 0.5) / fire_rate + rnd.uniform(-0.004, 0.004)
        b = noise(burst_len, seed * 1000 + k)
        b = lowpass(lowpass(b, 260 + 12 * fire_rate), 400)
        env = envelope(len(b), 0.006, decay=burst_len / 3.5)
        thump = partials(rumble_hz * 0.75, burst_len, [(1, 1.0, burst_len / 4)], phase_seed=k)
        amp = 2.6 * (0.85 + 0.3 * rnd.random())
        mix_into(out, [amp * (x * e + 0.25 * th) for x, e, th in zip(b, env, thump)], start, wrap=True)
    # Turbo and cooling fan: a faint whine and air, both periodic over the loop.
    mix_into(out, partials(whine_hz, seconds, [(1, 0.05, None), (1.5, 0.025, None)]))
    air = bandpass(noise(seconds, seed + 7), 900 + 20 * fire_rate, 0.7, circular=True)
    mix_into(out, air, gain=0.12)
    return shape(out, 1.4)


def electric_loop(seconds, motor_hz, seed):
    """An electric train's traction motors at one speed: the motor whine with its
    harmonics and gear mesh, a transformer hum and the cooling fans' air. Every tone must
    fit a whole number of times in `seconds`."""
    n = int(round(seconds * RATE))
    out = [0.0] * n
    tones = [(1, 0.55, None), (2, 0.3, None), (3, 0.22, None), (4.5, 0.12, None), (6, 0.06, None)]
    mix_into(out, partials(motor_hz, seconds, tones, phase_seed=seed))
    # The gear mesh beats a little against the motor, which gives the whine its edge.
    mix_into(out, partials(motor_hz * 1.5 + 1.0 / seconds, seconds, [(1, 0.14, None)], phase_seed=seed + 1))
    mix_into(out, partials(100.0, seconds, [(1, 0.35, None), (2, 0.12, None), (3, 0.06, None)], phase_seed=seed + 2))
    air = bandpass(noise(seconds, seed + 7), 1400 + motor_hz, 0.6, circular=True)
    mix_into(out, air, gain=0.35)
    rumble = lowpass(noise(seconds, seed + 9), 140, circular=True)
    mix_into(out, rumble, gain=0.9)
    return shape(out, 0.9)


def steam_loop(seconds, seed, blower):
    """A steam engine between its beats: the fire's roar and the blower's hiss, with the
    safety valve's whisper; the beats themselves are separate clips, in time with the wheels."""
    roar = lowpass(lowpass(noise(seconds, seed), 220, circular=True), 320, circular=True)
    hiss = bandpass(noise(seconds, seed + 3), 3200, 0.8, circular=True)
    valve = bandpass(noise(seconds, seed + 5), 6200, 2.0, circular=True)
    out = [0.0] * int(round(seconds * RATE))
    mix_into(out, roar, gain=2.2)
    mix_into(out, hiss, gain=0.5 * blower)
    mix_into(out, valve, gain=0.12)
    return out


def steam_chuff(seed):
    """One exhaust beat: a puff of steam up the chimney with a soft thump."""
    length = 0.26
    puff = bandpass(noise(length, seed), 900, 0.5)
    puff = lowpass(puff, 2600)
    env = envelope(len(puff), 0.004, decay=0.055)
    thump = partials(70, length, [(1, 1.0, 0.05), (2.1, 0.4, 0.03)], phase_seed=seed)
    return [1.6 * p * e + 0.6 * t for p, e, t in zip(puff, env, thump)]


def rail_joint():
    """One axle over a rail joint; the game plays it for every axle as it crosses, so the
    beat of a bogie's two axles follows the speed."""
    out = buf(0.16)
    hit = bandpass(noise(0.05, 60), 1900, 1.2)
    env = envelope(len(hit), 0.0008, decay=0.009)
    thump = partials(90, 0.1, [(1, 1.0, 0.025), (2.4, 0.4, 0.015)], phase_seed=0)
    mix_into(out, multiply(hit, env), 0.0, gain=1.4)
    mix_into(out, thump, 0.0, gain=0.8)
    return out


def squeal_loop(seconds):
    """Brakes squealing on: a high tone that wavers, periodic over the loop."""
    n = int(round(seconds * RATE))
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        # Whole cycles of the drift and the tremolo, and a whole number of cycles of the tone.
        f = 2900.0 * (1 + 0.01 * math.sin(2 * math.pi * t / seconds) + 0.004 * math.sin(2 * math.pi * 7.5 * t))
        phase += 2 * math.pi * f / RATE
        trem = 0.8 + 0.2 * math.sin(2 * math.pi * 11 * t)
        out.append(trem * (math.sin(phase) + 0.3 * math.sin(2 * phase + 0.5)))
    hiss = bandpass(noise(seconds, 31), 5000, 1.0, circular=True)
    mix_into(out, hiss, gain=0.25)
    return out


def horn(chord, blasts, seed):
    """An air horn: one reed tone per note (odd-heavy harmonics), rising to pitch as the
    air comes on, with a little beating between the chimes. blasts: [(start, length)]."""
    total = max(s + l for s, l in blasts) + 0.5
    out = buf(total)
    tones = [(1, 1.0, None), (2, 0.5, None), (3, 0.62, None), (4, 0.22, None), (5, 0.35, None),
            (6, 0.1, None), (7, 0.18, None), (9, 0.09, None), (11, 0.05, None)]
    for bi, (start, length) in enumerate(blasts):
        for ni, f in enumerate(chord):
            detune = 1.0 + 0.002 * (ni - 1)
            tone = partials(f * detune, length + 0.35, tones, vibrato=(4.8 + ni * 0.7, 0.0025),
                            bend=(-0.035, 0.07), phase_seed=seed + 10 * bi + ni)
            env = envelope(len(tone), 0.06, release=0.35)
            # Air pressure sags a little through a long blast.
            env = [e * (1.0 - 0.08 * min(1.0, i / RATE / 1.5)) for i, e in enumerate(env)]
            mix_into(out, multiply(tone, env), start)
    out = lowpass(out, 3200)
    return shape(out, 0.8)


def bell(strikes, interval, f0, tail):
    """A locomotive bell rung `strikes` times: the partials of a cast bell, each with its
    own decay (the high ones die first)."""
    tones = [(0.5, 0.35, 1.6), (1.0, 1.0, 1.1), (1.2, 0.45, 0.8), (1.5, 0.35, 0.7),
            (2.0, 0.6, 0.55), (2.5, 0.25, 0.35), (3.0, 0.2, 0.3), (4.2, 0.12, 0.18),
            (5.4, 0.08, 0.12)]
    out = buf(interval * (strikes - 1) + tail)
    for k in range(strikes):
        strike = partials(f0, tail, tones, phase_seed=k)
        click = lowpass(noise(0.01, 99 + k), 4000)
        mix_into(strike, [c * 0.8 * (1 - i / len(click)) for i, c in enumerate(click)])
        # Release to silence before the strike's buffer ends, or the cut-off clicks.
        env = envelope(len(strike), 0.002, release=0.4)
        mix_into(out, multiply(strike, env), k * interval, gain=1.0 if k % 2 == 0 else 0.85)
    return out


def chime_note(f, seconds):
    tones = [(1, 1.0, 0.9), (2, 0.25, 0.5), (3, 0.12, 0.3), (4.1, 0.05, 0.2)]
    return multiply(partials(f, seconds, tones), envelope(int(round(seconds * RATE)), 0.004, release=0.05))


def chime():
    out = buf(2.2)
    for i, f in enumerate((659.25, 523.25, 392.0)):  # E5, C5, G4: the station "ding-dong-dong"
        mix_into(out, chime_note(f, 1.6), 0.45 * i)
    return out


def coin():
    out = buf(0.42)
    tones = [(1, 1.0, None), (3, 0.3, None), (5, 0.12, None)]
    for at, f, length in ((0.0, 987.77, 0.08), (0.07, 1318.51, 0.35)):  # B5 then E6
        tone = partials(f, length, tones)
        mix_into(out, multiply(tone, envelope(len(tone), 0.003, decay=length / 2.5, release=0.02)), at)
    return out


def click():
    out = buf(0.07)
    ping = partials(1800, 0.07, [(1, 1.0, 0.012), (2.3, 0.5, 0.008)])
    tick = highpass(noise(0.07, 5), 2500)
    env = envelope(len(tick), 0.0005, decay=0.004)
    mix_into(out, ping, gain=0.6)
    mix_into(out, multiply(tick, env), gain=1.0)
    return out


def jingle(notes, tone_mix, sustain_last, vibrato_last=(0.0, 0.0)):
    """Notes: [(start, frequency or chord tuple, length)]."""
    total = max(s + l for s, _, l in notes) + 0.3
    out = buf(total)
    for idx, (start, f, length) in enumerate(notes):
        chord = f if isinstance(f, tuple) else (f,)
        last = idx == len(notes) - 1
        for c in chord:
            tone = partials(c, length, tone_mix, vibrato=vibrato_last if last else (0.0, 0.0))
            env = envelope(len(tone), 0.008, decay=length / (1.5 if last and sustain_last else 3.0),
                           release=0.06)
            mix_into(out, multiply(tone, env), start, gain=1.0 / len(chord) ** 0.5)
    return lowpass(out, 6000)


def level_complete():
    c5, e5, g5, c6, e6, g6 = 523.25, 659.25, 783.99, 1046.5, 1318.5, 1567.98
    notes = [(0.0, c5, 0.16), (0.13, e5, 0.16), (0.26, g5, 0.16), (0.39, c6, 0.3),
             (0.62, g5, 0.14), (0.74, (c6, e6, g6), 1.1)]
    tones = [(1, 1.0, None), (2, 0.35, None), (3, 0.2, None), (4, 0.08, None)]
    return jingle(notes, tones, True)


def level_failed():
    g4, fs4, f4, e4 = 392.0, 369.99, 349.23, 329.63
    notes = [(0.0, g4, 0.3), (0.32, fs4, 0.3), (0.64, f4, 0.3), (0.96, e4, 0.95)]
    tones = [(1, 1.0, None), (2, 0.5, None), (3, 0.35, None), (5, 0.12, None)]
    return jingle(notes, tones, True, vibrato_last=(5.5, 0.012))


def squeal(seconds, seed):
    """Brake blocks on the wheels: a wavering high tone that swells and fades."""
    n = int(round(seconds * RATE))
    rnd = random.Random(seed)
    wobble = [rnd.uniform(-1, 1) for _ in range(12)]
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        drift = sum(w * math.sin(2 * math.pi * (0.7 + k * 0.43) * t + k) for k, w in enumerate(wobble)) / 12
        f = 2900 * (1 + 0.012 * drift + 0.004 * math.sin(2 * math.pi * 7.3 * t))
        phase += 2 * math.pi * f / RATE
        swell = math.sin(math.pi * min(1.0, t / seconds)) ** 1.5
        trem = 0.75 + 0.25 * math.sin(2 * math.pi * 11 * t)
        out.append(swell * trem * (math.sin(phase) + 0.3 * math.sin(2 * phase + 0.5)))
    return out


def clang(seconds):
    """Steel hitting steel: inharmonic partials with fast, uneven decays."""
    tones = [(1.0, 1.0, 0.5), (2.31, 0.8, 0.35), (3.46, 0.6, 0.25), (6.15, 0.5, 0.15),
            (9.9, 0.35, 0.1), (14.3, 0.2, 0.06)]
    tone = partials(181.0, seconds, tones, phase_seed=3)
    return multiply(tone, envelope(len(tone), 0.001, release=0.3))


def rail_clack(seconds):
    """Wheels over rail joints: the two axles of a bogie, then the next bogie, looped."""
    out = buf(seconds)
    for k, at in enumerate((0.3, 0.41, 1.3, 1.41)):
        hit = bandpass(noise(0.05, 40 + k), 1800, 1.2)
        env = envelope(len(hit), 0.0008, decay=0.009)
        thump = partials(85, 0.09, [(1, 1.0, 0.025), (2.4, 0.4, 0.015)], phase_seed=k)
        mix_into(out, multiply(hit, env), at, wrap=True, gain=1.4)
        mix_into(out, thump, at, wrap=True, gain=0.8)
    rumble = lowpass(noise(seconds, 77), 180, circular=True)
    mix_into(out, rumble, gain=1.2)
    return out


CLIPS = {
    # name: (builder, loudness: peak relative to the others, 1.0 = the loudest)
    "engine_slow": (lambda: engine_loop(3.0, 6.0, 38.0, 220.0, 11), 1.0),
    "engine_medium": (lambda: engine_loop(2.0, 11.0, 52.0, 330.0, 12), 1.0),
    "engine_fast": (lambda: engine_loop(2.0, 18.5, 71.0, 470.0, 13), 1.0),
    "rail_clack": (lambda: rail_clack(2.0), 1.0),
    "electric_slow": (lambda: electric_loop(2.0, 140.0, 14), 1.0),
    "electric_medium": (lambda: electric_loop(2.0, 330.0, 15), 1.0),
    "electric_fast": (lambda: electric_loop(2.0, 620.0, 16), 1.0),
    "steam_slow": (lambda: steam_loop(2.0, 17, 1.0), 1.0),
    "steam_medium": (lambda: steam_loop(2.0, 18, 0.6), 1.0),
    "steam_fast": (lambda: steam_loop(2.0, 19, 0.35), 1.0),
    "steam_chuff": (lambda: steam_chuff(20), 1.0),
    "rail_joint": (rail_joint, 1.0),
    "brake_squeal": (lambda: squeal_loop(2.0), 1.0),
    "trainHorn": (lambda: horn((311.13, 369.99, 466.16), [(0.0, 1.8)], 1), 1.0),
    "train_horn_02": (lambda: horn((277.18, 349.23), [(0.0, 0.45), (0.65, 1.2)], 2), 1.0),
    "trainBell": (lambda: bell(4, 0.6, 620.0, 1.6), 1.0),
    "coin": (coin, 1.0),
    "button_click": (click, 1.0),
    "level_complete": (level_complete, 1.0),
    "level_failed": (level_failed, 1.0),
    "layer_chime": (chime, 1.0),
    "layer_squeal": (lambda: squeal(2.0, 21), 1.0),
    "layer_clang": (lambda: clang(1.6), 1.0),
}


def main():
    out = sys.argv[1]
    only = set(sys.argv[2:])
    os.makedirs(out, exist_ok=True)
    for name, (build, level) in CLIPS.items():
        if only and name not in only:
            continue
        write_wav(os.path.join(out, name + ".wav"), build(), level)
    print(f"synth: wrote {len(only) or len(CLIPS)} layers into {out}")


if __name__ == "__main__":
    main()
