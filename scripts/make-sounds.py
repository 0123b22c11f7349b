#!/usr/bin/env python3
"""Synthesises the game's placeholder sounds into data/Sounds/ (16-bit mono WAVE).

One short move sound per kind of unit the rules name (footsteps, hooves, engines,
waves, wings), one per weapon (twangs, clangs, shots, blasts), the main menu's music loop and three tracks for the game's playlist.
Deterministic: the same files on every run.

    scripts/make-sounds.py [--out data/Sounds]
"""
import argparse
import math
import os
import random
import struct
import wave

RATE = 22050


def envelope(i, n, attack=0.01, release=0.08):
    t = i / RATE
    total = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (total - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def noise(rng):
    return rng.uniform(-1.0, 1.0)


def steps(rng, seconds, count, pitch, softness):
    """Thuds: short bursts of low-passed noise with a falling tone under them."""
    n = int(RATE * seconds)
    out = [0.0] * n
    for k in range(count):
        start = int(n * (k + 0.2) / (count + 0.2))
        length = int(RATE * 0.07)
        low = 0.0
        for i in range(length):
            if start + i >= n:
                break
            low += (noise(rng) - low) * softness
            decay = math.exp(-i / (RATE * 0.02))
            tone = math.sin(2 * math.pi * pitch * (1 - i / length * 0.5) * i / RATE)
            out[start + i] += (low * 0.7 + tone * 0.5) * decay
    return out


def engine_hum(rng, seconds, base, rough, wobble):
    n = int(RATE * seconds)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        f = base * (1 + 0.05 * math.sin(2 * math.pi * wobble * t))
        low += (noise(rng) - low) * 0.05
        s = 0.5 * math.sin(2 * math.pi * f * t) + 0.25 * math.sin(4 * math.pi * f * t) + rough * low
        out.append(s * envelope(i, n, 0.08, 0.15))
    return out


def wash(rng, seconds, swell, brightness):
    """Filtered noise rising and falling: water, wind, wings."""
    n = int(RATE * seconds)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        low += (noise(rng) - low) * brightness
        amp = 0.5 - 0.5 * math.cos(2 * math.pi * swell * t)
        out.append(low * amp * 2.5)
    return out


def sweep(seconds, f0, f1):
    n = int(RATE * seconds)
    out = []
    phase = 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * f / RATE
        out.append(0.6 * math.sin(phase) * envelope(i, n, 0.05, 0.2))
    return out


def tune(seconds, bpm, chords, rate=RATE):
    """A soft arpeggio over held chords, looping cleanly: each chord is a list of
    frequencies held for one bar of four beats, its notes picked out on eighths."""
    n = int(rate * seconds)
    out = [0.0] * n
    beat = 60.0 / bpm
    bar = int(rate * beat * 4)
    note = int(rate * beat / 2)
    for i in range(n):
        chord = chords[(i // bar) % len(chords)]
        t = i / rate
        pad = sum(math.sin(2 * math.pi * f / 2 * t) for f in chord) / len(chord)
        k = (i % bar) // note
        f = chord[k % len(chord)] * (2 if k >= 4 else 1)
        j = (i % bar) % note
        pluck = math.sin(2 * math.pi * f * j / rate) * math.exp(-j / (rate * 0.18))
        out[i] = 0.35 * pad + 0.5 * pluck
    # Fade the seam a little so the loop does not click.
    fade = int(rate * 0.02)
    for i in range(fade):
        out[i] *= i / fade
        out[n - 1 - i] *= i / fade
    return out


def bang(rng, seconds, pitch, brightness, decay):
    """A shot or a blast: a noise burst over a falling tone, dying away."""
    n = int(RATE * seconds)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        low += (noise(rng) - low) * brightness
        tone = math.sin(2 * math.pi * pitch * (1 - 0.6 * i / n) * t)
        out.append((low * 0.8 + tone * 0.4) * math.exp(-t / decay) * envelope(i, n, 0.002, 0.05))
    return out


def ring(seconds, pitch, decay):
    """A struck blade or a laser: a bright tone with its overtones, dying away."""
    n = int(RATE * seconds)
    return [(math.sin(2 * math.pi * pitch * i / RATE) + 0.4 * math.sin(2 * math.pi * pitch * 2.76 * i / RATE))
            * math.exp(-i / (RATE * decay)) * envelope(i, n, 0.002, 0.05) for i in range(n)]


def burst(rng, seconds, shots, pitch):
    """Machine-gun fire: quick shots in a row."""
    n = int(RATE * seconds)
    out = [0.0] * n
    one = bang(rng, 0.06, pitch, 0.5, 0.015)
    for k in range(shots):
        start = int(n * k / shots)
        for i, v in enumerate(one):
            if start + i < n:
                out[start + i] += v
    return out


# The playlist's tracks are longer, so they are kept at a lower rate.
MUSIC_RATE = 16000
C3, D3, E3, F3, G3, A3, B3 = 130.8, 146.8, 164.8, 174.6, 196.0, 220.0, 246.9
C4, D4, E4, F4, G4, A4, B4 = 261.6, 293.7, 329.6, 349.2, 392.0, 440.0, 493.9


def tracks():
    """Three pieces of about 48 seconds each, for the game's playlist."""
    return {
        "Music/Track1": tune(48, 80, [[C4, E4, G4], [A3, C4, E4], [D4, F4, A4], [G3, B3, D4]], MUSIC_RATE),
        "Music/Track2": tune(48, 100, [[A3, C4, E4], [F3, A3, C4], [C4, E4, G4], [G3, B3, D4]], MUSIC_RATE),
        "Music/Track3": tune(48, 70, [[D4, F4, A4], [B3, D4, F4], [C4, E4, G4], [A3, C4, E4], [F3, A3, C4],
                                      [G3, B3, D4]], MUSIC_RATE),
    }


def sounds():
    r = random.Random
    return {
        "Move/LandInfantry": steps(r(1), 0.8, 4, 90, 0.15),
        "Move/LandArchery": steps(r(2), 0.8, 4, 120, 0.2),
        "Move/LandCivilian": steps(r(3), 0.8, 3, 140, 0.25),
        "Move/LandRecon": steps(r(4), 0.6, 5, 130, 0.2),
        "Move/LandMounted": steps(r(5), 0.8, 6, 220, 0.5),
        "Move/LandSiege": [a + b for a, b in zip(steps(r(6), 1.0, 3, 70, 0.1), wash(r(7), 1.0, 1.0, 0.03))],
        "Move/LandArmor": engine_hum(r(8), 1.0, 45, 0.6, 3),
        "Move/NavalWarship": wash(r(9), 1.2, 0.8, 0.04),
        "Move/NavalCivilian": wash(r(10), 1.0, 1.0, 0.06),
        "Move/NavalTransport": [a + b * 0.5 for a, b in zip(wash(r(11), 1.2, 0.8, 0.04), engine_hum(r(12), 1.2, 60, 0.2, 1))],
        "Move/NavalCarrier": [a + b * 0.6 for a, b in zip(wash(r(13), 1.2, 0.8, 0.04), engine_hum(r(14), 1.2, 40, 0.3, 1))],
        "Move/NavalSubmarine": engine_hum(r(15), 1.2, 35, 0.1, 0.5),
        "Move/AirFighter": [a + b for a, b in zip(sweep(1.0, 300, 180), wash(r(16), 1.0, 0.5, 0.3))],
        "Move/AirBomber": engine_hum(r(17), 1.2, 80, 0.3, 6),
        "Move/AirBomb": sweep(0.8, 900, 300),
        "Move/AirMissile": [a * 0.6 + b for a, b in zip(sweep(0.8, 500, 700), wash(r(18), 0.8, 0.6, 0.5))],
        "Move/AirHelicopter": [s * (0.6 + 0.4 * math.sin(2 * math.pi * 12 * i / RATE)) for i, s in enumerate(engine_hum(r(19), 1.0, 70, 0.5, 2))],
        "Move/AirTransport": engine_hum(r(20), 1.2, 70, 0.25, 4),
        "Weapons/Arrow": [a * 0.5 + b for a, b in zip(ring(0.35, 180, 0.05), wash(r(21), 0.35, 1.4, 0.6))],
        "Weapons/Rock": bang(r(22), 0.5, 70, 0.08, 0.08),
        "Weapons/Sword": ring(0.5, 1400, 0.12),
        "Weapons/Musket": bang(r(23), 0.6, 110, 0.5, 0.09),
        "Weapons/MachineGun": burst(r(24), 0.6, 6, 160),
        "Weapons/HeavyMachineGun": burst(r(25), 0.8, 6, 90),
        "Weapons/Missile": [a + b * 0.5 for a, b in zip(wash(r(26), 0.9, 0.55, 0.4), sweep(0.9, 400, 200))],
        "Weapons/FastMissile": [a + b * 0.5 for a, b in zip(wash(r(27), 0.6, 0.8, 0.5), sweep(0.6, 600, 300))],
        "Weapons/Nuke": bang(r(28), 1.8, 40, 0.04, 0.6),
        "Weapons/SpaceRocket": [a + b for a, b in zip(engine_hum(r(29), 1.6, 40, 0.9, 2), wash(r(30), 1.6, 0.3, 0.2))],
        "Weapons/LaserRed": sweep(0.4, 1800, 600),
        "Weapons/LaserBlue": sweep(0.4, 2400, 900),
        # Four bars at 90 beats a minute: C, A minor, F, G.
        "Music/Menu": tune(4 * 4 * 60 / 90, 90, [[261.6, 329.6, 392.0], [220.0, 261.6, 329.6],
                                                   [174.6, 220.0, 261.6], [196.0, 246.9, 293.7]]),
    }


def write(path, samples, rate=RATE):
    peak = max(1e-6, max(abs(s) for s in samples))
    scale = 0.7 * 32767 / peak
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-32767, min(32767, s * scale)))) for s in samples))
    os.replace(tmp, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "data", "Sounds"))
    args = parser.parse_args()
    for name, samples in sounds().items():
        write(os.path.join(args.out, name + ".wav"), samples)
    for name, samples in tracks().items():
        write(os.path.join(args.out, name + ".wav"), samples, MUSIC_RATE)
    print(f"wrote {len(sounds()) + len(tracks())} sounds to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
