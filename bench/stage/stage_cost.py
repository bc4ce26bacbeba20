#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the character on the desktop costs, against a bare web view.

On a private Xvfb desktop (openbox, trayer, a plain wallpaper), each run
starts the real lumet with Lumets/default.swf afresh and measures:
  - playing: CPU (percent of one core) of lumet's process tree against a
    bare QWebEngineView with default settings playing the same movie at the
    same size (stage_bench_helper play), both playing side by side over the
    same 20 s, in nanoseconds from every thread's schedstat, so that what
    else the machine does weighs on both alike (goal: CPU <= 0.5x); and the
    mean PSS of each tree playing alone over 20 s, as trees that run side by
    side share their libraries' pages (goal: PSS <= 0.7x). The CPU of each
    alone over those 20 s is printed too;
  - a rebuild: from the release of a 100-pixel drag to the new stage showing
    the moving character (goal <= 1000 ms);
  - hidden ("Hide Lumet"): CPU of lumet's own process (goal <= 0.02 % of a
    core) and of its whole tree (goal <= 0.1 %) over 5 minutes, in
    nanoseconds from every thread's /proc/<pid>/task/<tid>/schedstat;
  - "Show Lumet" from the tray menu to a moving character: after a moment
    hidden, the page kept (goal <= 150 ms); after the hidden stretch, past
    the hold after which lumet drops the page (goal <= 2000 ms);
  - hidden: the PSS of lumet's tree at the end of the hidden stretch against
    its PSS playing (goal <= 0.5x).
Runs three times and prints the median and the spread (min-max) of each
figure, with the load of the machine before and after.

    python3 bench/stage/stage_cost.py [build folder, default: build]
        [--runs N] [--hidden-seconds S] (shorter for a quick try)
        [--lumet-flags FLAGS] (engine flags for lumet alone, to weigh them
        against the bare view, which keeps its defaults)
        [--drop-ms MS] (the hold after which a hidden stage drops its page,
        instead of lumet's own two minutes: for a hidden stretch shorter
        than that)
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import proc_sampling as ps  # noqa: E402

MOVIE_SIZE = (160, 180)
SCREEN = (1024, 768)
STAGE = (SCREEN[0] - MOVIE_SIZE[0] - 50, 50)  # the default corner
DRAG = 100  # pixels to the left
PLAY_SECONDS = 20
WARM_UP_SECONDS = 8  # Ruffle's first frame takes about 2 s here; let it settle
WALLPAPER = "#446688"
# A loaded machine starts an X server, a window manager or a web engine
# slowly: waits for the desktop are generous.
DESKTOP_TIMEOUT = 120

started = []


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    sys.exit("timed out waiting for " + what)


def start(args, env, log, pass_fds=()):
    process = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True, pass_fds=pass_fds)
    started.append(process)
    return process


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def tool(env, *args):
    return subprocess.run(args, env=env, capture_output=True, text=True).stdout


def windows_of(env, pid):
    """(id, x, y, w, h, viewable) of the visible-or-not windows of pid."""
    result = []
    for wid in tool(env, "xdotool", "search", "--pid", str(pid), ".*").split():
        info = tool(env, "xwininfo", "-id", wid)
        get = lambda key: next((l.split(":", 1)[1].strip() for l in info.splitlines()
                                if l.strip().startswith(key)), "0")
        result.append((wid, int(get("Absolute upper-left X")), int(get("Absolute upper-left Y")),
                       int(get("Width")), int(get("Height")), get("Map State") == "IsViewable"))
    return result


def stage_window(env, pid, viewable, place=STAGE):
    for w in windows_of(env, pid):
        if (w[3], w[4]) == MOVIE_SIZE and (w[1], w[2]) == tuple(place) and w[5] == viewable:
            return w
    return None


def start_until(args, env, log, ready, what, attempts=2):
    """Starts `args` and waits for `ready`; a program that died on the way
    (as a window manager may on a server still starting) is started again."""
    for attempt in range(attempts):
        process = start(args, env, log)
        deadline = time.monotonic() + DESKTOP_TIMEOUT
        while time.monotonic() < deadline:
            if ready():
                return process
            if process.poll() is not None:
                break
            time.sleep(0.2)
        stop(process)
    sys.exit("timed out waiting for " + what)


def desktop(root):
    """A private desktop: (environment, log file, program folder)."""
    log = open(os.path.join(root, "log.txt"), "w")
    home = os.path.join(root, "home")
    runtime = os.path.join(root, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    env = {"PATH": os.environ["PATH"], "HOME": home,
           "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_DATA_HOME": os.path.join(home, ".local/share"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": runtime,
           "QT_QPA_PLATFORM": "xcb", "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu"}
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    # A display far from the usual ones: a lumet already running on the
    # same display (another user's desktop :0, say) would make each start
    # here end at once, as a second instance.
    number = next(n for n in range(200 + os.getpid() % 300, 1000)
                  if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                  and not os.path.exists(f"/tmp/.X{n}-lock"))
    # -noreset: the wallpaper stays when hsetroot disconnects.
    start(["Xvfb", f":{number}", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
           "-nolisten", "tcp", "-noreset"], env, log)
    env["DISPLAY"] = f":{number}"
    wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}")
             and subprocess.run(["xprop", "-root", "-display", env["DISPLAY"]], env=env,
                                capture_output=True).returncode == 0,
             DESKTOP_TIMEOUT, "the X server")
    start_until(["openbox", "--sm-disable"], env, log,
                lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in tool(env, "xprop", "-root"),
                "the window manager")
    start_until(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                 "--height", "24", "--SetDockType", "true", "--transparent", "false"], env, log,
                lambda: "trayer" in tool(env, "xwininfo", "-root", "-tree"), "the tray")
    subprocess.run(["hsetroot", "-solid", WALLPAPER], env=env, check=True)

    program = os.path.join(root, "app")
    os.makedirs(program)
    app = os.path.join(BUILD, "app")
    for name in os.listdir(app):
        if name in ("lumet", "Tasks.lit"):
            shutil.copy2(os.path.join(app, name), program)
        elif name != "ScreenSaver.lit":
            os.symlink(os.path.join(app, name), os.path.join(program, name))
    return env, log, program


def forget_settings(env):
    """The next lumet starts as on a first start, at the default corner."""
    settings = os.path.join(env["XDG_CONFIG_HOME"], "Orvane", "registry.reg")
    if os.path.exists(settings):
        os.remove(settings)


def helper(env, mode, place, timeout_ms, *command):
    out = subprocess.run([HELPER, mode, str(place[0]), str(place[1]), str(MOVIE_SIZE[0]),
                          str(MOVIE_SIZE[1]), str(timeout_ms), *command],
                         env=env, capture_output=True, text=True).stdout.strip()
    return int(out) if out.isdigit() else out


def start_bare(env, log):
    return start([HELPER, "play", os.path.join(BUILD, "app", "web"),
                  os.path.join(BUILD, "app", "Lumets", "default.swf"), str(MOVIE_SIZE[0]),
                  str(MOVIE_SIZE[1])], env, log)


def side_by_side(env, log, lumet):
    """CPU of lumet's tree and of the bare view's, playing over the same
    seconds (the bare view's window lies clear of the stage)."""
    bare = start_bare(env, log)
    time.sleep(WARM_UP_SECONDS)
    samplers = [ps.RuntimeSampler(lumet.pid), ps.RuntimeSampler(bare.pid)]
    ps.sample_runtimes(samplers, PLAY_SECONDS)
    stop(bare)
    return [s.percent() for s in samplers]


def lumet_run(env, log, program, hidden_seconds):
    """One run of lumet: its figures in a dict."""
    forget_settings(env)
    lumet_env = dict(env)
    if LUMET_FLAGS:
        lumet_env["QTWEBENGINE_CHROMIUM_FLAGS"] += " " + LUMET_FLAGS
    if DROP_MS is not None:
        lumet_env["LUMET_DROP_HIDDEN_PAGE_MS"] = str(DROP_MS)
    lumet = start([os.path.join(program, "lumet")], lumet_env, log)
    wait_for(lambda: stage_window(env, lumet.pid, True), DESKTOP_TIMEOUT, "the stage")
    time.sleep(WARM_UP_SECONDS)
    got = {}
    got["alone_cpu"], got["pss"] = ps.measure_playing([lumet.pid], PLAY_SECONDS)
    got["cpu"], got["bare_cpu"] = side_by_side(env, log, lumet)

    # A drag 100 pixels to the left, timed from the release.
    x, y = STAGE[0] + MOVIE_SIZE[0] // 2, STAGE[1] + MOVIE_SIZE[1] // 2
    tool(env, "xdotool", "mousemove", str(x), str(y), "mousedown", "1")
    for step in range(1, 6):
        tool(env, "xdotool", "mousemove", str(x - DRAG * step // 5), str(y))
    time.sleep(1)
    place = (STAGE[0] - DRAG, STAGE[1])
    got["rebuild"] = helper(env, "rebuilt", place, 30000, "xdotool", "mouseup", "1")
    wait_for(lambda: stage_window(env, lumet.pid, True, place), DESKTOP_TIMEOUT,
             "the rebuilt stage")
    time.sleep(3)

    # Hidden a moment: the page is kept, and shown again where it stood.
    hide(env, lumet, place)
    got["show_kept"] = show(env, lumet, place)
    time.sleep(3)

    hide(env, lumet, place)
    own = ps.RuntimeSampler(lumet.pid, own_only=True)
    whole = ps.RuntimeSampler(lumet.pid)
    ps.sample_runtimes([own, whole], hidden_seconds)
    got["hidden_own"], got["hidden_tree"] = own.percent(), whole.percent()
    got["hidden_threads"] = [(100.0 * ns / 1e9 / max(whole.t1 - whole.t0, 1e-9), name)
                             for ns, name in whole.used()[:5]]
    # Past the hold, the page is dropped: what the tree then keeps.
    got["hidden_pss"] = sum(ps.pss_kib(lumet.pid) for _ in range(3)) / 3 / 1024.0
    got["hidden_pss_ratio"] = got["hidden_pss"] / max(got["pss"], 1e-9)
    got["hidden_processes"] = len(ps.tree(lumet.pid))
    got["show"] = show(env, lumet, place)
    stop(lumet)
    return got


def hide(env, lumet, place):
    """"Hide Lumet" from the menu that a right click on the stage opens."""
    x, y = place[0] + MOVIE_SIZE[0] // 2, place[1] + MOVIE_SIZE[1] // 2
    tool(env, "xdotool", "mousemove", str(x), str(y), "click", "3")
    time.sleep(0.5)
    tool(env, "xdotool", "key", "Down", "Down", "Down", "Return")
    wait_for(lambda: stage_window(env, lumet.pid, False, place), 30, "the stage to hide")
    time.sleep(3)  # the page is frozen just after the window goes


def show(env, lumet, place):
    """"Show Lumet" from the tray menu, timed to a moving character (ms)."""
    icon = wait_for(lambda: next((w for w in windows_of(env, lumet.pid)
                                  if w[5] and w[3] <= 48 and w[2] > SCREEN[1] - 60), None),
                    30, "the tray icon")
    tool(env, "xdotool", "mousemove", str(icon[1] + icon[3] // 2), str(icon[2] + icon[4] // 2),
         "click", "3")
    time.sleep(0.5)
    tool(env, "xdotool", "key", "Down", "Down", "Down")
    return helper(env, "moving", place, 30000, "xdotool", "key", "Return")


def bare_run(env, log):
    """CPU and PSS of the bare view playing alone."""
    bare = start_bare(env, log)
    time.sleep(WARM_UP_SECONDS)
    cpu, pss = ps.measure_playing([bare.pid], PLAY_SECONDS)
    stop(bare)
    return cpu, pss


def load():
    return "load average " + ", ".join(f"{v:.2f}" for v in os.getloadavg())


def run(root, runs, hidden_seconds):
    env, log, program = desktop(root)
    print(f"{runs} runs, hidden {hidden_seconds} s each; before: {load()}", flush=True)
    rows = []
    for r in range(runs):
        got = lumet_run(env, log, program, hidden_seconds)
        got["bare_alone_cpu"], got["bare_pss"] = bare_run(env, log)
        got["cpu_ratio"] = got["cpu"] / max(got["bare_cpu"], 1e-9)
        got["alone_cpu_ratio"] = got["alone_cpu"] / max(got["bare_alone_cpu"], 1e-9)
        got["pss_ratio"] = got["pss"] / max(got["bare_pss"], 1e-9)
        rows.append(got)
        print(f"run {r + 1}: playing CPU side by side {got['cpu']:.1f} % / {got['bare_cpu']:.1f} %"
              f" (alone {got['alone_cpu']:.1f} % / {got['bare_alone_cpu']:.1f} %),"
              f" PSS {got['pss']:.0f} / {got['bare_pss']:.0f} MiB;"
              f" rebuild {got['rebuild']} ms; hidden {got['hidden_own']:.4f} % own,"
              f" {got['hidden_tree']:.4f} % tree, PSS {got['hidden_pss']:.0f} MiB"
              f" in {got['hidden_processes']} processes;"
              f" show {got['show_kept']} ms kept, {got['show']} ms after the hidden stretch",
              flush=True)
        print("       hidden, busiest threads: " +
              ", ".join(f"{name} {used:.4f} %" for used, name in got["hidden_threads"]),
              flush=True)

    col = lambda key: [row[key] for row in rows]
    hold = "lumet's own 120 s" if DROP_MS is None else f"{DROP_MS} ms (set by the benchmark)"
    print(f"\nmedian (min-max) of {runs} runs; after: {load()}")
    print(f"playing {PLAY_SECONDS} s, side by side: lumet CPU {ps.spread(col('cpu'), '{:.1f}')} %,"
          f" bare view {ps.spread(col('bare_cpu'), '{:.1f}')} %,"
          f" ratio {ps.spread(col('cpu_ratio'))}x (goal <= 0.5)")
    print(f"               alone: lumet CPU {ps.spread(col('alone_cpu'), '{:.1f}')} %,"
          f" PSS {ps.spread(col('pss'), '{:.0f}')} MiB;"
          f" bare view CPU {ps.spread(col('bare_alone_cpu'), '{:.1f}')} %,"
          f" PSS {ps.spread(col('bare_pss'), '{:.0f}')} MiB")
    print(f"               ratio alone CPU {ps.spread(col('alone_cpu_ratio'))}x,"
          f" PSS {ps.spread(col('pss_ratio'))}x (goal <= 0.7)")
    print(f"hidden {hidden_seconds} s   lumet's own process"
          f" {ps.spread(col('hidden_own'), '{:.4f}')} % of a core (goal <= 0.02),"
          f" whole tree {ps.spread(col('hidden_tree'), '{:.4f}')} % (goal <= 0.1)")
    print(f"rebuild, drag release to the moving character at the new place:"
          f" {ps.spread(col('rebuild'), '{:.0f}')} ms (goal <= 1000)")
    print(f"               PSS at its end {ps.spread(col('hidden_pss'), '{:.0f}')} MiB,"
          f" {ps.spread(col('hidden_pss_ratio'))}x of playing (goal <= 0.5;"
          f" the page dropped after {hold})")
    print(f"\"Show Lumet\" to a moving character: page kept"
          f" {ps.spread(col('show_kept'), '{:.0f}')} ms (goal <= 150);"
          f" after the hidden stretch {ps.spread(col('show'), '{:.0f}')} ms (goal <= 2000)")
    # A figure missing: what was to be timed did not happen.
    return any(not isinstance(row[key], int) for row in rows
               for key in ("rebuild", "show_kept", "show"))


def main():
    global BUILD, HELPER
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--hidden-seconds", type=float, default=300)
    parser.add_argument("--lumet-flags", default="")
    parser.add_argument("--drop-ms", type=int)
    args = parser.parse_args()
    global LUMET_FLAGS, DROP_MS
    LUMET_FLAGS, DROP_MS = args.lumet_flags, args.drop_ms
    BUILD = os.path.abspath(args.build)
    HELPER = os.path.join(BUILD, "bench", "stage", "stage_bench_helper")
    if not os.path.exists(os.path.join(BUILD, "app", "lumet")) or not os.path.exists(HELPER):
        sys.exit(f"build lumet and stage_bench_helper in {BUILD} first")
    # Ended by a signal, it still stops its desktop.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    if args.hidden_seconds * 1000 <= (DROP_MS if DROP_MS is not None else 120000) + 5000:
        sys.exit("the hidden stretch must outlast the hold after which the page is dropped"
                 " (lumet's 120 s, or --drop-ms)")
    root = tempfile.mkdtemp(prefix="stage-bench-")
    failed = True
    try:
        failed = run(root, args.runs, args.hidden_seconds)
    finally:
        for process in reversed(started):
            stop(process)
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


BUILD = os.path.abspath("build")
HELPER = os.path.join(BUILD, "bench", "stage", "stage_bench_helper")
LUMET_FLAGS = ""
DROP_MS = None

if __name__ == "__main__":
    sys.exit(main())
