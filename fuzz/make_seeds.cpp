// Writes the seed corpora of the fuzz targets: small valid files of each
// kind, made with the datagen writers. Usage: fuzz_make_seeds <corpus folder>
// (fuzz/corpus in the source tree); each target's seeds go to a sub-folder
// named after it. The output is deterministic, so re-running it leaves the
// committed corpora unchanged.
#include <cstdio>
#include <string>
#include <vector>

#include "datagen/bld_writer.h"
#include "datagen/bytes.h"
#include "datagen/demo_bld.h"
#include "datagen/demo_character.h"
#include "datagen/demo_world.h"
#include "datagen/define_writer.h"
#include "datagen/fixture_game.h"
#include "datagen/record_tables.h"
#include "datagen/image_encoder.h"
#include "datagen/ini_writer.h"
#include "datagen/item_tables.h"
#include "datagen/lib_writer.h"
#include "datagen/map_writer.h"
#include "datagen/method_point_writer.h"
#include "datagen/pack_writer.h"
#include "datagen/pli_writer.h"
#include "datagen/save_writer.h"
#include "datagen/packet_stream.h"
#include "datagen/trigger_writer.h"
#include "datagen/demo_settings.h"
#include "datagen/demo_talk.h"
#include "datagen/demo_ui.h"
#include "datagen/panel_table_writer.h"
#include "datagen/talk_writer.h"
#include "datagen/scn_writer.h"
#include "datagen/sound_table_writer.h"
#include "datagen/table_writer.h"
#include "datagen/texture_writer.h"
#include "datagen/timeline_writer.h"
#include "datagen/wave_writer.h"

namespace {

// The corpus folder given on the command line, set by main before any seed writer runs; every Put
// writes to g_root/<target>/<name>, so each target's seeds land in a sub-folder named after the
// target.
std::string g_root;
// Starts true and is ANDed with each write's result, so one failed write keeps it false even when
// later writes succeed; main turns it into the exit code.
bool g_ok = true;

// Writes one seed through datagen::WriteBytes and folds the result into g_ok. A failure does not
// stop the run, so every other seed is still written and the failure shows only in the exit code.
void Put(const std::string& target, const std::string& name, const std::string& bytes) {
    g_ok &= datagen::WriteBytes(g_root + "/" + target + "/" + name, bytes);
}
// Byte-vector form: the bytes are copied into a std::string and written by the string overload.
void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    Put(target, name, std::string(bytes.begin(), bytes.end()));
}

// A test picture whose colour index is k = (x/2 + y) % colours, so the pattern repeats in diagonal
// bands. Column 0 is forced to white, so each picture has at most colours + 1 distinct pixels,
// which keeps the 8-bit palette seeds small.
datagen::RgbaImage Picture(int w, int h, int colours) {
    return datagen::MakeImage(w, h, [&](int x, int y) {
        // Worked example: x = 3, y = 1, colours = 4 gives k = (1 + 1) % 4 = 2; at x = 0 the same k
        // is then covered by the white OR below.
        const uint32_t k = static_cast<uint32_t>((x / 2 + y) % colours);
        // Alpha is 0xFF for every pixel. The largest k used here is 4 (the five-colour picture): 4
        // * 0x3F1F07 + 0x102030 reaches bit 24, but that bit already lies in the 0xFF alpha byte,
        // so the OR leaves alpha unchanged.
        return 0xFF000000u | (k * 0x3F1F07u + 0x102030u) | ((x == 0) ? 0x00FFFFFFu : 0u);
    });
}

// INI seeds: the same seven keys written once with BuildIni's last argument false and once true
// (the plain and scrambled files), then a short file with an empty value and a file built with
// BuildIniText using "\n" line endings.
void IniSeeds() {
    // The values cover a decimal version, a negative number, 65535, a fraction, GBK bytes and a
    // value that itself holds '='.
    const datagen::KeyValues full = {{"Version", "8.1"}, {"num", "3"},    {"name", "\xC4\xE3\xBA\xC3"},  // GBK text
                                     {"x", "-120"},      {"y", "65535"},  {"speed", "1.25"},
                                     {"value", "a=b"}};
    Put("ini", "plain.ini", datagen::BuildIni(full, false));
    Put("ini", "scrambled.ini", datagen::BuildIni(full, true));
    // Only three keys, one of them with an empty value, so a reader meets keys that are absent as
    // well as keys that are empty.
    Put("ini", "partial.ini", datagen::BuildIni({{"num", "2"}, {"x", ""}, {"value", "12"}}, false));
    Put("ini", "lf.ini", datagen::BuildIniText({{"Version", "7"}, {"name", "demo"}}, "\n"));
}

// A keyed table with a header and rows at the edges: empty cells, '*' lists with a leading
// separator and a double separator, the key 65535, a row one cell short, and id 1 appearing twice
// (the "refill" row repeats it).
void TableSeeds() {
    const datagen::Table items = {
        {"id", "name", "list", "rate", "note"},
        {"0", "sword", "1*2*3", "0.5", "\xB5\xB6"},  // GBK text
        {"1", "", "*4", "", "x"},
        {"7", "shield", "10**12", "1e3", ""},
        {"65535", "bad key", "5", "-1", "y"},
        {"3", "dup", "", "2.0"},
        {"1", "refill", "9", "0.25", "z"},
    };
    Put("txt_table", "items.txt", datagen::BuildTable(items));
    // Two columns with a GBK cell in the last row.
    Put("txt_table", "text.txt", datagen::BuildTable({{"key", "text"}, {"0", "hello"}, {"1", "world"}, {"2", "\xC4\xE3"}}));
    // The header has eight columns while the rows have three cells and one cell, so most cells of
    // each row are missing.
    Put("txt_table", "wide.txt", datagen::BuildTable({{"a", "b", "c", "d", "e", "f", "g", "h"}, {"5", "1", "2"}, {"6"}}));
}

// Pack seeds: the same four entries packed plain and scrambled (BuildPack's bool). The entries are
// a table, an INI file under a backslash sub-path, binary bytes with an explicit length of seven
// and an empty entry. one.fol is a single scrambled entry holding raw tab-and-CRLF table text.
void PackSeeds() {
    const std::vector<datagen::PackItem> items = {
        {"Role.txt", datagen::BuildTable({{"id", "name"}, {"1", "a"}, {"2", "b"}})},
        {"sub\\Setting.ini", datagen::BuildIni({{"name", "x"}, {"num", "4"}}, false)},
        {"data.bin", std::string("\x01\x02\x03\x04\x05\x06\x07", 7)},
        {"empty", ""},
    };
    Put("pack", "plain.fol", datagen::BuildPack(items, false));
    Put("pack", "scrambled.fol", datagen::BuildPack(items, true));
    Put("pack", "one.fol", datagen::BuildPack({{"a.txt", "id\tv\r\n1\t2\r\n"}}, true));
}

// BMP seeds at 24, 32 and 8 bits, two of them with the top-down flag set, and TGA seeds plain and
// RLE at 24 and 32 bits; the last TGA also gets the id text "seed". The picture sizes differ, so
// row lengths are not all multiples of four.
void TextureSeeds() {
    Put("bmp", "rgb24.bmp", datagen::BmpBytes(Picture(5, 3, 4), 24));
    Put("bmp", "rgb32_topdown.bmp", datagen::BmpBytes(Picture(4, 4, 3), 32, true));
    Put("bmp", "pal8.bmp", datagen::BmpBytes(Picture(7, 2, 5), 8));
    Put("bmp", "pal8_topdown.bmp", datagen::BmpBytes(Picture(3, 5, 2), 8, true));
    Put("tga", "plain24.tga", datagen::TgaBytes(Picture(5, 3, 4), 24, false));
    Put("tga", "plain32_topdown.tga", datagen::TgaBytes(Picture(4, 2, 3), 32, false, true));
    Put("tga", "rle24.tga", datagen::TgaBytes(Picture(9, 3, 2), 24, true));
    Put("tga", "rle32_id.tga", datagen::TgaBytes(Picture(6, 4, 3), 32, true, true, "seed"));
}

// Wave seeds: a default spec with a 16-bit sine, an 8-bit stereo file at 11025 built from
// hand-made bytes, a 44100 file with extra chunks beside the usual ones, and one with format tag 2
// at four bits carrying extra format bytes.
void WaveSeeds() {
    datagen::WaveSpec mono;
    // 64 frames of a 440 sine at 22050 from the default WaveSpec, the same way sound_table.h makes
    // the sounds placed beside its table.
    Put("wave", "mono16.sy", datagen::WaveBytes(mono, datagen::Pcm16Bytes(datagen::SineWave(22050, 64, 440.0, 9000))));
    datagen::WaveSpec stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.rate = 11025;
    std::vector<uint8_t> b8;
    // A sawtooth of 80 bytes running from 128 up to 188 and repeating every 16 samples; for
    // example i = 17 gives 128 + 1 * 4 = 132. With two 8-bit channels this is 40 frames.
    for (int i = 0; i < 80; ++i) b8.push_back(static_cast<uint8_t>(128 + (i % 16) * 4));
    Put("wave", "stereo8.sy", datagen::WaveBytes(stereo8, b8));
    datagen::WaveSpec chunks;
    chunks.rate = 44100;
    // A LIST chunk with an odd five-byte payload and a four-byte fact chunk, so a reader has to
    // skip chunks it does not use.
    chunks.otherChunks = {{"LIST", {'I', 'N', 'F', 'O', 'x'}}, {"fact", {1, 0, 0, 0}}};
    Put("wave", "chunks.sy", datagen::WaveBytes(chunks, datagen::Pcm16Bytes(datagen::SineWave(44100, 33, 880.0, 20000))));
    datagen::WaveSpec adpcm;
    // The data is 32 bytes of 0x11 and the two extra bytes are appended to the format block as
    // given.
    adpcm.formatTag = 2;
    adpcm.bits = 4;
    adpcm.extra = {0xF4, 0x01};
    Put("wave", "nonpcm.sy", datagen::WaveBytes(adpcm, std::vector<uint8_t>(32, 0x11)));
}

// Sound tables are written with datagen::WriteSoundTable rather than Put, so the path under the
// sound_table folder is built by hand; the result still goes into g_ok. The rows name the sounds
// click, step and hit that sound_table.h places beside the table, plus "nosuch", which is not
// placed, and a row with an empty sound list.
void SoundTableSeeds() {
    const std::string tmp = g_root + "/sound_table/";
    // "hit" lists two sounds and a '*'-separated number list in the last field; "step" names the
    // same sound three times.
    g_ok &= datagen::WriteSoundTable(tmp + "demo.sy", {{"click", 1, "click", 0, ""},
                                                        {"step", 12, "step*step*step", 1, ""},
                                                        {"hit", 20, "hit*click", 2, "100*101"},
                                                        {"missing", 5, "nosuch", 0, ""},
                                                        {"empty", 6, "", 1, ""}});
    // A row with id 0, a list with a double '*', and two rows sharing the number 7 in the last
    // field.
    g_ok &= datagen::WriteSoundTable(tmp + "models.sy", {{"a", 0, "hit", 2, "7"},
                                                          {"b", 3, "step**click", 2, "7*8"},
                                                          {"c", 2, "click", 1, ""}});
}

// A define header with a negative value, 2147483647 and leading lines (a comment and an include
// guard), then a hand-written header with tab separators, an indented define, a trailing extra
// token, an #undef with a value and a define with no value.
void DefineSeeds() {
    Put("define_table", "sprrole.h",
        datagen::BuildDefineHeader({{"ROLE_BEGIN", 0}, {"ROLE_MAN", 1}, {"ROLE_WOMAN", 2}, {"ROLE_NPC", -7},
                                    {"ROLE_BIG", 2147483647}, {"ROLE_END", 5}},
                                   {"// roles", "#ifndef SPRROLE_H", "#define SPRROLE_H"}));
    Put("define_table", "tabs.h", "#define\tA\t1\r\n  #define B 2 extra\r\n#undef C 3\r\n#define D\r\n#define E 4\r\n");
}

// A w×h frame with pixels stored row by row. A pixel where (x + y) % 3 == 0 gets kKey565; for
// example (1, 2) gives 3 % 3 = 0. The other pixels get Rgb16(40x, 30y, 200).
datagen::ImageFrame MakeFrame(int32_t w, int32_t h, bool rle, bool alpha, bool compressAlpha) {
    datagen::ImageFrame f;
    f.width = w;
    f.height = h;
    f.rle = rle;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            f.pixels.push_back((x + y) % 3 == 0 ? datagen::kKey565 : datagen::Rgb16(40 * x, 30 * y, 200));
    if (alpha) {
        // One alpha byte per pixel, (i * 37) % 256; for example i = 7 gives 259 % 256 = 3.
        // compressAlpha is set only here, so a frame without alpha never asks for it.
        for (int32_t i = 0; i < w * h; ++i) f.alpha.push_back(static_cast<uint8_t>((i * 37) % 256));
        f.compressAlpha = compressAlpha;
    }
    return f;
}

void LibSeeds() {
    // Four frame kinds: raw, RLE, raw with alpha, and RLE with compressed alpha; the sizes differ
    // so no two frames share a layout.
    const std::string raw = datagen::EncodeFrame(MakeFrame(5, 4, false, false, false));
    const std::string rle = datagen::EncodeFrame(MakeFrame(6, 3, true, false, false));
    const std::string alpha = datagen::EncodeFrame(MakeFrame(4, 4, false, true, false));
    const std::string alphaRle = datagen::EncodeFrame(MakeFrame(7, 5, true, true, true));
    // An RLE frame with alterSize and its divisor and offset fields set, encoded like the others.
    datagen::ImageFrame altered = MakeFrame(9, 6, true, false, false);
    altered.alterSize = true;
    altered.widthDiv = 2;
    altered.heightDiv = 1;
    altered.widthAdd = 3;
    altered.heightAdd = 1;
    const std::string alteredFrame = datagen::EncodeFrame(altered);
    // A frame table holding the raw, RLE and alpha-RLE frames as its frames 0–2.
    const std::string table = datagen::BuildFrameTable({raw, rle, alphaRle});
    datagen::AnimSeqSpec walk;
    walk.attribute = 1;
    // Pictures in "tables.lib": entry 2 a bare frame, entry 0 a frame table.
    walk.frames = {{false, 2, 2, 1, 2, 0, 0}, {false, 3, 0u | 1u << 24, -1, 0, 2, 3}, {true, 1, 0, 0, 0, 0, 0}};
    datagen::AnimSeqSpec idle;
    // Frame 3 of entry 0, whose table holds only frames 0–2.
    idle.frames = {{false, 5, 0u | 3u << 24, 0, 0, 1, 1}};
    const std::string anim = datagen::BuildAnimTable({walk, idle});
    // frames.lib holds only bare frames; mixed.lib puts the animation and the table at other
    // indexes and has an empty entry at index 3.
    Put("res_lib", "frames.lib", datagen::BuildLib({raw, rle, alpha, alphaRle, alteredFrame}));
    Put("res_lib", "tables.lib", datagen::BuildLib({table, anim, raw}));
    Put("res_lib", "mixed.lib", datagen::BuildLib({raw, anim, table, "", rle}));
}

// The input is entry 0 of library 0; the harness (fuzz/harness/anim_table.h)
// puts a bare frame at entry 1 and a table of three frames at entry 2 of
// library 0, and in library 1 bare frames at entries 0-2 (raw, RLE, RLE with
// alpha), a table of two frames at entry 3 and a large raw frame at entry 4.
void AnimTableSeeds() {
    // Builds a frame spec with the leading flag false and the offsets defaulting to zero, in
    // AnimFrameSpec's field order.
    const auto frame = [](uint32_t resId, uint32_t delay, int32_t x = 0, int32_t y = 0, int32_t hx = 0, int32_t hy = 0) {
        return datagen::AnimFrameSpec{false, delay, resId, x, y, hx, hy};
    };
    // Packs a picture reference: the entry masked to 20 bits, the library at bit 20 and the frame
    // at bit 24. For example id(1, 3, 2) = 3 | 1 << 20 | 2 << 24 = 0x02100003.
    const auto id = [](uint32_t lib, uint32_t entry, uint32_t f) { return (entry & 0xFFFFF) | lib << 20 | f << 24; };
    datagen::AnimSeqSpec walk;
    walk.attribute = 1;
    // Frames drawn from library 0 entries 1 and 2 at frames 1 and 3, with negative and nonzero
    // offsets, then a spec with the flag true.
    walk.frames = {frame(id(0, 1, 0), 2, 1, 2), frame(id(0, 2, 1), 1, -1, 0, 2, 3), frame(id(0, 2, 3), 3, 4, 4),
                   {true, 2, 0, 0, 0, 0, 0}};
    datagen::AnimSeqSpec idle;
    idle.frames = {frame(id(1, 0, 0), 3)};
    Put("anim_table", "walk.anim", datagen::BuildAnimTable({walk, idle}));

    datagen::AnimSeqSpec kinds;
    kinds.attribute = 2;
    // Library 1 entries 0–4 in turn, including frames 1 and 2 of the table at entry 3 and the
    // large frame at entry 4 placed at (-30, -30).
    kinds.frames = {frame(id(1, 0, 0), 1), frame(id(1, 1, 0), 2, 3, 1), frame(id(1, 2, 0), 1, 0, 0, 4, 4),
                    frame(id(1, 3, 1), 1, 2, 2), frame(id(1, 3, 2), 2), frame(id(1, 4, 0), 1, -30, -30)};
    // A sequence with no frames and the default attribute.
    datagen::AnimSeqSpec none;
    datagen::AnimSeqSpec one;
    // The largest 16-bit attribute, and a single frame with delay 0.
    one.attribute = 0xFFFF;
    one.frames = {frame(id(0, 2, 2), 0, -2, -3, 1, 1)};
    Put("anim_table", "libraries.anim", datagen::BuildAnimTable({kinds, none, one}));

    // Pictures that are not there: a library not in the list, an entry past
    // the library's end, a frame past a table's end, a frame table taken as
    // a bare frame and the animation itself taken as a picture. They draw
    // nothing; the table is still valid.
    datagen::AnimSeqSpec missing;
    // The last spec, id(0, 1, 0), is the ordinary bare frame at entry 1, so the sequence mixes
    // valid and missing pictures.
    missing.frames = {frame(id(5, 0, 0), 1), frame(id(0, 999, 0), 1), frame(id(0, 2, 9), 2), frame(id(0, 2, 0), 1),
                      frame(id(0, 0, 0), 1), frame(id(0, 1, 0), 1)};
    // The walk sequence follows the missing one, so the table has two sequences.
    Put("anim_table", "missing.anim", datagen::BuildAnimTable({missing, walk}));
    // A table with no sequences at all.
    Put("anim_table", "empty.anim", datagen::BuildAnimTable({}));
}

// The harness's role "R1" has the main parts A, B, C, D, E (in that order)
// and the overlay AS.
void PliSeeds() {
    // Full role spec: five parts, and actions whose frames each list the part indexes 0–4 in some
    // order; the second action has a single frame.
    datagen::PliSpec full;
    full.roleName = "R1";
    full.mainPart = "A";
    full.partNames = {"A", "B", "C", "D", "E"};
    full.actions = {{{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 1, 4, 3}},
                    {{1, 0, 2, 3, 4}},
                    {{0, 2, 1, 3, 4}, {3, 4, 0, 1, 2}},
                    {{4, 0, 3, 1, 2}, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 0}}};
    // The same spec written in the current layout and in the older one.
    Put("pli", "current.pli", datagen::BuildPli(full));
    Put("pli", "older.pli", datagen::BuildOlderPli(full));

    // Fewer parts than the sprite, names in other case, an index past the
    // parts and an action without frames.
    datagen::PliSpec subset;
    subset.roleName = "r1";
    subset.mainPart = "c";
    subset.partNames = {"c", "A", "b"};
    // Frame {2, 7, 0} names part 7 while only three parts exist, and the middle action has no
    // frames.
    subset.actions = {{{0, 1, 2}, {2, 7, 0}}, {}, {{1, 2, 0}}};
    Put("pli", "subset.pli", datagen::BuildPli(subset));

    // No role name set, the main part B, a frame naming part 0 five times and a frame with index 9
    // among five parts.
    datagen::PliSpec older;
    older.mainPart = "B";
    older.partNames = {"B", "A", "E", "D", "C"};
    older.actions = {{{1, 0, 4, 3, 2}}, {{0, 0, 0, 0, 0}, {4, 4, 1, 1, 9}}};
    Put("pli", "older_main_b.pli", datagen::BuildOlderPli(older));
}

// Maps name the harness's tile library "maptile.lib" (the demo tiles).
void MapSeeds() {
    // The demo map from its ASCII art, then one map using every art character shown with single
    // cells edited to edge values.
    Put("map", "demo.map", datagen::BuildMap(datagen::BuildMapFromAscii(datagen::DemoMapArt())));
    datagen::MapSpec all = datagen::BuildMapFromAscii({"..,,~~##", ".2345678", "abcABC..", "~~~.....", "#...,,,,"});
    all.cells[9].tile1 = datagen::kTileRoad;
    all.cells[10].tile0 = 7;  // past the tile count: no tile
    all.cells[11].tile0 = 65535;
    all.cells[12].special = 2;
    // An arbitrary word value in one cell, left as given.
    all.cells[13].word = 0xBEEF;
    Put("map", "kinds.map", datagen::BuildMap(all));
    datagen::MapSpec narrow = datagen::BuildMapFromAscii({"..", "..", ".."});
    narrow.ids = {3, 2, 1, 0, 0, 9};  // entry 9 is not in the library
    narrow.cells[0].tile0 = 5;
    Put("map", "narrow.map", datagen::BuildMap(narrow));
    // A map built from no rows.
    Put("map", "empty.map", datagen::BuildMap(datagen::BuildMapFromAscii({})));
}

// A 3×2 part; its mask has six bytes, one per grid cell (gridW * gridH). topCount is 1 only when
// there are more than two sub-entries.
datagen::BldPartSpec SeedPart(uint16_t id, uint16_t kind, int32_t subs) {
    datagen::BldPartSpec p;
    p.name = "seed";
    p.partKind = kind;
    p.partId = id;
    p.gridW = 3;
    p.gridH = 2;
    p.middleStart = 1;
    p.topCount = subs > 2 ? 1 : 0;
    p.labelEnable = 1;
    p.anchorX = 1, p.anchorY = 1;
    p.lineDx = 0, p.lineDy = 1;
    p.rectX = -40, p.rectY = -60, p.rectW = 80, p.rectH = 70;
    // lightKind cycles with the id; id 3 gives 3, id 5 would give 0.
    p.lightKind = static_cast<uint8_t>(id % 5);
    p.mask = {128 | 8 | 1, 128 | 1, 0, 128, 128 | 2, 128 | 1};
    // Every sub-entry is named "f" and only the last is flagged 1; offsets fall by index, so i = 2
    // gives (-18, -38).
    for (int32_t i = 0; i < subs; ++i)
        p.subs.push_back({"f", static_cast<uint8_t>(i == subs - 1), static_cast<uint32_t>(i), -20 + i, -30 - 4 * i});
    return p;
}

// Model files with plain, mechanism and portal parts (ids 0-4), records of
// other kinds and an id taken twice.
void BldModelSeeds() {
    datagen::BldModelSpec m;
    // Records of kind 3 carry parts with part kinds 11, 128, 130, 150 and 11; a kind 5 record
    // carries an empty part; part id 2 appears twice.
    m.records = {{3, SeedPart(1, 11, 3)}, {3, SeedPart(2, 128, 3)}, {5, {}}, {3, SeedPart(0, 130, 2)},
                 {3, SeedPart(3, 150, 1)}, {3, SeedPart(2, 11, 1)}};
    Put("bld_model", "town.mdl", datagen::BuildBldModel(m));
    datagen::BldModelSpec empty;
    empty.records = {{1, {}}, {2, {}}};
    // A model file whose records (kinds 1 and 2) carry no parts.
    Put("bld_model", "no_parts.mdl", datagen::BuildBldModel(empty));
    datagen::BldModelSpec one;
    // A 5×4 part, so the mask is reassigned to 20 bytes to match the grid, with cell 7 set
    // differently from the rest.
    datagen::BldPartSpec wide = SeedPart(4, 12, 2);
    wide.gridW = 5;
    wide.gridH = 4;
    wide.mask.assign(20, 128 | 1);
    wide.mask[7] = 128 | 2;
    wide.lineDx = 2, wide.lineDy = 0;
    one.records = {{3, wide}};
    Put("bld_model", "wide.mdl", datagen::BuildBldModel(one));
}

// Init files against the harness's fixed model (the demo's parts).
void BldInitSeeds() {
    // The demo init file against fuzz.mdl at 6×6.
    Put("bld_init", "demo.int", datagen::BuildBldInit(datagen::BuildDemoBldInit("fuzz.mdl", 6, 6)));
    datagen::BldInitSpec s;
    // The model name in upper case while the other seeds use "fuzz.mdl", so a case-sensitive name
    // match would fail.
    s.modelFile = "FUZZ.MDL";
    // Door, chest, an unlisted part 9 of kind 2, part 77, and a portal with 0xFFFFFFFF. The
    // chest's text is built with an explicit length of 6 so its embedded zero bytes stay in it.
    s.records = {{4, datagen::kDemoDoorPart, 3, 3, 7, "", -1, "SetFlag 1 1"},
                 {3, datagen::kDemoChestPart, 8, 4, 0, std::string("\x07\x00%12\0", 6), -1, ""},
                 {2, 9, 0, 0, 0, "passed over", -1, ""},
                 {3, 77, 5, 5, 0, "", -1, ""},
                 {3, datagen::kDemoPortalPart, 11, 11, 0, "", 0xFFFFFFFF, ""}};
    Put("bld_init", "mixed.int", datagen::BuildBldInit(s));
}

// Scene descriptors: the demo's two, one with namesakes in mixed case and
// a minimap, one scrambled.
void ScnDescSeeds() {
    // The start descriptor is written plain and the field descriptor scrambled.
    Put("scn_desc", "start.scn", datagen::BuildIni(datagen::BuildScnDesc(datagen::DemoStartDesc()), false));
    Put("scn_desc", "field.scn", datagen::BuildIni(datagen::BuildScnDesc(datagen::DemoFieldDesc()), true));
    datagen::ScnDescSpec s = datagen::DemoStartDesc();
    // Portal names that differ only in letter case ("Gate", "gate", "GATE") and one more named
    // "DEAD".
    s.portals = {{"Gate", 1, 2, 3}, {"gate", 4, 5, 6}, {"DEAD", 7, 8, 0}, {"GATE", 9, 9, 1}};
    s.radarId = 4;
    Put("scn_desc", "namesakes.scn", datagen::BuildIni(datagen::BuildScnDesc(s), false));
}

// Object lists: the demo's, and one record of every logic kind in each group.
void ObjListSeeds() {
    Put("obj_list", "start.obj", datagen::BuildIni(datagen::BuildScnObjList(datagen::DemoStartObjects()), false));
    datagen::ScnObjListSpec s;
    s.bldMdl = "fuzz.mdl";
    // One record per logic kind 0–4. The type is 12 for kinds 0 and 1, then 12 + kind for 2 and 3,
    // and 16 for kind 4; for example kind 2 gives 14.
    for (int kind = 0; kind <= 4; ++kind) {
        datagen::ScnObjRecord r;
        r.type = kind == 0 ? 12 : kind == 4 ? 16 : 12 + kind;
        r.logic = kind;
        r.modelId = 1;
        r.x = 2 + kind;
        r.y = 3;
        r.eventId = "E" + std::to_string(kind);
        r.init[0] = 5, r.init[1] = 6, r.dir = 3;
        r.rect[0] = 1, r.rect[1] = 1, r.rect[2] = 4, r.rect[3] = 4;
        r.path = {{1, 1}, {5, 5}};
        r.asd[0] = 1, r.asd[1] = 2, r.asd[2] = 3;
        // The record is pushed as a character first and then modified, so the beastie copy differs
        // only in its model id.
        s.cha.push_back(r);
        // Beastie model 1500 for kind 2 and 20001 for the others.
        r.modelId = kind == 2 ? 1500 : 20001;
        s.bea.push_back(r);
    }
    datagen::ScnObjRecord prop;
    prop.modelId = 1;
    prop.x = 4;
    prop.y = 4;
    prop.eventId = "Stick";
    // Two props at the same cell whose event ids differ only in case ("Stick" and "stick"), with
    // models 1 and 2.
    s.prop = {prop, prop};
    s.prop[1].modelId = 2;
    s.prop[1].eventId = "stick";
    Put("obj_list", "kinds.obj", datagen::BuildIni(datagen::BuildScnObjList(s), true));
}

} // namespace

// Builds a timeline event from its kind, two integers, a has-position flag and a text; the callers
// set timeMs or tick themselves.
plat::TimelineEvent Event(plat::TimelineEvent::Kind kind, int a = 0, int b = 0, bool pos = false,
                          std::string text = {}) {
    plat::TimelineEvent e;
    e.kind = kind;
    e.a = a;
    e.b = b;
    e.hasPos = pos;
    e.text = std::move(text);
    return e;
}

void TimelineSeeds() {
    using K = plat::TimelineEvent::Kind;
    // A timed script: a 2 ms step, a 9000 ms limit and seed 7.
    plat::Timeline script;
    script.stepMs = 2;
    script.limitMs = 9000;
    script.hasSeed = true;
    script.seed = 7;
    // Mouse, key, text, activate, command, frame, jump and close events, including a press at a
    // negative x and a text with a backslash and a '#'.
    const plat::TimelineEvent timed[] = {
        Event(K::Move, 320, 240, true), Event(K::LDown), Event(K::LUp, 330, 250, true), Event(K::RDown, -4, 481, true),
        Event(K::RUp), Event(K::KeyDown, 0x10), Event(K::Key, 'A'), Event(K::KeyUp, 0x10),
        Event(K::Text, 0, 0, false, " a#\\\xE4\xB8\xAD "), Event(K::Activate, 0), Event(K::Activate, 1),
        Event(K::Command, 40001), Event(K::Frame, 0, 0, false, "shots/f.png"), Event(K::Jump, 5000),
        Event(K::Close)};
    // Events are spaced 35 ms apart from 100 ms; the fifteenth and last, Close, lands at 100 + 14
    // * 35 = 590.
    uint32_t t = 100;
    // The loop takes each event by value, so the const array is left untouched while each copy
    // gets its time.
    for (plat::TimelineEvent e : timed) {
        e.timeMs = t;
        t += 35;
        script.events.push_back(e);
    }
    Put("timeline", "script.txt", datagen::BuildTimeline(script));
    // A record: seed, screen and tick lines with offsets.
    plat::Timeline record;
    record.hasSeed = true;
    record.seed = 1733875200;
    record.screenWidth = 1920;
    record.screenHeight = 1080;
    const plat::TimelineEvent ticked[] = {Event(K::Activate, 1), Event(K::Move, 100, 100, true),
                                          Event(K::LDown, 100, 100, true), Event(K::LUp, 100, 100, true),
                                          Event(K::KeyDown, 0x1B), Event(K::KeyUp, 0x1B), Event(K::Close)};
    // Tick events every third tick, from 0 to 18 over the seven events.
    uint32_t tick = 0;
    for (plat::TimelineEvent e : ticked) {
        e.tick = tick;
        // Only odd ticks (3, 9 and 15) get a 12 ms offset; the even ones keep 0.
        e.tickOffsetMs = tick % 2 ? 12 : 0;
        tick += 3;
        record.tickEvents.push_back(e);
    }
    Put("timeline", "record.txt", datagen::BuildTimeline(record));
    // A hand-written timeline with a comment line, a trailing comment, a doubled space, a "2+5"
    // tick and an escaped text, written as raw bytes.
    Put("timeline", "hand.txt",
        "# written by hand\r\nstep 3\r\nat 10 stroke 20 1,1 5,5 9,9\r\nat 10 key esc  # escape\r\n"
        "tick 2+5 text \\x20x\r\nat 90 close\r\n");
}

namespace {

// Several files in one input: the parts between form-feed bytes.
std::string JoinFiles(const std::vector<std::string>& parts) {
    // Joins parts with a form feed between them and none at the end, the layout SplitInputFiles
    // reads back; for example {"a", "b", ""} gives "a\fb\f".
    std::string out;
    // The const char* is added to a std::string, so the sum is a std::string.
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\f" : "") + parts[i];
    return out;
}

// Skill tables: the fixture's three files, and rows at the edges (an empty
// effect count, ids outside the map, a long GBK name, a release record).
void SkillTableSeeds() {
    // The fixture's skill, child-skill and skill-group tables joined in that order.
    const datagen::FixtureGame g = datagen::DefaultFixtureGame();
    Put("skill_tables", "fixture.txt",
        JoinFiles({datagen::BuildTable(datagen::RowsOf(g.skills)), datagen::BuildTable(datagen::RowsOf(g.skillChildren)),
                   datagen::BuildTable(datagen::RowsOf(g.skillGroups))}));
    std::string longName;
    // Twenty pairs of bytes, so the name is 40 bytes long.
    for (int i = 0; i < 20; ++i) longName += "\xBC\xBC";  // GBK characters
    // Ids 5 (twice), 2999, 3000 and a row with no id, with an empty effect count, an empty effect
    // list, '*' lists with trailing separators and empty scale fields.
    const std::vector<datagen::SkillRow> skills = {
        datagen::SkillRow().ClassWord(4).Name(longName).Id(5).Range(20).EffectCount("").Set(38, 4),
        datagen::SkillRow().ClassWord(7).Name("%3").Id(2999).Range(130).Effects({{4, -1, 3, 1, 2, 3}, {1, 1, 5, 0, 0, 0}}),
        datagen::SkillRow().Name("Out").Id(3000).Effects({}),
        datagen::SkillRow().Name("Empty id"),
        datagen::SkillRow().Name("Twice").Id(5).LevelPercent("10**").MagicValue2Push("3*").Scales("1.5", "", "0.25"),
    };
    // A child row with an out-of-byte value of 300 in its byte list, and one that gives an effect
    // count of 3 with no effects.
    const std::vector<datagen::SkillChildRow> children = {
        datagen::SkillChildRow().Name("Fly").Kind(201).Id(1999).Bytes({1, 300, 2, 3}).Effects({{2, -1, 1, 0, 0, 0}}),
        datagen::SkillChildRow().Name("Out").Kind(300).Id(2000).EffectsCountOnly(3),
    };
    // An empty value list, a list naming 5 twice and 2999, and a row set by column.
    const std::vector<datagen::SkillGopRow> groups = {
        datagen::SkillGopRow().Name("None").Id(0).Values({}),
        datagen::SkillGopRow().Name("Three").Id(12).Values({5, 2999, 5}),
        datagen::SkillGopRow().Name("Short").Id(13).Set(6, 40).Set(7, 1),
    };
    Put("skill_tables", "edges.txt",
        JoinFiles({datagen::BuildTable(datagen::RowsOf(skills)), datagen::BuildTable(datagen::RowsOf(children)),
                   datagen::BuildTable(datagen::RowsOf(groups))}));
}

// Model tables: the fixture's files (Role.txt, Role.rmd, BeastieMdl.txt,
// PropMdl.txt, RoleEffectMdl.txt, an equipment-text file).
void ModelTableSeeds() {
    // The six model files in the order the harness splits them.
    const datagen::FixtureGame g = datagen::DefaultFixtureGame();
    const std::vector<std::string> equipHeader = {"Id", "Key", "Upper", "Lower", "Text"};
    std::vector<datagen::EquipStrRow> equip = {datagen::EquipStrRow().Id(1).Key("0").Upper(10).Lower(0).Text("R1"),
                                               datagen::EquipStrRow().Id(2).Key("0*1").Upper(20).Lower(5).Text("R2"),
                                               datagen::EquipStrRow().Id(3).Key("2").Upper(5).Lower(0).Text("R3")};
    std::vector<datagen::RoleEffectRow> effects = g.roleEffects;
    effects.push_back(datagen::RoleEffectRow().Name("Poison").Id(3).Anim(7));
    // Every keyed table but the skill lists is padded with PadKeyedTable; the equipment text uses
    // a different key column and header from the others.
    const std::vector<std::string> parts = {
        datagen::BuildTable(datagen::PadKeyedTable({"Name", "Id"}, datagen::RowsOf(g.roles), 1, 0)),
        datagen::BuildTable(datagen::RowsOf(g.roleSkillLists)),
        datagen::BuildTable(datagen::PadKeyedTable({"Name", "Id"}, datagen::RowsOf(g.beasties), 1, 0)),
        datagen::BuildTable(datagen::PadKeyedTable({"Name", "Id"}, datagen::RowsOf(g.props), 1, 0)),
        datagen::BuildTable(datagen::PadKeyedTable({"State", "Id"}, datagen::RowsOf(effects), 1, 0)),
        datagen::BuildTable(datagen::PadKeyedTable(equipHeader, datagen::RowsOf(equip), 0, 4)),
    };
    Put("model_tables", "fixture.txt", JoinFiles(parts));
    // A copy of the fixture parts with only the skill lists replaced.
    std::vector<std::string> second = parts;
    // Rows with no header, the value 65535 and an empty first cell.
    second[1] = datagen::BuildTable({{"2", "65535", "1"}, {"3", "2", "1"}, {"", "1", "1"}});
    // "pad" follows the last part with no form feed, so it becomes trailing bytes of the
    // equipment-text file.
    Put("model_tables", "lists.txt", JoinFiles(second) + "pad");
}

// Role records: the record tables, then a record written by the datagen
// writer (after the fourth form feed, unsplit).
void RoleRecordSeeds() {
    // The default flag names plus "gate", which the revive column below names.
    std::vector<std::string> flags = datagen::DefaultFlagNames();
    flags.push_back("gate");
    std::vector<datagen::PlayerSkillSpec> skills = datagen::DefaultPlayerSkills();
    // A passive skill with a negative passive field and a fractional value, appended to the
    // default skills.
    datagen::PlayerSkillSpec passive;
    passive.name = "Calm";
    passive.id = 3;
    passive.baseId = 3;
    passive.treeSlot = 17;
    passive.passiveIndex = 4;
    passive.passiveValue = 1.5f;
    passive.passive = -1;
    skills.push_back(passive);
    // Four tables joined by form feeds: flags, class rows, player skills and acts; act 2 revives
    // at "gate*Town".
    const std::string tables = JoinFiles({datagen::BuildTable(datagen::BuildFlagTable(flags)),
                                          datagen::BuildTable(datagen::PlayerInitTable(datagen::DefaultClassRows())),
                                          datagen::BuildTable(datagen::PlayerSkillTable(skills)),
                                          datagen::BuildTable({{"Name", "Id", "Revive"},
                                                               {"Act1", "1", "Start"},
                                                               {"Act2", "2", "gate*Town"}})});
    datagen::RoleRecordSpec empty;
    // The record is appended after one more form feed, so it is the fifth part.
    Put("role_record", "empty.rec", tables + "\f" + datagen::BuildRoleRecord(empty));

    datagen::RoleRecordSpec full;
    full.name = "Hero";
    full.picture = "Default";
    full.sprite = "R1";
    full.level = 12;
    full.exp = 9000;
    full.nextExp = 12000;
    full.money = 777;
    full.ap = 20.0f;
    full.dp = 9.0f;
    full.maxHP = 180.0f;
    full.classId = 30;
    full.act = 2;
    full.skills = {1, 3};
    // One flag per name with ids 1 upward and a first field cycling 0, 1, 2.
    for (size_t i = 0; i < flags.size(); ++i)
        full.flags.push_back({static_cast<int32_t>(i % 3), static_cast<int32_t>(i) + 1, flags[i]});
    // A flag whose name is in no table.
    full.flags.push_back({1, 99, "vanished"});
    // Items 1–12 with pool id * 3; item 4 counts 9 and item 6 carries attribute text.
    for (int id = 1; id <= 12; ++id) {
        datagen::RecordItemSpec it;
        it.propId = id;
        it.count = id == 4 ? 9 : 1;
        it.pool = id * 3;
        it.level = 1;
        it.price = 100;
        it.text = id == 6 ? "ATB AP 7*ATB DP 2" : "";
        full.items.push_back(it);
    }
    // Each slot value equals the pool of one item above (id * 3); for example 33 is item 11's and
    // 36 is item 12's.
    full.slots[0] = 3;
    full.slots[50] = 6;
    full.slots[56] = 12;
    full.slots[69] = 18;
    full.slots[70] = 21;
    full.slots[81] = 33;
    full.slots[90] = 36;
    full.cursor = 9;
    Put("role_record", "full.rec", tables + "\f" + datagen::BuildRoleRecord(full));
}

// Item tables: the item fixture's four files, and rows at the edges
// (huge counts and amounts, wide id ranges, stocks past fifty, recipes
// whose percents never reach the draw, clauses without numbers).
void ItemTableSeeds() {
    // The item fixture's four tables joined in the order the item harness splits them.
    const datagen::ItemFixture f = datagen::DefaultItemFixture();
    Put("item_tables", "fixture.txt",
        JoinFiles({datagen::BuildTable(datagen::PropMdlTable(f.props)), datagen::BuildTable(datagen::PropGemFuncTable(f.gemFuncs)),
                   datagen::BuildTable(datagen::RandPropTable(f.randProps)),
                   datagen::BuildTable(datagen::PropUpgradeTable(f.upgrades))}));
    std::vector<datagen::PropMdlRow> props = f.props;
    // The largest 32-bit price, attribute clauses cut short or with a huge number, and an
    // attribute count list that includes 2147483647.
    props.push_back(datagen::PropMdlRow().Name("Odd").Id(35).Kind(31).Grade(1).Price(2147483647)
                        .Attributes("ATB AP|ATB*|*ATB DP 9 -9*ATB HP 99999999999 5%*ATB").AttributeCount("1*2147483647"));
    // A row with a level of 2147483647.
    props.push_back(datagen::PropMdlRow().Name("NoText").Id(36).Kind(30).Grade(1).Level(2147483647));
    props.push_back(datagen::PropMdlRow().Name("Twelve").Id(13).Kind(10).Grade(2).UpgradeKey("T5"));
    // Two gem rows with the same id 36, one with ranges that hold a stray '|' and both 32-bit
    // extremes, the other empty.
    const std::vector<datagen::PropGemFuncRow> gems = {
        datagen::PropGemFuncRow().Name("NoText").Id(36).Range(0, "|-5", "").Range(12, "2147483647", "-2147483648"),
        datagen::PropGemFuncRow().Name("Empty").Id(36)};
    // Item counts and money near the 32-bit limit, weights negative or empty, stock lists with a
    // large value, and a row with nothing set.
    const std::vector<datagen::RandPropRow> rows = {
        datagen::RandPropRow().Name("Flood").Id(1).Items(100, 2000000000, 2100000000).Money(100, 2147483000, 2147483647)
            .GradeWeights({"2147483647", "-5"}).Grade10Weight(2147483647),
        datagen::RandPropRow().Name("Wide").Id(2).GradeWeights({"", "", "1"}).FixedStock("10*20*30*999", 2000000000)
            .RandomStock("0*2000000000*5", 100000),
        datagen::RandPropRow().Name("Bare").Id(3)};
    // Recipes with empty clauses, a negative result, lone '*' clauses and an empty recipe.
    const std::vector<datagen::PropUpgradeRow> recipes = {
        datagen::PropUpgradeRow().Parts("T**|T5||*O").Result("J2*0*J1*-5").Lost("T*"),
        datagen::PropUpgradeRow().Parts("").Result(""),
        datagen::PropUpgradeRow().Parts("J1").Result("*50").Lost("*")};
    Put("item_tables", "edges.txt",
        JoinFiles({datagen::BuildTable(datagen::PropMdlTable(props)), datagen::BuildTable(datagen::PropGemFuncTable(gems)),
                   datagen::BuildTable(datagen::RandPropTable(rows)), datagen::BuildTable(datagen::PropUpgradeTable(recipes))}));
}
} // namespace

// The journal's tables (TriggerQuest, RoleQuest, PropMdl): the demo's, and
// one with the edges (a quest without a stage, stages 0 and above 100, a
// flag named in several letter cases, a role listed always, rows cut
// short, sparse keys, an item without a flag and one with a one-letter one).
void JournalSeeds() {
    // Three header columns while the Token row has 17 cells: index 15 is its flag name and index
    // 16 its text.
    const std::string props = datagen::BuildTable(
        {{"Name", "Id", "Kind"}, {"Coins", "0", "0"},
         {"Token", "40", "40", "2", "", "3", "0", "", "", "", "", "", "", "", "", "i_token", datagen::DemoTokenText()}});
    Put("journal", "demo.txt",
        JoinFiles({datagen::BuildTable(datagen::DemoTriggerQuestTable()), datagen::BuildTable(datagen::DemoRoleQuestTable()),
                   props}));
    // The demo quest table plus rows for each edge in the comment above, ending with a row of five
    // empty cells.
    datagen::Table quests = datagen::DemoTriggerQuestTable();
    quests.push_back({"Always", "7"});
    quests.push_back({"Zero", "900", "GREET1", "0", "2"});
    quests.push_back({"Far", "8", "greet1", "150", "1", "", "", "", "", "", "", "", "", "", "", "", "a//b//"});
    quests.push_back({"Cut", "9", "greet1"});
    quests.push_back({"", "", "", "", ""});
    // A role row with the number 65535, one with a negative number and one cut to two cells.
    datagen::Table roles = datagen::DemoRoleQuestTable();
    roles.push_back({"Always met", "2", "I_F", "65535", "x"});
    roles.push_back({"Nobody", "3", "nobody", "-4"});
    roles.push_back({"Short", "4"});
    // Item rows with 70000 and -1 where the Token row has 3, and a bare row of three cells.
    const std::string edgeProps = datagen::BuildTable(
        {{"Name", "Id", "Kind"},
         {"Blade", "60", "60", "0", "", "70000", "", "", "", "", "", "", "", "", "", "blade_seen", "sharp"},
         {"One", "61", "10", "0", "", "-1", "", "", "", "", "", "", "", "", "", "x", "one"},
         {"Bare", "62", "10"}});
    Put("journal", "edges.txt",
        JoinFiles({datagen::BuildTable(quests), datagen::BuildTable(roles), edgeProps}));
}

// A save game: u32 summary length, the summary, the slot file it names.
void SaveSeeds() {
    // Puts the summary's byte count first as a u32, then the summary, then the slot file, so a
    // reader knows where the slot starts; a 40-byte summary, for example, is followed by the slot
    // at offset 44.
    auto join = [](const std::string& summary, const std::string& slot) {
        datagen::Bytes b;
        b.U32(static_cast<uint32_t>(summary.size())).Raw(summary).Raw(slot);
        return b.str();
    };
    // A record with skills, two flags, items with and without attribute text, and two equipped
    // slots.
    datagen::SaveRecord r;
    r.name = "hero";
    r.spritePart = "901";
    r.level = 12;
    r.skills = {101, 102, 205};
    r.flags = {{1, 7, "OWN1"}, {100, 8, "3BQ3"}};
    r.cursor = 2;
    r.slots[0] = 0;
    r.slots[50] = 1;
    r.items = {{59, 1, 0, 3, 100, 0, 0, "ATB AP 10*ATB DP 5"}, {12, 4, 1, 1, 5, 0, 0, ""}, {31, 1, 2, 8, 900, 0, 0, "x"}};
    // HUD groups 0 and 2, a right hand of -1 and two hotkeys.
    datagen::SaveHud hud;
    hud.groups[0] = {101, 102};
    hud.groups[2] = {205};
    hud.left = 101;
    hud.right = -1;
    hud.selected = 7;
    hud.prevRight = 102;
    hud.hotkeys = {{101, 0x70, 1}, {205, 0x71, 0}};
    datagen::SaveSummary s;
    s.slot = 2;
    s.difficulty = 3;
    s.level = 12;
    s.days = 1, s.hours = 2, s.minutes = 3, s.seconds = 4;
    s.birthMonth = 2, s.birthDay = 29;
    // The full summary with a slot that carries the HUD block.
    Put("save", "trailer_hud.bin", join(datagen::BuildSaveSummary(s), datagen::BuildSaveSlot(r, &hud)));
    // With the trailer off, both the summary and the slot are built from default data with the
    // same options.
    datagen::SaveFileOptions plain;
    plain.trailer = false;
    Put("save", "plain_no_hud.bin", join(datagen::BuildSaveSummary({}, plain), datagen::BuildSaveSlot({}, nullptr, plain)));
    // A default summary, then the record's slot written without a HUD.
    Put("save", "trailer_no_hud.bin", join(datagen::BuildSaveSummary({}), datagen::BuildSaveSlot(r, nullptr)));
}

// The load-game list: operations, then the summaries of its seven names,
// each part a u16 length and its bytes.
std::string JoinParts(const std::vector<std::string>& parts) {
    // Prefixes each part with its length as a u16; a length is cut to its low 16 bits, so every
    // part here is far shorter than that.
    datagen::Bytes b;
    for (const std::string& p : parts) b.U16(static_cast<uint16_t>(p.size())).Raw(p);
    return b.str();
}

// The hero and named summaries differ only in the part file name; old differs from a default
// summary only in its version.
void SaveListSeeds() {
    datagen::SaveSummary hero;
    hero.sprite = "HERO";
    hero.partFile = "001_001_001";
    hero.level = 9;
    hero.hours = 3;
    hero.minutes = 7;
    datagen::SaveSummary named = hero;
    named.partFile = "HERO_001_001";
    datagen::SaveSummary old;
    old.version = "1.4";
    // Page down and up, select, animate, draw, click rows, load, delete.
    const std::string ops = std::string("\x00\x01\x0A\x03\x03\x04\x07\x27\x04\x05\x06", 11);
    std::vector<std::string> six = {ops};
    // Six summaries alternating hero, named, hero and so on, three of each.
    for (int i = 0; i < 6; ++i) six.push_back(datagen::BuildSaveSummary(i % 2 ? named : hero));
    Put("save_list", "six_saves.bin", JoinParts(six));
    // A five-byte operation list, then summaries including the old version, an empty part, one
    // damaged with SaveDamage::Cut and a default one.
    Put("save_list", "mixed.bin",
        JoinParts({std::string("\x0A\x05\x04\x00\x05", 5), datagen::BuildSaveSummary(hero), datagen::BuildSaveSummary(old),
                   datagen::BuildSaveSummary(named), "", datagen::BuildSaveSummary({}, {true, datagen::SaveDamage::Cut, 9}),
                   datagen::BuildSaveSummary({})}));
}

// Trigger scripts: a scene script and a talk script, joined by '\f'.
void TriggerSeeds() {
    // Each scene row is conditions, actions and a third field; the harness evaluates column 0 and
    // runs column 1. The rows name the fixture's monster "Fuzz", the elder, the chest "5" and the
    // scene "Second" from StartTriggerFixture, alongside unknown words, mixed-case keywords and
    // 32-bit extremes.
    const std::vector<datagen::SceneTriggerRow> scene = {
        {"", "Say hi 1*OutText 1*pct", "0"},
        {"IsArrive 400 300 30*IsLevel 1", "SetTimer 5*SetFlag local1 1", "1"},
        {"IsHitBox 30", "OutText 1*Acquire 1 2", "1"},
        {"IsHitBox 70", "AddItem 2|3 0 5 -1 -1 -1 3 1*Miss 1", ""},
        {"isflag local1 3 1*IsMoney 5 2*IsProp 1001 0", "Atb HP 50%*Atb MP -10%*atb maxnu*Atb All", "1"},
        {"IsScnIn NULL 1*IsTimer*IsTimerOpen 1*IsBlack", "go Second 0", "1"},
        {"IsDead Auto*IsDead Fuzz*IsSeePlayer Fuzz*IsArriveRole Fuzz 40", "talk Fuzz*talk Prologue*TalkFlag Elder", "1"},
        {"IsBldStatus 5 1*IsVsFlag 0*IsSurFaceObjNum 0*IsScn Fuzz*IsScnOut", "SetBldStatus 5 5*SetBldAni 5 1", "1"},
        {"IsArrive 2147483647 -2147483648 2147483647*Bogus", "Pct", "1"},
        {"IsFlag local2 0", "SetPropToObj Elder 1 3 4*SetLockTextID 5 9*SetExitTextID Second 9*SetExit Second 1",
         "1"},
        {"IsLevel 1", "RemItem Fuzz 2*ResetObj Fuzz*ResetAllObj*Trans Elder 3 3*TransToPlayer Elder 2", "1"},
        {"IsLevel 1", "ShowJM 12|13*ShowActForeword 5 1 2*PlayMp3*PlayAvi intro*PlaySound a 3*ScreenEffect 5", "1"},
        {"IsLevel 1", "SF 5 1*SetFlagTable Elder 5 0 3*UseSkill 4*UseSkill 5 Fuzz*UseMethod Fuzz 1", "1"},
        {"IsLevel 1", "SetGroup Fuzz 50*ChangeObjHp Fuzz*AddFellow Elder*AddFellow Elder 0*SetTumble", "1"},
        {"IsLevel 1", "AddEquipNum 1*AddWeaponNum 1*AddTransPortal Elder 0*SetPlayerID Fuzz Elder", "1"},
        {"IsLevel 1", "SetVSFlag 1*SetVSFlag 0*ReSetScn*SetPortal 4 4 0 Second*ShowHideRole*ShowHideOption", "0"},
        {"IsLevel 1", "3DEffect 1*SetMerchantItem Elder*AddExp 10*TransGo Second 0*ChangeAct 2", "0"}};
    // Talk rows with conditions that hold (IsLevel 1), do not (IsLevel 999) and are empty; the
    // harness evaluates this column for both talk roles.
    const std::vector<datagen::TalkRow> talk = {{7, "IsLevel 999", 1}, {8, "", 0}, {9, "IsLevel 1", 1}};
    // Scene script first, talk script second, matching the two parts RunTriggerScripts splits.
    Put("trigger_scripts", "scene_and_talk.txt",
        JoinFiles({datagen::BuildTable(datagen::BuildSceneScript(scene)), datagen::BuildTable(datagen::BuildTalkScript(talk))}));
}

// Packets: a loading flag, then a recorded stream.
// Talk: a talk script, a talk text table and "Dialog_Private.txt", joined
// by form feeds.
void TalkSeeds() {
    using datagen::BuildTable;
    // Three tables joined by form feeds, the three parts RunTalk splits: script, text table,
    // private dialogue.
    const auto join = [](const datagen::Table& a, const datagen::Table& b, const datagen::Table& c) {
        return BuildTable(a) + "\f" + BuildTable(b) + "\f" + BuildTable(c);
    };
    // In faults.txt, step 1's "talk Fuzz" makes the talk fake reload the script, and step 2's
    // condition "false" is the one text the condition fake turns down.
    Put("talk", "demo.txt",
        join(datagen::BuildTalkSteps(datagen::DemoTalkSteps()), datagen::BuildTalkTextTable(datagen::DemoTalkTexts()),
             datagen::BuildPrivateDialogTable(datagen::DemoPrivateTexts())));
    // Fields the table lacks, a long field, a '%' in a replacement; a step
    // that talks again, a group that ends on a step without text, a step
    // the script lacks.
    Put("talk", "faults.txt",
        join(datagen::BuildTalkSteps({{1, "", 0, 1, 2, 2, "talk Fuzz", 1},
                                      {2, "false", 0, 2, 1, 3, "", 0},
                                      {3, "", 2, 0, 0, 0, "", 0},
                                      {4, "", 0, 3, 4, 1, "", 0},
                                      {5, "", 0, 2, 2, 9, "", 0}}),
             datagen::BuildTalkTextTable({{1, "%1%%9%%12345%"}, {2, "%2% and %2%"}, {3, "%%%%"}}),
             datagen::BuildPrivateDialogTable({{1, {"a%", "b", "c", "d", "e"}}, {2, {"%1%", "x", "y", "z", "w"}}})));
}

void PacketSeeds() {
    using namespace datagen;
    // The stream's packets, some made by datagen helpers and some given as raw bytes.
    const std::vector<std::vector<uint8_t>> play = {
        StreamMarker(0, 1),
        StreamMarker(5, 0xFFFFFFFFu),
        PacketText("pic shown part"),
        PacketAppear(0x0103, 2, 5 * 64 + 32, 5 * 64 + 32, 10001),
        PacketRoleSub(0x0101, 101, 20002),
        PacketRoleSub(0x0101, 52, 3),
        PacketRoleSub(0x0101, 102, 4),
        PacketCell(0x0101, 352, 352, 5, 5, 44),
        {5, 0x01, 0x01, 131},
        {5, 0x02, 0x81, 3},
        {7, 0x01, 0x01, 1},
        {8, 1, 0, 100, 0, 100, 0},
        {9, 0x01, 0x01, 1, 0, 100, 0, 100, 0},
        {11, 0xD0, 0x07, 3, 4, 20, 2, 1},
        {12, 4, 0x10, 0},
        {14, 57, 0xFF, 0xFF},
        {14, 19, 1, 0},
        PacketText("new"),
        PacketRoleSub(0x0101, 1, 0),
        PacketRoleSub(0x0101, 51, 2),
        {2, 0x02, 0x81},
        {13, 3},
        {13, 1},
    };
    // The same stream written twice, differing only in the first byte (0 or 1), which also picks
    // the file name.
    for (uint8_t loading : {0, 1}) {
        const std::string stream = BuildPacketStream(play);
        Put("packets", loading ? "loading_play.bin" : "own_world_play.bin", std::string(1, char(loading)) + stream);
    }
    // A join packet followed by two more packets, behind a first byte of 1.
    Put("packets", "join_then_cut.bin",
        std::string(1, '\1') + BuildPacketStream({PacketJoin(0x0102, 0, 4, 300), {3, 0x01, 0x01, 101, 0x11}, {10, 'a'}}));
}

void MethodPointSeeds() {
    using datagen::GesturePattern;
    // The demo gesture patterns. edges.txt is built the same way, then a raw "lone" row with a key
    // and a single number, not pairs, is appended after it.
    Put("method_point", "demo.txt", datagen::BuildMethodPoints(datagen::DemoGesturePatterns()));
    // Rows the game still has to live with: a pattern on the seam of straight
    // down, a long zigzag, a row with no pairs, a lone angle, a huge key.
    Put("method_point", "edges.txt",
        datagen::BuildMethodPoints({
            {"seam", 5, {{3.1416f, 0.2f}}},
            {"zigzag", 6, {{-2.3562f, 0.4f}, {-0.7854f, 0.4f}, {-2.3562f, 0.4f}, {-0.7854f, 0.4f}}},
            {"empty", 7, {}},
            {"wide", 65535, {{0.0f, 7.0f}}},
        }) + "lone\t8\t-1.5\r\n");
}

// A HUD block at the tail of a slot file: u16 offset of the block, then
// the file (a record's bytes, then the block).
void HudBlockSeeds() {
    // The u16 is the record's length, so the block starts right after the record; "RECD", for
    // example, gives 4.
    auto join = [](const std::string& record, const std::string& block) {
        datagen::Bytes b;
        b.U16(static_cast<uint16_t>(record.size())).Raw(record).Raw(block);
        return b.str();
    };
    // A record with three skills; the HUD names them in groups 0 and 3 and in two hotkeys.
    datagen::SaveRecord r;
    r.name = "hero";
    r.skills = {1, 11, 12};
    datagen::SaveHud hud;
    hud.groups[0] = {1, 11};
    hud.groups[3] = {12};
    hud.left = 1;
    hud.right = -1;
    hud.selected = 6;
    hud.prevRight = 11;
    hud.hotkeys = {{1, 'Q', 1}, {12, 'W', 0}};
    Put("hud_block", "slot_tail.bin", join(datagen::SaveRecordLayout(r), datagen::SaveHudLayout(hud)));
    // An empty record and a default block, so the offset is 0.
    Put("hud_block", "empty.bin", join("", datagen::SaveHudLayout({})));
    datagen::SaveHud full;
    // 256 skills in one group.
    for (int i = 0; i < 256; ++i) full.groups[1].push_back(i);
    // 18 hotkeys, each taking the i-th letter of the 18-character string, with the last field
    // alternating 0 and 1.
    for (int i = 0; i < 18; ++i) full.hotkeys.push_back({i, "QWERTYUIOASDFGHJKL"[i], i % 2});
    full.selected = 11;
    Put("hud_block", "full.bin", join("RECD", datagen::SaveHudLayout(full)));
}

// The panel table, "Font.txt" and "Dialog_Private.txt", joined by form
// feeds: the demo's; and the demo's table with fonts at the edges (sizes
// and width factors out of range, no number, a seventh row) and no private
// dialogue.
void PanelTableSeeds() {
    // The demo panel table built with DemoPanelRows(640), shared by both seeds.
    const std::string table = datagen::BuildTable(datagen::BuildPanelTable(datagen::DemoPanelRows(640)));
    Put("panel_table", "demo.txt",
        JoinFiles({table, datagen::BuildTable(datagen::BuildFontTable(datagen::DemoFontRows())),
                   datagen::BuildTable(datagen::BuildPrivateDialogTable(datagen::DemoPrivateTexts()))}));
    const std::string song = "\xCB\xCE\xCC\xE5";
    // Font rows out of range, non-numeric, empty, and one more than the six other rows; the third
    // part is empty.
    Put("panel_table", "font_edges.txt",
        JoinFiles({table,
                   datagen::BuildTable(datagen::BuildFontTable({{"9", "2", song},
                                                                {"400", "0.1", song},
                                                                {"-20", "-3", ""},
                                                                {"x", "wide", song},
                                                                {"12", "100", song},
                                                                {"", "", ""},
                                                                {"30", "1", song}})),
                   ""}));
}

// "set.ini": the demo's, every value at an edge, and one cut short.
void SettingsSeeds() {
    // A default SettingsFile.
    Put("settings", "demo.ini", datagen::BuildSettingsIni(datagen::SettingsFile{}));
    // Each field at an edge: an out-of-range mode, a negative zoom and music value, a large
    // effect, the largest brightness and progress values at both ends.
    datagen::SettingsFile edges;
    edges.mode = 9;
    edges.zoom = -7;
    edges.effect = 250;
    edges.music = -4;
    edges.brightness = 2147483647;
    edges.progress[0] = 1;
    edges.progress[1] = 126;
    edges.progress[2] = -2147483647;
    Put("settings", "edges.ini", datagen::BuildSettingsIni(edges));
    // A file of two lines whose keys are '?'.
    Put("settings", "short.ini", "?=5\r\n?=1\r\n");
}

// Needs exactly one argument and exits with 2 otherwise. Each seed writer then runs in turn and
// keeps going past failed writes; the exit code is 1 if any write failed and 0 if all succeeded.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    IniSeeds();
    TableSeeds();
    TriggerSeeds();
    TalkSeeds();
    PacketSeeds();
    PackSeeds();
    TextureSeeds();
    WaveSeeds();
    SoundTableSeeds();
    DefineSeeds();
    LibSeeds();
    AnimTableSeeds();
    PliSeeds();
    MapSeeds();
    BldModelSeeds();
    BldInitSeeds();
    ScnDescSeeds();
    ObjListSeeds();
    TimelineSeeds();
    SkillTableSeeds();
    ModelTableSeeds();
    ItemTableSeeds();
    RoleRecordSeeds();
    SaveSeeds();
    HudBlockSeeds();
    SaveListSeeds();
    MethodPointSeeds();
    JournalSeeds();
    PanelTableSeeds();
    SettingsSeeds();
    if (!g_ok) std::fprintf(stderr, "fuzz_make_seeds: some seeds were not written\n");
    return g_ok ? 0 : 1;
}
