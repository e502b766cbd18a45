// store_bench: storing what the calculator sent into a small folder and
// into a large one.
//
// Thirty variables (real lists with names of one to eight characters) lie
// in the data buffer and the status rows as a transfer leaves them;
// receive_store stores each as a file of its own (the naming rules, the
// temporary file, its commit and the rename, no front end), into an empty
// folder and into a folder of 100,000 variable files, in turns, nine times
// each. Figure: store_ratio, the median time into the large folder over
// the median time into the empty one. Target: at most 10.
//
// Run: zevo47_store_bench (Google Benchmark; the figures are its counters).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_files.h"
#include "core/filelist.h"
#include "core/job_rows.h"
#include "core/receive_store.h"
#include "core/result.h"
#include "core/varfile.h"

namespace {

constexpr int FILES_IN_LARGE = 100000;
constexpr int ROUNDS = 9;

const char* const NAMES[30] = {
    "L1",       "L2",       "L3",       "L4",       "L5",       "L6",       "A",        "B",
    "X1",       "Y1",       "DATA",     "TEMP",     "RUN1",     "RUN2",     "SERIES",   "HEIGHTS",
    "WEIGHTS",  "SAMPLE1",  "SAMPLE2",  "TRIALONE",  "MEASURES", "RESULTSA", "RESULTSB", "PRESSURE",
    "VOLTAGES", "READINGS", "ABCDEFGH", "LISTNINE", "ZZTOPVAL", "LASTONE",
};

JobRows g_rows;
DataBuffer g_buffer;   // the transfer's buffer
const CoreContext g_cx{nullptr, nullptr, &g_rows};

// The rows and data buffer as a transfer of the thirty variables leaves them.
ReceiveJob received() {
    ReceiveJob job{RECEIVE_TO_FILES, 0, 0, false};
    job.buffer = g_buffer;
    for (const char* name : NAMES) {
        std::vector<uint8_t> entry = bench_list_entry(name, 4);
        std::memcpy(g_buffer + job.end, entry.data(), entry.size());
        job_rows_set(g_cx, job.rows, RES_RECEIVED, KIND_LIST, static_cast<uint16_t>(entry.size()), name);
        job.end = static_cast<uint16_t>(job.end + entry.size());
        ++job.rows;
    }
    return job;
}

// Stores the thirty into the folder (the current directory); gives the
// seconds it took, and removes what it stored.
double store_once(const std::string& dir) {
    if (chdir(dir.c_str()) != 0) std::abort();
    ReceiveJob job = received();
    auto t0 = std::chrono::steady_clock::now();
    receive_store(g_cx, &job);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (int row = 0; row < job.rows; ++row) {
        if (g_rows.row[row].status != RES_OK) {
            std::fprintf(stderr, "store_bench: %s was not stored (%d)\n", NAMES[row], g_rows.row[row].status);
            std::abort();
        }
        char file[FILE_NAME_SIZE];
        job_rows_file_name(g_rows.row[row], file, sizeof file);
        for (char* p = file; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        if (unlink(file) != 0) std::abort();
    }
    return seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StoreReceived(benchmark::State& state) {
    std::string empty = bench_make_dir("store-empty"), large = bench_make_dir("store-large");
    for (int i = 0; i < FILES_IN_LARGE; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/V%06d.47L", i);
        bench_write(large + name, {});
    }
    std::vector<double> into_empty, into_large;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            into_empty.push_back(store_once(empty));
            into_large.push_back(store_once(large));
        }
    }
    if (chdir("/") != 0) std::abort();
    bench_remove_dir(empty);
    bench_remove_dir(large);
    double e = median(into_empty), l = median(into_large);
    state.counters["empty_ms"] = e * 1000;
    state.counters["large_ms"] = l * 1000;
    state.counters["store_ratio"] = l / e;
}
BENCHMARK(BM_StoreReceived)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
