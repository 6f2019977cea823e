/*
 * Measures, draws and word-wraps text with FreeType, keeping all state in one process-wide
 * FontSystem. The first request looks for a font file, from the environment variable and then the
 * fixed paths, and scans its faces once to pick a layout face and a bitmap-strike face. Each
 * distinct (pixel size, em width) pair then gets a FontCore that owns its opened faces and a
 * per-character glyph cache. Font objects hold only size, em width and bold, and their methods
 * look the core up through CoreFor on each call. Glyphs are one-byte-per-pixel ink masks that Draw
 * copies a 16-bit colour through.
 */
#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/debug.h"
#include "platform/text.h"

namespace plat {

namespace {

// A rendered character as an ink mask plus its placement. Bits are row-major, so pixel (x, y) is
// at y * width + x.
struct Glyph {
    int32_t left = 0;     // from the pen to the first column
    int32_t top = 0;      // from the baseline up to the first row
    int32_t width = 0;
    int32_t rows = 0;
    // Whole pixels. Zero for control characters and failed loads, and Measure and Draw skip such
    // glyphs entirely.
    int32_t advance = 0;
    std::vector<uint8_t> bits;  // width x rows, 1 = ink
};

// Tried in order, and the first readable path wins. DescribeFontSearch names the first entry and
// counts the rest.
const char* const kFontCandidates[] = {
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/wqy-zenhei/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/wqy-zenhei/wqy-zenhei.ttc",
    "/usr/local/share/fonts/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

// State shared by every font. `searched` makes SearchFontFile run once until ResetFontCache, and
// `warned` limits the missing-font message to one.
struct FontSystem {
    FT_Library lib = nullptr;
    bool searched = false;
    bool warned = false;
    std::string file;
    long monoIndex = 0;    // face used for layout and outline glyphs
    long sharpIndex = -1;  // face with bitmap strikes, or -1
    // A null core is stored too, so a key that failed is not retried until the cache is reset.
    std::map<std::pair<int32_t, int32_t>, FontCore*> cores;  // (size, em width)
    // Counts every FreeType load attempt made by Get, including ones that fail.
    int64_t renders = 0;
    // The cache lives for the process; freeing it at exit keeps leak checks
    // meaningful.
    ~FontSystem();
};

// A function-local static: built on first use and destroyed at exit, which runs ~FontSystem and
// frees the cores.
FontSystem& Sys() {
    static FontSystem s;
    return s;
}

// Tests only that the path opens for reading. The content is not checked here.
bool FileReadable(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// On an init failure the handle is reset to null, so a later call tries again.
bool EnsureLibrary() {
    FontSystem& s = Sys();
    if (s.lib) return true;
    if (FT_Init_FreeType(&s.lib) != 0) {
        s.lib = nullptr;
        return false;
    }
    return true;
}

void SearchFontFile() {
    FontSystem& s = Sys();
    if (s.searched) return;
    s.searched = true;
    const char* env = std::getenv("VANTREL_FONT");
    if (env && *env && FileReadable(env)) {
        s.file = env;
    } else {
        for (const char* c : kFontCandidates) {
            if (FileReadable(c)) {
                s.file = c;
                break;
            }
        }
    }
    // An empty `file` is the only signal of "no font" that CoreFor checks, so every failure path
    // clears it.
    if (s.file.empty() || !EnsureLibrary()) {
        s.file.clear();
        return;
    }
    // Pick the monospaced and the pixel-font faces of a collection by name.
    FT_Face probe = nullptr;
    // Face index -1 asks FreeType only to fill num_faces, which gives the number of faces in a
    // collection.
    if (FT_New_Face(s.lib, s.file.c_str(), -1, &probe) != 0) {
        DebugPrintf("font: %s is not a font file\n", s.file.c_str());
        s.file.clear();
        return;
    }
    const long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (long i = 0; i < faces; ++i) {
        FT_Face f = nullptr;
        if (FT_New_Face(s.lib, s.file.c_str(), i, &f) != 0) continue;
        const std::string family = f->family_name ? f->family_name : "";
        // The `monoIndex == 0` test keeps the first "Mono" face found at a nonzero index,
        // otherwise face 0 stays. For "Sharp", the last face with fixed sizes wins.
        if (family.find("Mono") != std::string::npos && s.monoIndex == 0) s.monoIndex = i;
        if (family.find("Sharp") != std::string::npos && f->num_fixed_sizes > 0) s.sharpIndex = i;
        FT_Done_Face(f);
    }
}

} // namespace

// One per (size, em width) key. It owns its faces and closes them when deleted by ResetFontCache
// or at exit.
struct FontCore {
    int32_t size = 12;
    FT_Face mono = nullptr;
    FT_Face sharp = nullptr;  // only when it has a strike of this size
    std::unordered_map<char32_t, Glyph> glyphs;

    ~FontCore() {
        if (mono) FT_Done_Face(mono);
        if (sharp) FT_Done_Face(sharp);
    }

    // For MONO bitmaps, pixel x is bit 7 - (x & 7) of byte x >> 3; for example, x = 10 reads bit 5
    // of byte 1. GRAY pixels count as ink at 128 or more. Any other mode returns false at the
    // first pixel, with the mask still all zero.
    static bool ToGlyph(FT_GlyphSlot slot, Glyph& g) {
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int32_t>(bm.width);
        g.rows = static_cast<int32_t>(bm.rows);
        g.bits.assign(static_cast<size_t>(g.width) * g.rows, 0);
        for (int32_t y = 0; y < g.rows; ++y) {
            // Pitch may be negative in FreeType bitmaps, so the row offset is kept signed.
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int32_t x = 0; x < g.width; ++x) {
                bool ink;
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    ink = (row[x >> 3] >> (7 - (x & 7))) & 1;
                } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    ink = row[x] >= 128;
                } else {
                    return false;
                }
                g.bits[static_cast<size_t>(y) * g.width + x] = ink ? 1 : 0;
            }
        }
        return true;
    }

    // Every character is cached, failures included, so each one reaches FreeType at most once per
    // core. Codes below 0x20 get an empty glyph with advance 0.
    const Glyph& Get(char32_t c) {
        auto it = glyphs.find(c);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        if (c >= 0x20) {
            ++Sys().renders;
            // Unhinted: the face's hints snap thin bars away at small sizes (the
            // bar of a 12 px "H", the middle of an "E"); the advances are the same.
            if (FT_Load_Char(mono, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) == 0) {
                // The advance is 26.6 fixed point, and adding 32 before shifting rounds to the
                // nearest pixel. For example, 480 (7.5 px) becomes 512 >> 6 = 8.
                g.advance = static_cast<int32_t>((mono->glyph->advance.x + 32) >> 6);
                ToGlyph(mono->glyph, g);
                // Full-width characters look best from the pixel font's strike.
                if (sharp && g.advance >= size && FT_Get_Char_Index(sharp, c) != 0 &&
                    FT_Load_Char(sharp, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
                    Glyph s;
                    if (ToGlyph(sharp->glyph, s)) {
                        s.advance = g.advance;
                        g = std::move(s);
                    }
                }
            }
        }
        // References to unordered_map elements survive rehashing, so a caller may keep this
        // reference across later Get calls on the same core.
        return glyphs.emplace(c, std::move(g)).first->second;
    }
};

// The cores are deleted first, because their faces must be closed before the library is.
FontSystem::~FontSystem() {
    for (auto& [size, core] : cores) delete core;
    cores.clear();
    if (lib) FT_Done_FreeType(lib);
}

namespace {

// Memoised per key. A width of 0 lets FreeType use the height for the width. The strike face is
// opened only for natural-width fonts, and is kept only if one of its strike heights equals `size`
// exactly.
FontCore* CoreFor(int32_t size, int32_t emWidth = 0) {
    FontSystem& s = Sys();
    auto it = s.cores.find({size, emWidth});
    if (it != s.cores.end()) return it->second;
    SearchFontFile();
    FontCore* core = nullptr;
    if (!s.file.empty()) {
        core = new FontCore;
        core->size = size;
        if (FT_New_Face(s.lib, s.file.c_str(), s.monoIndex, &core->mono) != 0 ||
            FT_Set_Pixel_Sizes(core->mono, static_cast<FT_UInt>(emWidth), static_cast<FT_UInt>(size)) != 0) {
            if (core->mono) FT_Done_Face(core->mono);
            core->mono = nullptr;
            delete core;
            core = nullptr;
        } else if (emWidth == 0 && s.sharpIndex >= 0 && FT_New_Face(s.lib, s.file.c_str(), s.sharpIndex, &core->sharp) == 0) {
            bool strike = false;
            for (int i = 0; i < core->sharp->num_fixed_sizes; ++i) {
                if (core->sharp->available_sizes[i].height == size) strike = true;
            }
            if (!strike || FT_Set_Pixel_Sizes(core->sharp, 0, static_cast<FT_UInt>(size)) != 0) {
                FT_Done_Face(core->sharp);
                core->sharp = nullptr;
            }
        }
    }
    // Only the first failure since the last reset prints the message.
    if (!core && !s.warned) {
        s.warned = true;
        OutputDebugString("font: no usable font file found (set VANTREL_FONT); text is not drawn\n");
    }
    s.cores[{size, emWidth}] = core;
    return core;
}

} // namespace

// Triggers the search if it has not run yet, then returns "" when nothing usable was found.
std::string FindFontFile() {
    SearchFontFile();
    return Sys().file;
}

// Re-reads the environment variable and checks readability itself, independent of the cached
// search state.
std::string DescribeFontSearch() {
    std::string out;
    const char* env = std::getenv("VANTREL_FONT");
    if (env && *env) {
        // A readable file is taken as the font, good or not.
        const bool readable = FileReadable(env);
        out = std::string("VANTREL_FONT=\"") + env + "\"";
        // "（不是可用的字体文件）"
        if (readable) return out + "\xA3\xA8\xB2\xBB\xCA\xC7\xBF\xC9\xD3\xC3\xB5\xC4\xD7\xD6\xCC\xE5\xCE\xC4\xBC\xFE\xA3\xA9";
        // "（无法读取），然后是 "
        out += "\xA3\xA8\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xA9\xA3\xAC\xC8\xBB\xBA\xF3\xCA\xC7 ";
    }
    // The number of candidate paths after the first, fixed at compile time.
    constexpr size_t kOthers = sizeof kFontCandidates / sizeof kFontCandidates[0] - 1;
    // "<path> 及另外 <n> 个常用位置"
    return out + kFontCandidates[0] + " \xBC\xB0\xC1\xED\xCD\xE2 " + std::to_string(kOthers) +
           " \xB8\xF6\xB3\xA3\xD3\xC3\xCE\xBB\xD6\xC3";
}

// Unlike the destructor, this keeps the FreeType library. It restores the search fields to their
// initial values, so the next CoreFor searches again and re-reads the environment variable.
void ResetFontCache() {
    FontSystem& s = Sys();
    for (auto& kv : s.cores) delete kv.second;
    s.cores.clear();
    s.searched = false;
    s.warned = false;
    s.file.clear();
    s.monoIndex = 0;
    s.sharpIndex = -1;
}

int64_t Font::RenderCount() { return Sys().renders; }

// The sign of `height` is ignored and 0 means 12, so 12 and -12 give the same font. Sizes are
// capped at 256 below.
Font::Font(int32_t height, int32_t weight, std::string_view faceNameGbk, int32_t width)
    : size_(height == 0 ? 12 : (height < 0 ? -height : height)), bold_(weight >= 600), faceGbk_(faceNameGbk) {
    if (size_ > 256) size_ = 256;
    if (width > 0) {
        // The em is stretched so that the natural face's average width
        // becomes `width`; a stretch to the natural em is the natural font.
        FontCore* natural = CoreFor(size_);
        const int32_t average = natural ? natural->Get(U'x').advance : 0;
        if (average > 0) {
            // Rounds size * width / average as (2·size·width + average) / (2·average). For
            // example, size 12, width 8 and average 6 give 198 / 12 = 16. An em equal to the
            // natural size is stored as 0, so the natural core is shared.
            const int64_t em = (static_cast<int64_t>(size_) * std::min(width, 1024) * 2 + average) / (2 * average);
            emWidth_ = static_cast<int32_t>(std::clamp<int64_t>(em, 1, 1024));
            if (emWidth_ == size_) emWidth_ = 0;
        }
    }
    core_ = CoreFor(size_, emWidth_);
}

Font::~Font() = default;

// Ascent is ceil(7/8 of the size) and descent is ceil(a quarter of it). At 12 px that gives 11 + 3
// = a 14-row cell.
int32_t Font::Ascent() const { return (size_ * 7 + 7) / 8; }
int32_t Font::Descent() const { return (size_ + 3) / 4; }

bool Font::IsUsable() const {
    // The cache may have been reset since this font was made.
    return CoreFor(size_, emWidth_) != nullptr;
}

// cy is always the cell height, even for empty text or an unusable font.
TextSize Font::Measure(std::u32string_view text) const {
    TextSize ts;
    ts.cy = CellHeight();
    FontCore* core = CoreFor(size_, emWidth_);
    if (!core) return ts;
    for (char32_t c : text) {
        const Glyph& g = core->Get(c);
        // A zero-advance glyph adds nothing, not even bold's extra pixel.
        if (g.advance > 0) ts.cx += g.advance + (bold_ ? 1 : 0);
    }
    return ts;
}

namespace {

// Panels draw the same lines every frame; keep their conversions.
const std::u32string& ConvertCached(std::string_view textGbk) {
    // The cache is dropped wholesale at 4096 entries, which invalidates earlier references.
    // Callers therefore use the result at once.
    static std::unordered_map<std::string, std::u32string> cache;
    auto it = cache.find(std::string(textGbk));
    if (it != cache.end()) return it->second;
    if (cache.size() >= 4096) cache.clear();
    return cache.emplace(std::string(textGbk), GbkToUtf32(textGbk)).first->second;
}

} // namespace

TextSize Font::MeasureGbk(std::string_view textGbk) const { return Measure(ConvertCached(textGbk)); }

// Only the layout face is consulted, not the strike face.
bool Font::HasGlyph(char32_t c) const {
    FontCore* core = CoreFor(size_, emWidth_);
    return core && core->mono && FT_Get_Char_Index(core->mono, c) != 0;
}

int32_t Font::AverageCharWidth() const {
    const int32_t w = Measure(U"x").cx;
    // Falls back to half the size, rounded up, when there is no font or no glyph.
    return w > 0 ? w : (size_ + 1) / 2;
}

namespace {

// One unit of wrapping: a double-byte character, a Latin word, a run of
// blanks or a line end.
struct WrapToken {
    enum Kind { Wide, Word, Blank, Newline } kind;
    std::string_view text;
};

// A GBK lead byte with any byte after it becomes a two-byte Wide token. A lead byte at the very
// end is read as part of a Word. '\r' is dropped. A Word stops before blanks, line ends or a
// two-byte character.
std::vector<WrapToken> Tokenise(std::string_view s) {
    std::vector<WrapToken> out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            out.push_back({WrapToken::Newline, s.substr(i, 1)});
            ++i;
        } else if (c == '\r') {
            ++i;
        } else if (IsGbkLead(c) && i + 1 < s.size()) {
            out.push_back({WrapToken::Wide, s.substr(i, 2)});
            i += 2;
        } else if (c == ' ' || c == '\t') {
            size_t j = i;
            while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
            out.push_back({WrapToken::Blank, s.substr(i, j - i)});
            i = j;
        } else {
            size_t j = i;
            while (j < s.size()) {
                const unsigned char d = static_cast<unsigned char>(s[j]);
                if (d == ' ' || d == '\t' || d == '\n' || d == '\r' || (IsGbkLead(d) && j + 1 < s.size())) break;
                ++j;
            }
            out.push_back({WrapToken::Word, s.substr(i, j - i)});
            i = j;
        }
    }
    return out;
}

} // namespace

std::vector<std::string> WrapTextGbk(const Font& font, std::string_view textGbk, int32_t maxWidth) {
    std::vector<std::string> lines;
    if (textGbk.empty()) return lines;
    std::string line;
    int32_t width = 0;
    // Trims trailing blanks and pushes even an empty line. For example, "a\n\nb" gives "a", "" and
    // "b".
    auto emit = [&] {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(line);
        line.clear();
        width = 0;
    };
    auto place = [&](std::string_view piece, int32_t w) {
        // Breaks only when the line already has something in it, so a single piece wider than
        // maxWidth still lands alone on its own line.
        if (!line.empty() && width + w > maxWidth) emit();
        line.append(piece);
        width += w;
    };
    for (const WrapToken& t : Tokenise(textGbk)) {
        switch (t.kind) {
        case WrapToken::Newline:
            emit();
            break;
        case WrapToken::Blank:
            // Blanks never start a wrapped line; at its end they are trimmed.
            if (!line.empty()) {
                line.append(t.text);
                width += font.MeasureGbk(t.text).cx;
            }
            break;
        case WrapToken::Wide:
            place(t.text, font.MeasureGbk(t.text).cx);
            break;
        case WrapToken::Word: {
            const int32_t w = font.MeasureGbk(t.text).cx;
            // A word that fits is placed whole, and place breaks before it if needed. A one-byte
            // word too wide even for an empty line is placed anyway, since it cannot be split.
            if (w <= maxWidth || (line.empty() && t.text.size() == 1)) {
                place(t.text, w);
                break;
            }
            // Too wide for any line: break between its characters.
            for (size_t k = 0; k < t.text.size(); ++k) place(t.text.substr(k, 1), font.MeasureGbk(t.text.substr(k, 1)).cx);
            break;
        }
        }
    }
    if (!line.empty()) emit();
    // Blanks alone still take a line, as an empty paragraph drawn as two
    // spaces does.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// Clips to both the text's measured extent and the surface. Bold draws each glyph twice, one pixel
// apart. It returns true even when everything is clipped away.
bool Font::Draw(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t x, int32_t y,
                std::u32string_view text, uint16_t colour) const {
    FontCore* core = CoreFor(size_, emWidth_);
    if (!core || !pixels) return false;
    const TextSize ext = Measure(text);
    // Everything stays inside the text's extent and the surface.
    const int32_t cx0 = x < 0 ? 0 : x;
    const int32_t cy0 = y < 0 ? 0 : y;
    const int32_t cx1 = (x + ext.cx < width ? x + ext.cx : width);   // exclusive
    const int32_t cy1 = (y + ext.cy < height ? y + ext.cy : height);  // exclusive
    if (cx0 >= cx1 || cy0 >= cy1) return true;
    // Each glyph's top row sits `top` rows above the baseline, which lies Ascent() rows below y.
    const int32_t baseline = y + Ascent();
    int32_t pen = x;
    for (char32_t c : text) {
        const Glyph& g = core->Get(c);
        if (g.advance <= 0) continue;
        for (int pass = 0; pass < (bold_ ? 2 : 1); ++pass) {
            const int32_t gx = pen + g.left + pass;
            const int32_t gy = baseline - g.top;
            for (int32_t row = 0; row < g.rows; ++row) {
                const int32_t py = gy + row;
                if (py < cy0 || py >= cy1) continue;
                uint8_t* line = pixels + static_cast<ptrdiff_t>(py) * pitch;
                const uint8_t* bits = g.bits.data() + static_cast<size_t>(row) * g.width;
                for (int32_t col = 0; col < g.width; ++col) {
                    const int32_t px = gx + col;
                    if (!bits[col] || px < cx0 || px >= cx1) continue;
                    // Pixels are two bytes wide, and memcpy writes the colour in host byte order
                    // without needing aligned rows.
                    std::memcpy(line + px * 2, &colour, 2);
                }
            }
        }
        pen += g.advance + (bold_ ? 1 : 0);
    }
    return true;
}

bool Font::DrawGbk(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t x, int32_t y,
                   std::string_view textGbk, uint16_t colour) const {
    return Draw(pixels, pitch, width, height, x, y, ConvertCached(textGbk), colour);
}

} // namespace plat
