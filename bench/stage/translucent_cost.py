#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the translucent stage costs, against the copied-backdrop stage and a
bare web view, in one run.

On a private Xvfb desktop (openbox, trayer), three times each, 20 s of
playing Lumets/default.swf after a warm-up:
  - lumet with a compositing manager (picom --backend xrender): the
    translucent stage; picom's CPU is counted with lumet's;
  - lumet without one: the stage on its copied backdrop;
  - a bare QWebEngineView with default settings playing the same movie
    (stage_bench_helper play), without a compositing manager.
Prints the medians of CPU (percent of one core, whole process trees) and PSS,
and the ratio translucent / copied (goal <= 1.0). Then, with picom, the time
from the release of a 100-pixel drag to a character moving at the new place
(goal <= 100 ms; the copied stage's rebuild is timed too), and the cost of an
input shape that follows the page's alpha four times a second
(translucent_bench_helper), against the same window without one.

    python3 bench/stage/translucent_cost.py [build folder, default: build]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import proc_sampling as ps  # noqa: E402
import stage_cost as sc  # noqa: E402  (the desktop and its windows)

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
sc.BUILD = BUILD
APP = os.path.join(BUILD, "app")
HELPERS = os.path.join(BUILD, "bench", "stage")
STAGE_HELPER = os.path.join(HELPERS, "stage_bench_helper")
SHAPE_HELPER = os.path.join(HELPERS, "translucent_bench_helper")
RUNS = 3
PLAY_SECONDS = 20
WARM_UP_SECONDS = 8
SHAPE_EVERY_MS = 250


def measure(pids, seconds):
    """CPU (percent of one core) of all the trees together, and the mean PSS
    (MiB) of the first one, over `seconds`."""
    return ps.measure_playing(pids, seconds)


def start_picom(env, log):
    picom = sc.start(["picom", "--backend", "xrender"], env, log)
    time.sleep(2)
    if picom.poll() is not None:
        sys.exit("picom did not start")
    return picom


def backdrop_file(env):
    return os.path.join(env["XDG_RUNTIME_DIR"], "display-" + env["DISPLAY"][1:], "_bg.tmp")


def lumet_run(env, log, program, translucent):
    picom = start_picom(env, log) if translucent else None
    lumet = sc.start([os.path.join(program, "lumet")], env, log)
    sc.wait_for(lambda: sc.stage_window(env, lumet.pid, True), 60, "the stage")
    time.sleep(WARM_UP_SECONDS)
    # The mode is the one asked for: only the copied stage has a backdrop.
    if os.path.exists(backdrop_file(env)) == translucent:
        sys.exit("lumet is not in the expected mode")
    pids = [lumet.pid] + ([picom.pid] if picom else [])
    cpu, pss = measure(pids, PLAY_SECONDS)
    sc.stop(lumet)
    if picom:
        sc.stop(picom)
    return cpu, pss


def bare_run(env, log):
    bare = sc.start([STAGE_HELPER, "play", os.path.join(APP, "web"),
                     os.path.join(APP, "Lumets", "default.swf"), str(sc.MOVIE_SIZE[0]),
                     str(sc.MOVIE_SIZE[1])], env, log)
    time.sleep(WARM_UP_SECONDS)
    cpu, pss = measure([bare.pid], PLAY_SECONDS)
    sc.stop(bare)
    return cpu, pss


def drag_ms(env, log, program, translucent):
    """From the release of a 100-pixel drag to the character moving there."""
    # The stage starts at its default place, not where an earlier drag left it.
    settings = os.path.join(env["XDG_CONFIG_HOME"], "Orvane", "registry.reg")
    if os.path.exists(settings):
        os.remove(settings)
    picom = start_picom(env, log) if translucent else None
    lumet = sc.start([os.path.join(program, "lumet")], env, log)
    sc.wait_for(lambda: sc.stage_window(env, lumet.pid, True), 60, "the stage")
    time.sleep(WARM_UP_SECONDS)
    x, y = sc.STAGE[0] + sc.MOVIE_SIZE[0] // 2, sc.STAGE[1] + sc.MOVIE_SIZE[1] // 2
    sc.tool(env, "xdotool", "mousemove", str(x), str(y), "mousedown", "1")
    for step in range(1, 6):
        sc.tool(env, "xdotool", "mousemove", str(x - 20 * step), str(y))
    time.sleep(1)
    new_place = (sc.STAGE[0] - 100, sc.STAGE[1])

    def shown_there():
        # Cheap enough to poll: only lumet's viewable windows, by name.
        for wid in sc.tool(env, "xdotool", "search", "--onlyvisible", "--name",
                           "^Lumet$").split():
            geometry = sc.tool(env, "xdotool", "getwindowgeometry", wid)
            if (f"Position: {new_place[0]},{new_place[1]} " in geometry
                    and f"Geometry: {sc.MOVIE_SIZE[0]}x{sc.MOVIE_SIZE[1]}" in geometry):
                return True
        return False

    if translucent:
        moved = subprocess.run([STAGE_HELPER, "moving", str(new_place[0]), str(new_place[1]),
                                str(sc.MOVIE_SIZE[0]), str(sc.MOVIE_SIZE[1]), "15000",
                                "xdotool", "mouseup", "1"],
                               env=env, capture_output=True, text=True).stdout.strip()
        # Nothing is rebuilt: the stage stays shown there, with no backdrop.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            if not shown_there() or os.path.exists(backdrop_file(env)):
                moved += " (but the stage was rebuilt)"
                break
            time.sleep(0.2)
    else:
        # The copied stage is hidden, rebuilt and shown again (then its
        # page loads): the time until it is shown again.
        before = os.stat(backdrop_file(env)).st_mtime_ns
        t0 = time.monotonic()
        sc.tool(env, "xdotool", "mouseup", "1")
        sc.wait_for(lambda: os.stat(backdrop_file(env)).st_mtime_ns != before and shown_there(),
                    30, "the rebuilt stage")
        moved = f"{1000 * (time.monotonic() - t0):.0f} (shown again; its page then loads)"
    sc.stop(lumet)
    if picom:
        sc.stop(picom)
    return moved


def shape_run(env, log, every_ms):
    picom = start_picom(env, log)
    helper = subprocess.Popen([SHAPE_HELPER, "play", os.path.join(APP, "web"),
                               os.path.join(APP, "Lumets", "default.swf"),
                               str(sc.MOVIE_SIZE[0]), str(sc.MOVIE_SIZE[1]), str(every_ms)],
                              env=env, stdout=subprocess.PIPE, stderr=log, text=True,
                              start_new_session=True)
    sc.started.append(helper)
    time.sleep(WARM_UP_SECONDS)
    cpu, _ = measure([helper.pid, picom.pid], PLAY_SECONDS)
    helper.terminate()
    report = helper.communicate(timeout=20)[0].strip()
    sc.stop(picom)
    return cpu, report


def run(root):
    env, log, program = sc.desktop(root)
    results = {"translucent": [], "copied": [], "bare": []}
    for _ in range(RUNS):
        results["translucent"].append(lumet_run(env, log, program, True))
        results["copied"].append(lumet_run(env, log, program, False))
        results["bare"].append(bare_run(env, log))
    medians = {k: (statistics.median(c for c, _ in v), statistics.median(p for _, p in v))
               for k, v in results.items()}
    for name, label in (("translucent", "translucent + picom"), ("copied", "copied backdrop"),
                        ("bare", "bare web view")):
        runs = ", ".join(f"{c:.1f}" for c, _ in results[name])
        print(f"{label:20s} CPU {medians[name][0]:5.1f} % (runs {runs})"
              f"  PSS {medians[name][1]:6.0f} MiB")
    t, c, b = medians["translucent"][0], medians["copied"][0], medians["bare"][0]
    print(f"translucent / copied: CPU {t / max(c, 1e-9):4.2f}x (goal <= 1.0)"
          f"  PSS {medians['translucent'][1] / max(medians['copied'][1], 1e-9):4.2f}x")
    print(f"translucent / bare:   CPU {t / max(b, 1e-9):4.2f}x;"
          f" copied / bare: CPU {c / max(b, 1e-9):4.2f}x")

    print(f"drag release to a moving character at the new place: translucent"
          f" {drag_ms(env, log, program, True)} ms (goal <= 100);"
          f" copied: {drag_ms(env, log, program, False)} ms")

    plain_cpu, _ = shape_run(env, log, 0)
    shaped_cpu, report = shape_run(env, log, SHAPE_EVERY_MS)
    print(f"input shape every {SHAPE_EVERY_MS} ms: CPU {shaped_cpu:.1f} % against"
          f" {plain_cpu:.1f} % without ({report})")
    if report.endswith(" 1 rectangles") or report.endswith(" 0 rectangles"):
        # The widget's read-back of the page came without its alpha: the
        # shape was the whole stage, so this cost is only a lower bound.
        print("  (the page was read back without alpha: a lower bound only)")


def main():
    for path in (os.path.join(APP, "lumet"), STAGE_HELPER, SHAPE_HELPER):
        if not os.path.exists(path):
            sys.exit(f"build lumet, stage_bench_helper and translucent_bench_helper in {BUILD}")
    root = tempfile.mkdtemp(prefix="translucent-bench-")
    try:
        run(root)
    finally:
        for process in reversed(sc.started):
            sc.stop(process)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
