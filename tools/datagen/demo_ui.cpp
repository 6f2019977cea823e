/*
 * Builds the demo's UI data: the encoded picture frames, the animation tables that point at them,
 * and the panel and font tables written out as text. kPanels drives three passes in the same
 * order. BuildDemoUiFrames gives each panel a frame slot after thirteen fixed frames,
 * AddDemoUiAnims gives each pictured panel the animation kDemoPanelAnimBase plus its position, and
 * DemoPanelRows names that animation in the panel's row. The title, HUD, item and character frames
 * are appended after the panels in a fixed order, and the animation offsets are computed from that
 * same order and those counts, so the two must change together. WriteDemoUiTables writes the 640
 * and 800 panel tables and the font table.
 */
#include "datagen/demo_ui.h"

#include "datagen/demo_maps.h"
#include "datagen/demo_hud.h"
#include "datagen/demo_save_panels.h"
#include "datagen/demo_items_ui.h"
#include "datagen/demo_character.h"
#include "datagen/demo_title.h"
#include "datagen/demo_settings.h"
#include "datagen/frame_paint.h"
#include "datagen/image_encoder.h"

namespace datagen {

// Ids 11 and 22 are the captions DemoPanelRows gives the number entry's Cancel and OK buttons.
const DemoText kDemoUiTexts[3] = {
    {11, "\xC8\xA1\xCF\xFB"},
    {22, "\xC8\xB7\xB6\xA8"},
    {48, "\xD6\xAA\xB5\xC0\xC1\xCB"},
};

namespace {

// The source of one panel row. Its position in kPanels fixes both its frame index
// (kFirstPanelFrame plus position) and its animation id (kDemoPanelAnimBase plus position), so
// inserting or reordering entries renumbers every later panel.
struct DemoPanel {
    int id;
    const char* name;
    int anchor, x, y, w, h;  // picture size w x h; 0 x 0: no picture
    // The body colour of the panel's picture; the border is derived from it by FramedBox.
    int r, g, b;
    // Written as "1" or "0" into the row, like input below.
    bool shown;
    bool input;
};

// In creation order. Sizes fit a 640 x 480 screen.
const DemoPanel kPanels[] = {
    {0, "ComboCounter", 1, 120, 40, 0, 0, 0, 0, 0, false, false},
    {2, "NearbyBars", 0, 8, 8, 0, 0, 0, 0, 0, false, false},
    {1, "MiniMap", 1, 168, 0, 168, 128, 20, 50, 30, false, true},
    {18, "InputLine", 2, 10, 90, 400, 24, 30, 30, 30, false, true},
    {91, "Accessory", 0, 330, 40, 200, 160, 60, 50, 40, false, true},
    {86, "Shop", 0, 20, 40, 300, 320, 70, 50, 30, false, true},
    {180, "Storage", 0, 20, 40, 300, 320, 50, 50, 70, false, true},
    {61, "Exchange", 5, 0, 0, 320, 240, 60, 40, 60, false, true},
    {62, "Equip", 0, 330, 40, 280, 300, 50, 60, 50, false, true},
    {20, "ItemGrid", 0, 330, 200, 280, 200, 40, 40, 60, false, true},
    {92, "AttribSheet", 0, 20, 40, 280, 320, 40, 60, 40, false, true},
    {125, "CharPage", 5, 0, 0, 480, 360, 30, 40, 70, false, true},
    {103, "TravelMap", 5, 0, 0, 480, 360, 40, 70, 40, false, true},
    {3, "Hud", 2, 0, 60, 640, 60, 60, 40, 20, true, true},
    {25, "TitleMenu", 5, 0, 0, kDemoTitleWidth, kDemoTitleHeight, kDemoTitleRgb[0], kDemoTitleRgb[1], kDemoTitleRgb[2],
     false, true},
    {148, "SaveList", 5, 0, 0, 640, 480, 40, 40, 80, false, true},
    {152, "NumberEntry", 5, 0, 0, 240, 120, 50, 50, 50, false, true},
    {156, "NewGame", 5, 0, 0, 420, 320, 30, 50, 80, false, true},
    {26, "StartMenu", 5, 0, 0, 480, 320, 30, 60, 60, false, true},
    {27, "Loading", 5, 0, 0, 320, 240, 10, 10, 30, false, true},
    {41, "Choice", 6, 0, 40, 400, 200, 40, 40, 40, false, true},
    {40, "Talk", 2, 20, 200, 600, 180, 40, 30, 20, false, true},
    {44, "SkillList", 0, 100, 100, 240, 240, 30, 30, 60, false, true},
    {60, "Prompt", 5, 0, 0, 300, 100, 60, 60, 30, false, true},
    {57, "Timer", 6, 0, 4, 120, 24, 20, 20, 20, false, false},
    {58, "Blank", 0, 0, 0, 0, 0, 0, 0, 0, false, true},
    {219, "Ending", 5, 0, 0, 320, 240, 0, 0, 20, false, true},
    {85, "Popup", 5, 0, 0, 300, 140, 50, 40, 30, false, true},
    {19, "Notice", 0, 0, 0, 0, 0, 0, 0, 0, true, false},
    {24, "MsgList", 0, 0, 0, 0, 0, 0, 0, 0, true, false},
    {170, "Settings", 5, 0, 0, 360, 280, 40, 50, 60, false, true},
    {45, "SystemMenu", 5, 0, 0, 200, 240, 50, 50, 60, false, true},
    {99, "Quest", 5, 0, 0, 420, 320, 60, 50, 30, false, true},
    {28, "Scroller", 5, 0, 0, 320, 240, 20, 20, 40, false, true},
    {166, "SlideShow", 5, 0, 0, 320, 240, 30, 20, 20, false, true},
};

// Takes int channels so FramedBox can pass its computed border values straight through.
uint16_t Rgb(int r, int g, int b) { return Rgb16(r, g, b); }

// A w x h box with a lighter two-pixel border.
ImageFrame FramedBox(int w, int h, int r, int g, int b) {
    // Each border channel moves halfway to 255 with integer division. For example, r = 40 gives 40
    // + 215 / 2 = 40 + 107 = 147.
    return BorderedFrame(w, h, Rgb(r, g, b), Rgb(r + (255 - r) / 2, g + (255 - g) / 2, b + (255 - b) / 2), 2);
}

// The load list's full-screen picture: the title's colour and frame, the
// list's box centred on it.
ImageFrame SaveListPicture(int r, int g, int b) {
    // The list's box is drawn on its own first, then copied pixel by pixel onto the full-screen
    // background.
    ImageFrame f = FramedBox(kDemoSaveListW, kDemoSaveListH, r, g, b);
    ImageFrame full;
    full.width = 640;
    full.height = 480;
    full.rle = true;
    full.pixels.assign(static_cast<size_t>(full.width) * full.height,
                       Rgb(kDemoTitleRgb[0], kDemoTitleRgb[1], kDemoTitleRgb[2]));
    const uint16_t edge = Rgb(kDemoTitleFrameRgb[0], kDemoTitleFrameRgb[1], kDemoTitleFrameRgb[2]);
    const int left = kDemoTitleFrameInset[0], top = kDemoTitleFrameInset[1];
    const int right = full.width - kDemoTitleFrameInset[0], bottom = full.height - kDemoTitleFrameInset[0];
    // Only a two-pixel ring just inside the inset rectangle is painted; its interior keeps the
    // title colour.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (x < left + 2 || y < top + 2 || x >= right - 2 || y >= bottom - 2)
                full.pixels[static_cast<size_t>(y) * full.width + x] = edge;
    // Nothing clips this copy, so kDemoSaveListX/Y plus the box size must stay within 640 x 480.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            full.pixels[static_cast<size_t>(kDemoSaveListY + y) * full.width + kDemoSaveListX + x] =
                f.pixels[static_cast<size_t>(y) * f.width + x];
    return full;
}

ImageFrame Solid(int w, int h, int r, int g, int b) { return BlankFrame(w, h, Rgb(r, g, b), false); }

// Frames of library "jm", in this order; AddDemoUiAnims refers to them by
// index.
enum UiFrame : uint32_t {
    // kFrameTop is 0 and kFirstPanelFrame is 13, the index of the first panel's frame in
    // BuildDemoUiFrames' result. The push order there must match this list.
    kFrameTop, kFrameBottom, kFrameLeft, kFrameRight, kGlow0, kGlow1, kButtonNormal, kButtonPressed,
    kButtonLit, kBarFull, kBarEmpty, kTitle800, kCaretOn, kFirstPanelFrame
};

} // namespace

std::vector<std::string> BuildDemoUiFrames() {
    std::vector<std::string> f;
    // Each edge is drawn once and clipped to its box: as long as the
    // largest screen, so a box of any size gets its whole frame.
    f.push_back(EncodeFrame(Solid(kDemoFrameEdgeLength, 2, 220, 180, 60)));
    // A bottom edge identical to the top edge, kept as its own entry so each of the four edge
    // sequences has a frame.
    f.push_back(EncodeFrame(Solid(kDemoFrameEdgeLength, 2, 220, 180, 60)));
    f.push_back(EncodeFrame(Solid(2, kDemoFrameEdgeLength, 220, 180, 60)));
    f.push_back(EncodeFrame(Solid(2, kDemoFrameEdgeLength, 220, 180, 60)));
    // The two glow frames form kDemoHighlightAnim's single two-frame sequence.
    f.push_back(EncodeFrame(FramedBox(80, 24, 255, 255, 160)));
    f.push_back(EncodeFrame(FramedBox(80, 24, 255, 220, 120)));
    f.push_back(EncodeFrame(FramedBox(80, 24, 60, 90, 160)));
    f.push_back(EncodeFrame(FramedBox(80, 24, 30, 50, 110)));
    f.push_back(EncodeFrame(FramedBox(80, 24, 90, 130, 210)));
    f.push_back(EncodeFrame(Solid(100, 8, 220, 40, 40)));
    f.push_back(EncodeFrame(Solid(100, 8, 70, 70, 70)));
    f.push_back(EncodeFrame(FramedBox(kDemoTitleWidth, kDemoTitleHeight, kDemoTitle800Rgb[0], kDemoTitle800Rgb[1],
                                      kDemoTitle800Rgb[2])));
    // A 2 x 14 caret, used by the edit boxes through kDemoCaretAnim.
    f.push_back(EncodeFrame(Solid(2, 14, kDemoCaretRgb[0], kDemoCaretRgb[1], kDemoCaretRgb[2])));
    for (const DemoPanel& p : kPanels) {
        // Panels without a picture keep their slot so indexes stay fixed.
        const int w = p.w > 0 ? p.w : 4, h = p.h > 0 ? p.h : 4;
        // The save list (id 148) gets the full-screen composite instead of a plain framed box.
        f.push_back(EncodeFrame(p.id == 148 ? SaveListPicture(p.r, p.g, p.b) : FramedBox(w, h, p.r, p.g, p.b)));
    }
    // This append order (title, HUD, item, character) is the one AddDemoUiAnims assumes when it
    // sums the builders' frame counts.
    for (std::string& t : BuildDemoTitleFrames()) f.push_back(std::move(t));
    for (std::string& t : BuildDemoHudFrames()) f.push_back(std::move(t));
    for (std::string& t : BuildDemoItemFrames()) f.push_back(std::move(t));
    for (std::string& t : BuildDemoCharacterFrames()) f.push_back(std::move(t));
    return f;
}

void AddDemoUiAnims(std::vector<std::string>& anim, uint32_t lib, uint32_t firstEntry) {
    // Maps an index into BuildDemoUiFrames' result to entry firstEntry + index of library lib.
    const auto frame = [lib, firstEntry](uint32_t entry) { return LibFrame(lib, firstEntry + entry); };
    const auto put = [&anim](uint32_t id, std::string table) { PutAnim(anim, id, std::move(table)); };
    // Four one-frame sequences, in the order top, bottom, left, right.
    put(kDemoFrameAnim, BuildAnimTable({{0, {frame(kFrameTop)}},
                                        {0, {frame(kFrameBottom)}},
                                        {0, {frame(kFrameLeft)}},
                                        {0, {frame(kFrameRight)}}}));
    put(kDemoHighlightAnim, BuildAnimTable({{0, {frame(kGlow0), frame(kGlow1)}}}));
    put(kDemoButtonAnim,
        BuildAnimTable({{0, {frame(kButtonNormal)}}, {0, {frame(kButtonPressed)}}, {0, {frame(kButtonLit)}}}));
    put(kDemoBarFullAnim, BuildAnimTable({{0, {frame(kBarFull)}}}));
    put(kDemoBarEmptyAnim, BuildAnimTable({{0, {frame(kBarEmpty)}}}));
    put(kDemoTitleAnim800, BuildAnimTable({{0, {frame(kTitle800)}}}));
    put(kDemoCaretAnim, BuildAnimTable({{0, {frame(kCaretOn), frame(kCaretOn)}}}));
    uint32_t i = 0;
    for (const DemoPanel& p : kPanels) {
        // Panels with w 0 get no table, but i still advances. For example, MiniMap at position 2
        // gets animation 602 and frame index 13 + 2 = 15.
        if (p.w > 0) put(kDemoPanelAnimBase + i, BuildAnimTable({{0, {frame(kFirstPanelFrame + i)}}}));
        ++i;
    }
    // After the loop i equals the 35 panels, so the title frames start at firstEntry + 13 + 35 =
    // firstEntry + 48.
    AddDemoTitleAnims(anim, lib, firstEntry + kFirstPanelFrame + i);
    // The title frames are rebuilt here only to count them. Each later set's start adds the counts
    // of the sets appended before it.
    AddDemoHudAnims(anim, lib, firstEntry + kFirstPanelFrame + i + static_cast<uint32_t>(BuildDemoTitleFrames().size()));
    AddDemoItemAnims(anim, lib,
                     firstEntry + kFirstPanelFrame + i + static_cast<uint32_t>(BuildDemoTitleFrames().size()) +
                         static_cast<uint32_t>(BuildDemoHudFrames().size()));
    AddDemoCharacterAnims(anim, lib,
                          firstEntry + kFirstPanelFrame + i + static_cast<uint32_t>(BuildDemoTitleFrames().size()) +
                              static_cast<uint32_t>(BuildDemoHudFrames().size()) +
                              static_cast<uint32_t>(BuildDemoItemFrames().size()));
}

std::vector<PanelRow> DemoPanelRows(int screenWidth) {
    std::vector<PanelRow> rows;
    uint32_t i = 0;
    for (const DemoPanel& p : kPanels) {
        PanelRow r;
        r.name = p.name;
        r.id = std::to_string(p.id);
        if (p.w > 0) {
            uint32_t pic = kDemoPanelAnimBase + i;
            // TitleMenu sits at position 14, so the 640 table names 614, while any other width
            // names the 800 title picture.
            if (p.id == 25 && screenWidth != 640) pic = kDemoTitleAnim800;
            r.picture = std::to_string(pic);
        }
        r.anchor = std::to_string(p.anchor);
        r.x = std::to_string(p.x);
        r.y = std::to_string(p.y);
        // Rows of panels without a picture leave width and height empty.
        if (p.w > 0) {
            r.width = std::to_string(p.w);
            r.height = std::to_string(p.h);
        }
        r.shown = p.shown ? "1" : "0";
        r.input = p.input ? "1" : "0";
        rows.push_back(r);
        ++i;
    }
    // These overrides run after the loop because the values in kPanels for these two ids do not
    // hold here.
    for (PanelRow& r : rows) {
        if (r.id == "19") {  // notices: a column at the lower left, lines 18 apart
            r.x = "20";
            r.y = "260";
            r.width = "600";
            r.height = "100*18";
        } else if (r.id == "152") {  // prompt at (20, 12)
            r.x = "0*20";
            r.y = "0*12";
        }
    }
    AddDemoSettingsRows(rows, screenWidth);
    // Controls: the pop-up's line, the number entry's edit box and buttons.
    PanelRow line;
    // Only name, id and input are set; every other field keeps PanelRow's default.
    line.name = "PopupLine";
    line.id = "42";
    line.input = "0";
    rows.push_back(line);
    PanelRow edit;
    edit.name = "NumberEdit";
    edit.id = "153";
    edit.kind = "11";
    edit.picture = std::to_string(kDemoCaretAnim);
    edit.x = "20";
    edit.y = "40";
    edit.width = "200";
    edit.height = "20";
    rows.push_back(edit);
    // With b = 0 this makes "NumberOk" (id 154, x 20, caption 22); with b = 1 it makes
    // "NumberCancel" (id 155, x 140, caption 11).
    for (int b = 0; b < 2; ++b) {
        PanelRow r;
        r.name = b ? "NumberCancel" : "NumberOk";
        r.id = b ? "155" : "154";
        r.kind = "6";
        r.picture = std::to_string(kDemoButtonAnim);
        r.x = b ? "140" : "20";
        r.y = "80";
        r.caption = b ? "11" : "22";
        r.centred = "1";
        // The entry shows only its edit box itself: its buttons are there
        // from the start.
        r.shown = "1";
        rows.push_back(r);
    }
    // The input line's edit box: the line places it across the screen.
    PanelRow inputEdit;
    inputEdit.name = "InputEdit";
    inputEdit.id = "158";
    inputEdit.kind = "11";
    inputEdit.picture = std::to_string(kDemoCaretAnim);
    inputEdit.width = "400";
    inputEdit.height = "20";
    rows.push_back(inputEdit);
    AddDemoTitleRows(rows, screenWidth);
    AddDemoMapRows(rows, screenWidth);
    AddDemoHudRows(rows, screenWidth);
    AddDemoSavePanelRows(rows);
    AddDemoItemRows(rows, screenWidth);
    AddDemoCharacterRows(rows, screenWidth);
    // The table indexes keys below its row count + 20 only, as the game's
    // own tables, which hold every control, always had rows enough. Every
    // id below the limit the demo does not use is a spare row, so every
    // row a panel asks for is there.
    std::vector<bool> used(kDemoPanelRowIdLimit, false);
    // Every row added above, including the settings, title, map, HUD, save, item and character
    // rows, marks its id. Spares therefore fill only the unused ids from 0 to 249 and are appended
    // after all real rows.
    for (const PanelRow& r : rows) used[std::stoi(r.id)] = true;
    for (int id = 0; id < kDemoPanelRowIdLimit; ++id) {
        if (used[id]) continue;
        PanelRow r;
        r.name = "Spare";
        r.id = std::to_string(id);
        r.input = "0";
        rows.push_back(r);
    }
    return rows;
}

std::vector<FontRow> DemoFontRows() {
    const std::string song = "\xCB\xCE\xCC\xE5";  // 宋体
    const std::string hei = "\xBA\xDA\xCC\xE5";   // 黑体
    return {{"9", "0", song}, {"9", "0", hei}, {"12", "0", song}, {"12", "0", hei}, {"14", "0", hei}, {"10", "0", song}};
}

bool WriteDemoUiTables(const std::string& root) {
    std::string r = root;
    // Adds the separator only when missing, so "data" and "data/" give the same paths. An empty
    // root leaves the paths relative.
    if (!r.empty() && r.back() != '/') r += '/';
    // The && chain stops at the first failed write, so later tables are not written and the call
    // returns false.
    return WritePanelTable(r + "mb/JMMDL.txt", DemoPanelRows(640)) &&
           WritePanelTable(r + "mb/JMMDL800.txt", DemoPanelRows(800)) && WriteFontTable(r + "mb/Font.txt", DemoFontRows());
}

} // namespace datagen
