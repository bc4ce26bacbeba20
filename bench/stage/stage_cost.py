#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the character on the desktop costs, against a bare web view.

Runs, on a private Xvfb desktop (openbox, trayer), the real lumet with
Lumets/default.swf and then, in the same run, a bare QWebEngineView with
default settings playing the same movie at the same size (stage_bench_helper
play). Prints for both process trees the CPU (percent of one core) and the
PSS summed over 20 s of playing, and their ratios (goals: CPU <= 0.85x,
PSS <= 1.0x); the CPU of lumet with its character hidden over 60 s (goal
<= 0.2 % of a core); and the time from "Show Lumet" to a moving character.

    python3 bench/stage/stage_cost.py [build folder, default: build]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
APP = os.path.join(BUILD, "app")
HELPER = os.path.join(BUILD, "bench", "stage_bench_helper")
MOVIE_SIZE = (160, 180)
SCREEN = (1024, 768)
STAGE = (SCREEN[0] - MOVIE_SIZE[0] - 50, 50)  # the default corner
TICKS = os.sysconf("SC_CLK_TCK")
PLAY_SECONDS = 20
HIDDEN_SECONDS = 60
WARM_UP_SECONDS = 8  # Ruffle's first frame takes about 2 s here; let it settle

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


def tree(pid):
    """pid and all its descendants."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                parents.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    result, todo = [], [pid]
    while todo:
        p = todo.pop()
        result.append(p)
        todo.extend(parents.get(p, []))
    return result


def cpu_ticks(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total


def pss_kib(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def thread_ticks(pid):
    """CPU ticks per (process name, thread name) of the tree."""
    ticks = {}
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/comm") as f:
                process = f.read().strip()
            for t in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{t}/stat") as f:
                    head, rest = f.read().rsplit(")", 1)
                fields = rest.split()
                key = (process, head.split("(", 1)[1], int(t))
                ticks[key] = int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return ticks


def measure(pid, seconds, busiest=None):
    """CPU in percent of one core, and the mean PSS in MiB, over `seconds`."""
    pss = []
    threads0 = thread_ticks(pid)
    t0, c0 = time.monotonic(), cpu_ticks(pid)
    while time.monotonic() - t0 < seconds:
        pss.append(pss_kib(pid))
        time.sleep(2)
    c1, t1 = cpu_ticks(pid), time.monotonic()
    if busiest is not None:
        for key, ticks in thread_ticks(pid).items():
            used = 100.0 * (ticks - threads0.get(key, ticks)) / TICKS / (t1 - t0)
            if used > 0:
                busiest.append((used, f"{key[0]}/{key[1]}"))
        busiest.sort(reverse=True)
    return 100.0 * (c1 - c0) / TICKS / (t1 - t0), sum(pss) / len(pss) / 1024.0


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


def stage_window(env, pid, viewable):
    for w in windows_of(env, pid):
        if (w[3], w[4]) == MOVIE_SIZE and (w[1], w[2]) == STAGE and w[5] == viewable:
            return w
    return None


def main():
    if not os.path.exists(os.path.join(APP, "lumet")) or not os.path.exists(HELPER):
        sys.exit(f"build lumet and stage_bench_helper in {BUILD} first")
    root = tempfile.mkdtemp(prefix="stage-bench-")
    try:
        run(root)
    finally:
        for process in reversed(started):
            stop(process)
        shutil.rmtree(root, ignore_errors=True)


def run(root):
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

    read_fd, write_fd = os.pipe()
    start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
           "-nolisten", "tcp"], env, log, pass_fds=(write_fd,))
    os.close(write_fd)
    display = os.read(read_fd, 16).decode().strip()
    os.close(read_fd)
    env["DISPLAY"] = ":" + display
    start(["openbox", "--sm-disable"], env, log)
    wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in tool(env, "xprop", "-root"), 30,
             "the window manager")
    start(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
           "--height", "24", "--SetDockType", "true", "--transparent", "false"], env, log)
    wait_for(lambda: "trayer" in tool(env, "xwininfo", "-root", "-tree"), 30, "the tray")
    subprocess.run(["hsetroot", "-solid", "#446688"], env=env, check=True)

    program = os.path.join(root, "app")
    os.makedirs(program)
    for name in os.listdir(APP):
        if name in ("lumet", "Tasks.lit"):
            shutil.copy2(os.path.join(APP, name), program)
        elif name != "ScreenSaver.lit":
            os.symlink(os.path.join(APP, name), os.path.join(program, name))

    # lumet, playing.
    lumet = start([os.path.join(program, "lumet")], env, log)
    wait_for(lambda: stage_window(env, lumet.pid, True), 60, "the stage")
    time.sleep(WARM_UP_SECONDS)
    lumet_cpu, lumet_pss = measure(lumet.pid, PLAY_SECONDS)

    # "Hide Lumet" from the menu that a right click on the stage opens.
    x, y = STAGE[0] + MOVIE_SIZE[0] // 2, STAGE[1] + MOVIE_SIZE[1] // 2
    tool(env, "xdotool", "mousemove", str(x), str(y), "click", "3")
    time.sleep(0.5)
    tool(env, "xdotool", "key", "Down", "Down", "Down", "Return")
    wait_for(lambda: stage_window(env, lumet.pid, False), 30, "the stage to hide")
    time.sleep(2)  # the page is frozen just after the window goes
    hidden_threads = []
    hidden_cpu, hidden_pss = measure(lumet.pid, HIDDEN_SECONDS, hidden_threads)

    # "Show Lumet" from the tray menu, timed to a moving character.
    icon = wait_for(lambda: next((w for w in windows_of(env, lumet.pid)
                                  if w[5] and w[3] <= 48 and w[2] > SCREEN[1] - 60), None),
                    30, "the tray icon")
    tool(env, "xdotool", "mousemove", str(icon[1] + icon[3] // 2), str(icon[2] + icon[4] // 2),
         "click", "3")
    time.sleep(0.5)
    tool(env, "xdotool", "key", "Down", "Down", "Down")
    shown = subprocess.run([HELPER, "moving", str(STAGE[0]), str(STAGE[1]), str(MOVIE_SIZE[0]),
                            str(MOVIE_SIZE[1]), "10000", "xdotool", "key", "Return"],
                           env=env, capture_output=True, text=True).stdout.strip()
    stop(lumet)

    # The bare web view, default settings.
    bare = start([HELPER, "play", os.path.join(APP, "web"),
                  os.path.join(APP, "Lumets", "default.swf"), str(MOVIE_SIZE[0]),
                  str(MOVIE_SIZE[1])], env, log)
    time.sleep(WARM_UP_SECONDS)
    bare_cpu, bare_pss = measure(bare.pid, PLAY_SECONDS)
    stop(bare)

    print(f"playing {PLAY_SECONDS} s   lumet: CPU {lumet_cpu:5.1f} %  PSS {lumet_pss:6.0f} MiB")
    print(f"               bare view: CPU {bare_cpu:5.1f} %  PSS {bare_pss:6.0f} MiB")
    print(f"               ratio:     CPU {lumet_cpu / max(bare_cpu, 1e-9):5.2f}x (goal <= 0.85)"
          f"  PSS {lumet_pss / max(bare_pss, 1e-9):5.2f}x (goal <= 1.0)")
    print(f"hidden {HIDDEN_SECONDS} s    lumet: CPU {hidden_cpu:5.2f} % (goal <= 0.2)"
          f"  PSS {hidden_pss:6.0f} MiB")
    print("               busiest threads: " +
          ", ".join(f"{name} {used:.2f} %" for used, name in hidden_threads[:4]))
    print(f"\"Show Lumet\" to a moving character: {shown} ms (goal <= 150)")


if __name__ == "__main__":
    main()
