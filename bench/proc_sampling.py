# SPDX-License-Identifier: GPL-3.0-or-later
"""What a process tree costs, read from /proc: CPU in clock ticks or in
nanoseconds per thread, PSS, and the median and spread of repeated runs.
Shared by the benchmarks in bench/ (import it after putting bench/ on
sys.path)."""
import os
import statistics
import time

TICKS = os.sysconf("SC_CLK_TCK")


def _stat_fields(pid, task=None):
    path = f"/proc/{pid}/task/{task}/stat" if task else f"/proc/{pid}/stat"
    with open(path) as f:
        head, rest = f.read().rsplit(")", 1)
    return head.split("(", 1)[1], rest.split()


def tree(pid):
    """pid and all its descendants."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                parents.setdefault(int(_stat_fields(entry)[1][1]), []).append(int(entry))
            except (OSError, IndexError):
                pass
    result, todo = [], [pid]
    while todo:
        p = todo.pop()
        result.append(p)
        todo.extend(parents.get(p, []))
    return result


def cpu_ticks(pid):
    """utime + stime of pid's whole tree, dead threads included (10 ms steps)."""
    total = 0
    for p in tree(pid):
        try:
            fields = _stat_fields(p)[1]
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError):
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


def measure_playing(pids, seconds, pss_of=None):
    """CPU (percent of one core, ticks) of the trees of `pids` together, and
    the mean PSS (MiB) of the tree of `pss_of` (default: the first pid),
    over `seconds`."""
    pss_of = pids[0] if pss_of is None else pss_of
    pss = []
    t0, c0 = time.monotonic(), sum(cpu_ticks(p) for p in pids)
    while time.monotonic() - t0 < seconds:
        pss.append(pss_kib(pss_of))
        time.sleep(2)
    c1, t1 = sum(cpu_ticks(p) for p in pids), time.monotonic()
    return 100.0 * (c1 - c0) / TICKS / (t1 - t0), sum(pss) / len(pss) / 1024.0


def _thread_runtimes(pid, own_only):
    """{(pid, tid): (process name, thread name, run time in ns)} from
    /proc/<pid>/task/<tid>/schedstat."""
    out = {}
    for p in [pid] if own_only else tree(pid):
        try:
            with open(f"/proc/{p}/comm") as f:
                process = f.read().strip()
            with open(f"/proc/{p}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        # The web engine's processes share one name: tell them by their type.
        kind = next((a[7:].decode(errors="replace") for a in args if a.startswith(b"--type=")),
                    None)
        if kind:
            process = f"{process}({kind})"
        for t in tasks:
            try:
                with open(f"/proc/{p}/task/{t}/schedstat") as f:
                    ns = int(f.read().split()[0])
                with open(f"/proc/{p}/task/{t}/comm") as f:
                    name = f.read().strip()
            except (OSError, ValueError, IndexError):
                continue
            out[(p, int(t))] = (process, name, ns)
    return out


class RuntimeSampler:
    """Nanosecond CPU time of a process (or its whole tree) over a stretch,
    summed over its threads' schedstat. Sampled every few seconds, so that a
    thread that ends meanwhile loses at most the time since the last sample;
    a thread born meanwhile counts from zero."""

    def __init__(self, pid, own_only=False):
        self.pid, self.own_only = pid, own_only
        self.first = _thread_runtimes(pid, own_only)
        self.last = dict(self.first)
        self.t0 = time.monotonic()
        self.t1 = self.t0

    def sample(self):
        self.last.update(_thread_runtimes(self.pid, self.own_only))
        self.t1 = time.monotonic()

    def used(self):
        """[(ns, "process/thread")] of every thread that ran, busiest first."""
        rows = []
        for key, (process, name, ns) in self.last.items():
            start = self.first.get(key, (None, None, 0))[2]
            if ns > start:
                rows.append((ns - start, f"{process}/{name}"))
        return sorted(rows, reverse=True)

    def percent(self):
        """Percent of one core over the time sampled."""
        seconds = max(self.t1 - self.t0, 1e-9)
        return 100.0 * sum(ns for ns, _ in self.used()) / 1e9 / seconds


def sample_runtimes(samplers, seconds, every=2.0):
    """Runs `samplers` side by side over `seconds`."""
    t0 = time.monotonic()
    while time.monotonic() - t0 < seconds:
        time.sleep(min(every, max(0.0, seconds - (time.monotonic() - t0))))
        for sampler in samplers:
            sampler.sample()


def spread(values, fmt="{:.2f}"):
    """'median (min-max)' of the numbers among `values`; runs without a figure
    are counted apart."""
    numbers = [v for v in values if isinstance(v, (int, float))]
    if not numbers:
        return "no figure"
    text = (f"{fmt.format(statistics.median(numbers))} "
            f"({fmt.format(min(numbers))}-{fmt.format(max(numbers))})")
    missing = len(values) - len(numbers)
    return text + (f", {missing} of {len(values)} runs without a figure" if missing else "")


def median(values):
    numbers = [v for v in values if isinstance(v, (int, float))]
    return statistics.median(numbers) if numbers else None
