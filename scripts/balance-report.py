#!/usr/bin/env python3
"""Balance report: plays all-computer games with `vdn autoplay --stats` and sums them up.

    scripts/balance-report.py [--vdn build/app/vdn] [--seeds 1,2,3,4,5] [--turns 300]
                              [--players 6] [--size Small] [--jobs 3] [--keep DIR] [--from DIR]
                              [--assets DATA_DIR] [--big-turns 500 [--big-seed 1] [--big-type Fractal]]

Per game and overall: cities per player at turns 50, 100 and the last; gold per turn
(median and lowest) and the turns a player spent with negative gold; research per turn;
the turn each era is first reached and the leader's longest wait for a technology in each
era; units built by category and by era; the share of obsolete types among the military
units built, by the builder's era; the turn the leader learns the last technology; wars
declared, alliances and friendships formed, trade routes standing, how many pairs of
players have met; cities taken and cities razed or starved; barbarian villages at the
start and the end; idle work boats at the end; the largest and smallest civilization by
score. The barbarians are left out of every figure but the cities they hold.

With --big-turns N one more game is played on a Big world with 12 computer players and
timed turn by turn: the turn's time and its time per unit and city near turns 100, 200,
... and at the end (medians over the 20 turns up to each), and the whole game's time.

Unit categories come from the unit types' fields (app/AutoplayStats.cpp): "mounted" is the
Mounted and Armor categories, "siege" Siege, "missile" Bomb and Missile, "naval" every
other naval unit (warships, submarines, carriers, transports), "air" every other air unit,
"landRanged" / "landMelee" the remaining land units by combat type (archers and anti-air /
infantry and scouts), "civilian" settlers, workers, boats, caravans and spies.
"""
import argparse
import concurrent.futures
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

ERAS = ["Ancient", "Classic", "Medieval", "Renaissance", "Industrial", "Modern", "Future"]
CATEGORIES = ["landMelee", "landRanged", "mounted", "siege", "naval", "air", "missile", "civilian"]
CHECKPOINTS = [50, 100]
TECHNOLOGIES = 0  # in the rules played; set from the data folder


def play(vdn, assets, seed, turns, players, size, folder):
    stats = os.path.join(folder, f"seed{seed}.jsonl")
    cmd = [vdn] + (["--assets-dir", assets] if assets else []) + ["autoplay", "--seed", str(seed), "--players", str(players), "--turns", str(turns),
           "--size", size, "--stats", stats]
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"balance-report: {' '.join(cmd)} failed ({run.returncode}): {run.stderr.strip()}")
    with open(stats) as f:
        return [json.loads(line) for line in f if line.strip()]


def technology_count(assets):
    folder = assets or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    with open(os.path.join(folder, "rules", "technologies.json")) as f:
        return len(json.load(f))


def leader(g):
    return max(g["players"].values(), key=lambda s: (s["final"]["technologies"], s["final"]["score"]))


def summarise(lines):
    """The figures of one game."""
    g = {"turns": len(lines), "cities": {}, "eraTurn": {}, "built": {}, "builtEra": {}, "builtTypes": {},
         "wars": 0, "taken": 0, "razed": 0, "villagesRazed": 0, "players": {}, "barbarianCities": {},
         "obsolete": {}, "lastTechTurn": None, "alliances": 0, "friendships": 0, "tradeRoutes": 0,
         "tradeRoutesMost": 0, "villagesStart": None, "idleWorkboats": {}, "met": 0, "pairs": 0}
    last = lines[-1]["turn"]
    for line in lines:
        t = line["turn"]
        for p in line["players"]:
            if p["barbarian"] and g["villagesStart"] is None:
                g["villagesStart"] = p["cities"]
            if not p["barbarian"] and TECHNOLOGIES and p["technologies"] >= TECHNOLOGIES and g["lastTechTurn"] is None:
                g["lastTechTurn"] = t
            if p["barbarian"]:
                if t in CHECKPOINTS or t == last:
                    g["barbarianCities"][t] = p["cities"]
                continue
            s = g["players"].setdefault(p["id"], {"name": p["name"], "gpt": [], "research": [], "negative": 0,
                                                   "unhappy": 0, "cityTurns": 0, "waits": {}})
            s["gpt"].append(p["goldPerTurn"])
            if p["technologies"] != s.get("techs", -1):
                if "techs" in s:
                    # The wait counts in the era the player was in while it researched.
                    gap = t - s["lastTech"]
                    s["waits"][s["lastEra"]] = max(s["waits"].get(s["lastEra"], 0), gap)
                s["techs"], s["lastTech"], s["lastEra"] = p["technologies"], t, p["era"]
            s["research"].append(p["research"])
            s["negative"] += p["gold"] < 0
            s["unhappy"] += p["unhappyCities"]
            s["cheered"] = s.get("cheered", 0) + p.get("happyBuildingCities", 0)
            s["unhappyCheered"] = s.get("unhappyCheered", 0) + p.get("unhappyHappyBuildingCities", 0)
            s["cityTurns"] += p["cities"]
            s["final"] = p
            era = p["era"]
            if era not in g["eraTurn"]:
                g["eraTurn"][era] = t
            if t in CHECKPOINTS or t == last:
                g["cities"].setdefault(t, []).append(p["cities"])
        barbarians = {p["id"] for p in line["players"] if p["barbarian"]}
        for b in line["built"]:
            if b["player"] in barbarians:
                continue
            g["built"][b["category"]] = g["built"].get(b["category"], 0) + 1
            g["builtEra"][b["era"]] = g["builtEra"].get(b["era"], 0) + 1
            g["builtTypes"][b["type"]] = g["builtTypes"].get(b["type"], 0) + 1
            if b["category"] != "civilian" and "obsolete" in b:
                o = g["obsolete"].setdefault(b["builderEra"], [0, 0])
                o[0] += b["obsolete"]
                o[1] += 1
        g["wars"] += len(line["wars"])
        g["taken"] += len(line["taken"])
        g["razed"] += len(line["razed"])
        g["villagesRazed"] += sum(1 for r in line["razed"] if r["owner"] in barbarians)
        g["alliances"] += len(line.get("alliances", []))
        g["friendships"] += len(line.get("friendships", []))
        g["tradeRoutes"] = line.get("tradeRoutes", 0)
        g["tradeRoutesMost"] = max(g["tradeRoutesMost"], g["tradeRoutes"])
    g["last"] = last
    playing = [p for p in lines[-1]["players"] if not p["barbarian"]]
    g["idleWorkboats"] = {p["name"]: p.get("idleWorkboats", 0) for p in playing}
    g["met"] = sum(p.get("met", 0) for p in playing) // 2
    g["pairs"] = len(playing) * (len(playing) - 1) // 2
    return g


def fmt_counts(counts, order):
    keys = [k for k in order if k in counts] + sorted(k for k in counts if k not in order)
    return ", ".join(f"{k} {counts[k]}" for k in keys) or "none"


def player_lines(g):
    out = []
    for pid, s in sorted(g["players"].items(), key=lambda kv: -kv[1]["final"]["score"]):
        f = s["final"]
        out.append(f"    {s['name']:<18} score {f['score']:>5}, cities {f['cities']:>2}, era {f['era']:<11} "
                   f"techs {f['technologies']:>3}, gold {f['gold']:>6}, gold/turn median "
                   f"{statistics.median(s['gpt']):>5.1f} lowest {min(s['gpt']):>4}, negative-gold turns "
                   f"{s['negative']:>3}, research/turn median {statistics.median(s['research']):>5.1f} "
                   f"last {s['research'][-1]:>4}, unhappy city-turns {s['unhappy']}/{s['cityTurns']}")
    return out


def fmt_obsolete(counts):
    return ", ".join(f"{e} {counts[e][0]}/{counts[e][1]} ({100 * counts[e][0] / counts[e][1]:.0f}%)"
                     for e in ERAS if e in counts and counts[e][1]) or "none"


def report_game(seed, g):
    out = [f"== game seed {seed}: {g['turns']} turns"]
    for t in CHECKPOINTS + [g["last"]]:
        c = g["cities"].get(t)
        if c:
            out.append(f"  cities per player at turn {t}: {sorted(c, reverse=True)} (mean {statistics.mean(c):.1f}),"
                       f" barbarians {g['barbarianCities'].get(t, 0)}")
    out.append("  era first reached: " + ", ".join(f"{e} {g['eraTurn'][e]}" for e in ERAS if e in g["eraTurn"]))
    out.append("  units built by category: " + fmt_counts(g["built"], CATEGORIES))
    out.append("  units built by era: " + fmt_counts(g["builtEra"], ERAS))
    lead = leader(g)
    out.append(f"  longest wait for a technology by the leader ({lead['name']}), by era: "
               + fmt_counts(lead["waits"], ERAS))
    out.append(f"  wars declared {g['wars']}, cities taken {g['taken']}, cities razed or starved {g['razed']}")
    out.append(f"  obsolete military units built, by the builder's era: {fmt_obsolete(g['obsolete'])}")
    out.append(f"  leader learns the last technology: {g['lastTechTurn'] or 'not in this game'}")
    out.append(f"  alliances formed {g['alliances']}, friendships formed {g['friendships']}, trade routes at the end "
               f"{g['tradeRoutes']} (most {g['tradeRoutesMost']}), pairs met {g['met']} of {g['pairs']}")
    out.append(f"  barbarian villages: {g['villagesStart']} at the start, {g['barbarianCities'].get(g['last'], 0)} at the end;"
               f" idle work boats at the end: {max(g['idleWorkboats'].values(), default=0)} most, "
               f"{sum(g['idleWorkboats'].values())} in all")
    ranked = sorted(g["players"].values(), key=lambda s: s["final"]["score"])
    out.append(f"  largest {ranked[-1]['name']} ({ranked[-1]['final']['score']}), smallest {ranked[0]['name']} "
               f"({ranked[0]['final']['score']})")
    out.append("  players:")
    out += player_lines(g)
    return out


def report_overall(games):
    out = [f"== overall: {len(games)} games"]
    players = [s for g in games.values() for s in g["players"].values()]
    turns = max(g["turns"] for g in games.values())
    last = max(g["last"] for g in games.values())
    for t in CHECKPOINTS + [last]:
        c = [n for g in games.values() for n in g["cities"].get(t, [])]
        if c:
            b = statistics.mean(g["barbarianCities"].get(t, 0) for g in games.values())
            out.append(f"  cities per player at turn {t}: mean {statistics.mean(c):.1f}, median "
                       f"{statistics.median(c)}, range {min(c)}-{max(c)}; barbarians mean {b:.1f}")
    gpt = [v for s in players for v in s["gpt"]]
    medians = [statistics.median(s["gpt"]) for s in players]
    out.append(f"  gold per turn: median of players' medians {statistics.median(medians):.1f}, lowest median "
               f"{min(medians):.1f}, lowest single turn {min(gpt)}")
    neg = sorted((s["negative"] for s in players), reverse=True)
    over = sum(1 for n in neg if n > turns / 10)
    out.append(f"  negative-gold turns per player: most {neg[0]}, median {statistics.median(neg)}; players over a "
               f"tenth of the turns: {over} of {len(players)}")
    research = [statistics.median(s["research"]) for s in players]
    final_research = [s["research"][-1] for s in players]
    out.append(f"  research per turn: median of players' medians {statistics.median(research):.1f}, at the end "
               f"median {statistics.median(final_research)}, range {min(final_research)}-{max(final_research)}")
    unhappy = sum(s["unhappy"] for s in players)
    city_turns = sum(s["cityTurns"] for s in players)
    out.append(f"  unhappy city-turns: {unhappy} of {city_turns} ({100 * unhappy / max(city_turns, 1):.1f}%)")
    cheered = sum(s.get("cheered", 0) for s in players)
    unhappy_cheered = sum(s.get("unhappyCheered", 0) for s in players)
    if cheered:
        bare, unhappy_bare = city_turns - cheered, unhappy - unhappy_cheered
        out.append(f"    with a happiness building: {unhappy_cheered} of {cheered} "
                   f"({100 * unhappy_cheered / cheered:.1f}%); without: {unhappy_bare} of {bare} "
                   f"({100 * unhappy_bare / max(bare, 1):.1f}%)")
    for e in ERAS:
        reached = [g["eraTurn"][e] for g in games.values() if e in g["eraTurn"]]
        out.append(f"  era {e:<11}: reached in {len(reached)} of {len(games)} games"
                   + (f", first turn earliest {min(reached)}, median {statistics.median(reached)}" if reached else ""))
    waits = {}
    for g in games.values():
        for e, w in leader(g)["waits"].items():
            waits[e] = max(waits.get(e, 0), w)
    out.append("  longest wait for a technology by a game's leader, by era (turns): " + fmt_counts(waits, ERAS))
    final_eras = [s["final"]["era"] for s in players]
    out.append("  era at the end (players): " + fmt_counts({e: final_eras.count(e) for e in set(final_eras)}, ERAS))
    cats, eras, types = {}, {}, {}
    for g in games.values():
        for k, v in g["built"].items():
            cats[k] = cats.get(k, 0) + v
        for k, v in g["builtEra"].items():
            eras[k] = eras.get(k, 0) + v
        for k, v in g["builtTypes"].items():
            types[k] = types.get(k, 0) + v
    out.append("  units built by category: " + fmt_counts(cats, CATEGORIES))
    missing = [c for c in CATEGORIES if c not in cats]
    out.append("  categories never built: " + (", ".join(missing) if missing else "none"))
    out.append("  units built by era: " + fmt_counts(eras, ERAS))
    out.append("  units built by type: " + ", ".join(f"{k} {v}" for k, v in sorted(types.items(), key=lambda kv: -kv[1])))
    obsolete = {}
    for g in games.values():
        for e, (n, total) in g["obsolete"].items():
            o = obsolete.setdefault(e, [0, 0])
            o[0] += n
            o[1] += total
    out.append(f"  obsolete military units built, by the builder's era: {fmt_obsolete(obsolete)}")
    last_tech = [g["lastTechTurn"] for g in games.values() if g["lastTechTurn"]]
    out.append(f"  leader learns the last technology: in {len(last_tech)} of {len(games)} games"
               + (f", turns {sorted(last_tech)}" if last_tech else ""))
    out.append(f"  alliances formed {sum(g['alliances'] for g in games.values())}, friendships formed "
               f"{sum(g['friendships'] for g in games.values())}, trade routes at the end "
               f"{sum(g['tradeRoutes'] for g in games.values())} (most in a game {max(g['tradeRoutesMost'] for g in games.values())}),"
               f" pairs met {sum(g['met'] for g in games.values())} of {sum(g['pairs'] for g in games.values())}")
    out.append("  barbarian villages, start -> end: " + ", ".join(
        f"{g['villagesStart']} -> {g['barbarianCities'].get(g['last'], 0)}" for g in games.values()))
    boats = [n for g in games.values() for n in g["idleWorkboats"].values()]
    out.append(f"  idle work boats at the end: most {max(boats, default=0)} for one player, median "
               f"{statistics.median(boats) if boats else 0}, in all {sum(boats)}")
    out.append(f"  wars declared {sum(g['wars'] for g in games.values())}, cities taken "
               f"{sum(g['taken'] for g in games.values())}, cities razed or starved "
               f"{sum(g['razed'] for g in games.values())} (of them barbarian villages "
               f"{sum(g['villagesRazed'] for g in games.values())})")
    scores = sorted(((s["final"]["score"], s["name"], seed) for seed, g in games.items() for s in g["players"].values()))
    out.append(f"  largest civilization {scores[-1][1]} (seed {scores[-1][2]}, score {scores[-1][0]}), smallest "
               f"{scores[0][1]} (seed {scores[0][2]}, score {scores[0][0]})")
    return out


def play_big(vdn, assets, seed, turns, world_type):
    """Plays the Big 12-player game and reads each turn's time and empire from vdn's lines."""
    cmd = [vdn] + (["--assets-dir", assets] if assets else []) + ["autoplay", "--seed", str(seed), "--players", "12",
           "--turns", str(turns), "--size", "Big", "--type", world_type]
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"balance-report: {' '.join(cmd)} failed ({run.returncode}): {run.stderr.strip()}")
    rows = []
    for line in run.stdout.splitlines():
        m = re.match(r"turn (\d+) \| (.*) \| time ([\d.]+) s$", line)
        if not m:
            continue
        held = sum(int(x) for x in re.findall(r"(?:cities|units) (\d+)", m.group(2)))
        rows.append((int(m.group(1)), float(m.group(3)), held))
    return rows


def report_big(rows, seed, world_type):
    out = [f"== turn cost: Big {world_type} world, 12 computer players, seed {seed}, {len(rows)} turns "
           f"(wall clock; compare figures of one run)"]
    if not rows:
        return out
    out.append(f"  whole game {sum(r[1] for r in rows):.1f} s, slowest turn {max(r[1] for r in rows):.3f} s")
    marks = [t for t in range(100, rows[-1][0] + 1, 100)]
    per = {}
    for t in marks:
        window = [r for r in rows if t - 20 < r[0] <= t]
        turn = statistics.median(r[1] for r in window)
        each = statistics.median(r[1] / max(r[2], 1) for r in window)
        per[t] = each
        out.append(f"  turns {t - 19}-{t}: median turn {1000 * turn:.1f} ms, units and cities "
                   f"{statistics.median(r[2] for r in window)}, per unit and city {1e6 * each:.1f} us")
    if 300 in per and marks[-1] > 300:
        out.append(f"  per unit and city, turn {marks[-1]} / turn 300: {per[marks[-1]] / per[300]:.2f}")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--vdn", default=os.path.join(os.path.dirname(__file__), "..", "build", "app", "vdn"))
    ap.add_argument("--assets", help="the game data folder to play with (vdn's --assets-dir)")
    ap.add_argument("--seeds", default="1,2,3,4,5")
    ap.add_argument("--turns", type=int, default=300)
    ap.add_argument("--players", type=int, default=6)
    ap.add_argument("--size", default="Small")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--keep", help="folder to keep the statistics files in")
    ap.add_argument("--from", dest="source", help="report on the files a run kept (seedN.jsonl) instead of playing")
    ap.add_argument("--big-turns", type=int, default=0, help="also time a Big 12-player game of this many turns")
    ap.add_argument("--big-seed", type=int, default=1)
    ap.add_argument("--big-type", default="Fractal")
    a = ap.parse_args()
    global TECHNOLOGIES
    TECHNOLOGIES = technology_count(a.assets)
    seeds = [int(s) for s in a.seeds.split(",")]
    if a.source:
        games = {}
        for s in seeds:
            with open(os.path.join(a.source, f"seed{s}.jsonl")) as f:
                games[s] = summarise([json.loads(line) for line in f if line.strip()])
        big_rows = play_big(a.vdn, a.assets, a.big_seed, a.big_turns, a.big_type) if a.big_turns else None
        print_report(games, a, big_rows)
        return
    with tempfile.TemporaryDirectory() as tmp:
        folder = a.keep or tmp
        os.makedirs(folder, exist_ok=True)
        with concurrent.futures.ThreadPoolExecutor(max(1, a.jobs)) as pool:
            runs = {s: pool.submit(play, a.vdn, a.assets, s, a.turns, a.players, a.size, folder) for s in seeds}
            big = pool.submit(play_big, a.vdn, a.assets, a.big_seed, a.big_turns, a.big_type) if a.big_turns else None
            games = {s: summarise(f.result()) for s, f in runs.items()}
            big_rows = big.result() if big else None
    print_report(games, a, big_rows)


def print_report(games, a, big_rows):
    seeds = list(games)
    print(f"balance report: {len(seeds)} games of {a.players} computer players, {a.turns} turns, {a.size} world")
    print("unit categories from the unit types' fields: mounted = Mounted and Armor, siege = Siege, missile = Bomb"
          " and Missile, naval = other naval units, air = other air units, landRanged / landMelee = the other land"
          " units by combat type, civilian = Civilian")
    for line in report_overall(games):
        print(line)
    if big_rows is not None:
        print()
        for line in report_big(big_rows, a.big_seed, a.big_type):
            print(line)
    for seed, g in games.items():
        print()
        for line in report_game(seed, g):
            print(line)


if __name__ == "__main__":
    main()
