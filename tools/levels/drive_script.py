#!/usr/bin/env python3
"""Writes an input script that drives a level well, by running the game headless and
placing each control where the trace says the train has got to.

    tools/levels/drive_script.py build/apps/trainsim/trainsim PLAN.json OUT.txt

The plan is a list of steps done in order; times come from the trace, so the script
fits the physics as they are:
  ["lever", AT_METRES, FRACTION]      move the lever to a fraction of its travel
  ["brake", AT_METRES, HOLD_SECONDS]   hold the brake (the lever glides down)
  ["stop", AT_METRES, WAIT_SECONDS]    brake to stand with the train's middle at AT_METRES
  ["tap", AT_METRES, ELEMENT]          tap a HUD element
AT_METRES may also be "+S": S seconds after the end of the step before.
The pop-ups are dismissed by tapping them every half second whenever no control is held:
"SliderPopUp", or the plan's "popups". The plan's "seconds" (default 200) is how long the
trial runs last and the script goes on.
"""
import json
import os
import subprocess
import sys
import tempfile

LEVER_MIN_Y, LEVER_TRAVEL, KNOB_MIDDLE = 0.10, 0.3375, 0.055


# The first play of Level1 opens on the help pages: three taps close them.
HELP_TAPS = ["0.05 tap help", "0.12 tap help", "0.19 tap help"]


def script_lines(events, end, level=1, popups=("SliderPopUp",)):
    lines, busy = (HELP_TAPS if level == 1 else []) + ["0.50 tap ContinueBtn"], [(0.0, 0.8)]
    for e in events:
        t = e["t"]
        if e["kind"] == "lever":
            y = LEVER_MIN_Y + LEVER_TRAVEL * e["value"] + KNOB_MIDDLE
            lines += [f"{t:.3f} touch 0 began @SliderThumb", f"{t + 0.1:.3f} touch 0 moved 0.95 {y:.4f}",
                      f"{t + 0.3:.3f} touch 0 ended 0.95 {y:.4f}"]
            busy.append((t - 0.3, t + 0.6))
        elif e["kind"] == "brake":
            lines += [f"{t:.3f} press @BrakeBtn", f"{t + e['value']:.3f} release"]
            busy.append((t - 0.3, t + e["value"] + 0.3))
        elif e["kind"] == "tap":
            lines.append(f"{t:.3f} tap {e['value']}")
            busy.append((t - 0.3, t + 0.3))
    t = 1.0
    while t < end:
        if not any(a <= t <= b for a, b in busy):
            lines += [f"{t:.2f} tap {name}" for name in popups]
        t += 0.5
    lines.sort(key=lambda l: float(l.split()[0]))
    return lines


def run(binary, level, train, events, seconds, work, popups=("SliderPopUp",)):
    script = os.path.join(work, "s.txt")
    trace = os.path.join(work, "t.jsonl")
    with open(script, "w") as f:
        f.write("\n".join(script_lines(events, seconds, level, popups)) + "\n")
    subprocess.run([binary, "--headless", "--level", str(level), "--train", str(train), "--script", script,
                    "--max-seconds", str(seconds), "--trace", trace, "--data-dir", os.path.join(work, "data")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    rows = []
    for line in open(trace):
        j = json.loads(line)
        if "trainDistance" not in j:
            break
        rows.append(j)
    return rows


def time_at(rows, metres):
    for a, b in zip(rows, rows[1:]):
        if a["trainDistance"] < metres <= b["trainDistance"]:
            f = (metres - a["trainDistance"]) / (b["trainDistance"] - a["trainDistance"])
            return a["t"] + f * (b["t"] - a["t"])
    return None


def stand_still(rows, after):
    for a, b in zip(rows, rows[1:]):
        if a["t"] >= after and abs(b["trainDistance"] - a["trainDistance"]) < 0.05:
            return a["t"], a["trainDistance"]
    return None, None


def main():
    binary, plan_file, out = sys.argv[1], sys.argv[2], sys.argv[3]
    plan = json.load(open(plan_file))
    level, train = plan.get("level", 1), plan.get("train", 1)
    seconds, popups = plan.get("seconds", 200), tuple(plan.get("popups", ["SliderPopUp"]))
    events = []
    with tempfile.TemporaryDirectory() as work:
        for step in plan["steps"]:
            kind, at, value = step
            rows = run(binary, level, train, events, seconds, work, popups)
            if kind == "stop":
                # Where the brake goes on decides where the train stands: move it until it fits.
                lo, hi = at - 250.0, at
                best = None
                for _ in range(9):
                    mid = 0.5 * (lo + hi)
                    t = time_at(rows, mid)
                    if t is None:
                        sys.exit(f"the train never reaches {mid:.0f} m")
                    trial = events + [{"kind": "brake", "t": t, "value": 30.0}]
                    r = run(binary, level, train, trial, t + 25, work, popups)
                    _, where = stand_still(r, t)
                    if where is None:
                        hi = mid
                        continue
                    best = (t, where)
                    if where > at:
                        hi = mid
                    else:
                        lo = mid
                t, where = best
                r = run(binary, level, train, events + [{"kind": "brake", "t": t, "value": 30.0}], t + 25, work, popups)
                stopped, _ = stand_still(r, t)
                hold = (stopped - t) + value
                events.append({"kind": "brake", "t": t, "value": hold})
                print(f"stop at {at} m: brake at {t:.2f} s, stands at {where:.1f} m, holds {hold:.1f} s")
            elif isinstance(at, str) and at.startswith("+"):
                # Seconds after the end of the step before.
                last = events[-1]
                t = last["t"] + (last["value"] if last["kind"] == "brake" else 0.6) + float(at[1:])
                events.append({"kind": kind, "t": t, "value": value})
                print(f"{kind} {at} s after the step before: {t:.2f} s")
            else:
                t = time_at(rows, at) if at > 0 else 4.2
                if t is None:
                    sys.exit(f"the train never reaches {at} m")
                events.append({"kind": kind, "t": t, "value": value})
                print(f"{kind} at {at} m: {t:.2f} s")
    with open(out, "w") as f:
        f.write("# Level %d with train %d, made by tools/levels/drive_script.py\n" % (level, train))
        f.write("\n".join(script_lines(events, seconds - 25, level, popups)) + "\n")


if __name__ == "__main__":
    main()
