#!/usr/bin/env python3
"""Loudness of a WAV file as a broadcaster measures it: integrated level (K-weighted, gated, in
LUFS), sample peak (dBFS) and the longest run of silence (10 ms blocks below -60 dBFS).

    python3 tools/loudness.py out/audio.wav [--from SECONDS] [--to SECONDS]
    python3 tools/loudness.py out/audio.wav --scenes out/summary.json   # one line per scene

Needs python3-numpy.
"""

import argparse
import json
import sys
import wave

import numpy as np

# The K-weighting pre-filter and high-pass, as biquads at 48 kHz.
SHELF = ([1.53512485958697, -2.69169618940638, 1.19839281085285],
         [1.0, -1.69065929318241, 0.73248077421585])
HIGHPASS = ([1.0, -2.0, 1.0], [1.0, -1.99004745483398, 0.99007225036621])


def read(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit("loudness: only 16-bit WAV files")
        rate, channels = w.getframerate(), w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return rate, data.reshape(-1, channels).astype(np.float64) / 32768.0


def response(coeffs, freqs, rate):
    b, a = coeffs
    z = np.exp(-2j * np.pi * freqs / rate)
    return (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)


def k_weighted(x, rate):
    # In the frequency domain: only the power per block matters, not the filters' phase.
    spec = np.fft.rfft(x, axis=0)
    f = np.fft.rfftfreq(len(x), 1.0 / rate)
    h = np.abs(response(SHELF, f, 48000) * response(HIGHPASS, f, 48000))
    return np.fft.irfft(spec * h[:, None], len(x), axis=0)


def integrated(x, rate):
    if len(x) < rate // 2:
        return float("-inf")
    y = k_weighted(x, rate)
    block, hop = int(0.4 * rate), int(0.1 * rate)
    power = np.array([np.sum(np.mean(y[s:s + block] ** 2, axis=0))
                      for s in range(0, len(y) - block + 1, hop)])
    loud = -0.691 + 10 * np.log10(np.maximum(power, 1e-20))
    power = power[loud > -70.0]
    if not len(power):
        return float("-inf")
    gate = -0.691 + 10 * np.log10(np.mean(power)) - 10.0
    power = power[-0.691 + 10 * np.log10(power) > gate]
    return -0.691 + 10 * np.log10(np.mean(power))


def longest_silence(x, rate):
    block = rate // 100
    n = len(x) // block
    peaks = np.max(np.abs(x[:n * block]).reshape(n, block, -1), axis=(1, 2))
    run = best = 0
    for p in peaks:
        run = run + 1 if p < 0.001 else 0
        best = max(best, run)
    return best * 0.01


def report(name, x, rate):
    peak = np.max(np.abs(x))
    side = np.sqrt(np.mean((x[:, 0] - x[:, 1]) ** 2)) if x.shape[1] == 2 else 0.0
    mid = np.sqrt(np.mean((x[:, 0] + x[:, 1]) ** 2)) if x.shape[1] == 2 else 1.0
    print("%-12s %7.1f s  integrated %6.1f LUFS  peak %6.2f dBFS  side/mid %5.2f  longest silence %.2f s"
          % (name, len(x) / rate, integrated(x, rate), 20 * np.log10(max(peak, 1e-9)),
             side / max(mid, 1e-9), longest_silence(x, rate)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("wav")
    ap.add_argument("--from", dest="start", type=float, default=0.0)
    ap.add_argument("--to", dest="end", type=float, default=None)
    ap.add_argument("--scenes", help="summary.json of the run: one line per scene visit")
    args = ap.parse_args()
    rate, x = read(args.wav)
    if args.scenes:
        scenes = json.load(open(args.scenes)).get("scenes", [])
        for i, s in enumerate(scenes):
            a = s.get("audioSeconds")
            if a is None:
                sys.exit("loudness: the summary has no audio times")
            b = scenes[i + 1]["audioSeconds"] if i + 1 < len(scenes) else len(x) / rate
            report(s["name"], x[int(a * rate):int(b * rate)], rate)
    end = len(x) if args.end is None else int(args.end * rate)
    report("whole" if args.start == 0 and args.end is None else "part", x[int(args.start * rate):end], rate)


if __name__ == "__main__":
    main()
