#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the task timer costs, and how soon a due task starts.

Runs the real lumet twice on a private Xvfb desktop (openbox, trayer), its
character hidden and 1,000 active tasks in its task file: first with the task
timer on, then with it off, each for the same time, both under the same load:
the desktop, lumet and busy-looping processes share two cores. Prints the CPU
of lumet (percent of one core) in both runs and their difference (goal: none
measurable, under 0.05 % of a core). In the first run, 20 of the tasks, four at
each of five coming full minutes, each start a recording program of their own;
prints how long after second 0 of its minute each one started, and their 95th
percentile (goal: at most 100 ms). Exits non-zero when fewer of them ran than
were due, one ran twice or before its minute.

    python3 bench/tasks/task_timer_cost.py [build folder, default: build]
"""
import datetime
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
APP = os.path.join(BUILD, "app")
TASKS = 1000
DUE_MINUTES = 5
TASKS_PER_MINUTE = 4
# The busy loops that share the benchmark's two cores with it.
CORES = "0,1"
LOAD_PROCESSES = 2
WARM_UP_SECONDS = 5
TICKS = os.sysconf("SC_CLK_TCK")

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
    process = subprocess.Popen(["taskset", "-c", CORES] + args, env=env, stdout=log, stderr=subprocess.STDOUT,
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


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def task_line(title, hour, minute, program):
    escaped = program.replace("\\", "\\\\").replace(",", "\\,")
    return f"1,3,{title},1,,{hour},{minute},{escaped},"


def write_settings(env, program, start_task):
    folder = os.path.join(env["XDG_CONFIG_HOME"], "Orvane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "registry.reg"), "w", newline="") as f:
        f.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                f"\"ApplicationDir\"=\"{program}/\"\r\n"
                "\"ShowLumet\"=dword:00000000\r\n"
                f"\"StartTask\"=dword:{int(start_task):08x}\r\n")


def run_lumet(env, log, program, seconds):
    """CPU of lumet in percent of one core over `seconds` after its warm-up."""
    lumet = start([os.path.join(program, "lumet")], env, log)
    time.sleep(WARM_UP_SECONDS)
    t0, c0 = time.monotonic(), cpu_ticks(lumet.pid)
    time.sleep(seconds)
    c1, t1 = cpu_ticks(lumet.pid), time.monotonic()
    stop(lumet)
    return 100.0 * (c1 - c0) / TICKS / (t1 - t0)


def main():
    if not os.path.exists(os.path.join(APP, "lumet")):
        sys.exit(f"build lumet in {BUILD} first")
    root = tempfile.mkdtemp(prefix="task-bench-")
    try:
        run(root)
    finally:
        for process in reversed(started):
            stop(process)
        shutil.rmtree(root, ignore_errors=True)


def percentile(values, fraction):
    """Nearest-rank percentile of a non-empty list."""
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * fraction // 1))
    return ordered[int(rank) - 1]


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
           "QT_QPA_PLATFORM": "xcb", "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu",
           "SDL_AUDIODRIVER": "dummy"}
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"

    read_fd, write_fd = os.pipe()
    start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
           "-nolisten", "tcp"], env, log, pass_fds=(write_fd,))
    os.close(write_fd)
    env["DISPLAY"] = ":" + os.read(read_fd, 16).decode().strip()
    os.close(read_fd)
    start(["openbox", "--sm-disable"], env, log)
    wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in tool(env, "xprop", "-root"), 30,
             "the window manager")
    start(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
           "--height", "24", "--SetDockType", "true", "--transparent", "false"], env, log)
    wait_for(lambda: "trayer" in tool(env, "xwininfo", "-root", "-tree"), 30, "the tray")

    program = os.path.join(root, "app")
    os.makedirs(program)
    for name in os.listdir(APP):
        if name == "lumet":
            shutil.copy2(os.path.join(APP, name), program)
        elif name not in ("ScreenSaver.lit", "Tasks.lit"):
            os.symlink(os.path.join(APP, name), os.path.join(program, name))

    # The recording programs: which one started, and when, to the nanosecond.
    record = os.path.join(root, "started.txt")
    now = datetime.datetime.now()
    first = (now + datetime.timedelta(minutes=2)).replace(second=0, microsecond=0)
    due = {}  # recorder name -> its minute
    lines = []
    for m in range(DUE_MINUTES):
        minute = first + datetime.timedelta(minutes=m)
        for i in range(TASKS_PER_MINUTE):
            name = f"{m}.{i}"
            recorder = os.path.join(root, f"record, start {name}.sh")
            with open(recorder, "w") as f:
                f.write(f"#!/bin/sh\necho \"{name} $(date +%s.%N)\" >> '{record}'\n")
            os.chmod(recorder, 0o755)
            due[name] = minute
            lines.append(task_line(f"Due {name}", minute.hour, minute.minute, recorder))
    # The rest are never due while the benchmark runs.
    idle_hour = (now.hour + 12) % 24
    lines += [task_line(f"Idle {i}", idle_hour, i % 60, "/bin/true")
              for i in range(TASKS - len(lines))]
    # lumet reads its tasks from the user's data folder.
    data = os.path.join(env["XDG_DATA_HOME"], "Lumet")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "Tasks.lit"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))

    for _ in range(LOAD_PROCESSES):
        start(["sh", "-c", "while :; do :; done"], env, log)

    last = max(due.values())
    seconds = (last - now).total_seconds() + 10 - WARM_UP_SECONDS
    write_settings(env, program, True)
    on_cpu = run_lumet(env, log, program, seconds)
    write_settings(env, program, False)
    off_cpu = run_lumet(env, log, program, seconds)

    starts = {}
    twice = []
    if os.path.exists(record):
        with open(record) as f:
            for line in f:
                name, _, when = line.strip().partition(" ")
                if name in starts:
                    twice.append(name)
                starts[name] = float(when)
    delays = {name: (when - due[name].timestamp()) * 1000.0 for name, when in starts.items()}
    early = sorted(name for name, delay in delays.items() if delay < 0)

    print(f"{TASKS} active tasks, character hidden, {seconds:.0f} s each, on cores {CORES} "
          f"with {LOAD_PROCESSES} busy loops:")
    print(f"  task timer on:  CPU {on_cpu:6.3f} % of a core")
    print(f"  task timer off: CPU {off_cpu:6.3f} % of a core")
    print(f"  difference:     {on_cpu - off_cpu:+6.3f} % (goal: under 0.05)")
    print(f"second 0 to a due program started ({len(starts)} of {len(due)} ran): " +
          ", ".join(f"{delays[n]:.0f}" for n in sorted(delays)) + " ms")
    if delays:
        print(f"  95th percentile: {percentile(list(delays.values()), 0.95):.0f} ms "
              "(goal: at most 100 ms)")
    failures = []
    if len(starts) < len(due):
        failures.append(f"{len(due) - len(starts)} due tasks did not run")
    if twice:
        failures.append("ran twice: " + ", ".join(sorted(twice)))
    if early:
        failures.append("ran before second 0: " + ", ".join(early))
    if failures:
        sys.exit("; ".join(failures))


if __name__ == "__main__":
    main()
