// The head-up display on the demo tables: the HUD block (bytes, refusals),
// skill choice and groups, the gesture skill's 28 ticks, the shortcut slots
// and their keys, the panel keys, Escape and the bar tips.
#include "hud_fixture.h"

#include <algorithm>
#include <cstring>

#include "datagen/save_writer.h"
#include "roles/items/prop_rec.h"

using namespace hudtest;

namespace hud_test {

// The memory stream grows as SaveHudState writes. buf and len are only valid after fclose flushes
// it, and the buffer is freed once it has been copied into the string.
std::string Bytes(const CJMHud& hud) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    EXPECT_EQ(hud.SaveHudState(f), 1);
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

int Load(CJMHud& hud, std::string bytes) {
    bytes.push_back('\0');  // fmemopen takes no empty buffer
    // An empty input still opens as a one-byte stream holding the pushed NUL. Any other input
    // opens at its own length, with the NUL excluded.
    FILE* f = fmemopen(bytes.data(), bytes.size() - 1 == 0 ? 1 : bytes.size() - 1, "rb");
    const int ok = hud.LoadHudState(f);
    std::fclose(f);
    return ok;
}

// Appends v in little-endian order. For example, 257 gives the bytes 01 01 00 00.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// Groups 0 and 3 are filled, the right skill is negative, and there are hotkeys of both kinds, so
// a wrong field order or width changes the bytes.
HudBlock Sample() {
    HudBlock b;
    b.groups[0] = {1, 2};
    b.groups[3] = {6};
    b.left = 1;
    b.right = -4;
    b.selected = 7;
    b.prevRight = 2;
    b.hotkeys = {{1, 'Q', 1}, {6, 'W', 0}};
    return b;
}

using HudBlockTest = HudTest;

TEST_F(HudBlockTest, TheBlockIsWrittenFieldByFieldAndReadsBackToTheSameBytes) {
    hud_->ApplyBlock(Sample());
    const std::string bytes = Bytes(*hud_);
    // The expected layout: for each group, a 32-bit count and then its ids; then left, right,
    // selected and previous-right; then the hotkey count and three values per hotkey.
    std::string want;
    for (const auto& g : Sample().groups) {
        Put32(want, static_cast<uint32_t>(g.size()));
        for (int32_t id : g) Put32(want, static_cast<uint32_t>(id));
    }
    for (int32_t v : {1, -4, 7, 2}) Put32(want, static_cast<uint32_t>(v));
    Put32(want, 2);
    for (int32_t v : {1, int{'Q'}, 1, 6, int{'W'}, 0}) Put32(want, static_cast<uint32_t>(v));
    EXPECT_EQ(bytes, want);
    // The save writer's independent layout of the same block must match byte for byte.
    datagen::SaveHud writer;
    writer.groups[0] = {1, 2};
    writer.groups[3] = {6};
    writer.left = 1;
    writer.right = -4;
    writer.selected = 7;
    writer.prevRight = 2;
    writer.hotkeys = {{1, 'Q', 1}, {6, 'W', 0}};
    EXPECT_EQ(bytes, datagen::SaveHudLayout(writer));

    // A fresh HUD loaded from these bytes must write them back unchanged.
    CJMHud other;
    ASSERT_EQ(Load(other, bytes), 1);
    EXPECT_EQ(Bytes(other), bytes);
    EXPECT_EQ(other.GetLeftSkill(), 1);
    EXPECT_EQ(other.GetSelectedSlot(), 7);
    ASSERT_NE(other.FindHotkey('W'), nullptr);
    EXPECT_EQ(other.FindHotkey('W')->skill, 6);
}

TEST_F(HudBlockTest, MalformedBlocksAreRefusedNamingTheFieldAndTheHudKeepsWhatItHad) {
    const std::string good = WriteHudBlock(Sample());
    // Overwrites four bytes at offset at with v, little-endian, and keeps the length, so only the
    // one field is malformed.
    auto with = [](const std::string& base, size_t at, uint32_t v) {
        std::string s = base;
        for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
        return s;
    };
    // Offsets: group 0 count at 0 (its ids at 4, 8), groups 1-3 at 12, 16,
    // 20 (group 3's id at 24), skills at 28, selected at 36, hotkey count
    // at 44, first hotkey's kind at 56.
    const struct {
        // name labels the trace. field is the text that both LastError and the debug capture must
        // contain.
        const char* name;
        std::string bytes;
        const char* field;
    } cases[] = {
        {"count 257", with(good, 12, 257), "HUD skill group 1: count 257 above 256"},
        {"count past the end", with(good, 16, 200), "HUD skill group 2: count 200 runs past the end of the file"},
        {"hotkeys past the end", with(good, 44, 3), "HUD hotkeys: count 3 runs past the end"},
        {"hotkey count 0xFFFFFFFF", with(good, 44, 0xFFFFFFFFu), "HUD hotkeys: count 4294967295 above 256"},
        {"selected 12", with(good, 36, 12), "HUD selected slot: 12 outside -1..11"},
        {"selected -2", with(good, 36, static_cast<uint32_t>(-2)), "HUD selected slot: -2 outside -1..11"},
        {"kind 2", with(good, 56, 2), "HUD hotkey 0: kind 2 is not 0 or 1"},
        {"truncated skills", good.substr(0, 30), "HUD skills: truncated"},
        {"empty", "", "HUD skill group 0: truncated"},
    };
    // A block different from Sample is applied first, so a refused load is checked against it
    // rather than against defaults.
    HudBlock mine;
    mine.groups[2] = {9};
    mine.left = 4;
    mine.right = 2;
    mine.hotkeys = {{4, 'E', 1}};
    hud_->ApplyBlock(mine);
    const std::string before = Bytes(*hud_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that a message left by an earlier case cannot satisfy this one.
        plat::ClearDebugCapture();
        EXPECT_EQ(Load(*hud_, c.bytes), 0);
        EXPECT_NE(hud_->LastError().find(c.field), std::string::npos) << hud_->LastError();
        EXPECT_NE(Captured().find(std::string("HUD block refused: ") + c.field), std::string::npos) << Captured();
        // A refused load leaves the HUD's saved bytes exactly as they were before.
        EXPECT_EQ(Bytes(*hud_), before);
    }
    // The largest counts that fit are taken.
    HudBlock full;
    // 256 ids sit at the limit that the "count 257 above 256" case exceeds. Selected -1 is the low
    // end of the allowed range.
    for (int i = 0; i < 256; ++i) full.groups[0].push_back(i);
    full.selected = -1;
    EXPECT_EQ(Load(*hud_, WriteHudBlock(full)), 1);
    EXPECT_EQ(hud_->m_Groups[0].size(), 256u);
}

using HudSkillTest = HudTest;

TEST_F(HudSkillTest, ANegativeRightSkillCyclesThroughItsGroupAndTracesEachChange) {
    // A negative right skill -n names group n-1, so -2 uses m_Groups[1], as GetShortcutSlot(-1)
    // shows.
    hud_->m_Groups[1] = {5, 6, 7};
    plat::ClearDebugCapture();
    hud_->SetRightSkill(-2);
    hud_->SetLeftSkill(4);
    // The repeated SetLeftSkill(4) adds no second trace line.
    hud_->SetLeftSkill(4);
    EXPECT_EQ(Captured(), "HUD right -2\nHUD left 4\n");
    ASSERT_NE(hud_->GetShortcutSlot(-1), nullptr);
    EXPECT_EQ(hud_->GetShortcutSlot(-1), &hud_->m_Groups[1]);
    std::vector<int32_t> got;
    // Each read moves one step through the group and wraps: 5, 6, 7, then 5 again.
    for (int i = 0; i < 4; ++i) got.push_back(hud_->GetRightSkill());
    EXPECT_EQ(got, (std::vector<int32_t>{5, 6, 7, 5}));
    hud_->SetRightSkill(-3);  // an empty group
    // A negative value that names an empty group yields -1.
    EXPECT_EQ(hud_->GetRightSkill(), -1);
    hud_->SetRightSkill(2);
    EXPECT_EQ(hud_->GetShortcutSlot(-1), nullptr);
    EXPECT_EQ(hud_->GetRightSkill(), 2);
    // Going from a group to a plain skill keeps the old negative value as the previous right
    // skill.
    EXPECT_EQ(hud_->m_PrevRightSkill, -3);
}

TEST_F(HudSkillTest, AHotkeyTakesItsKeyFromAnotherSkillAndMovesWithItsSkill) {
    hud_->SetHotkey(1, 'Q', 1);
    hud_->SetHotkey(2, 'Q', 0);  // Q leaves skill 1
    hud_->SetHotkey(2, 'W', 0);  // skill 2 moves to W
    // Re-binding skill 2 moved its entry to W instead of adding one, and skill 1 lost its entry to
    // Q, so one entry is left.
    ASSERT_EQ(hud_->m_Hotkeys.size(), 1u);
    EXPECT_EQ(hud_->FindHotkey('Q'), nullptr);
    EXPECT_EQ(hud_->FindHotkey('W')->skill, 2);
    // A pressed hotkey sets its skill for its button.
    hud_->SetHotkey(4, 'E', 1);
    Press('E');
    hud_->Update();
    EXPECT_EQ(hud_->GetLeftSkill(), 4);
    Press('W');
    hud_->Update();
    EXPECT_EQ(hud_->GetRightSkill(), 2);
}

TEST_F(HudSkillTest, AGestureSkillStandsForTheRightSkillForExactly28Ticks) {
    hud_->SetRightSkill(2);
    hud_->SetGestureSkill(50);
    // The gesture skill is read before each of the kHudGestureTicks updates and must be gone after
    // the last, so one tick short or one over fails.
    for (int t = 1; t <= kHudGestureTicks; ++t) {
        EXPECT_EQ(hud_->GetRightSkill(), 50) << "before update " << t;
        hud_->Update();
    }
    EXPECT_EQ(hud_->GetRightSkill(), 2);
    // Without the player's record there is no gesture skill.
    g_Record = nullptr;
    hud_->SetGestureSkill(51);
    EXPECT_EQ(hud_->GetRightSkill(), 2);
}

TEST_F(HudSkillTest, F1SelectsSlot6WithItsItemsSkillAndF1AgainRestoresTheRightSkill) {
    // With auto sort off the arrows go to record slot 56, which belt slot 6 shows. Belt slot n
    // matches record slot 50+n here: 2 to 52, 8 to 58.
    record_->m_AutoSort = 0;
    ASSERT_NE(record_->AddItem(kArrows, 5, 0, nullptr, -1, -1), nullptr);
    ASSERT_NE(record_->GetItemInSlot(56), nullptr);
    hud_->SetRightSkill(2);
    // An update fills the belt from the record. Icon 6 is the arrows' icon from the item table.
    hud_->Update();
    EXPECT_EQ(hud_->GetBeltSlot(6)->icon, 6);
    plat::ClearDebugCapture();
    // F1 selects belt slot 6, and the arrows' skill 1 becomes the right skill. A second F1
    // deselects and restores skill 2.
    Tap(plat::VK_F1);
    EXPECT_EQ(hud_->GetSelectedSlot(), 6);
    EXPECT_EQ(hud_->GetRightSkill(), 1);
    Tap(plat::VK_F1);
    EXPECT_EQ(hud_->GetSelectedSlot(), -1);
    EXPECT_EQ(hud_->GetRightSkill(), 2);
    EXPECT_EQ(Captured(), "HUD right 1\nHUD right 2\n");
    // An empty slot (F2) selects nothing.
    Tap(plat::VK_F1 + 1);
    EXPECT_EQ(hud_->GetSelectedSlot(), -1);
}

TEST_F(HudSkillTest, AnItemOfClass25IsRefusedOnSlot2AndTakenOnSlot8) {
    record_->m_AutoSort = 0;
    PropRec* blade = record_->AddItem(kWeapon25, 1, 0, nullptr, -1, -1);
    ASSERT_NE(blade, nullptr);
    const int from = record_->FindSlotOfItem(blade->m_PoolIndex);
    ASSERT_GE(from, 0);
    // Clearing the slot and naming the blade as the cursor item puts it in hand without a pickup,
    // so the drops below test only the belt's placement rule.
    record_->m_Slots[from] = -1;
    record_->m_CursorItem = blade->m_PoolIndex;
    hud_->Update();  // places the slots
    const HudShortcut* s2 = hud_->GetBeltSlot(2);
    const HudShortcut* s8 = hud_->GetBeltSlot(8);
    // The cursor position and the event coordinates both point 2 pixels inside the slot's
    // rectangle.
    Cursor(s2->rect.x + 2, s2->rect.y + 2);
    hud_->OnLButtonUp(0, s2->rect.x + 2, s2->rect.y + 2);
    EXPECT_EQ(record_->GetCursorItem(), blade);
    // Refused on belt slot 2, the blade stays on the cursor and record slot 52 stays empty.
    EXPECT_EQ(record_->GetItemInSlot(52), nullptr);
    Cursor(s8->rect.x + 2, s8->rect.y + 2);
    hud_->OnLButtonUp(0, s8->rect.x + 2, s8->rect.y + 2);
    EXPECT_EQ(record_->GetCursorItem(), nullptr);
    EXPECT_EQ(record_->GetItemInSlot(58), blade);
}

using HudKeyTest = HudTest;

TEST_F(HudKeyTest, EachPanelKeyTogglesItsPanel) {
    const struct {
        int vk;
        int row;
    } keys[] = {{'B', 20}, {plat::VK_TAB, 1}, {'V', 125}, {'N', 99}, {'C', 92}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.row);
        ASSERT_FALSE(Shown(k.row));
        // Two taps per key: the first shows the panel and the second hides it again.
        Tap(k.vk);
        EXPECT_TRUE(Shown(k.row));
        Tap(k.vk);
        EXPECT_FALSE(Shown(k.row));
    }
    // Enter opens the text input line unless the exchange panel is up.
    g_JMMng.GetJM(61)->Show(1, 0);
    Tap(plat::VK_RETURN);
    EXPECT_FALSE(Shown(18));
    g_JMMng.GetJM(61)->Show(0, 0);
    // The exchange took that Enter as a combine with nothing to combine:
    // its pop-up result goes first.
    if (CJM* popup = g_JMMng.GetJM(85)) popup->Show(0, 0);
    Tap(plat::VK_RETURN);
    EXPECT_TRUE(Shown(18));
    g_JMMng.GetJM(18)->Show(0, 0);
    // Without a player role the keys do nothing.
    g_Role = nullptr;
    Tap('B');
    EXPECT_FALSE(Shown(20));
}

TEST_F(HudKeyTest, EscapeOpensTheSystemMenuOnlyWhileTheHudIsShown) {
    hud_->Show(0, 0);
    Tap(plat::VK_ESCAPE);
    EXPECT_FALSE(Shown(45));
    hud_->Show(1, 0);
    Tap(plat::VK_ESCAPE);
    EXPECT_TRUE(Shown(45));
}

TEST_F(HudKeyTest, TheHealthBarsTransparentPixelsShowTheInnerPowerBarsValues) {
    // The expected tips begin with a fixed label followed by these values and a slash.
    role_->m_Hp = 40.0f;
    role_->m_Qi = 12.0f;
    hud_->Update();
    CJM* health = hud_->Child(4);
    CJM* qi = hud_->Child(6);
    ASSERT_TRUE(health && qi);
    const int x = health->m_X + 10;
    // opaque is two rows into the health picture. clear is one row past its opaque rows, where the
    // qi bar behind must answer; the assertion below checks that the qi bar reaches that row.
    const int opaque = health->m_Y + 2, clear = health->m_Y + datagen::kDemoHudHealthOpaqueRows + 1;
    ASSERT_LE(qi->m_Y, clear);
    const std::string qiName = "\xC4\xDA\xC1\xA6: 12/", healthName = "\xC9\xFA\xC3\xFC: 40/";
    // rfind(x, 0) == 0 tests that the tip starts with x.
    EXPECT_EQ(hud_->TipText(health, x, opaque).rfind(healthName, 0), 0u) << hud_->TipText(health, x, opaque);
    EXPECT_EQ(hud_->TipText(health, x, clear).rfind(qiName, 0), 0u) << hud_->TipText(health, x, clear);
    EXPECT_EQ(hud_->TipText(qi, x, qi->m_Y + qi->m_Height - 1).rfind(qiName, 0), 0u);
    // Off both pictures: no tip.
    EXPECT_EQ(hud_->TipText(health, health->m_X + health->m_Width + 5, clear), "");
}

// Each panel button carries a sign of its own on its normal, pressed and
// lit faces, and its tip names what it opens and its key.
TEST_F(HudKeyTest, EachPanelButtonShowsItsOwnSignInEveryStateAndTipsWhatItOpens) {
    const char* const tips[datagen::kDemoHudButtonCount] = {
        "\xD0\xA1\xB5\xD8\xCD\xBC (Tab)",          // 小地图, the minimap
        "\xC8\xD5\xD6\xBE (N)",                    // 日志, the journal
        "\xCA\xF4\xD0\xD4 (C)",                    // 属性, the attribute sheet
        "\xCF\xB5\xCD\xB3\xB2\xCB\xB5\xA5 (Esc)",  // 系统菜单, the system menu
        "\xBD\xC7\xC9\xAB (V)",                    // 角色, the character page
        "\xB1\xB3\xB0\xFC (B)",                    // 背包, the bag
    };
    std::vector<std::vector<uint16_t>> faces;  // each button's inside, normal
    for (int k = 0; k < datagen::kDemoHudButtonCount; ++k) {
        SCOPED_TRACE(k);
        // Buttons are children 9 onward, one per demo button, placed kDemoHudButtonStep apart from
        // kDemoHudButtonX.
        auto* button = dynamic_cast<CJMButton*>(hud_->Child(9 + k));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->m_X, hud_->m_X + datagen::kDemoHudButtonX + datagen::kDemoHudButtonStep * k);
        EXPECT_EQ(button->m_Width, datagen::kDemoHudButtonW);
        EXPECT_EQ(hud_->TipText(button, button->m_X + 3, button->m_Y + 3), tips[k]);
        for (int state = 0; state < 3; ++state) {
            SCOPED_TRACE(state);
            // State 0 is normal, 1 pressed, and 2 released with the highlight set; each state has
            // its own expected face colour.
            button->SetState(state == 1, 1);
            if (state == 2) button->SetHighlight(1);
            CSurface screen(640, 480, 1);
            screen.FillAll(0);
            button->Draw(&screen);
            const std::vector<uint16_t> px = Pixels(screen);
            const uint8_t* rgb = datagen::kDemoHudButtonRgb[state];
            // The state's face colour converted to the 16-bit pixels that Pixels returns, so it
            // compares directly with them.
            const uint16_t face = datagen::Rgb16(rgb[0], rgb[1], rgb[2]);
            // Inside the 2-pixel border: the face is drawn, and a sign on it.
            std::vector<uint16_t> inside;
            for (int y = button->m_Y + 2; y < button->m_Y + button->m_Height - 2; ++y)
                for (int x = button->m_X + 2; x < button->m_X + button->m_Width - 2; ++x)
                    inside.push_back(px[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]);
            // Both thresholds must hold: a blank face fails the sign check, and a sign covering
            // the whole inside fails the face check.
            const auto plain = std::count(inside.begin(), inside.end(), face);
            EXPECT_GT(plain, 20) << "the face shows round the sign";
            EXPECT_GT(static_cast<long>(inside.size()) - plain, 80) << "a sign on the face";
            // Only the normal faces are kept, then compared pairwise so that no two buttons share
            // a sign.
            if (state == 0) faces.push_back(inside);
        }
        button->SetState(0, 1);
    }
    for (size_t a = 0; a < faces.size(); ++a)
        for (size_t b = a + 1; b < faces.size(); ++b) EXPECT_NE(faces[a], faces[b]) << a << " and " << b << " look alike";
}

TEST_F(HudKeyTest, ABarsFilledWidthIsFullWidthTimesPercentOver100) {
    auto* bar = dynamic_cast<CJMControl*>(hud_->Child(5));
    ASSERT_NE(bar, nullptr);
    for (int percent : {0, 37, 100, 150}) {
        SCOPED_TRACE(percent);
        bar->m_Value = percent;
        // The bar is set up and drawn afresh for each percentage.
        bar->m_Increase = -1;
        CSurface screen(640, 480, 1);
        screen.FillAll(0);
        bar->Draw(&screen);
        const std::vector<uint16_t> px = Pixels(screen);
        int filled = 0;
        for (int x = bar->m_X; x < bar->m_X + bar->m_Width; ++x)
            if (px[static_cast<size_t>(bar->m_Y + 2) * 640 + static_cast<size_t>(x)] != 0) ++filled;
        // Values above 100 clamp to full. On a 200-pixel bar, 37 gives 74 pixels, 150 gives 200,
        // and 0 gives none.
        EXPECT_EQ(filled, bar->m_Width * std::min(percent, 100) / 100);
    }
}

TEST_F(HudKeyTest, TheNewGameHooksFillAndClearTheBelt) {
    record_->m_AutoSort = 0;
    record_->AddItem(kHerbs, 2, 0, nullptr, -1, -1);
    hud_->Update();
    // The herb's icon 5 shows in belt slot 0.
    EXPECT_EQ(hud_->GetBeltSlot(0)->icon, 5);
    hud_->m_Selected = 7;
    // Clearing empties the belt icons and drops the selection. The record still holds the herb, so
    // the next update refills the slot.
    hud_->ClearShortcutSlots();
    EXPECT_EQ(hud_->GetBeltSlot(0)->icon, 0);
    EXPECT_EQ(hud_->GetSelectedSlot(), -1);
    // The next update shows the belt again.
    hud_->Update();
    EXPECT_EQ(hud_->GetBeltSlot(0)->icon, 5);
}

// The flash plays whenever the rage level climbs above the last level seen
// with rage: the first rage too, and a level above the one rage had before
// it ran out.
TEST_F(HudKeyTest, TheRageFlashRestartsWhenTheLevelRisesAboveTheLastOne) {
    // Worked sequence: 900 stays at 500's level and 1500 rises above it; after 0, 3500 flashes;
    // after the next 0, 2500 stays below 3500's level, and 3100 then rises above 2500's.
    const struct {
        int32_t rage;
        bool flash;
    } steps[] = {{500, true},  {900, false}, {1500, true}, {0, false},
                 {3500, true}, {0, false},   {2500, false}, {3100, true}};
    for (const auto& s : steps) {
        role_->m_Nu = s.rage;
        // Reset before each update so that only a flash started by that update counts.
        hud_->m_FlashPlaying = 0;
        hud_->Update();
        EXPECT_EQ(hud_->m_FlashPlaying == 1, s.flash) << s.rage;
        // Child 8 is shown exactly while rage is at least 1.
        EXPECT_EQ(hud_->Child(8)->IsShown(), s.rage >= 1) << s.rage;
    }
}

} // namespace hud_test

namespace hud_test {

TEST_F(HudKeyTest, TheUnderlayDrawsTheRightSkillsGroupAsAFadingColumnAtTheRightEdge) {
    const int w = list_->m_Width, h = list_->m_Height;
    // The column's left edge: one skill-list cell wide, ending 5 pixels from the right of the
    // 640-pixel screen.
    const int x = 640 - w - 5;
    auto draw = [&] {
        CSurface s(640, 480, 1);
        s.FillAll(0);
        hud_->DrawUnderlay(&s);
        return Pixels(s);
    };
    auto at = [&](const std::vector<uint16_t>& px, int px_, int py) { return px[static_cast<size_t>(py) * 640 + px_]; };
    hud_->SetRightSkill(2);
    // A right skill of 0 or more draws nothing at all.
    EXPECT_EQ(draw(), std::vector<uint16_t>(640 * 480, 0)) << "a plain right skill has no underlay";
    hud_->m_Groups[0] = {1, 2, 4};
    hud_->SetRightSkill(-1);
    const std::vector<uint16_t> px = draw();
    // Icons stack down from y 35, one cell height apart; the centre of each of the group's three
    // icons must be drawn.
    for (int k = 0; k < 3; ++k) EXPECT_NE(at(px, x + w / 2, 35 + k * h + h / 2), 0) << k;
    EXPECT_EQ(at(px, x + w / 2, 35 + 3 * h + h / 2), 0) << "three icons only";
    // Nothing is drawn to the left of the column.
    EXPECT_EQ(at(px, x - 2, 35 + h / 2), 0);
}

TEST_F(HudKeyTest, AnAnnouncedQuestLightsTheQuestButtonAndOpensTheJournal) {
    auto* button = dynamic_cast<CJMButton*>(hud_->Child(10));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_pHighlight, nullptr);
    // Announcing quest 7 both sets the quest button's highlight and shows panel 99.
    hud_->AnnounceQuest(7);
    EXPECT_NE(button->m_pHighlight, nullptr);
    // The journal opens on the announced quest: it takes the row from its
    // user value when it shows.
    CJM* journal = g_JMMng.GetJM(99);
    EXPECT_TRUE(journal->IsShown());
    // The character page's button glows while the record has skill points.
    record_->m_SkillPoints = 2;
    hud_->Update();
    // The glow follows m_SkillPoints on every update and goes out again once the points drop to 0.
    EXPECT_NE(dynamic_cast<CJMButton*>(hud_->Child(13))->m_pHighlight, nullptr);
    record_->m_SkillPoints = 0;
    hud_->Update();
    EXPECT_EQ(dynamic_cast<CJMButton*>(hud_->Child(13))->m_pHighlight, nullptr);
}

} // namespace hud_test
