#!/usr/bin/env python3
"""Writes assets/levels/level2.json .. level20.json from the plans below (but level3.json,
the signal tutorial, which is made by hand).

Each plan lays a level out as legs, one per station: the running part of a leg (straights,
curves and grades) and then the station's own straight with its platform. Speed limits and
horn points are placed on a leg's running part by fraction. A junction either takes the way
on (the rest of the level runs on its branch; the main line ends at buffer stops beyond it)
or is a siding to pass (its branch ends at buffer stops). Sharp curves get a limit that keeps
the train on its rails.

The straights of the running parts are then stretched or shrunk together until the level
checker says the countdown leaves the slowest train about 24 % more than it needs, so every level is timed
the same way against its countdown.

  tools/levels/make_levels.py --check build/tools/level_check/level_check [--only 5 7]
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVELS = os.path.join(ROOT, "assets", "levels")

COUNTDOWN = [170, 200, 450, 420, 440, 400, 420, 650, 500, 550, 450, 420, 420, 200, 360, 650, 480, 360, 360, 500]
XP_TARGET = [25, 50, 500, 50, 600, 520, 500, 700, 710, 500, 500, 50, 500, 50, 200, 700, 620, 520, 600, 710]
DESTINATION = ["Jakarta", "Surabaya", "Bandung", "Cirebon ", "Yogyakarta", "Medan", "Palembang", "Batam", "Padang",
               "Makassar", "Makassar", "Balikpapan", "Tomohon", "Merauke", "Jayapura", "Merauke", "Kota Sorong",
               "Manokwari", "Gorontalo", "Manado"]

STATION_STRAIGHT = 200.0  # the station's straight at the end of every leg
STOP_BEFORE_END = 70.0    # the stop zone's far end lies this far before the straight ends
FLANGE_SHARE = 0.75 * 3.5  # m/s² a posted curve may ask of the flanges
TARGET_MARGIN = 0.24


def S(length, grade=0.0):
    return {"straight": length, "grade": max(-STEEPEST, min(STEEPEST, grade))}


def C(radius, angle, grade=0.0):
    return {"curve": radius, "angle": angle, "grade": max(-STEEPEST, min(STEEPEST, grade))}


# Scenery looks: seed, trees per tile, chance of a house, the kind of country. Rivers get a
# bridge in every leg, hills a tunnel and a road over the line, the city roads over it.
PLAINS = (3, 18, 0.75, "plains")
FOREST = (5, 110, 0.08, "forest")
RIVER = (7, 45, 0.35, "river")
HILLS = (9, 70, 0.2, "hills")
COAST = (13, 12, 0.5, "coast")
CITY = (17, 8, 0.8, "city")
VILLAGES = (19, 30, 0.6, "villages")
TUNNEL = 170.0
# Level3 is the signal tutorial, laid out by hand round its crossing: never written here.
HAND_MADE = {3}

# Level crossings with the AI train that has the right of way: (leg, fraction of its run, the
# AI train's model, the angle of its line). "slide": a train sliding past on the neighbouring
# track of the first straight (the level then heads along +z); "parked": one standing there.
# Both on the right: the intro's camera looks at the train from the left.
TRAFFIC = {
    4: dict(crossings=[(1, 0.45, 7, 65)]),
    5: dict(slide=(6, 7.0, "against")),
    6: dict(crossings=[(1, 0.6, 4, 75)]),
    7: dict(crossings=[(1, 0.55, 3, 80)], parked=(8, 7.0)),
    8: dict(crossings=[(2, 0.3, 6, 70)], slide=(2, 7.0, "with")),
    9: dict(crossings=[(1, 0.3, 7, -65)]),
    10: dict(crossings=[(1, 0.3, 2, 70)], parked=(5, 7.0)),
    11: dict(crossings=[(0, 0.6, 4, -75)], slide=(8, 7.0, "against")),
    12: dict(crossings=[(1, 0.6, 6, 60)]),
    13: dict(crossings=[(1, 0.5, 3, 70)]),
    14: dict(slide=(4, 7.0, "against")),
    15: dict(crossings=[(0, 0.45, 5, -70)], parked=(3, 7.0)),
    16: dict(crossings=[(1, 0.4, 8, 65), (3, 0.4, 7, -70)], slide=(5, 7.0, "with")),
    17: dict(crossings=[(1, 0.3, 2, 75)]),
    18: dict(crossings=[(1, 0.5, 4, 70)], parked=(2, 7.0)),
    19: dict(crossings=[(1, 0.3, 7, 60)], slide=(1, 7.0, "against")),
    20: dict(crossings=[(0, 0.4, 8, 70), (2, 0.3, 5, -65)], parked=(6, 7.0)),
}
WITH_TRAFFIC = True
CROSSING_APPROACH = 170.0  # the signal turns red this far before the crossing
CROSSING_WAKE = 320.0      # the AI train sets off when the player's train is this far before it
STEEPEST = 2.0  # percent: the heaviest train still climbs it from a stand

# legs: (running segments, limits [(from, to, limit, watch)], horns [fraction]) with the
# station names in "stations", the last one the destination.
PLANS = {
    2: dict(look=VILLAGES, night=True, stations=["Gubeng"],
            legs=[([S(380), C(500, 12), S(420, 0.8)], [(0.05, 0.45, 45, True)], [0.75]),
                  ([S(300), C(600, -10), S(500)], [(0.05, 0.3, 40, False)], [])],
            junctions=[("siding", 0, 0.55, "left"), ("take", 1, 0.8, "right")],
            tutorials=[("LeftTurnTrigger", "siding", -150), ("RightTurnTrigger", "take", -150)]),
    3: dict(look=HILLS, stations=["Cimahi", "Padalarang"],
            legs=[([S(500), C(300, 35, 1.5), S(700, 2.0), C(400, -30), S(600, -1.0)], [(0.05, 0.5, 45, True)], [0.7]),
                  ([S(600, -1.5), C(250, -40), S(800, 1.0), C(500, 25), S(700)], [(0.1, 0.6, 40, True)], [0.75]),
                  ([S(500), C(700, 15, 1.0), S(900)], [(0.2, 0.7, 50, True)], [0.85])],
            junctions=[]),
    4: dict(look=PLAINS, stations=["Karawang", "Cikampek"],
            legs=[([S(700), C(800, 10), S(900)], [(0.1, 0.4, 50, True)], [0.6]),
                  ([S(600), C(350, -25), S(700)], [(0.3, 0.6, 40, False)], [0.5]),
                  ([S(800), C(900, -12), S(800)], [(0.1, 0.5, 45, True)], [])],
            junctions=[("siding", 1, 0.85, "right")]),
    5: dict(look=RIVER, stations=["Purworejo", "Wates", "Sentolo"],
            legs=[([S(600), C(450, 20), S(700, -1.0)], [(0.05, 0.5, 45, True)], [0.7]),
                  ([S(500), C(300, -35), S(600, 1.5)], [(0.1, 0.9, 40, True)], [0.5]),
                  ([S(700), C(600, -15), S(600)], [(0.1, 0.6, 45, True)], [0.8]),
                  ([S(600), C(800, 10), S(700)], [(0.2, 0.8, 50, True)], [0.5])],
            junctions=[("take", 3, 0.4, "left")]),
    6: dict(look=FOREST, stations=["Binjai", "Tanjung Morawa"],
            legs=[([S(600), C(280, 40, 1.0), S(700), C(350, -35, -1.0), S(600)], [(0.05, 0.6, 40, True)], [0.75]),
                  ([S(700, 2.0), C(500, 20), S(700)], [(0.1, 0.5, 45, True)], [0.7]),
                  ([S(800), C(900, 10), S(700)], [(0.2, 0.7, 50, True)], [0.3])],
            junctions=[("siding", 2, 0.8, "left")]),
    7: dict(look=COAST, stations=["Kertapati", "Prabumulih"],
            legs=[([S(900), C(700, -15), S(800)], [(0.05, 0.4, 50, True)], [0.6]),
                  ([S(700), C(400, 30), S(900, 0.8), C(500, -20), S(600)], [(0.2, 0.7, 45, True)], [0.85]),
                  ([S(800), C(1000, 10), S(900)], [(0.1, 0.5, 40, True)], [0.7])],
            junctions=[("take", 2, 0.6, "right")]),
    8: dict(look=CITY, stations=["Batu Ampar", "Nagoya", "Sekupang", "Batu Aji"],
            legs=[([S(700), C(300, 30), S(800)], [(0.05, 0.6, 40, True)], [0.75]),
                  ([S(800), C(500, -25, 1.0), S(700)], [(0.1, 0.5, 45, True)], [0.7]),
                  ([S(700), C(400, 20), S(800, -1.0)], [(0.2, 0.6, 40, True)], [0.8]),
                  ([S(900), C(600, -20), S(700)], [(0.1, 0.7, 50, True)], [0.5]),
                  ([S(700), C(800, 15), S(800)], [(0.2, 0.6, 45, True)], [0.8])],
            junctions=[("siding", 1, 0.9, "right"), ("siding", 3, 0.85, "left")]),
    9: dict(look=HILLS, stations=["Pariaman", "Lubuk Alung", "Duku"],
            legs=[([S(600, 2.5), C(250, 45, 2.0), S(700, 1.0)], [(0.05, 0.9, 40, True)], [0.5]),
                  ([S(700, -2.0), C(300, -40, -1.5), S(800)], [(0.1, 0.6, 40, True)], [0.75]),
                  ([S(600), C(350, 30), S(700, 1.5)], [(0.2, 0.7, 45, True)], [0.8]),
                  ([S(800, -1.0), C(600, -20), S(600)], [(0.1, 0.6, 45, True)], [0.75])],
            junctions=[("take", 3, 0.8, "left")]),
    10: dict(look=RIVER, night=True, stations=["Maros", "Pangkep"],
             legs=[([S(700), C(400, 25), S(900)], [(0.05, 0.5, 45, True)], [0.7]),
                   ([S(900, 1.0), C(600, -20), S(800)], [(0.1, 0.6, 40, True)], [0.75]),
                   ([S(800), C(500, 15, -1.0), S(900)], [(0.2, 0.7, 50, True)], [0.8])],
             junctions=[("siding", 1, 0.85, "right")]),
    11: dict(look=COAST, stations=["Barru", "Parepare"],
             legs=[([S(800), C(600, -20), S(700)], [(0.05, 0.6, 45, True)], [0.7]),
                   ([S(700), C(300, 35), S(800, -1.0)], [(0.1, 0.7, 40, True)], [0.85]),
                   ([S(900), C(800, -10), S(700)], [(0.2, 0.6, 50, True)], [0.5])],
             junctions=[("take", 2, 0.5, "left")]),
    12: dict(look=FOREST, stations=["Samboja", "Karang Joang"],
             legs=[([S(700), C(350, 30, 1.0), S(800)], [(0.2, 0.5, 45, False)], [0.7]),
                   ([S(800, -1.0), C(450, -25), S(800)], [(0.3, 0.6, 40, True)], []),
                   ([S(700), C(700, 15), S(800)], [(0.2, 0.5, 50, False)], [0.5])],
             junctions=[("siding", 0, 0.9, "left")]),
    13: dict(look=HILLS, stations=["Airmadidi", "Kauditan"],
             legs=[([S(600, 3.0), C(250, 40, 2.0), S(600, 1.5)], [(0.05, 0.8, 40, True)], [0.6]),
                   ([S(700, -2.5), C(300, -35, -2.0), S(700)], [(0.1, 0.7, 40, True)], [0.8]),
                   ([S(600, 1.0), C(400, 25), S(700)], [(0.1, 0.6, 45, True)], [0.7])],
             junctions=[("take", 2, 0.75, "right")]),
    14: dict(look=PLAINS, stations=["Kumbe"],
             legs=[([S(600), C(800, 10), S(700)], [(0.2, 0.6, 45, True)], [0.8]),
                   ([S(700), C(600, -12), S(600)], [(0.1, 0.4, 50, False)], [])],
             junctions=[("siding", 1, 0.7, "right")]),
    15: dict(look=COAST, stations=["Sentani", "Abepura"],
             legs=[([S(600), C(500, -20), S(500)], [(0.05, 0.5, 45, True)], [0.75]),
                   ([S(500), C(350, 20, 1.0), S(600)], [(0.1, 0.6, 40, True)], [0.8]),
                   ([S(600), C(700, -15), S(500)], [(0.2, 0.5, 50, False)], [])],
             junctions=[("take", 2, 0.6, "left")]),
    16: dict(look=VILLAGES, stations=["Tanah Miring", "Kurik", "Semangga", "Jagebob"],
             legs=[([S(700), C(400, 25), S(800)], [(0.05, 0.6, 45, True)], [0.75]),
                   ([S(800, 1.0), C(600, -20), S(700)], [(0.1, 0.5, 40, True)], [0.8]),
                   ([S(700), C(300, 35), S(800, -1.0)], [(0.1, 0.7, 40, True)], [0.85]),
                   ([S(800), C(700, -25), S(700)], [(0.2, 0.6, 45, True)], [0.75]),
                   ([S(700), C(900, 10), S(800)], [(0.1, 0.6, 50, True)], [0.8])],
             junctions=[("siding", 2, 0.9, "left"), ("take", 4, 0.5, "right")]),
    17: dict(look=FOREST, stations=["Aimas", "Klamono"],
             legs=[([S(700), C(300, -35, 1.5), S(800, 1.0)], [(0.05, 0.7, 40, True)], [0.8]),
                   ([S(800, -1.5), C(400, 30), S(800)], [(0.1, 0.6, 45, True)], [0.75]),
                   ([S(800), C(600, -20), S(900)], [(0.1, 0.6, 45, True)], [0.8])],
             junctions=[("siding", 1, 0.85, "right")]),
    18: dict(look=CITY, stations=["Sowi", "Wosi"],
             legs=[([S(600), C(300, 20), S(600)], [(0.05, 0.7, 40, True)], [0.8]),
                   ([S(600), C(350, -20), S(600)], [(0.1, 0.6, 40, True)], [0.8]),
                   ([S(600), C(500, 20), S(600)], [(0.1, 0.7, 45, True)], [0.8])],
             junctions=[("take", 2, 0.55, "left")]),
    19: dict(look=RIVER, stations=["Limboto", "Telaga"],
             legs=[([S(600), C(400, 25), S(500)], [(0.05, 0.5, 40, True)], [0.55, 0.85]),
                   ([S(600), C(350, -30, 1.0), S(600)], [(0.1, 0.6, 40, True)], [0.75]),
                   ([S(500), C(600, 15), S(600)], [(0.1, 0.5, 45, True)], [0.65, 0.85])],
             junctions=[("siding", 2, 0.9, "right")]),
    20: dict(look=HILLS, stations=["Bitung", "Airmadidi Bawah", "Kalawat"],
             legs=[([S(600, 2.0), C(300, 35, 2.0), S(600)], [(0.05, 0.8, 40, True)], [0.85]),
                   ([S(600, -2.0), C(350, -30, -1.5), S(600)], [(0.1, 0.6, 40, True)], [0.8]),
                   ([S(600), C(250, 40), S(700, 1.0)], [(0.1, 0.7, 40, True)], [0.8]),
                   ([S(700), C(500, -20), S(600)], [(0.1, 0.6, 45, True)], [0.8])],
             junctions=[("siding", 1, 0.85, "left"), ("take", 3, 0.6, "right")]),
}


def seg_length(seg):
    return seg["straight"] if "straight" in seg else seg["curve"] * math.radians(abs(seg["angle"]))


def scaled(seg, k):
    if "straight" in seg:
        # Level straights keep room for a junction's points, graded ones for their easing.
        least = 160.0 if seg["grade"] == 0.0 else 60.0
        return {"straight": round(max(least, seg["straight"] * k), 1), "grade": seg["grade"]}
    return dict(seg)


def clean(seg):
    out = {k: v for k, v in seg.items() if not (k == "grade" and v == 0.0)}
    return out


def curve_limit(radius):
    return int(math.sqrt(FLANGE_SHARE * radius) / 0.3) // 5 * 5


def merge_limits(limits):
    """Overlapping sections become one with the lower limit; they keep 10 m apart."""
    limits = sorted(limits, key=lambda l: l["from"])
    out = []
    for l in limits:
        if out and l["from"] < out[-1]["to"] + 10.0:
            last = out[-1]
            last["to"] = max(last["to"], l["to"])
            last["limit"] = min(last["limit"], l["limit"])
            last["watch"] = last["watch"] or l["watch"]
        else:
            out.append(dict(l))
    return out


def on_straight(leg_from, segments, x):
    """The place nearest x that lies well inside a straight of the leg (points need straight track)."""
    best, acc = None, leg_from
    for seg in segments:
        length = seg_length(seg)
        # Level track only: switching pieces laid on a grade throw the train off.
        if "straight" in seg and seg.get("grade", 0.0) == 0.0 and length >= 150.0:
            lo, hi = acc + 65.0, acc + length - 75.0
            cand = min(max(x, lo), hi)
            if best is None or abs(cand - x) < abs(best - x):
                best = cand
        acc += length
    assert best is not None, "a leg with a junction needs a level straight of 150 m or more"
    return round(best, 1)


def build(number, plan, k):
    """The level file for a plan with its straights stretched by k."""
    stations = plan["stations"] + [DESTINATION[number - 1]]
    legs = plan["legs"]
    assert len(legs) == len(stations), f"level {number}: {len(legs)} legs for {len(stations)} stations"
    # Lay everything out along one path first, then cut it at a taken junction.
    path = [S(40.0 + 60.0)]  # where the train starts, and a little room before the first leg
    s = seg_length(path[0])
    stations_at, limits, horns, curves, junction_at, works, crossings_at = [], [], [], [], {}, [], []
    for li, (segments, leg_limits, leg_horns) in enumerate(legs):
        leg_from = s
        for seg in segments:
            seg = scaled(seg, k)
            if "curve" in seg:
                curves.append((s, s + seg_length(seg), seg["curve"]))
            path.append(seg)
            s += seg_length(seg)
        run = s - leg_from
        for (f0, f1, limit, watch) in leg_limits:
            limits.append({"from": round(leg_from + f0 * run, 1), "to": round(leg_from + f1 * run, 1),
                           "limit": limit, "watch": watch})
        for f in leg_horns:
            horns.append(round(leg_from + f * run, 1))
        for (kind, jleg, frac, side) in plan.get("junctions", []):
            if jleg == li:
                junction_at[(kind, jleg, frac)] = on_straight(leg_from, [scaled(g, k) for g in segments],
                                                              leg_from + frac * run)
        for ci, (cleg, cfrac, ctrain, cangle) in enumerate(TRAFFIC.get(number, {}).get("crossings", []) if WITH_TRAFFIC else []):
            if cleg == li:
                # The first of these places that keeps clear of everything else wins.
                crossings_at.append(([leg_from + f * run for f in (cfrac, cfrac + 0.15, cfrac - 0.15, cfrac + 0.3, cfrac - 0.3)
                                      if 0.05 < f < 0.95], ctrain, cangle))
        set_name = plan["look"][3]
        if set_name == "river":
            works.append(("bridges", leg_from + 0.5 * run, 0.0))
        if set_name == "city":
            works.append(("overpasses", leg_from + 0.35 * run, 0.0))
        if set_name == "hills" and li == min(1, len(legs) - 1):
            works.append(("tunnels", leg_from + 0.5 * run - TUNNEL / 2, TUNNEL))
        if set_name == "hills" and li == 0:
            works.append(("overpasses", leg_from + 0.3 * run, 0.0))
        path.append(S(STATION_STRAIGHT))
        s += STATION_STRAIGHT
        stations_at.append(round(s - STOP_BEFORE_END, 1))
    for (a, b, radius) in curves:
        limit = curve_limit(radius)
        if limit < 95:
            limits.append({"from": round(a - 40.0, 1), "to": round(b + 20.0, 1), "limit": limit, "watch": False})
    limits = merge_limits(limits)

    # Junctions need their points on a segment boundary: split the straight they lie on.
    def split_at(x):
        acc = 0.0
        for i, seg in enumerate(path):
            length = seg_length(seg)
            if acc < x < acc + length:
                assert "straight" in seg, f"level {number}: a junction at {x:.0f} m falls in a curve"
                first, second = dict(seg), dict(seg)
                first["straight"] = round(x - acc, 1)
                second["straight"] = round(acc + length - x, 1)
                path[i:i + 1] = [first, second]
                return
            acc += length
    for x in junction_at.values():
        split_at(x)

    take = [(key, x) for key, x in junction_at.items() if key[0] == "take"]
    points = [x for x in junction_at.values()]
    main_end = take[0][1] if take else s
    main_segments, branch_name, branch_from, branch_segments = path, None, None, []
    junctions, crashes = [], []
    sidings = 0
    for (kind, jleg, frac), x in sorted(junction_at.items(), key=lambda kv: kv[1]):
        side = next(j[3] for j in plan["junctions"] if j[:3] == (kind, jleg, frac))
        sign = 1 if side == "right" else -1
        if kind == "siding":
            sidings += 1
            name = f"Siding{sidings}"
            # The parser turns the branch's curves to the junction's side.
            junctions.append({"name": name, "at": x, "side": side, "approach": 45, "length": 60,
                              "branch": [{"curve": 300, "angle": 10}, {"straight": 180}]})
            crashes.append({"line": name, "from": 200.0, "to": 215.0})
    if take:
        (_, x) = take[0]
        kind, jleg, frac = take[0][0]
        side = next(j[3] for j in plan["junctions"] if j[:3] == (kind, jleg, frac))
        acc, cut = 0.0, None
        for i, seg in enumerate(path):
            if abs(acc - x) < 0.05:
                cut = i
                break
            acc += seg_length(seg)
        branch_name, branch_from = "Mainline", x
        after = path[cut:]
        # The branch swings off to its side and back; beyond it the old line ends at buffer stops.
        sign = 1 if side == "right" else -1
        lead = [{"curve": 400, "angle": 8}, {"straight": 60}, {"curve": 400, "angle": -8}]
        lead_length = sum(seg_length(g) for g in lead)
        first = dict(after[0])
        first["straight"] = round(max(20.0, first["straight"] - lead_length), 1)
        rest = [first] + after[1:]
        # Written as seen from the junction's side (the parser flips left branches).
        branch_segments = lead + [dict(g, angle=g["angle"] * sign) if "curve" in g else g for g in rest]
        shift = lead_length - (after[0]["straight"] - first["straight"])
        main_segments = path[:cut] + [S(320)]
        junctions.append({"name": branch_name, "at": x, "side": side, "approach": 45, "length": 60,
                          "branch": [clean(g) for g in branch_segments]})
        crashes.append({"line": "main", "from": round(x + 290.0, 1), "to": round(x + 305.0, 1)})

        def on_line(at):
            return ("main", at) if at < x else (branch_name, round(at - x + shift, 1))
    else:
        def on_line(at):
            return ("main", at)

    def place(at, extra=None):
        line, along = on_line(at)
        d = {"line": line} if line != "main" else {}
        d.update(extra or {})
        return line, along, d

    out_stations = []
    for i, (name, at) in enumerate(zip(stations, stations_at)):
        line, along, d = place(at)
        d.update({"name": name, "stop": along, "zone": 40, "side": "left" if i % 2 == 0 else "right",
                  "passengers": 4 + (number + i) % 5, "platform": 140})
        out_stations.append(d)
    out_limits = []
    for l in limits:
        line, a, d = place(l["from"])
        line2, b, _ = place(l["to"])
        if line != line2:
            continue  # a section across the points is dropped; the junction has its own pace
        d.update({"from": a, "to": b, "limit": l["limit"], "watch": l["watch"]})
        out_limits.append(d)
    out_horns = []
    for h in horns:
        line, a, d = place(h)
        d.update({"from": a, "to": round(a + 40.0, 1)})
        out_horns.append(d)
    tutorials = []
    for (volume, kind, offset) in plan.get("tutorials", []):
        x = next(v for key, v in junction_at.items() if key[0] == kind)
        tutorials.append({"volume": volume, "at": round(x + offset, 1)})
    # Crossings on the main line, clear of the points, the works and the horn points.
    traffic = TRAFFIC.get(number, {}) if WITH_TRAFFIC else {}
    out_crossings, out_ai = [], []
    def clear(at):
        if at > main_end - 150.0 or any(abs(at - x) < 150.0 for x in points) or at - CROSSING_WAKE < 60.0:
            return False
        if any(abs(at - c["at"]) < 400.0 for c in out_crossings):
            return False
        return not any(abs(at - w[1]) < 120.0 or (w[2] and w[1] - 60.0 < at < w[1] + w[2] + 60.0) for w in works)
    for (places, ctrain, cangle) in crossings_at:
        at = next((p for p in places if clear(p)), None)
        if at is None:
            continue
        n = len(out_crossings) + 1
        out_crossings.append({"signal": n, "at": round(at, 1), "angle": cangle, "approach": CROSSING_APPROACH,
                              "before": 500, "after": 350})
        out_ai.append({"kind": "wheels", "train": ctrain, "crossing": n, "start": 240, "torque": 50,
                       "wake": round(at - CROSSING_WAKE, 1)})
    first_straight = 100.0 + scaled(legs[0][0][0], k)["straight"] if "straight" in legs[0][0][0] else 0.0
    heading = (number * 37) % 360
    side_track = traffic.get("slide") or traffic.get("parked")
    if side_track and first_straight > 250.0:
        heading = 0  # a train beside the line keeps to the world's axes
        length = round(first_straight - 120.0, 1)
        if "slide" in traffic:
            ttrain, offset, direction = traffic["slide"]
            out_ai.append({"kind": "sliding", "train": ttrain, "start": 60, "length": length, "offset": offset,
                           "speed": 11, "direction": direction, "wake": 45})
        else:
            ttrain, offset = traffic["parked"]
            out_ai.append({"kind": "parked", "train": ttrain, "start": round(0.4 * first_straight, 1), "length": 120,
                           "offset": offset, "wake": 45})
    seconds = COUNTDOWN[number - 1]
    names = [n.strip() for n in stations]
    line = "Stop at " + ", ".join(names[:-1]) + ", then at " + names[-1] if len(names) > 1 else "Stop at " + names[0]
    seed, trees, houses, set_name = plan["look"]
    scenery = {"seed": seed + number, "trees": trees, "houses": houses, "set": set_name}
    # Bridges, tunnels and roads over the line keep clear of the points and stay on the main line.
    for (kind, at, length) in works:
        if at + length > main_end - 120.0 or any(abs(at - x) < 120.0 or abs(at + length - x) < 120.0 for x in points):
            continue
        if kind == "tunnels":
            scenery.setdefault(kind, []).append({"from": round(at, 1), "to": round(at + length, 1)})
        else:
            scenery.setdefault(kind, []).append(round(at, 1))
    level = {
        "scene": f"Level{number}",
        "night": bool(plan.get("night", False)),
        "stops": len(stations),
        "trainStart": 40,
        "route": {"heading": heading, "segments": [clean(g) for g in main_segments]},
        "junctions": junctions,
        "stations": out_stations,
        "speedLimits": out_limits,
        "horns": out_horns,
        "tutorials": tutorials,
        "crashes": crashes,
        **({"crossings": out_crossings, "aiTrains": out_ai} if out_ai else {}),
        "cameraZones": [{"from": round(stations_at[0] - 400.0, 1), "to": round(stations_at[0] - 250.0, 1)}]
        if stations_at[0] > 500 and not take else [],
        "objective": {"time": f"{seconds // 60:02d}:{seconds % 60:02d}", "stations": str(len(stations)),
                      "xp": str(XP_TARGET[number - 1]), "level": f"LEVEL {number}", "line": line},
        "scenery": scenery,
    }
    return level


def write(number, level):
    path = os.path.join(LEVELS, f"level{number}.json")
    with open(path, "w") as f:
        json.dump(level, f, indent=1, ensure_ascii=False)
        f.write("\n")
    return path


def check(checker, path):
    r = subprocess.run([checker, path], capture_output=True, text=True)
    row = next((l for l in r.stdout.splitlines() if l.startswith("| Level")), "")
    cells = [c.strip() for c in row.strip("|").split("|")]
    m = re.match(r"(\d+) s", cells[4]) if len(cells) > 4 else None
    return (float(m.group(1)) if m else None), r.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", required=True, help="the level_check binary")
    ap.add_argument("--only", type=int, nargs="*")
    ap.add_argument("--no-traffic", action="store_true", help="leave out the crossings and the AI trains")
    args = ap.parse_args()
    global WITH_TRAFFIC
    WITH_TRAFFIC = not args.no_traffic
    bad = 0
    for number, plan in sorted(PLANS.items()):
        if args.only and number not in args.only:
            continue
        if number in HAND_MADE:
            print(f"level {number}: made by hand, left as it is")
            continue
        want = COUNTDOWN[number - 1] / (1.0 + TARGET_MARGIN)
        k = 1.0
        for _ in range(8):
            path = write(number, build(number, plan, k))
            seconds, report = check(args.check, path)
            if seconds is None:
                break
            if abs(seconds - want) < 2.0:
                break
            # Time grows about with the straights' length; the stops and curves stay.
            k = max(0.1, k * (1.0 + (want - seconds) / seconds * 1.3))
        seconds, report = check(args.check, path)
        ok = "0 with problems" in report
        bad += 0 if ok else 1
        print(f"level {number}: stretch {k:.2f}", "ok" if ok else "PROBLEMS")
        if not ok:
            print("\n".join(l for l in report.splitlines() if l.startswith("levels/")))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
