#pragma once
// The run-length row layout the pixel kernels draw from, and its decoded run
// table: plain data, shared by the kernels (kernels.h, fast_kernels.h) and the
// row walk (rle_walk.h).
#include <cstdint>
#include <vector>

// ---- Run-length rows ----
// Row data: per row u16 skip bytes, then repeatedly u16 run bytes, the run's
// pixel bytes, u16 skip bytes; the row ends when skips and runs add up to the
// image's row width in bytes. rowOffsets[i] is the byte offset of row i.
//
// widthBytes is the visible width and skipBytes the horizontal offset of the
// visible part into the image row, both in bytes; the caller keeps
// skipBytes + widthBytes within the row width and the rows valid
// (RleRowsValid). Runs cut by the visible window are written only in part.
// offsets points at the entry of the first row to draw: little-endian u32
// byte offsets into data, read bytewise (no alignment needed).
//
// runs, when given, holds the same rows decoded once (BuildRleRowRuns) and
// firstRow the index of the row `offsets` points at: the fast kernels then
// find each row's first visible run in the table instead of reading the run
// headers from the row start. The reference kernels never look at it.
struct RleRowRuns;
struct RleRows {
    const uint8_t* data;
    const uint8_t* offsets;
    const RleRowRuns* runs = nullptr;
    int32_t firstRow = 0;
};

// A run of one row: bytes [start, end) of the image row, whose pixel bytes
// begin at data + at. Runs of no length are left out.
struct RleRun {
    int32_t start;
    int32_t end;
    uint32_t at;
};
// A piece of a row lying inside both a pixel run and an alpha run: bytes
// [start, end) of the image row, pixel bytes at data + at, alpha bytes at
// alpha data + alphaAt (one a pixel).
struct RleAlphaSpan {
    int32_t start;
    int32_t end;
    uint32_t at;
    uint32_t alphaAt;
};
struct RleRowRuns {
    std::vector<uint32_t> first;  // row i's runs are runs[first[i], first[i + 1])
    std::vector<RleRun> runs;
    // For a picture with compressed alpha rows (BuildRleAlphaSpans), the
    // pieces the alpha kernels draw, laid out as the runs; empty otherwise.
    std::vector<uint32_t> alphaFirst;
    std::vector<RleAlphaSpan> alphaSpans;
};
