// Speed of the number conversions and the detokenizer, with the C
// library's conversions of doubles on the same values for comparison.
//
// Run: zevo47_calctext_bench. items_per_second of the Format/Parse cases is
// values per second; bytes_per_second of Detokenize is token bytes per
// second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/calcreal.h"
#include "core/tokens.h"

namespace {

constexpr int VALUES = 1000;

// Values of 1 to 14 digits with exponents of -99 to 99, as stored reals,
// as their ASCII texts and as doubles of the same value.
struct Values {
    std::vector<CalcReal> reals;
    std::vector<std::string> texts;
    std::vector<double> doubles;
};

const Values& values() {
    static Values v = [] {
        Values out;
        std::mt19937 rng(47);
        for (int i = 0; i < VALUES; ++i) {
            std::string digits(1, static_cast<char>('1' + rng() % 9));
            int count = 1 + static_cast<int>(rng() % 14);
            while (static_cast<int>(digits.size()) < count) digits += static_cast<char>('0' + rng() % 10);
            int e = static_cast<int>(rng() % 199) - 99;
            std::string text = rng() % 2 ? "-" : "";
            text += digits[0];
            text += '.';
            text.append(digits, 1);
            text += 'E';
            text += std::to_string(e);
            CalcReal r;
            if (calcreal_parse(text.c_str(), &r) != 0) std::abort();
            CalcText ascii;
            calcreal_format(r.bytes, ascii);
            calcreal_text_to_ascii(ascii);
            out.reals.push_back(r);
            out.texts.push_back(ascii);
            out.doubles.push_back(std::strtod(ascii, nullptr));
        }
        return out;
    }();
    return v;
}

void BM_FormatCalcReal(benchmark::State& state) {
    const auto& v = values();
    for (auto _ : state) {
        CalcText text;
        for (const CalcReal& r : v.reals) benchmark::DoNotOptimize(calcreal_format(r.bytes, text));
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(BM_FormatCalcReal);

void BM_SnprintfDouble(benchmark::State& state) {
    const auto& v = values();
    char buf[32];
    for (auto _ : state) {
        for (double d : v.doubles) {
            std::snprintf(buf, sizeof buf, "%.12g", d);
            benchmark::DoNotOptimize(buf);
        }
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(BM_SnprintfDouble);

void BM_ParseCalcReal(benchmark::State& state) {
    const auto& v = values();
    CalcReal r;
    for (auto _ : state) {
        for (const std::string& t : v.texts) benchmark::DoNotOptimize(calcreal_parse(t.c_str(), &r));
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(BM_ParseCalcReal);

void BM_StrtodDouble(benchmark::State& state) {
    const auto& v = values();
    for (auto _ : state) {
        for (const std::string& t : v.texts) benchmark::DoNotOptimize(std::strtod(t.c_str(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(BM_StrtodDouble);

// A program of typical shape: commands, names, literal numbers, strings,
// labels and line ends.
std::vector<uint8_t> program() {
    std::vector<uint8_t> p;
    std::mt19937 rng(1993);
    auto text = [&](const char* s) {
        for (; *s; ++s) p.push_back(static_cast<uint8_t>(*s));
        p.push_back(0);
    };
    while (p.size() < 20000) {
        switch (rng() % 6) {
        case 0: p.insert(p.end(), {0xE9, 0x2D}); text("RESULT"); break;                 // Disp "RESULT"
        case 1: p.insert(p.end(), {0x44}); text("3.14159"); p.insert(p.end(), {0x0B, 0x33, 'X'}); break;
        case 2: p.insert(p.end(), {0xD8, 0x33, 'A', 0x51, 0x44}); text("10"); break;    // If A<10
        case 3: p.insert(p.end(), {0xAA, 0x10, 0x35, 'A', 'B', 'C', 0x70, 0x3D, 0x04, 0x11}); break;
        case 4: p.insert(p.end(), {0xE0}); text("LOOP"); break;                         // Lbl LOOP
        default: p.insert(p.end(), {0x41, 0x41, 0x60, 0x12}); break;                    // rand rand+round
        }
        p.push_back(0x6F);
    }
    return p;
}

void BM_Detokenize(benchmark::State& state) {
    static const std::vector<uint8_t> tokens = program();
    std::vector<uint8_t> out(32000);
    for (auto _ : state)
        benchmark::DoNotOptimize(tokens_detokenize(tokens.data(), tokens.data() + tokens.size(), out.data(), out.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_Detokenize);

}  // namespace

BENCHMARK_MAIN();
