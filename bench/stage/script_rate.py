#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The frame rate a script-heavy movie of ours keeps under engine flags.

lumet's web view (offscreen) plays a 24 fps movie written on the spot whose
every frame runs an ActionScript loop doing real work (script_rate_bench_helper
rate). Each round plays it with the engine's defaults and with the flags
under test (by default the programs' own, against the engine's own tiering
budget and its compiling up front), in alternating order, at two loads: one
that the defaults play at full rate with room to spare ("fits"), and one
whose script is more than a frame's time ("saturated": the rate then tells
how fast the script runs).
Prints the median and spread of each rate and of their ratios (goal: the
flags keep at least 0.95x). Ends with 1 when a run got no rate at all.

    python3 bench/stage/script_rate.py [build folder, default: build]
        [--rounds N] [--seconds S] [--flags FLAGS] [--loads FITS,SATURATED]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import proc_sampling as ps  # noqa: E402

GOAL = 0.95


def rate(helper, web, env, flags, seconds, loops):
    run_env = dict(env, QTWEBENGINE_CHROMIUM_FLAGS=("--disable-gpu " + flags).strip())
    process = subprocess.Popen([helper, "rate", web, str(seconds), str(loops)], env=run_env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    try:
        out = process.communicate(timeout=seconds + 180)[0]
    except subprocess.TimeoutExpired:
        # A helper that hangs on its way out has printed its rate already.
        os.killpg(process.pid, signal.SIGKILL)
        out = process.communicate()[0]
    line = next((l for l in out.splitlines() if l.startswith("rate: ")), "")
    try:
        return float(line.split()[1])
    except (IndexError, ValueError):
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=20)
    # The baseline gives the engine's own tiering budget and its compiling of
    # the whole player up front back: the programs' flags come before a
    # user's --js-flags, which have the last word.
    parser.add_argument("--baseline", default='--js-flags="--wasm-tiering-budget=1800000'
                        ' --no-wasm-lazy-compilation"')
    parser.add_argument("--flags", default="")
    parser.add_argument("--loads", default="3000,24000")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    helper = os.path.join(build, "bench", "stage", "script_rate_bench_helper")
    web = os.path.join(build, "app", "web")
    if not os.path.exists(helper) or not os.path.isdir(web):
        sys.exit(f"build script_rate_bench_helper and the program folder in {build} first")
    loads = dict(zip(("fits", "saturated"), (int(v) for v in args.loads.split(","))))
    root = tempfile.mkdtemp(prefix="script-rate-")
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = {"PATH": os.environ["PATH"], "HOME": root, "XDG_RUNTIME_DIR": runtime,
           "XDG_CONFIG_HOME": os.path.join(root, ".config"),
           "XDG_CACHE_HOME": os.path.join(root, ".cache"), "QT_QPA_PLATFORM": "offscreen"}
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    print(f"flags under test: {args.flags or '(the programs own)'}; baseline: {args.baseline};"
          " before: load average " + ", ".join(f"{v:.2f}" for v in os.getloadavg()), flush=True)
    missing = False
    try:
        for name, loops in loads.items():
            base, flagged, ratios = [], [], []
            for r in range(args.rounds):
                order = [("base", args.baseline), ("flags", args.flags)]
                if r % 2:
                    order.reverse()
                got = {kind: rate(helper, web, env, flags, args.seconds, loops)
                       for kind, flags in order}
                base.append(got["base"])
                flagged.append(got["flags"])
                if got["base"] and got["flags"]:
                    ratios.append(got["flags"] / got["base"])
                else:
                    missing = True
                    ratios.append(None)
                print(f"  {name} ({loops} loops) round {r + 1}: baseline {got['base']} fps,"
                      f" flags {got['flags']} fps", flush=True)
            median = ps.median(ratios)
            verdict = "no figure" if median is None else (
                "goal met" if median >= GOAL else "goal NOT met")
            print(f"{name} ({loops} loops a frame): baseline {ps.spread(base)} fps,"
                  f" flags {ps.spread(flagged)} fps, ratio {ps.spread(ratios)}x"
                  f" (goal >= {GOAL}: {verdict})", flush=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("after: load average " + ", ".join(f"{v:.2f}" for v in os.getloadavg()))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
