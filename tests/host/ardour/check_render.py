#!/usr/bin/env python3
"""check_render.py IN.wav COMPRESSED.wav BYPASSED.wav

Checks two renders of IN.wav through the plug-in in a host: both as long as the input with as many
channels and every sample finite; with the power off the output is the input delayed by the
plug-in's latency from the first sample to the last; with the default settings the output is the input compressed: at least 3 dB
quieter and of the input's shape, at the same delay."""
import math
import struct
import subprocess
import sys


def read(path):
    channels = int(subprocess.run(["soxi", "-c", path], capture_output=True, text=True, check=True).stdout)
    raw = subprocess.run(["sox", path, "-t", "f32", "-"], capture_output=True, check=True).stdout
    samples = struct.unpack("<%df" % (len(raw) // 4), raw)
    return channels, samples


def fail(message):
    print("FAILED:", message)
    sys.exit(1)


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x))


channels, source = read(sys.argv[1])
renders = {name: read(path) for name, path in (("compressed", sys.argv[2]), ("bypassed", sys.argv[3]))}
for name, (c, samples) in renders.items():
    if c != channels or len(samples) != len(source):
        fail("%s render: %d channels, %d samples; the input has %d, %d" % (name, c, len(samples), channels,
                                                                           len(source)))
    bad = next((i for i, v in enumerate(samples) if not math.isfinite(v)), None)
    if bad is not None:
        fail("%s render: sample %d is not finite" % (name, bad))

# The first channel over a window of the last second, where any start-up has settled.
frames = len(source) // channels
window = range(frames - 24000, frames - 19200)
x = [source[n * channels] for n in range(frames)]
bypassed = [renders["bypassed"][1][n * channels] for n in range(frames)]
compressed = [renders["compressed"][1][n * channels] for n in range(frames)]

delay = next((lag for lag in range(0, 129) if all(abs(bypassed[n] - x[n - lag]) < 1e-6 for n in window)), None)
if delay is None:
    fail("with the power off the output is not the input delayed by up to 128 samples")
# From the first sample on: a latency that changes during the render shifts the output there.
moved = next((n for n in range(frames) if abs(bypassed[n] - (x[n - delay] if n >= delay else 0.0)) > 1e-6), None)
if moved is not None:
    fail("with the power off the output leaves the input delayed by %d samples at sample %d" % (delay, moved))

a = [x[n - delay] for n in window]
b = [compressed[n] for n in window]
reduction = 20 * math.log10(rms(a) / max(rms(b), 1e-12))
correlation = sum(p * q for p, q in zip(a, b)) / (rms(a) * rms(b) * len(a))
print("delay %d samples, gain reduction %.2f dB, correlation with the input %.4f" % (delay, reduction, correlation))
if reduction < 3.0:
    fail("the output is not compressed: only %.2f dB below the input" % reduction)
if correlation < 0.95:
    fail("the output does not follow the input: correlation %.4f" % correlation)
