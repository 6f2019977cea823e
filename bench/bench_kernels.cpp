// Pixel kernels on an 800 x 600 frame with a padded pitch, in megapixels per
// second (counter "MP/s"). The argument is the layout the colour tables and
// pixels are made for: 16 = 5-6-5, 15 = 5-5-5.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/color_tables.h"
#include "gfx/fast_kernels.h"
#include "gfx/kernels.h"
#include "kernel_fixtures.h"

namespace {

using namespace kbench;


// Times KeyedCopy16 over the whole frame with the layout's key, copying a source filled with
// pattern 4 onto a destination filled with pattern 0.
void BM_KeyedCopy(benchmark::State& state) {
    const int format = int(state.range(0));
    Frame src, dst;
    src.Fill(format, 4);
    dst.Fill(format, 0);
    for (auto _ : state) {
        KeyedCopy16(dst.Row(0), src.Row(0), kW, kH, kPitch, kPitch, Key(format));
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_KeyedCopyNoKey(benchmark::State& state) {
    const int format = int(state.range(0));
    Frame src, dst;
    src.Fill(format, 0);
    for (auto _ : state) {
        // 0xFFFFFFFF is above any 16-bit pixel value, so no source pixel can equal the key.
        KeyedCopy16(dst.Row(0), src.Row(0), kW, kH, kPitch, kPitch, 0xFFFFFFFFu);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_BlendCopy(benchmark::State& state) {
    const int format = int(state.range(0));
    // Called before the tables are read, so g_BlendTables[6] and [9] are taken for this layout.
    UseLayout(format);
    Frame src, dst;
    src.Fill(format, 4);
    dst.Fill(format, 0);
    for (auto _ : state) {
        BlendCopy16(dst.Row(0), src.Row(0), kW, kH, kPitch, kPitch, g_BlendTables[6], g_BlendTables[9], Key(format));
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_TableMap(benchmark::State& state) {
    const int format = int(state.range(0));
    UseLayout(format);
    Frame dst;
    dst.Fill(format, 0);
    for (auto _ : state) {
        // Maps the frame in place, so each iteration maps the previous iteration's output.
        TableMap16(dst.Row(0), kW, kH, kPitch, g_ColorTables[32]);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_FastFill(benchmark::State& state) {
    Frame dst;
    for (auto _ : state) {
        // Starts 2 bytes, one pixel, into the row, so the fill does not begin at the row's start.
        FastFill16(dst.Row(0) + 2, kW, kH, kPitch, 0x12345678u);
        benchmark::ClobberMemory();
    }
    Report(state);
}

std::vector<uint8_t> ShadeMask(int stride) {
    std::vector<uint8_t> m(size_t(stride) * kH);
    // Values 0 to 9; for example, i = 13 gives (91 + 1) % 10 = 2.
    for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t((i * 7 + i / 13) % 10);
    return m;
}

void BM_ShadeRect(benchmark::State& state) {
    const int format = int(state.range(0));
    Frame dst;
    dst.Fill(format, 0);
    const std::vector<uint8_t> mask = ShadeMask(kW);
    for (auto _ : state) {
        // The format picks the 5-6-5 or 5-5-5 variant; the mask stride kW gives one mask byte per
        // pixel.
        if (format == 16)
            ShadeRect_565(dst.Row(0), mask.data(), kPitch, kW, kH, kW);
        else
            ShadeRect_555(dst.Row(0), mask.data(), kPitch, kW, kH, kW);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_ShadeBlock32(benchmark::State& state) {
    const int format = int(state.range(0));
    Frame dst;
    dst.Fill(format, 0);
    // A 32-byte stride, one 32 x 32 mask reused for every block.
    const std::vector<uint8_t> mask = ShadeMask(32);
    for (auto _ : state) {
        // 25 x 18 blocks of 32 x 32 (800 x 576), scaled to the full frame below.
        for (int by = 0; by + 32 <= kH; by += 32)
            for (int bx = 0; bx < kW; bx += 32) {
                if (format == 16)
                    ShadeBlock32_565(dst.Row(by) + 2 * bx, mask.data(), kPitch);
                else
                    ShadeBlock32_555(dst.Row(by) + 2 * bx, mask.data(), kPitch);
            }
        benchmark::ClobberMemory();
    }
    // Counts only the pixels the blocks cover: kH / 32 * 32 = 576, so 800 * 576 = 460800 pixels
    // per iteration, reported as a rate over the elapsed time.
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * kW * (kH / 32 * 32) / 1e6, benchmark::Counter::kIsRate);
}


void BM_RleCopy(benchmark::State& state) {
    // The width is passed as kW * 2 = 1600, two bytes per pixel, with skip 0.
    RleBench(state, false, false, [](Frame& d, const RleImage& i) { RleCopy(d.Row(0), i.rows, kW * 2, kH, kPitch, 0); });
}

void BM_RleTable(benchmark::State& state) {
    RleBench(state, true, false, [](Frame& d, const RleImage& i) { RleTable16(d.Row(0), i.rows, kW * 2, kH, kPitch, 0, g_ColorTables[33]); });
}

void BM_RleBlend(benchmark::State& state) {
    RleBench(state, true, true, [](Frame& d, const RleImage& i) { RleBlend16(d.Row(0), i.rows, kW * 2, kH, kPitch, 0, g_BlendTables[9], g_BlendTables[6]); });
}

void BM_RleAlpha(benchmark::State& state) {
    RleBench(state, true, true, [](Frame& d, const RleImage& i) { RleAlpha16(d.Row(0), i.rows, i.alphaRows, kW * 2, kH, kPitch, kW, 0); });
}

void BM_RleAlphaFaded(benchmark::State& state) {
    RleBench(state, true, true, [](Frame& d, const RleImage& i) { RleAlphaFaded16(d.Row(0), i.rows, i.alphaRows, kW * 2, kH, kPitch, kW, 0, 3); });
}

void BM_BuildColorTables(benchmark::State& state) {
    const int format = int(state.range(0));
    for (auto _ : state) {
        // Each iteration frees the tables first, so the time covers a full rebuild.
        FreeColorTables();
        BuildColorTables(format);
    }
    // Frees the tables and zeroes g_layout after the loop, leaving neither built for this format
    // to the benchmarks that follow.
    FreeColorTables();
    g_layout = 0;
}

} // namespace

BENCHMARK(BM_KeyedCopy)->Arg(16)->Arg(15);
BENCHMARK(BM_KeyedCopyNoKey)->Arg(16)->Arg(15);
BENCHMARK(BM_BlendCopy)->Arg(16)->Arg(15);
BENCHMARK(BM_TableMap)->Arg(16)->Arg(15);
// FastFill16 takes no layout, so it runs once.
BENCHMARK(BM_FastFill)->Arg(16);
BENCHMARK(BM_ShadeRect)->Arg(16)->Arg(15);
BENCHMARK(BM_ShadeBlock32)->Arg(16)->Arg(15);
BENCHMARK(BM_RleCopy)->Arg(16)->Arg(15);
BENCHMARK(BM_RleTable)->Arg(16)->Arg(15);
BENCHMARK(BM_RleBlend)->Arg(16)->Arg(15);
BENCHMARK(BM_RleAlpha)->Arg(16)->Arg(15);
BENCHMARK(BM_RleAlphaFaded)->Arg(16)->Arg(15);
BENCHMARK(BM_BuildColorTables)->Arg(16)->Arg(15)->Unit(benchmark::kMillisecond);
