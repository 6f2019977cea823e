/*
 * Builds the settings screen's pictures, their animations and its panel rows, and writes the
 * settings file. BuildDemoSettingsFrames returns the pictures in SettingsFrame order.
 * AddDemoSettingsAnims expects them stored in library lib from firstEntry in that same order, and
 * the rows then refer to its animation ids. BuildSettingsIni turns a SettingsFile into eight
 * values in a fixed order.
 */
#include "datagen/demo_settings.h"

#include <algorithm>

#include "datagen/bytes.h"
#include "datagen/frame_paint.h"
#include "datagen/image_encoder.h"
#include "datagen/ini_writer.h"

namespace datagen {

const DemoText kDemoSettingsTexts[9] = {
    {144, "\xC6\xC1\xC4\xBB"},  // 屏幕
    {145, "640x480"},
    {146, "800x600"},
    {147, "\xCB\xF5\xB7\xC5"},  // 缩放
    {148, "\xBF\xAA"},          // 开
    {149, "\xB9\xD8"},          // 关
    {150, "\xD2\xF4\xD0\xA7"},  // 音效
    {151, "\xD2\xF4\xC0\xD6"},  // 音乐
    {152, "\xC1\xC1\xB6\xC8"},  // 亮度
};

namespace {

// Each value is both an index into the frame vector and an offset from firstEntry. kFrameCount
// sizes the vector, so a new frame must go before it.
enum SettingsFrame : uint32_t { kWindow, kTrack, kThumb, kLoadingBox, kSegment, kFrameCount };

PanelRow Control(int id, const char* kind, uint32_t picture, int x, int y) {
    return ShownRow("Settings" + std::to_string(id), id, kind, std::to_string(picture), x, y);
}

} // namespace

std::vector<std::string> BuildDemoSettingsFrames() {
    std::vector<std::string> f(kFrameCount);
    const uint16_t body = Rgb16(kDemoSettingsRgb[0], kDemoSettingsRgb[1], kDemoSettingsRgb[2]);
    f[kWindow] = EncodeFrame(BorderedFrame(640, 480, body, Rgb16(120, 140, 160), 2, true));
    f[kTrack] = EncodeFrame(BorderedFrame(kDemoTrackWidth, 16, Rgb16(20, 20, 20), Rgb16(90, 90, 90), 2, false));
    f[kThumb] = EncodeFrame(BorderedFrame(kDemoThumbWidth, 16, Rgb16(230, 230, 230), Rgb16(255, 255, 255), 2, false));
    f[kLoadingBox] = EncodeFrame(BorderedFrame(320, 240, Rgb16(10, 10, 30), Rgb16(130, 130, 150), 2, true));
    const uint16_t seg = Rgb16(kDemoLoadingSegmentRgb[0], kDemoLoadingSegmentRgb[1], kDemoLoadingSegmentRgb[2]);
    f[kSegment] = EncodeFrame(BorderedFrame(36, 20, seg, seg, 2, false));
    return f;
}

void AddDemoSettingsAnims(std::vector<std::string>& anim, uint32_t lib, uint32_t firstEntry) {
    // Maps a frame index to its library entry, with an optional offset inside the animation.
    const auto frame = [lib, firstEntry](uint32_t entry, int x = 0, int y = 0) {
        AnimFrameSpec s = LibFrame(lib, firstEntry + entry);
        s.x = x;
        s.y = y;
        return s;
    };
    const auto put = [&anim](uint32_t id, std::string table) { PutAnim(anim, id, std::move(table)); };
    put(kDemoSettingsAnim, BuildAnimTable({{0, {frame(kWindow)}}}));
    put(kDemoSliderAnim, BuildAnimTable({{0, {frame(kTrack)}}, {0, {frame(kThumb)}}}));
    std::vector<AnimSeqSpec> layers = {{0, {frame(kLoadingBox)}}};
    // Seven segments 36 wide sit at x 20, 60 ... 260 and y 200 inside the 320 x 240 box, so the
    // last one ends at 296.
    for (int k = 0; k < 7; ++k) layers.push_back({0, {frame(kSegment, 20 + 40 * k, 200)}});
    put(kDemoLoadingAnim, BuildAnimTable(layers));
}

// The screen-width argument is not read here.
void AddDemoSettingsRows(std::vector<PanelRow>& rows, int) {
    for (PanelRow& r : rows) {
        if (r.id == "170") {
            r.picture = std::to_string(kDemoSettingsAnim);
            r.width = "640";
            r.height = "480";
            // Labels 150-152 beside the sliders, 144-146 for the screen
            // size and its two buttons, 147-149 for the zoom and its two.
            r.x = "0*200*200*200*200*300*400*200*300*400";
            r.y = "0*120*170*220*284*284*284*334*334*334";
        } else if (r.id == "27") {
            r.picture = std::to_string(kDemoLoadingAnim);
        }
    }
    // Three sliders, ids 171 to 173, are placed 50 pixels apart downwards from kDemoSliderY.
    for (int i = 0; i < 3; ++i)
        rows.push_back(Control(171 + i, "8", kDemoSliderAnim, kDemoSliderX, kDemoSliderY + 50 * i));
    // Kind 3: the panel alone shows which choice is pressed.
    for (int i = 0; i < 4; ++i)
        rows.push_back(Control(174 + i, "3", kDemoButtonAnim, 260 + 100 * (i % 2), 280 + 50 * (i / 2)));
    PanelRow close = Control(178, "3", kDemoButtonAnim, kDemoCloseX, kDemoCloseY);
    close.caption = "22";
    close.centred = "1";
    rows.push_back(close);
    // This loop runs over every row, old and new, so each id must parse as an integer or std::stoi
    // throws. Ids 171 to 173 take the track's width and 174 to 178 are 80 wide.
    for (PanelRow& r : rows) {
        const int id = std::stoi(r.id);
        if (id >= 171 && id <= 178) r.width = id <= 173 ? std::to_string(kDemoTrackWidth) : "80";
    }
}

std::string BuildSettingsIni(const SettingsFile& s) {
    // Eight values in this fixed order are each written under the key "?", so only their position
    // tells them apart.
    const int values[8] = {s.mode, s.zoom, s.effect, s.music, s.brightness, s.progress[0], s.progress[1], s.progress[2]};
    KeyValues pairs;
    for (int v : values) pairs.push_back({"?", std::to_string(v)});
    return BuildIni(pairs, false);
}

// Returns WriteBytes' result: false when the file could not be written.
bool WriteSettingsIni(const std::string& nativePath, const SettingsFile& s) {
    return WriteBytes(nativePath, BuildSettingsIni(s));
}

} // namespace datagen
