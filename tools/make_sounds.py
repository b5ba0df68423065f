#!/usr/bin/env python3
"""Makes every sound of the attraction from code: the wasp, the guests' voices, the effects
and the beds. Output goes to assets/sounds/ as Ogg Vorbis (through sox); the result is
committed, so the game never runs this. Same seed, same sounds.

    python3 tools/make_sounds.py [--out assets/sounds] [--only NAME ...] [--wav]

Needs python3-numpy and sox (with its Ogg Vorbis format).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

SR = 48000
TWO_PI = 2.0 * np.pi


# ---------------------------------------------------------------- basics


def samples(seconds):
    return int(round(seconds * SR))


def times(n):
    return np.arange(n) / SR


def curve(points, n):
    """Piecewise-linear curve through (seconds, value) points, n samples long."""
    pts = np.asarray(points, dtype=float)
    return np.interp(times(n), pts[:, 0], pts[:, 1])


def log_curve(points, n):
    """Like curve, but moves evenly in the logarithm (pitches)."""
    pts = np.asarray(points, dtype=float)
    return np.exp(np.interp(times(n), pts[:, 0], np.log(pts[:, 1])))


def fade(x, fade_in=0.003, fade_out=0.01):
    a, b = samples(fade_in), samples(fade_out)
    x = x.copy()
    if a > 0:
        x[:a] *= np.linspace(0.0, 1.0, a)
    if b > 0:
        x[-b:] *= np.linspace(1.0, 0.0, b)
    return x


def decay(n, seconds):
    return np.exp(-times(n) / seconds)


def smooth_noise(rng, n, rate_hz, depth=1.0):
    """Slowly wandering random values around 0 (for jitter, drift, flutter)."""
    knots = max(2, int(n / SR * rate_hz) + 2)
    vals = rng.uniform(-1.0, 1.0, knots)
    x = np.linspace(0, knots - 1, n)
    return depth * np.interp(x, np.arange(knots), vals)


def spectral(x, gain_of):
    """Filters x by gain_of(freqs_hz, frame_seconds) -> gain, frame by frame (Hann, 50 %)."""
    size, hop = 1024, 512
    pad = np.concatenate([np.zeros(size), x, np.zeros(size)])
    out = np.zeros_like(pad)
    win = np.hanning(size + 1)[:size]  # periodic: 50 % overlaps sum to one
    freqs = np.fft.rfftfreq(size, 1.0 / SR)
    for start in range(0, len(pad) - size, hop):
        t = (start + size / 2 - size) / SR
        spec = np.fft.rfft(pad[start:start + size] * win)
        out[start:start + size] += np.fft.irfft(spec * gain_of(freqs, t), size)
    return out[size:size + len(x)]


def band(f, lo, hi, slope=2.0):
    """Soft band-pass gain over frequencies f."""
    f = np.maximum(f, 1.0)
    g = 1.0 / (1.0 + (lo / f) ** (2 * slope)) / (1.0 + (f / hi) ** (2 * slope))
    return np.sqrt(g)


def lowpass(x, cutoff, slope=2.0):
    spec = np.fft.rfft(x)
    f = np.maximum(np.fft.rfftfreq(len(x), 1.0 / SR), 1.0)
    return np.fft.irfft(spec / np.sqrt(1.0 + (f / cutoff) ** (2 * slope)), len(x))


def highpass(x, cutoff, slope=2.0):
    spec = np.fft.rfft(x)
    f = np.maximum(np.fft.rfftfreq(len(x), 1.0 / SR), 1.0)
    return np.fft.irfft(spec / np.sqrt(1.0 + (cutoff / f) ** (2 * slope)), len(x))


def convolve(x, ir):
    n = len(x) + len(ir) - 1
    size = 1 << (n - 1).bit_length()
    return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)[:n]


def room_ir(rng, seconds=0.5, brightness=5000.0):
    n = samples(seconds)
    ir = rng.standard_normal(n) * decay(n, seconds / 6.9)  # -60 dB at the end
    ir = lowpass(ir, brightness)
    ir[: samples(0.008)] = 0.0  # the first reflections come a little after the sound
    return ir / np.sqrt(np.sum(ir ** 2))


def with_room(rng, x, wet=0.18, seconds=0.45):
    tail = convolve(x, room_ir(rng, seconds))
    dry = np.concatenate([x, np.zeros(len(tail) - len(x))])
    return dry + wet * tail


def normalise(x, peak_db=-3.0):
    peak = np.max(np.abs(x))
    return x if peak == 0 else x * (10 ** (peak_db / 20.0) / peak)


def place(dst, src, at):
    """Adds src into dst starting at sample `at` (cut at the end)."""
    if at >= len(dst):
        return
    m = min(len(src), len(dst) - at)
    dst[at:at + m] += src[:m]


def wrap_loop(x, length):
    """Folds everything past `length` onto the start, so the loop has no seam."""
    out = x[:length].copy()
    rest = x[length:]
    while len(rest):
        m = min(len(rest), length)
        out[:m] += rest[:m]
        rest = rest[m:]
    return out


# ---------------------------------------------------------------- voices

# Formant frequencies (Hz) of an adult male voice; a female voice scales them.
VOWELS = {
    "a": (730, 1090, 2440, 3400),
    "ae": (660, 1720, 2410, 3400),
    "e": (530, 1840, 2480, 3500),
    "i": (300, 2290, 3010, 3700),
    "o": (570, 840, 2410, 3400),
    "u": (320, 870, 2240, 3300),
    "uh": (640, 1190, 2390, 3400),
    "m": (260, 1000, 2300, 3300),
}
BANDWIDTHS = (90.0, 110.0, 160.0, 220.0)


class Voice:
    """One guest's voice: pitch, vocal tract length, breath and roughness."""

    def __init__(self, name, f0, formant_scale, breath=0.08, rough=0.0, vibrato=5.5, tilt=1.1):
        self.name = name
        self.f0 = f0
        self.formant_scale = formant_scale
        self.breath = breath
        self.rough = rough
        self.vibrato = vibrato
        self.tilt = tilt


VOICES = {
    # The men.
    "stick": Voice("stick", 105, 1.0, breath=0.07, rough=0.25),
    "paper_guy": Voice("paper_guy", 125, 1.04, breath=0.1, rough=0.1),
    "runner": Voice("runner", 140, 1.06, breath=0.12, rough=0.15),
    "stealer": Voice("stealer", 115, 1.0, breath=0.06, rough=0.2),
    "trap1": Voice("trap1", 98, 0.97, breath=0.06, rough=0.3),
    "trap2": Voice("trap2", 150, 1.08, breath=0.1, rough=0.1),
    "konfeti": Voice("konfeti", 132, 1.05, breath=0.08, rough=0.05),
    "petard": Voice("petard", 110, 0.99, breath=0.1, rough=0.35),
    "watcher": Voice("watcher", 122, 1.02, breath=0.07, rough=0.15),
    # The women.
    "sitting": Voice("sitting", 230, 1.18, breath=0.12, vibrato=6.0, tilt=0.9),
    "girl1": Voice("girl1", 250, 1.2, breath=0.15, vibrato=6.2, tilt=0.9),
    "nuts_girl": Voice("nuts_girl", 215, 1.15, breath=0.1, vibrato=5.8, tilt=0.95),
    "paper_girl": Voice("paper_girl", 265, 1.22, breath=0.14, vibrato=6.4, tilt=0.85),
}


def resonance(f, fc, bw):
    """Magnitude of a two-pole resonance (unity at 0 Hz) at frequencies f."""
    return fc * fc / np.sqrt((fc * fc - f * f) ** 2 + (bw * f) ** 2)


# Parallel formant levels: the higher ones weaker, as in speech.
FORMANT_LEVELS = (1.0, 0.55, 0.3, 0.18)


def peak(f, fc, bw):
    """Band-pass resonance with a peak of one at fc and bandwidth bw."""
    f = np.maximum(f, 1.0)
    return 1.0 / np.sqrt(1.0 + ((f * f - fc * fc) / (bw * f)) ** 2)


def vowel_track(points, n, scale):
    """(seconds, vowel) points -> n x 4 formant frequencies, gliding between vowels."""
    ts = [p[0] for p in points]
    out = np.zeros((n, 4))
    for k in range(4):
        out[:, k] = np.interp(times(n), ts, [VOWELS[p[1]][k] * scale for p in points])
    return out


def speak(rng, voice, seconds, pitch, vowels, loud, breath=None, effort=0.0, pitch_is_ratio=True):
    """Formant synthesis: a glottal pulse train's harmonics shaped by the vocal tract.

    pitch: (seconds, f0 or ratio to the voice's own pitch) points; vowels: (seconds, vowel)
    points; loud: (seconds, 0..1) envelope; breath: (seconds, 0..1) aspiration; effort 0..1
    brightens and roughens the source (screams)."""
    n = samples(seconds)
    f0 = log_curve(pitch, n) * (voice.f0 if pitch_is_ratio else 1.0)
    f0 = f0 * (1.0 + 0.012 * (1 + effort) * np.sin(TWO_PI * voice.vibrato * times(n)))
    f0 = f0 * (1.0 + smooth_noise(rng, n, 30.0, 0.01 + 0.02 * effort))
    phase = np.cumsum(TWO_PI * f0 / SR)
    formants = vowel_track(vowels, n, voice.formant_scale)
    # A high pitch pulls the first formant up with it, as a singer's or a screamer's does.
    formants[:, 0] = np.maximum(formants[:, 0], f0 * 1.15)
    widen = 1.0 + 0.6 * effort
    tilt = voice.tilt * (1.0 - 0.35 * effort)
    out = np.zeros(n)
    k = 1
    while True:
        fk = k * f0
        if np.min(fk) > 12000:
            break
        tract = 0.015 + sum(FORMANT_LEVELS[j] * peak(fk, formants[:, j], BANDWIDTHS[j] * widen)
                            for j in range(4))
        out += (1.0 / k ** tilt) * tract / (1.0 + (fk / 9000.0) ** 6) * np.sin(k * phase + k * 0.7)
        k += 1
    # Roughness: the vocal folds beating unevenly (every other pulse weaker).
    rough = voice.rough + 0.5 * effort
    if rough > 0:
        out *= 1.0 - 0.5 * rough * (0.5 + 0.5 * np.sin(phase / 2.0))
    out /= max(1e-9, np.percentile(np.abs(out), 99.5))
    env = curve(loud, n)
    voiced = out * env
    # Aspiration noise through the same tract.
    b = curve(breath if breath is not None else [(0, voice.breath), (seconds, voice.breath)], n)
    noise = rng.standard_normal(n)

    def tract(freqs, t):
        i = min(n - 1, max(0, int(t * SR)))
        g = 0.03 + sum(FORMANT_LEVELS[j] * peak(freqs, formants[i, j], BANDWIDTHS[j] * 2.0)
                       for j in range(4))
        return g * band(freqs, 300, 9000, 1.0)

    aspir = spectral(noise, tract)
    aspir /= max(1e-9, np.percentile(np.abs(aspir), 99.5))
    return fade(voiced * (1.0 - 0.5 * b) + aspir * b * np.maximum(env, b), 0.002, 0.012)


def scream(rng, voice, seconds=0.7, rise=1.0, top=3.2, vowel="a", end_vowel=None, shriek=1.0):
    """A fright: a quick rise to a high, strained pitch that holds and falls away."""
    p = [(0, 1.2 * rise), (0.08, top), (seconds * 0.55, top * 1.05), (seconds, top * 0.7)]
    v = [(0, vowel), (seconds, end_vowel or vowel)]
    loud = [(0, 0), (0.04, 1.0), (seconds * 0.6, 0.9), (seconds, 0)]
    x = speak(rng, voice, seconds, p, v, loud, effort=0.8 * shriek,
              breath=[(0, 0.5), (0.06, 0.15), (seconds, 0.3)])
    return with_room(rng, fade(x))


def laugh(rng, voice, syllables=5, rate=5.2):
    """"Ha-ha-ha": breathy onsets, voiced vowels, each a little lower than the last."""
    seconds = syllables / rate + 0.25
    n = samples(seconds)
    out = np.zeros(n)
    for s in range(syllables):
        dur = 0.75 / rate
        ratio = 1.55 - 0.08 * s + rng.uniform(-0.05, 0.05)
        syl = speak(rng, voice, dur + 0.05, [(0, ratio * 1.1), (dur, ratio * 0.9)],
                    [(0, "a"), (dur, "uh")], [(0, 0), (0.015, 0.4), (0.05, 1.0), (dur * 0.7, 0.7),
                                              (dur + 0.05, 0)],
                    breath=[(0, 0.9), (0.045, 0.15), (dur + 0.05, 0.3)], effort=0.2)
        place(out, syl * (1.0 - 0.08 * s), samples(s / rate))
    return with_room(rng, fade(out))


def gasp(rng, voice, seconds=0.45, vowel="o", rise=1.4):
    """"Oh!": a caught breath, then a short voiced vowel with a rising-falling pitch."""
    n = samples(seconds)
    inhale = spectral(rng.standard_normal(samples(0.16)),
                      lambda f, t: band(f, 900, 5000, 1.0)) * curve([(0, 0), (0.12, 0.5), (0.16, 0)],
                                                                    samples(0.16))
    inhale /= max(1e-9, np.max(np.abs(inhale))) / 0.35
    oh = speak(rng, voice, seconds - 0.12, [(0, rise), (0.12, rise * 1.25), (seconds - 0.12, rise * 0.85)],
               [(0, vowel), (seconds - 0.12, "u" if vowel == "o" else vowel)],
               [(0, 0), (0.03, 1.0), (seconds * 0.5, 0.7), (seconds - 0.12, 0)],
               breath=[(0, 0.4), (0.05, 0.2), (seconds - 0.12, 0.5)], effort=0.3)
    out = np.zeros(n)
    place(out, inhale, 0)
    place(out, oh, samples(0.12))
    return with_room(rng, fade(out))


def hum(rng, voice, seconds=0.5, shape=((0, 1.0), (0.5, 0.85))):
    """"Hmm": a closed-mouth murmur, its pitch bending (doubt, annoyance)."""
    x = speak(rng, voice, seconds, list(shape), [(0, "m"), (seconds, "m")],
              [(0, 0), (0.06, 0.8), (seconds * 0.7, 1.0), (seconds, 0)], breath=[(0, 0.05), (seconds, 0.05)])
    return with_room(rng, fade(lowpass(x, 1800.0)))


def grunt(rng, voice, seconds=0.3):
    """"Oof": pushed out of the chest by a fall."""
    x = speak(rng, voice, seconds, [(0, 1.3), (seconds, 0.8)], [(0, "uh"), (seconds, "u")],
              [(0, 0), (0.02, 1.0), (seconds, 0)], breath=[(0, 0.6), (0.05, 0.25), (seconds, 0.4)],
              effort=0.4)
    return x


# ---------------------------------------------------------------- wasp


def buzz(rng, seconds, wingbeat, loud, bright=1.0):
    """A wasp's flight tone: the wing-beat and its harmonics through the body's resonances,
    with the flutter of each stroke and a little air noise."""
    n = samples(seconds)
    f0 = wingbeat * (1.0 + smooth_noise(rng, n, 12.0, 0.015))
    phase = np.cumsum(TWO_PI * f0 / SR)
    out = np.zeros(n)
    for k in range(1, 46):
        fk = k * f0
        amp = 1.0 / k ** 0.9
        # The thorax rings around 1.6 and 3.5 kHz.
        amp = amp * (0.35 + resonance(fk, 1600.0, 900.0) * 0.4 + resonance(fk, 3500.0 * bright, 1600.0) * 0.25)
        amp = amp * np.where(fk < 0.45 * SR, 1.0, 0.0)
        out += amp * np.sin(k * phase + rng.uniform(0, TWO_PI))
    # Every stroke is a little uneven.
    out *= 1.0 + 0.25 * np.sin(phase * 0.5 + 0.3) * smooth_noise(rng, n, 4.0, 1.0)
    air = spectral(rng.standard_normal(n), lambda f, t: band(f, 2000, 9000, 1.0))
    out = out / np.percentile(np.abs(out), 99.5) + 0.12 * air / np.percentile(np.abs(air), 99.5)
    return out * curve(loud, n)


def wasp_fly(rng):
    # Cruising: the wing-beat climbs, dips through a bank and climbs again.
    s = 0.8
    wb = log_curve([(0, 205), (0.25, 232), (0.5, 212), (0.8, 226)], samples(s))
    return fade(buzz(rng, s, wb, [(0, 0.0), (0.06, 1.0), (0.7, 0.9), (s, 0.0)]), 0.0, 0.02)


def wasp_start(rng):
    s = 0.55
    wb = log_curve([(0, 70), (0.3, 190), (0.45, 228), (s, 224)], samples(s))
    return fade(buzz(rng, s, wb, [(0, 0.0), (0.15, 0.5), (0.35, 1.0), (0.45, 1.0), (s, 0.0)]))


def wasp_stop(rng):
    s = 0.55
    wb = log_curve([(0, 225), (0.25, 160), (s, 60)], samples(s))
    return fade(buzz(rng, s, wb, [(0, 0.9), (0.2, 0.8), (s, 0.0)], bright=0.8))


def wasp_loop(rng):
    """The steady flight tone the rig loops; its pitch and level follow the rig's speed. A whole
    number of wing-beats and flutters fits the second, so the loop has no seam."""
    s = 1.0
    n = samples(s)
    f0 = 200.0
    phase = TWO_PI * f0 * times(n)
    out = np.zeros(n)
    for k in range(1, 46):
        fk = k * f0
        amp = 1.0 / k ** 0.9 * (0.35 + resonance(fk, 1600.0, 900.0) * 0.4 +
                                 resonance(fk, 3500.0, 1600.0) * 0.25)
        out += amp * np.sin(k * phase + rng.uniform(0, TWO_PI))
    out *= 1.0 + 0.12 * np.sin(TWO_PI * 3.0 * times(n)) + 0.06 * np.sin(TWO_PI * 7.0 * times(n) + 1.0)
    air = np.fft.irfft(np.fft.rfft(rng.standard_normal(n)) *
                       band(np.fft.rfftfreq(n, 1.0 / SR), 2000, 9000, 1.0), n)  # circular: loops
    return out / np.percentile(np.abs(out), 99.5) + 0.1 * air / np.percentile(np.abs(air), 99.5)


def crawl(rng):
    """Six small feet ticking over a surface, wings twitching once."""
    s = 0.45
    n = samples(s)
    out = np.zeros(n)
    t = 0.0
    while t < s - 0.02:
        click = rng.standard_normal(samples(0.004)) * decay(samples(0.004), 0.0008)
        place(out, highpass(click, 2500.0) * rng.uniform(0.3, 1.0), samples(t))
        t += rng.uniform(0.015, 0.045)
    scrape = spectral(rng.standard_normal(n), lambda f, t_: band(f, 3000, 9000, 1.5)) * 0.15
    twitch = buzz(rng, 0.09, 180.0 * np.ones(samples(0.09)), [(0, 0), (0.02, 0.5), (0.09, 0)])
    place(out, twitch * 0.6, samples(0.2))
    return fade(out / np.max(np.abs(out)) + scrape * curve([(0, 0.5), (s, 1.0)], n))


def bump(rng, low=140.0, knock=900.0, seconds=0.35, buzz_cut=True):
    """The wasp's body bonking into something: a dull knock, then a startled buzz."""
    n = samples(seconds)
    k = samples(0.12)
    thud = np.sin(TWO_PI * np.cumsum(log_curve([(0, low * 1.6), (0.12, low)], k)) / SR) * decay(k, 0.03)
    tap = spectral(rng.standard_normal(k), lambda f, t: band(f, knock * 0.6, knock * 2.5, 1.5)) * decay(k, 0.01)
    out = np.zeros(n)
    place(out, thud + 0.6 * tap / np.max(np.abs(tap)), 0)
    if buzz_cut:
        wb = log_curve([(0, 260), (seconds - 0.05, 215)], n - samples(0.05))
        b = buzz(rng, (n - samples(0.05)) / SR, wb, [(0, 0), (0.02, 0.5), (0.1, 0.25), ((n - samples(0.05)) / SR, 0)])
        place(out, b, samples(0.05))
    return fade(out, 0.0005)


def fan_clang(rng):
    """A fan blade smacking the wasp: a metallic clang and the blades chopping the air."""
    s = 0.6
    n = samples(s)
    out = np.zeros(n)
    for ratio, amp, tau in ((1.0, 1.0, 0.12), (2.41, 0.6, 0.08), (3.9, 0.45, 0.05), (5.3, 0.3, 0.04),
                            (7.1, 0.2, 0.03)):
        out += amp * np.sin(TWO_PI * 520.0 * ratio * times(n)) * decay(n, tau)
    hit = spectral(rng.standard_normal(n), lambda f, t: band(f, 1500, 8000, 1.0)) * decay(n, 0.015)
    out += 0.8 * hit / np.max(np.abs(hit))
    chop = spectral(rng.standard_normal(n), lambda f, t: band(f, 300, 2500, 1.0))
    chop *= (0.5 + 0.5 * np.cos(TWO_PI * 14.0 * times(n))) ** 3 * curve([(0, 0), (0.05, 0.7), (s, 0)], n)
    out += 0.6 * chop / np.max(np.abs(chop))
    return fade(out, 0.0005)


def whoosh(rng, seconds, f_from, f_to, peak_at=0.5, width=1.0):
    """Air rushing past: noise through a band that sweeps while the level swells."""
    n = samples(seconds)
    centre = lambda t: np.exp(np.interp(t, [0, seconds], [np.log(f_from), np.log(f_to)]))
    x = spectral(rng.standard_normal(n),
                 lambda f, t: band(f, centre(t) / (1.8 * width), centre(t) * 1.8 * width, 2.0))
    env = curve([(0, 0), (seconds * peak_at, 1.0), (seconds, 0)], n) ** 1.5
    return fade(x * env)


def slow_whoosh(rng, into):
    """Time slowing down (or speeding back up): a deep sweep and the buzz bending with it."""
    s = 0.9
    n = samples(s)
    w = whoosh(rng, s, 1800 if into else 250, 250 if into else 1800, peak_at=0.45, width=1.3)
    wb = log_curve([(0, 220), (s, 110)] if into else [(0, 110), (s, 220)], n)
    b = buzz(rng, s, wb, [(0, 0), (0.2, 0.35), (0.7, 0.35), (s, 0)])
    sub = np.sin(TWO_PI * np.cumsum(log_curve([(0, 90), (s, 45)] if into else [(0, 45), (s, 90)], n)) / SR)
    sub *= curve([(0, 0), (0.3, 0.4), (s, 0)], n)
    return fade(w / np.max(np.abs(w)) + 0.6 * b + sub)


def rustle(rng, seconds=0.6):
    """Leaves and tinsel brushing past: many tiny bursts of bright noise."""
    n = samples(seconds)
    out = np.zeros(n)
    for _ in range(160):
        at = rng.uniform(0, seconds - 0.03)
        d = samples(rng.uniform(0.004, 0.02))
        grain = rng.standard_normal(d) * np.hanning(d)
        place(out, grain * rng.uniform(0.2, 1.0), samples(at))
    out = spectral(out, lambda f, t: band(f, 1200, 9000, 1.0))
    return fade(out * curve([(0, 0.3), (0.15, 1.0), (seconds, 0.2)], n))


def crackle(rng, seconds, density, lo=1500, hi=9000, size=(0.001, 0.006)):
    """Crisp little breaks (crunching candy, a wrapper)."""
    n = samples(seconds)
    out = np.zeros(n)
    for _ in range(int(seconds * density)):
        d = samples(rng.uniform(*size))
        g = rng.standard_normal(d) * decay(d, d / SR / 3)
        place(out, g * rng.uniform(0.2, 1.0) ** 2, samples(rng.uniform(0, seconds - 0.01)))
    return spectral(out, lambda f, t: band(f, lo, hi, 1.0))


def crunch(rng, seconds=0.3):
    x = crackle(rng, seconds, 260, 800, 8000)
    k = samples(0.05)
    bite = np.sin(TWO_PI * 180 * times(k)) * decay(k, 0.012)
    place(x, bite * np.max(np.abs(x)) * 0.6, 0)
    return fade(x * curve([(0, 1.0), (seconds, 0.3)], len(x)), 0.001)


def munch(rng):
    """Chewing with the mouth open: wet low thuds and crunches, three bites."""
    s = 0.75
    n = samples(s)
    out = np.zeros(n)
    for i, at in enumerate((0.0, 0.26, 0.5)):
        k = samples(0.2)
        jaw = spectral(rng.standard_normal(k), lambda f, t: band(f, 150, 1200, 1.5)) * curve(
            [(0, 0), (0.02, 1.0), (0.2, 0)], k)
        place(out, jaw / np.max(np.abs(jaw)) * (0.8 - 0.15 * i), samples(at))
        c = crackle(rng, 0.12, 200, 1500, 7000)
        place(out, c / max(1e-9, np.max(np.abs(c))) * 0.5, samples(at + 0.01))
    return fade(out)


def bell_partials(rng, seconds, f, partials, tau, n=None):
    n = n or samples(seconds)
    out = np.zeros(n)
    for ratio, amp, t in partials:
        out += amp * np.sin(TWO_PI * f * ratio * times(n) + rng.uniform(0, TWO_PI)) * decay(n, tau * t)
    return out


GLASS = ((1.0, 1.0, 1.0), (2.32, 0.5, 0.6), (4.25, 0.3, 0.4), (6.63, 0.15, 0.25))
GLOCK = ((1.0, 1.0, 1.0), (2.76, 0.35, 0.45), (5.4, 0.15, 0.2), (8.93, 0.06, 0.1))


def clink(rng, f=2600.0, seconds=0.6):
    n = samples(seconds)
    out = bell_partials(rng, seconds, f, GLASS, 0.18)
    tick = spectral(rng.standard_normal(n), lambda fr, t: band(fr, 3000, 10000, 1.5)) * decay(n, 0.002)
    return fade(out + 0.5 * tick / np.max(np.abs(tick)), 0.0003)


def candy_catch(rng):
    """Got it: a bright two-note twinkle over the crinkle of a wrapper."""
    s = 0.7
    n = samples(s)
    out = np.zeros(n)
    for at, f in ((0.0, 1568.0), (0.08, 2093.0), (0.16, 2637.0)):
        place(out, bell_partials(rng, s, f, GLOCK, 0.25) * 0.6, samples(at))
    wrap = crackle(rng, 0.35, 400, 2500, 10000)
    place(out, wrap / np.max(np.abs(wrap)) * 0.4, 0)
    return fade(out, 0.0005)


def pop(rng, seconds=0.6, low=70.0, bright=6000.0):
    """A petard or a popper going off: a crack, a thump and paper bits settling."""
    n = samples(seconds)
    crack = spectral(rng.standard_normal(n), lambda f, t: band(f, 400, bright, 1.0)) * decay(n, 0.012)
    thump = np.sin(TWO_PI * np.cumsum(log_curve([(0, low * 2.5), (0.1, low)], n)) / SR) * decay(n, 0.05)
    bits = crackle(rng, seconds, 120, 2000, 9000) * curve([(0, 0), (0.05, 1.0), (seconds, 0)], n)
    out = crack / np.max(np.abs(crack)) + 0.8 * thump + 0.4 * bits / max(1e-9, np.max(np.abs(bits)))
    return with_room(rng, fade(out, 0.0002), wet=0.25)


def petards(rng):
    """Three petards in a ragged row."""
    s = 1.1
    out = np.zeros(samples(s + 0.5))
    for at, low in ((0.0, 75.0), (0.17, 62.0), (0.31, 85.0)):
        place(out, pop(rng, 0.7, low), samples(at))
    return out


def party_horn(rng):
    """A paper party horn blown hard: a reedy buzzing tone that unrolls."""
    s = 0.7
    n = samples(s)
    f0 = log_curve([(0, 380), (0.08, 460), (0.6, 450), (s, 400)], n)
    f0 = f0 * (1 + smooth_noise(rng, n, 20, 0.01))
    phase = np.cumsum(TWO_PI * f0 / SR)
    out = np.zeros(n)
    for k in range(1, 25):
        out += (1.0 / k ** 0.7) * np.sin(k * phase) * resonance(k * f0, 1800.0, 1200.0)
    out *= curve([(0, 0), (0.03, 1.0), (0.55, 0.9), (s, 0)], n)
    rattle = spectral(rng.standard_normal(n), lambda f, t: band(f, 2000, 7000, 1.0)) * 0.05
    return fade(out / np.max(np.abs(out)) + rattle)


def door_slam(rng):
    """The door swings (a short creak of the hinge) and slams into its frame."""
    s = 1.6
    n = samples(s)
    out = np.zeros(n)
    cl = samples(0.75)
    f0 = log_curve([(0, 38), (0.4, 70), (0.75, 55)], cl)
    phase = np.cumsum(TWO_PI * f0 / SR)
    pulses = (np.mod(phase, TWO_PI) < 0.25).astype(float) * (1 + smooth_noise(rng, cl, 50, 0.6))
    creak = spectral(pulses, lambda f, t: resonance(f, 900, 300) * 0.5 + resonance(f, 2300, 500) * 0.4)
    creak *= curve([(0, 0), (0.1, 0.5), (0.6, 0.4), (0.75, 0)], cl)
    place(out, creak / np.max(np.abs(creak)) * 0.35, 0)
    at = samples(0.85)
    k = n - at
    thud = np.sin(TWO_PI * np.cumsum(log_curve([(0, 120), (0.15, 55)], k)) / SR) * decay(k, 0.07)
    wood = spectral(rng.standard_normal(k), lambda f, t: band(f, 200, 3000, 1.0)) * decay(k, 0.03)
    rattle = spectral(rng.standard_normal(k), lambda f, t: band(f, 1500, 5000, 1.0)) * decay(k, 0.12) * \
        (0.5 + 0.5 * np.sin(TWO_PI * 28 * times(k))) * 0.15
    place(out, thud + 0.7 * wood / np.max(np.abs(wood)) + rattle / max(1e-9, np.max(np.abs(rattle))) * 0.3, at)
    return with_room(rng, fade(out), wet=0.3, seconds=0.6)


def nuts(rng):
    """Nuts spilling and rattling in a bowl: a cluster of small hard clicks."""
    s = 0.45
    n = samples(s)
    out = np.zeros(n)
    for i in range(38):
        at = s * 0.85 * (rng.uniform() ** 1.8)
        d = samples(0.02)
        f = rng.uniform(1800, 4500)
        click = np.sin(TWO_PI * f * times(d)) * decay(d, rng.uniform(0.002, 0.005))
        place(out, click * rng.uniform(0.2, 1.0) * (1.0 - at / s), samples(at))
    bowl = bell_partials(rng, s, 820.0, ((1.0, 1.0, 1.0), (2.7, 0.4, 0.5)), 0.12) * 0.15
    return fade(out / np.max(np.abs(out)) + bowl, 0.0003)


def cup_fly(rng):
    return clink(rng, 1900.0, 0.7)


def hive_hit(rng, f=190.0, seconds=0.5):
    """A stick on a paper hive: a hollow papery thunk, the swarm inside stirring."""
    n = samples(seconds)
    body = np.sin(TWO_PI * np.cumsum(log_curve([(0, f * 1.4), (0.08, f)], n)) / SR) * decay(n, 0.06)
    body += 0.5 * np.sin(TWO_PI * f * 2.3 * times(n)) * decay(n, 0.03)
    paper = spectral(rng.standard_normal(n), lambda fr, t: band(fr, 600, 6000, 1.0)) * decay(n, 0.02)
    stir = swarm(rng, seconds, 5, [(0, 0), (0.1, 0.3), (seconds, 0.0)])
    return with_room(rng, fade(body + 0.7 * paper / np.max(np.abs(paper)) + stir, 0.0003))


def swarm(rng, seconds, count, loud, lo=185.0, hi=265.0, rise=1.0):
    n = samples(seconds)
    out = np.zeros(n)
    for i in range(count):
        base = rng.uniform(lo, hi)
        wb = base * log_curve([(0, 1.0), (seconds, rise * rng.uniform(0.95, 1.05))], n)
        wb = wb * (1.0 + smooth_noise(rng, n, 3.0, 0.04))
        out += buzz(rng, seconds, wb, [(0, rng.uniform(0.5, 1.0)), (seconds, rng.uniform(0.5, 1.0))])
    return out / count * curve(loud, n)


def hive_angry(rng, seconds=1.5, rise=1.12):
    """The hive waking up angry: a swarm swelling and rising."""
    x = swarm(rng, seconds, 14, [(0, 0), (0.4, 0.8), (seconds - 0.3, 1.0), (seconds, 0)], rise=rise)
    return with_room(rng, fade(x), wet=0.2)


def body_fall(rng, voice):
    """The guy with the stick going down: a body on the floor and an "oof"."""
    s = 0.8
    n = samples(s)
    out = np.zeros(n)
    k = samples(0.4)
    thud = np.sin(TWO_PI * np.cumsum(log_curve([(0, 110), (0.1, 48)], k)) / SR) * decay(k, 0.09)
    slap = spectral(rng.standard_normal(k), lambda f, t: band(f, 150, 2500, 1.0)) * decay(k, 0.025)
    place(out, thud + 0.6 * slap / np.max(np.abs(slap)), samples(0.05))
    place(out, grunt(rng, voice) * 0.7, samples(0.12))
    place(out, rustle(rng, 0.3) * 0.3, samples(0.3))
    return with_room(rng, fade(out, 0.0005), wet=0.22)


# ---------------------------------------------------------------- beds

BPM = 124.0
BEAT = 60.0 / BPM


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def kick(rng):
    n = samples(0.35)
    return np.sin(TWO_PI * np.cumsum(log_curve([(0, 150), (0.06, 55), (0.35, 45)], n)) / SR) * decay(n, 0.09)


def clap(rng):
    n = samples(0.25)
    x = spectral(rng.standard_normal(n), lambda f, t: band(f, 900, 5000, 1.0))
    env = decay(n, 0.05)
    for d in (0.0, 0.01, 0.02):
        env[: samples(d + 0.004)] *= 1.0 if d == 0 else 1.0
    return x / np.max(np.abs(x)) * env


def sleigh(rng):
    """A shake of sleigh bells: a bunch of tiny bright jingles."""
    n = samples(0.18)
    out = np.zeros(n)
    for _ in range(9):
        f = rng.uniform(4200, 7600)
        d = samples(0.12)
        place(out, np.sin(TWO_PI * f * times(d)) * decay(d, 0.03) * rng.uniform(0.3, 1.0),
              samples(rng.uniform(0, 0.03)))
    hiss = highpass(rng.standard_normal(n), 6000.0) * decay(n, 0.02) * 0.3
    return out / np.max(np.abs(out)) + hiss


def pluck_bass(midi, seconds):
    n = samples(seconds)
    f = note_hz(midi)
    x = np.zeros(n)
    for k in range(1, 12):
        x += np.sin(TWO_PI * f * k * times(n)) / k * np.exp(-times(n) * (3 + 2.5 * k))
    return x * curve([(0, 0), (0.005, 1), (seconds - 0.02, 1), (seconds, 0)], n)


def pad_chord(rng, midis, seconds, soft=1.0):
    """A warm chord: detuned saws softened, slow to rise."""
    n = samples(seconds)
    out = np.zeros(n)
    for m in midis:
        for det in (-0.004, 0.0, 0.005):
            f = note_hz(m) * (1 + det)
            ph = rng.uniform(0, TWO_PI)
            for k in range(1, 9):
                out += np.sin(TWO_PI * f * k * times(n) + k * ph) / k ** (1.6 * soft)
    env = curve([(0, 0), (min(0.5, seconds / 3), 1.0), (seconds - 0.3, 0.9), (seconds, 0)], n)
    return out / (len(midis) * 3) * env


def stab(rng, midis, seconds=0.22):
    n = samples(seconds)
    out = np.zeros(n)
    for m in midis:
        f = note_hz(m)
        for k in range(1, 14):
            out += np.sin(TWO_PI * f * k * times(n)) / k * np.exp(-times(n) * (6 + 1.5 * k))
    return out / len(midis) * curve([(0, 0), (0.004, 1), (seconds - 0.03, 0.7), (seconds, 0)], n)


def glock(rng, midi, seconds=0.9):
    return bell_partials(rng, seconds, note_hz(midi), GLOCK, 0.35)


# Eight bars: C  Am  F  G  C  Am  Dm G  (the melody is our own, in C major).
CHORDS = [(48, (60, 64, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)), (43, (59, 62, 67)),
          (48, (60, 64, 67)), (45, (57, 60, 64)), (38, (57, 62, 65)), (43, (59, 62, 67))]
# (beat within the loop, midi note, length in beats)
MELODY = [(0, 76, 1), (1, 76, 1), (2, 79, 1.5), (3.5, 77, 0.5), (4, 76, 1), (5, 72, 1), (6, 74, 2),
          (8, 72, 1), (9, 74, 1), (10, 76, 1), (11, 72, 1), (12, 69, 2), (14, 71, 2),
          (16, 76, 1), (17, 76, 1), (18, 79, 1.5), (19.5, 81, 0.5), (20, 79, 1), (21, 76, 1),
          (22, 74, 2), (24, 72, 1), (25, 76, 1), (26, 74, 1), (27, 71, 1), (28, 72, 3)]


def party_music(rng):
    """A bright New Year party loop: kick, claps, sleigh bells, bass, chord stabs and a
    glockenspiel tune over a warm pad. Stereo, seamless."""
    beats = 32
    length = samples(beats * BEAT)
    tail = samples(2.0)
    L = np.zeros(length + tail)
    R = np.zeros(length + tail)

    def put(x, at_beat, pan=0.0, gain=1.0):
        at = samples(at_beat * BEAT)
        a = np.cos((pan + 1) * np.pi / 4) * np.sqrt(2) * gain
        b = np.sin((pan + 1) * np.pi / 4) * np.sqrt(2) * gain
        place(L, x * a, at)
        place(R, x * b, at)

    k = kick(rng)
    for b in range(beats):
        put(k, b, 0.0, 0.9)
        if b % 2 == 1:
            put(clap(rng), b, 0.1, 0.35)
        put(sleigh(rng), b + 0.5, 0.45, 0.16)
        put(sleigh(rng), b + 0.75, 0.45, 0.08)
    for bar, (root, chord) in enumerate(CHORDS):
        put(pad_chord(rng, chord, 4 * BEAT + 0.3), bar * 4, 0.0, 0.22)
        for step in (0, 1.5, 2, 3.5):
            put(pluck_bass(root if step != 2 else root + 12, BEAT * 0.45), bar * 4 + step, 0.0, 0.55)
        for step in (0.5, 1.5, 2.5, 3.5):
            put(stab(rng, chord), bar * 4 + step, -0.4, 0.14)
    for beat, midi, dur in MELODY:
        put(glock(rng, midi, max(0.6, dur * BEAT + 0.3)), beat, 0.3, 0.32)
        put(glock(rng, midi + 12, 0.4), beat, -0.5, 0.05)
    left = wrap_loop(L, length)
    right = wrap_loop(R, length)
    st = np.stack([left, right], axis=1)
    # A room around it (the music plays in the party's living room).
    ir_l, ir_r = room_ir(rng, 0.7), room_ir(rng, 0.7)
    wet = np.stack([wrap_loop(convolve(np.concatenate([left, left]), ir_l)[length:], length),
                    wrap_loop(convolve(np.concatenate([right, right]), ir_r)[length:], length)], axis=1)
    return st + 0.12 * wet


def babble(rng, seconds, talkers):
    """Party guests talking all at once, none of them clear: syllables of random vowels at a
    talking pace, some laughter, spread left and right. Stereo, seamless."""
    length = samples(seconds)
    L = np.zeros(length + samples(2.0))
    R = np.zeros_like(L)
    names = list(VOICES)
    for i in range(talkers):
        v = VOICES[names[i % len(names)]]
        pan = rng.uniform(-0.9, 0.9)
        gain = rng.uniform(0.4, 1.0)
        t = rng.uniform(0, 1.0)
        while t < seconds:
            phrase = rng.uniform(0.8, 2.2)
            syl_t = 0.0
            while syl_t < phrase:
                d = rng.uniform(0.12, 0.26)
                vs = rng.choice(list("aeiou") + ["uh", "ae"])
                ve = rng.choice(list("aeiou") + ["uh"])
                r0 = rng.uniform(0.9, 1.3)
                syl = speak(rng, v, d, [(0, r0), (d, r0 * rng.uniform(0.8, 1.1))], [(0, vs), (d, ve)],
                            [(0, 0), (0.03, 1.0), (d - 0.04, 0.8), (d, 0)], breath=[(0, 0.3), (d, 0.2)])
                at = samples(t + syl_t)
                a = np.cos((pan + 1) * np.pi / 4) * gain
                b = np.sin((pan + 1) * np.pi / 4) * gain
                place(L, syl * a, at)
                place(R, syl * b, at)
                syl_t += d + rng.uniform(0.0, 0.06)
            t += phrase + rng.uniform(0.3, 1.5)
            if rng.uniform() < 0.12:
                lg = laugh(rng, v, syllables=int(rng.integers(3, 6))) * 0.7
                place(L, lg * np.cos((pan + 1) * np.pi / 4) * gain, samples(t))
                place(R, lg * np.sin((pan + 1) * np.pi / 4) * gain, samples(t))
                t += 1.2
    left = lowpass(wrap_loop(L, length), 3500.0)
    right = lowpass(wrap_loop(R, length), 3500.0)
    ir_l, ir_r = room_ir(rng, 0.8, 3500.0), room_ir(rng, 0.8, 3500.0)
    wl = wrap_loop(convolve(np.concatenate([left, left]), ir_l)[length:], length)
    wr = wrap_loop(convolve(np.concatenate([right, right]), ir_r)[length:], length)
    return np.stack([left + 0.5 * wl, right + 0.5 * wr], axis=1)


def quiet_bed(rng):
    """A hushed, warm waiting bed: soft chords breathing slowly, a far twinkle now and then.
    Stereo, seamless, sixteen seconds."""
    seconds = 16.0
    length = samples(seconds)
    L = np.zeros(length + samples(4.0))
    R = np.zeros_like(L)
    chords = [(60, 64, 67, 71), (57, 60, 64, 67), (53, 57, 60, 64), (55, 59, 62, 67)]
    for i, ch in enumerate(chords):
        x = pad_chord(rng, ch, 5.0, soft=1.4)
        x = lowpass(x, 1400.0)
        y = pad_chord(rng, ch, 5.0, soft=1.4)
        y = lowpass(y, 1400.0)
        place(L, x, samples(i * 4.0))
        place(R, y, samples(i * 4.0))
    for at, midi, pan in ((1.5, 88, -0.6), (5.0, 84, 0.5), (9.2, 91, -0.3), (12.8, 86, 0.6)):
        g = glock(rng, midi, 2.0) * 0.05
        place(L, g * (1 - pan), samples(at))
        place(R, g * (1 + pan), samples(at))
    air = rng.standard_normal((len(L), 2))
    left = wrap_loop(L, length) + 0.004 * lowpass(wrap_loop(air[:, 0], length), 2000.0)
    right = wrap_loop(R, length) + 0.004 * lowpass(wrap_loop(air[:, 1], length), 2000.0)
    return np.stack([left, right], axis=1)


# ---------------------------------------------------------------- the list


def sounds():
    """name -> (maker(rng), peak dBFS). Peaks set the balance between the sounds; the scenes'
    source volumes and distances do the rest."""
    V = VOICES
    return {
        # The wasp (the rig's own sounds, heard centred).
        "wasp_start_fly": (wasp_start, -6.0),
        "wasp_stop_fly": (wasp_stop, -7.0),
        "wasp_fly": (wasp_fly, -7.0),
        "wasp_flight_loop": (wasp_loop, -9.0),
        "wasp_crawl": (crawl, -8.0),
        "wasp_bump": (lambda r: bump(r, 140, 900), -4.0),
        "wasp_bump_glass": (lambda r: bump(r, 220, 2600), -4.0),
        "fan_clang": (fan_clang, -4.0),
        "tinsel_rustle": (lambda r: rustle(r, 0.6), -8.0),
        "candy_crunch": (lambda r: crunch(r, 0.3), -6.0),
        "whoosh_turn": (lambda r: whoosh(r, 0.45, 500, 1600, 0.5), -8.0),
        "whoosh_turn_fast": (lambda r: whoosh(r, 0.3, 800, 3200, 0.4, 1.3), -6.0),
        "slow_in": (lambda r: slow_whoosh(r, True), -6.0),
        "slow_out": (lambda r: slow_whoosh(r, False), -6.0),
        "candy_catch": (candy_catch, -5.0),
        # The guests.
        "stick_guy_hmm_1": (lambda r: hum(r, V["stick"], 0.55, ((0, 1.0), (0.55, 0.82))), -5.0),
        "stick_guy_hmm_2": (lambda r: hum(r, V["stick"], 0.7, ((0, 0.9), (0.3, 1.1), (0.7, 0.85))), -5.0),
        "stick_guy_scream": (lambda r: scream(r, V["stick"], 0.7, top=3.4, vowel="a", end_vowel="uh"), -2.0),
        "stick_guy_fall": (lambda r: body_fall(r, V["stick"]), -3.0),
        "paper_guy_scream": (lambda r: scream(r, V["paper_guy"], 0.6, top=3.0, vowel="ae", end_vowel="a"), -2.0),
        "running_guy_scream": (lambda r: scream(r, V["runner"], 0.8, top=3.6, vowel="a", end_vowel="o"), -2.0),
        "stealing_guy_laugh": (lambda r: laugh(r, V["stealer"], 5), -3.0),
        "stealing_guy_eat": (munch, -6.0),
        "stealing_guy_crunch": (lambda r: crunch(r, 0.25), -7.0),
        "trap_guy_1_scream": (lambda r: scream(r, V["trap1"], 0.55, top=3.3, vowel="o", end_vowel="a"), -2.0),
        "trap_guy_2_scream": (lambda r: scream(r, V["trap2"], 0.55, top=3.0, vowel="a", end_vowel="e"), -2.0),
        "konfeti_guy_whoo": (lambda r: scream(r, V["konfeti"], 0.7, rise=1.5, top=2.6, vowel="u", end_vowel="o",
                                              shriek=0.5), -2.0),
        "sitting_girl_scream": (lambda r: scream(r, V["sitting"], 0.6, top=3.6, vowel="i", end_vowel="ae"), -2.0),
        "girl_1_amazed": (lambda r: gasp(r, V["girl1"], 0.5, "o", 1.5), -3.0),
        "girl_1_attack_1": (lambda r: scream(r, V["girl1"], 0.35, top=3.4, vowel="a"), -2.0),
        "girl_1_attack_2": (lambda r: scream(r, V["girl1"], 0.35, top=3.8, vowel="i", end_vowel="ae"), -2.0),
        "nuts_girl_scream": (lambda r: scream(r, V["nuts_girl"], 0.6, top=3.5, vowel="ae", end_vowel="a"), -2.0),
        "paper_girl_scream": (lambda r: scream(r, V["paper_girl"], 0.6, top=3.4, vowel="a", end_vowel="i"), -2.0),
        "petard_guy_scream": (lambda r: scream(r, V["petard"], 0.6, top=3.1, vowel="o", end_vowel="a",
                                               shriek=0.7), -2.0),
        "watcher_scream": (lambda r: scream(r, V["watcher"], 0.6, top=3.3, vowel="ae", end_vowel="uh"), -2.0),
        # Things.
        "hive_hit_1": (lambda r: hive_hit(r, 190.0, 0.5), -3.0),
        "hive_hit_2": (lambda r: hive_hit(r, 160.0, 0.45), -3.0),
        "hive_angry_1": (lambda r: hive_angry(r, 1.5, 1.12), -5.0),
        "hive_angry_2": (lambda r: hive_angry(r, 1.3, 1.2), -5.0),
        "nuts_rattle": (nuts, -5.0),
        "door_slam": (door_slam, -3.0),
        "petards_pop": (petards, -2.0),
        "party_horn": (party_horn, -5.0),
        "confetti_pop": (lambda r: pop(r, 0.6, 110.0, 8000.0), -3.0),
        "cup_clink": (cup_fly, -6.0),
        # Beds (stereo loops).
        "party_music": (party_music, -6.0),
        "party_crowd": (lambda r: babble(r, 12.0, 12), -8.0),
        "quiet_bed": (quiet_bed, -12.0),
    }


def write_wav(path, x):
    data = np.clip(np.round(x * 32767.0), -32767, 32767).astype("<i2")
    channels = 1 if data.ndim == 1 else data.shape[1]
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "assets", "sounds"))
    ap.add_argument("--only", nargs="*", help="make only these sounds")
    ap.add_argument("--wav", action="store_true", help="write WAV files instead of Ogg Vorbis")
    args = ap.parse_args()
    if not args.wav and not shutil.which("sox"):
        sys.exit("make_sounds: sox is needed for the Ogg files (apt-get install sox libsox-fmt-all)")
    os.makedirs(args.out, exist_ok=True)
    table = sounds()
    names = args.only or list(table)
    for name in names:
        if name not in table:
            sys.exit("make_sounds: no sound named " + name)
    with tempfile.TemporaryDirectory() as tmp:
        for i, name in enumerate(names):
            maker, peak = table[name]
            rng = np.random.default_rng(abs(hash_name(name)))
            x = normalise(maker(rng), peak)
            if args.wav:
                write_wav(os.path.join(args.out, name + ".wav"), x)
            else:
                wav = os.path.join(tmp, name + ".wav")
                write_wav(wav, x)
                ogg = os.path.join(args.out, name + ".ogg")
                subprocess.run(["sox", "-R", wav, "-C", "6", ogg], check=True)
            print("[%d/%d] %s (%.2f s)" % (i + 1, len(names), name, len(x) / SR), flush=True)


def hash_name(name):
    """A seed from the name that does not change between Python runs."""
    h = 1469598103934665603
    for c in name.encode():
        h = ((h ^ c) * 1099511628211) % (1 << 63)
    return h


if __name__ == "__main__":
    main()
