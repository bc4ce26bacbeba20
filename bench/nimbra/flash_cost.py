#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What nimbra's Flash control costs, against a bare web view.

Runs side by side, on the same platform (offscreen), the player library's
control playing ScreenSaver/Sunrise.swf at its own size and a bare
QWebEngineView in which Ruffle plays the same movie at the same size
(flash_bench_helper control / bare), so that what else the machine does
weighs on both alike. Prints for both process trees the CPU (percent of one
core, in nanoseconds from every thread's schedstat) and the mean PSS over the
same 20 s of playing (both map the same libraries, whose shared pages PSS
splits evenly between them), and their ratios (goals: CPU <= 1.05x,
PSS <= 1.05x), three rounds by default, which of the two starts first
alternating, with the median and spread of each figure. Then the control's
frame number against the frame its picture shows, over 60 s (goal: never
more than one frame off). Ends with 1 when a helper ended early or a figure
is missing.

    python3 bench/nimbra/flash_cost.py [build folder, default: build] [rounds]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from proc_sampling import RuntimeSampler, pss_kib, spread  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
APP = os.path.join(BUILD, "app")
HELPER = os.path.join(BUILD, "bench", "nimbra", "flash_bench_helper")
MOVIE = os.path.join(APP, "ScreenSaver", "Sunrise.swf")
PLAY_SECONDS = 20
WARM_UP_SECONDS = 8  # Ruffle's first frame takes seconds here; let it settle
FRAME_SECONDS = 60


# The helper prepares the engine as nimbra does, for both modes: the bare
# view gets the engine's own tiering budget and its compiling of the whole
# player up front back (a later V8 flag overrides the programs'), so that it
# plays as a plain web view would.
BARE_FLAGS = '--js-flags="--wasm-tiering-budget=1800000 --no-wasm-lazy-compilation"'


def start(env, mode):
    if mode == "bare":
        env = dict(env, QTWEBENGINE_CHROMIUM_FLAGS=env["QTWEBENGINE_CHROMIUM_FLAGS"] + " " +
                   BARE_FLAGS)
    with open(os.devnull, "w") as quiet:
        return subprocess.Popen([HELPER, mode, APP, MOVIE], env=env, stdout=quiet,
                                stderr=quiet, start_new_session=True)


def stop(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    except ProcessLookupError:
        pass


def measure_pair(env, order):
    """{mode: (CPU in percent of one core, mean PSS in MiB)} of the two
    helpers' trees, playing side by side over the same seconds."""
    processes = {}
    try:
        for mode in order:
            processes[mode] = start(env, mode)
        time.sleep(WARM_UP_SECONDS)
        for mode, process in processes.items():
            if process.poll() is not None:
                sys.exit(f"{mode} ended early ({process.returncode})")
        samplers = {mode: RuntimeSampler(p.pid) for mode, p in processes.items()}
        pss = {mode: [] for mode in processes}
        t0 = time.monotonic()
        while time.monotonic() - t0 < PLAY_SECONDS:
            for mode, process in processes.items():
                pss[mode].append(pss_kib(process.pid))
            time.sleep(2)
            for sampler in samplers.values():
                sampler.sample()
        for mode, process in processes.items():
            if process.poll() is not None:
                sys.exit(f"{mode} ended while measured ({process.returncode})")
        return {mode: (samplers[mode].percent(), sum(pss[mode]) / len(pss[mode]) / 1024.0)
                for mode in processes}
    finally:
        for process in processes.values():
            stop(process)


def main():
    if not os.path.exists(HELPER) or not os.path.exists(MOVIE):
        sys.exit(f"build flash_bench_helper (and the program folder) in {BUILD} first")
    root = tempfile.mkdtemp(prefix="flash-bench-")
    try:
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = {"PATH": os.environ["PATH"], "HOME": root,
               "XDG_CONFIG_HOME": os.path.join(root, ".config"),
               "XDG_DATA_HOME": os.path.join(root, ".local/share"),
               "XDG_CACHE_HOME": os.path.join(root, ".cache"), "XDG_RUNTIME_DIR": runtime,
               "QT_QPA_PLATFORM": "offscreen", "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu"}
        rows = []
        for r in range(ROUNDS):
            # Which one starts first alternates, so that neither is favoured.
            order = ["control", "bare"] if r % 2 == 0 else ["bare", "control"]
            got = measure_pair(env, order)
            (cc, cp), (bc, bp) = got["control"], got["bare"]
            print(f"round {r + 1}: control {cc:.1f} % CPU, {cp:.0f} MiB PSS; "
                  f"bare {bc:.1f} % CPU, {bp:.0f} MiB PSS", flush=True)
            rows.append({"cc": cc, "cp": cp, "bc": bc, "bp": bp,
                         "cpu": cc / bc if bc > 0 else None, "pss": cp / bp if bp > 0 else None})
        col = lambda key: [row[key] for row in rows]
        print(f"side by side, median (min-max) of {ROUNDS} rounds:"
              f" control CPU {spread(col('cc'), '{:.1f}')} %, PSS {spread(col('cp'), '{:.0f}')} MiB;"
              f" bare CPU {spread(col('bc'), '{:.1f}')} %, PSS {spread(col('bp'), '{:.0f}')} MiB")
        print(f"CPU ratio control/bare: {spread(col('cpu'))}x (goal <= 1.05x)")
        print(f"PSS ratio control/bare: {spread(col('pss'))}x (goal <= 1.05x)")
        failed = any(v is None for v in col("cpu") + col("pss"))
        frames = subprocess.run([HELPER, "frames", APP, str(FRAME_SECONDS)], env=env,
                                capture_output=True, text=True)
        line = next((l for l in frames.stdout.splitlines() if l.startswith("frames:")), None)
        print(line or f"frames: the helper failed ({frames.returncode})")
        print("goal: a largest difference of at most 1 frame")
        failed = failed or line is None
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
