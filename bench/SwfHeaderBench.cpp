// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the header of a 64 MiB compressed movie: the whole-file, full-inflate
// reading against ours, timed in the same run, and the extra memory each needs.
//   build/bench/bench_swfinfo [--benchmark_* options]
// Goals: ours at least 1000 times faster, and under 1 MiB of extra memory.
#include "shared/Swfinf.h"
#include "tests/support/SwfReference.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

QString g_path;

// The rectangle of a 550 x 400 stage, rate 24, then 64 MiB of noise that
// zlib cannot shrink, so the file itself is 64 MiB.
void makeMovie(const QString& path)
{
    QByteArray body = QByteArray::fromHex("7800055f00000fa000") + QByteArray::fromHex("00186400");
    const qsizetype noise = 64 * 1024 * 1024 - 32;
    const qsizetype start = body.size();
    body.resize(start + noise);
    std::mt19937_64 rng(1);
    for (qsizetype i = start; i + 8 <= body.size(); i += 8) {
        const std::uint64_t v = rng();
        std::memcpy(body.data() + i, &v, 8);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    QByteArray packed(static_cast<qsizetype>(packedSize), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(body.constData()), static_cast<uLong>(body.size()), 1);
    packed.truncate(static_cast<qsizetype>(packedSize));
    const std::uint32_t length = static_cast<std::uint32_t>(8 + body.size());
    QByteArray file = QByteArrayLiteral("CWS\x0a");
    for (int i = 0; i < 4; ++i)
        file += static_cast<char>((length >> (8 * i)) & 0xff);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file + packed) != file.size() + packed.size())
        std::abort();
}

TSwfInfo fullInflate(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return referenceSwfInfo(f.readAll());
}

void BM_FullInflate(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fullInflate(g_path));
}
BENCHMARK(BM_FullInflate)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_GetSwfInfo(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetSwfInfo(g_path));
}
BENCHMARK(BM_GetSwfInfo)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Keeps each benchmark's real time per iteration for the ratio.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds[r.run_name.function_name] =
                    r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

long statusKiB(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            value = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(f);
    return value;
}

// Peak resident memory a call adds, measured in a child process so that
// neither reading sees the other's leftovers. A first call there faults in
// the code both need; what it allocated goes back to the system before the
// measured call. -1 when it cannot be measured.
long extraPeakKiB(const std::function<void()>& call)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        call();
        malloc_trim(0);
        FILE* reset = std::fopen("/proc/self/clear_refs", "w");
        long before = -1;
        if (reset) {
            std::fputs("5", reset); // resets the peak to the current size
            std::fclose(reset);
            before = statusKiB("VmRSS:");
        }
        call();
        const long peak = statusKiB("VmHWM:");
        const long extra = before < 0 || peak < 0 ? -1 : peak - before;
        (void)!write(fds[1], &extra, sizeof extra);
        _exit(0);
    }
    close(fds[1]);
    long extra = -1;
    if (read(fds[0], &extra, sizeof extra) != sizeof extra)
        extra = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return extra;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_path = dir.filePath(QStringLiteral("big.swf"));
    makeMovie(g_path);
    const TSwfInfo ours = GetSwfInfo(g_path);
    if (!(ours == fullInflate(g_path)) || ours.Width != 550) {
        std::fprintf(stderr, "the two readings disagree\n");
        return 1;
    }
    std::printf("file: %lld bytes, Status=%d %dx%d\n", static_cast<long long>(QFile(g_path).size()),
                ours.Status, ours.Width, ours.Height);

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double full = reporter.seconds["BM_FullInflate"];
    const double fast = reporter.seconds["BM_GetSwfInfo"];
    if (full > 0 && fast > 0)
        std::printf("speed-up, full inflate / ours: %.0fx (goal >= 1000x)\n", full / fast);

    const long oursKiB = extraPeakKiB([] { benchmark::DoNotOptimize(GetSwfInfo(g_path)); });
    const long fullKiB = extraPeakKiB([] { benchmark::DoNotOptimize(fullInflate(g_path)); });
    std::printf("extra peak memory: ours %ld KiB (goal < 1024 KiB), full inflate %ld KiB\n",
                oursKiB, fullKiB);
    return 0;
}
