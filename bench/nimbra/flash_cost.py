#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What nimbra's Flash control costs, against a bare web view.

Runs, in the same run and on the same platform (offscreen), the player
library's control playing ScreenSaver/Sunrise.swf at its own size, then a
bare QWebEngineView in which Ruffle plays the same movie at the same size
(flash_bench_helper control / bare). Prints for both process trees the CPU
(percent of one core) and the mean PSS over 20 s of playing, and their
ratios (goals: CPU <= 1.05x, PSS <= 1.05x), three rounds by default, with
the median and spread of the ratios. Then the control's frame number against
the frame its picture shows, over 60 s (goal: never more than one frame
off).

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
from proc_sampling import TICKS, cpu_ticks, pss_kib, spread  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
APP = os.path.join(BUILD, "app")
HELPER = os.path.join(BUILD, "bench", "nimbra", "flash_bench_helper")
MOVIE = os.path.join(APP, "ScreenSaver", "Sunrise.swf")
PLAY_SECONDS = 20
WARM_UP_SECONDS = 8  # Ruffle's first frame takes seconds here; let it settle
FRAME_SECONDS = 60


def measure(env, mode):
    """CPU in percent of one core and mean PSS in MiB of one helper's tree."""
    with open(os.devnull, "w") as quiet:
        process = subprocess.Popen([HELPER, mode, APP, MOVIE], env=env, stdout=quiet,
                                   stderr=quiet, start_new_session=True)
    try:
        time.sleep(WARM_UP_SECONDS)
        if process.poll() is not None:
            sys.exit(f"{mode} ended early ({process.returncode})")
        pss = []
        t0, c0 = time.monotonic(), cpu_ticks(process.pid)
        while time.monotonic() - t0 < PLAY_SECONDS:
            pss.append(pss_kib(process.pid))
            time.sleep(2)
        c1, t1 = cpu_ticks(process.pid), time.monotonic()
        return 100.0 * (c1 - c0) / TICKS / (t1 - t0), sum(pss) / len(pss) / 1024.0
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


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
        cpu_ratios, pss_ratios = [], []
        for r in range(ROUNDS):
            # Alternate the order so that a machine growing busier favours neither.
            order = ["control", "bare"] if r % 2 == 0 else ["bare", "control"]
            got = {mode: measure(env, mode) for mode in order}
            (cc, cp), (bc, bp) = got["control"], got["bare"]
            print(f"round {r + 1}: control {cc:.1f} % CPU, {cp:.0f} MiB PSS; "
                  f"bare {bc:.1f} % CPU, {bp:.0f} MiB PSS")
            cpu_ratios.append(cc / bc if bc > 0 else float("inf"))
            pss_ratios.append(cp / bp if bp > 0 else float("inf"))
        print(f"CPU ratio control/bare, median (min-max): {spread(cpu_ratios)}x (goal <= 1.05x)")
        print(f"PSS ratio control/bare, median (min-max): {spread(pss_ratios)}x (goal <= 1.05x)")
        frames = subprocess.run([HELPER, "frames", APP, str(FRAME_SECONDS)], env=env,
                                capture_output=True, text=True)
        line = next((l for l in frames.stdout.splitlines() if l.startswith("frames:")), None)
        print(line or f"frames: the helper failed ({frames.returncode})")
        print("goal: a largest difference of at most 1 frame")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
