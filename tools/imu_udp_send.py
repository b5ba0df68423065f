#!/usr/bin/env python3
"""Streams phone sensor lines over UDP the way Android sensor-streaming apps do, one line per
sample: "t, 3, ax, ay, az, 4, gx, gy, gz, 5, mx, my, mz" (seconds, m/s^2, rad/s, uT, in the
phone's axes). The phone sits in a viewer in landscape, top to the left, screen to the eyes.

  imu_udp_send.py PORT [--host H] [--seconds S] [--rate HZ] [--yaw-rate DEG_S]
                       [--trace FILE] [--garbage N]

Without --trace it sends a head turning right at --yaw-rate (default 20 deg/s) with gravity
and a magnetic field to match; with --trace it sends a recorded trace's rows (head frame, as
the player writes them with --record-imu) at their own pace. --garbage N mixes in N broken
lines, which the receiver must count and drop.
"""
import argparse
import csv
import math
import socket
import sys
import time


def phone_vector(h):
    # Head (right, up, forward) from phone (x, y, z) is (-y, x, -z); back again:
    return (h[1], -h[0], -h[2])


def phone_rate(h):
    # Rates change sign with the change of hand.
    return (-h[1], h[0], h[2])


def line(t, acc, gyro, field):
    values = [f"{t:.4f}"]
    for kind, v in ((3, acc), (4, gyro), (5, field)):
        values += [str(kind)] + [f"{x:.6f}" for x in v]
    return ", ".join(values)


def synthetic(seconds, rate_hz, yaw_rate):
    n = int(seconds * rate_hz)
    w = math.radians(yaw_rate)
    for i in range(n):
        t = i / rate_hz
        yaw = w * t
        # Gravity read as +9.81 up; north ahead at the start, dipping 60 degrees.
        acc = phone_vector((0.0, 9.80665, 0.0))
        north = (-math.sin(yaw) * 24.0, -41.6, math.cos(yaw) * 24.0)
        yield t, acc, phone_rate((0.0, w, 0.0)), phone_vector(north)


def from_trace(path):
    with open(path, newline="") as f:
        rows = csv.reader(line for line in f if not line.startswith("#"))
        header = [h.strip() for h in next(rows)]
        col = {name: i for i, name in enumerate(header)}
        scale = 1.0 if "gyro_x_rad_s" in col else math.pi / 180
        g = [col.get(f"gyro_{a}_rad_s", col.get(f"gyro_{a}_deg_s")) for a in "xyz"]
        for row in rows:
            v = [float(x) for x in row]
            gyro = tuple(v[i] * scale for i in g)
            acc = (0.0, 9.80665, 0.0)
            if "acc_x_m_s2" in col:
                acc = tuple(v[col[f"acc_{a}_m_s2"]] for a in "xyz")
            yield v[col["time_s"]], phone_vector(acc), phone_rate(gyro), phone_vector((0.0, -41.6, 24.0))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("port", type=int)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--seconds", type=float, default=10.0)
    p.add_argument("--rate", type=float, default=200.0)
    p.add_argument("--yaw-rate", type=float, default=20.0)
    p.add_argument("--trace")
    p.add_argument("--garbage", type=int, default=0)
    a = p.parse_args()
    if not 0 < a.port < 65536 or a.rate <= 0:
        sys.exit("imu_udp_send: bad port or rate")
    samples = from_trace(a.trace) if a.trace else synthetic(a.seconds, a.rate, a.yaw_rate)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    start = time.monotonic()
    sent = 0
    for t, acc, gyro, field in samples:
        delay = start + t - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        sock.sendto(line(t, acc, gyro, field).encode(), (a.host, a.port))
        sent += 1
        if a.garbage and sent % 50 == 0:
            sock.sendto(b"garbage, 4, x", (a.host, a.port))
            a.garbage -= 1
    print(f"imu_udp_send: {sent} samples to {a.host}:{a.port}")


if __name__ == "__main__":
    main()
