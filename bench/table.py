#!/usr/bin/env python3
"""Runs the release benchmarks and prints one table: a row a goal, its ratio measured side
by side in the same program, and the goal. Usage: bench/table.py <release build folder>."""
import glob, json, os, re, subprocess, sys, tempfile

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release")
rows = []  # (what, ratio text, goal text, met: True/False/None)
REPETITIONS = 5


def run_bench(binary, pattern, extra=(), env=None):
    path = os.path.join(build, binary)
    if not os.path.exists(path):
        return None
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        cmd = [path, "--benchmark_filter=" + pattern, "--benchmark_out=" + out.name,
               "--benchmark_out_format=json", "--benchmark_repetitions=%d" % REPETITIONS, *extra]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=build,
                       env=dict(os.environ, **(env or {})))
        try:
            data = json.load(open(out.name))
        except (OSError, ValueError):
            return {}
    # The fastest repetition of each: on a shared machine the others lost time to the load.
    found = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"]).replace("/real_time", "")
        if name not in found or b["real_time"] < found[name]["real_time"]:
            found[name] = b
    return found


def add(what, ratio, goal_text, at_most=None, at_least=None):
    if ratio is None:
        rows.append((what, "n/a", goal_text, None))
        return
    met = (at_most is None or ratio <= at_most) and (at_least is None or ratio >= at_least)
    rows.append((what, "%.2f" % ratio, goal_text, met))


def ratio_of(found, a, b, key="real_time"):
    if not found or a not in found or b not in found or not found[b][key]:
        return None
    return found[a][key] / found[b][key]


# Page frame against the raw GLES 2 loop of the same quads.
# The software rasteriser draws on the calling thread (here and for the paint strokes), so
# a frame's time is all its work and does not wander with the load of the other cores.
frame = run_bench("bench_FrameBench", ".", env={"LP_NUM_THREADS": "0"})
for arg in ("10", "200"):
    for kind in ("SharedTexture", "TextureEach"):
        page, raw = "BM_Frame%s/%s" % (kind, arg), "BM_RawQuads%s/%s" % (kind, arg)
        add("page frame / raw GLES 2, %s %s" % (kind, arg), ratio_of(frame, page, raw), "<= 1.2", at_most=1.2)
        if frame and page in frame:
            calls, changes = frame[page].get("drawCalls"), frame[page].get("stateChanges")
            rows.append(("  draw calls %g, state changes %g" % (calls, changes), "%.2f" % (calls / changes),
                         "calls <= changes", calls <= changes))

# Layout build against a RapidJSON parse of the same bytes, for every layout of the content.
layouts = run_bench("bench_LayoutContentBench", ".")
for name in sorted(k for k in (layouts or {}) if k.startswith("BM_LayoutBuild/")):
    stem = name.split("/", 1)[1]
    memory = ratio_of(layouts, name, "BM_ParseInMemory/" + stem)
    # What the nodes alone cost (made directly, without JSON), as a share of read + parse:
    # the part of a build no loader can save.
    nodes = ratio_of(layouts, "BM_NodesOnly/" + stem, "BM_RawParse/" + stem)
    add("layout build / read + parse, %s (parse alone: %s, nodes alone: %s)"
        % (stem, "%.1f" % memory if memory else "n/a", "%.2f" % nodes if nodes else "n/a"),
        ratio_of(layouts, name, "BM_RawParse/" + stem), "<= 1.5", at_most=1.5)
if not layouts:
    add("layout build / read + parse", None, "<= 1.5")

# The preloader: one worker's batch time over two workers', on pictures the size of the
# game's art, and on small flat ones (where the main thread's frames are most of the work).
preload = run_bench("bench_PreloadBench", "BM_PreloadWorkers(Art|Settled)?/50/[12]/")
for variant, label in (("Art", "art pictures 128 x 128"), ("", "flat pictures 32 x 32")):
    one, two = "BM_PreloadWorkers%s/50/1" % variant, "BM_PreloadWorkers%s/50/2" % variant
    add("preloader, 2 workers vs 1 (speed-up), %s" % label, ratio_of(preload, one, two), ">= 1.8", at_least=1.8)
# Frames, when the threads keep up with the frames: what a player waits, in frames.
one, two = "BM_PreloadWorkersSettled/50/1", "BM_PreloadWorkersSettled/50/2"
if preload and one in preload and two in preload:
    f2, f1 = preload[two].get("frames"), preload[one].get("frames")
    rows.append(("  frames a batch needs: 2 workers %.0f, 1 worker %.0f" % (f2, f1), "%.2f" % (f2 / f1),
                 "<= 1", f2 <= f1))

# A painting stroke against raw stamps.
paint = run_bench("bench_PaintBench", ".", env={"LP_NUM_THREADS": "0"})
for mode in ("Queued", "Immediate"):
    for n in ("1000", "10000"):
        what = "paint stroke %s / raw stamps, %s" % (mode.lower(), n)
        if paint is None:
            rows.append((what, "not built", "<= 1.3", None))
        else:
            add(what, ratio_of(paint, "BM_PaintStroke%s/%s" % (mode, n), "BM_RawStamps/" + n), "<= 1.3", at_most=1.3)

# The scripted round against real time, on two cores.
play = os.path.join(build, "play")
ratio = None
if os.path.exists(play):
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        out = subprocess.run(["taskset", "-c", "0,1", os.path.abspath(play)], cwd=folder, env=env,
                             capture_output=True, text=True).stdout
        m = re.search(r"([\d.]+) times real time", out)
        ratio = float(m.group(1)) if m else None
add("round / real time, taskset -c 0,1", ratio, ">= 10", at_least=10)

width = max(len(r[0]) for r in rows)
print("%-*s  %9s  %-16s  %s" % (width, "goal", "ratio", "wanted", "met"))
print("-" * (width + 36))
for what, value, goal, met in rows:
    print("%-*s  %9s  %-16s  %s" % (width, what, value, goal, {True: "yes", False: "NO", None: "-"}[met]))
