/*
 * Builds a UI fixture for the save panels. SetUp points the game hooks in g_JMHooks at a Calls
 * record the tests read back, and gives the save manager a Save folder under the test directory.
 * It then writes and loads the text table, the demo UI tables and the hero sprite, creates the
 * panels and keeps the load-game list in list_. Tests write saves with WriteSave and act through
 * g_JMMng with ClickAt, ClickOn, ClickRow and PressEscape, so focus and hit-testing take part. The
 * static tick_ is the clock the tickCount hook returns, so a test places its clicks in time by
 * setting it.
 */
#pragma once
// The save panels on the demo panel table: the load-game list, the system
// menu and the ending, over a scratch save folder ("Save\" of the test's
// program folder) that the tests fill with summaries and slot files made by
// the save writer. Recording hooks stand for the game object.
#include <filesystem>
#include <string>
#include <vector>

#include "../ui_fixture.h"
#include "datagen/demo_data.h"
#include "datagen/demo_role_sprite.h"
#include "datagen/demo_save_panels.h"
#include "datagen/demo_title.h"
#include "datagen/save_writer.h"
#include "gfx/res_lib.h"
#include "gfx/role_sprite.h"
#include "roles/save/save_mgr.h"
#include "scenario/fresh.h"
#include "ui/panels/jm_panels.h"
#include "ui/title/jm_settings.h"

namespace saveui {

// The Calls record keeps what the hooks received: the requested states in order and the names
// passed to setSaveToLoad. It also holds what gameState and playerRole return, which is 3 and no
// role until a test changes them.
struct Calls {
    std::vector<int> states;
    std::vector<std::string> toLoad;
    int gameState = 3;
    CGameObj* role = nullptr;
};
// The hooks are captureless lambdas and cannot reach the fixture, so they go through this pointer.
// It is set in SetUp and cleared in TearDown, so a hook called after teardown would dereference
// null.
inline Calls* g_Calls = nullptr;

class SaveUiTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        screen_ = std::make_unique<CSurface>(640, 480, 1);
        // calls_ is emptied before the hooks point at it, so every test starts with no recorded
        // calls.
        calls_ = Calls{};
        g_Calls = &calls_;
        g_JMHooks.requestState = [](int s) { g_Calls->states.push_back(s); };
        g_JMHooks.tickCount = [] { return tick_; };
        g_JMHooks.gameState = [] { return g_Calls->gameState; };
        g_JMHooks.playerRole = [] { return g_Calls->role; };
        g_JMHooks.setSaveToLoad = [](const char* n) { g_Calls->toLoad.push_back(n); };
        // tick_ is static and outlives each test, so it is put back to 100 here.
        tick_ = 100;
        vtest::RenewSaveMgr();
        // The manager gets the folder with a trailing backslash; the tests reach the same files
        // through SavePath.
        g_SaveMgr.m_SaveDir = Dir() + "Save\\";
        g_CompletedSaveName.clear();
        g_ProgressValue1 = 0;
        datagen::Table text;
        // Every row from 0 to kDemoTextRows-1 first gets a placeholder "T<i>". The three demo text
        // sets then overwrite their own ids, with the later set winning where ids repeat. Each id
        // must be below kDemoTextRows, because it indexes the table directly.
        for (int i = 0; i < datagen::kDemoTextRows; ++i) text.push_back({std::to_string(i), "T" + std::to_string(i)});
        for (const datagen::DemoText& t : datagen::kDemoTitleTexts) text[static_cast<size_t>(t.id)][1] = t.gbk;
        for (const datagen::DemoText& t : datagen::kDemoSaveTexts) text[static_cast<size_t>(t.id)][1] = t.gbk;
        for (const datagen::DemoText& t : datagen::kDemoUiTexts) text[static_cast<size_t>(t.id)][1] = t.gbk;
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/Text.txt", text));
        ASSERT_TRUE(g_TextTable.Load((Dir() + "mb/Text.txt").c_str(), 0, 0, 1));
        ASSERT_TRUE(datagen::WriteDemoUiTables(Dir()));
        // The demo hero's sprite, for the previews.
        ASSERT_TRUE(datagen::WriteDemoRoleSprite(Dir()));
        // The resource list is emptied before InitResourceLibraries, so the libraries come from
        // the tables just written.
        g_ResList.Destroy();
        ASSERT_EQ(InitResourceLibraries(), 1);
        ASSERT_EQ(LoadSprRoleHeader(Dir() + "slr\\SprRole.h"), 1);
        // The panels are created only once every table and the sprite header are in place. list_
        // then holds the load-game list that the helpers below use.
        ASSERT_EQ(g_JMMng.CreatePanels(), 1);
        list_ = g_JMSaveList;
        ASSERT_NE(list_, nullptr);
    }
    void TearDown() override {
        g_JMMng.ClearUp();
        g_RoleSprMng.Clear();
        vtest::RenewSaveMgr();
        g_CompletedSaveName.clear();
        g_ProgressValue1 = 0;
        g_TextTable.Clear();
        g_Calls = nullptr;
        screen_.reset();
        UiTest::TearDown();
    }

    std::string SavePath(const std::string& leaf) const { return Dir() + "Save/" + leaf; }
    // A summary "<name>.sav" and its four slot files.
    void WriteSave(const std::string& name, datagen::SaveSummary s = {}) {
        // The folder is created on each call, so the first save can go into a missing folder. The
        // summary comes from BuildSaveSummary, and the slot files .000 to .003 each hold the text
        // "slot".
        std::filesystem::create_directories(Dir() + "Save");
        ASSERT_TRUE(WriteBytes(SavePath(name + ".sav"), datagen::BuildSaveSummary(s)));
        for (int k = 0; k < 4; ++k) ASSERT_TRUE(WriteBytes(SavePath(name + ".00" + std::to_string(k)), "slot"));
    }
    // Returns true only if every byte was written and the close succeeded; the file is closed even
    // after a short write.
    static bool WriteBytes(const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    // An id the manager does not know reads as not shown rather than failing.
    static bool Shown(int id) { return g_JMMng.GetJM(id) && g_JMMng.GetJM(id)->IsShown(); }
    // A click (press and release) at a point, at the current tick.
    static void ClickAt(int x, int y) {
        // The cursor and a mouse move come before the press, so hover state matches the point. The
        // press and the release both fall on the current tick_.
        Cursor(x, y);
        g_JMMng.OnMouseMove(1, x, y);
        g_JMMng.OnLButtonDown(1, x, y);
        g_JMMng.OnLButtonUp(1, x, y);
    }
    static void ClickOn(int id) {
        CJM* c = g_JMMng.GetJM(id);
        ASSERT_NE(c, nullptr) << id;
        // Aims at the centre of the control's rectangle; for example, x 100 with width 40 gives
        // 120.
        ClickAt(c->m_X + c->m_Width / 2, c->m_Y + c->m_Height / 2);
    }
    void ClickRow(int r) {
        const CGameRect rc = list_->RowRect(r);
        ClickAt(rc.x + rc.width / 2, rc.y + rc.height / 2);
    }
    // 0x1B is Escape. It is marked down with m_Held at 0 for exactly one manager Update, so it
    // reads as a fresh press, and is then cleared so later updates do not see it.
    static void PressEscape() {
        g_KeyState.m_Keys[0x1B] = 0x80;
        g_KeyState.m_Held[0x1B] = 0;
        g_JMMng.Update();
        g_KeyState.m_Keys[0x1B] = 0;
        g_KeyState.m_Held[0x1B] = 0;
    }
    // The names of the visible rows.
    std::vector<std::string> Page() const {
        std::vector<std::string> names;
        // Reads at most kRowsPerPage rows from m_First and stops at EntryCount, so a last page can
        // be short.
        for (int r = 0; r < CJMSaveList::kRowsPerPage && list_->m_First + r < list_->EntryCount(); ++r)
            names.push_back(list_->Entry(list_->m_First + r)->m_SaveName);
        return names;
    }
    // The pop-up's lines (its children's captions).
    static std::vector<std::string> PopupLines() {
        std::vector<std::string> lines;
        // With no pop-up there are no lines.
        if (!g_JMPopup) return lines;
        for (CObjNode* n = g_JMPopup->m_Children.Head(); n; n = n->Next())
            if (auto* c = dynamic_cast<CJMControl*>(static_cast<CJM*>(n))) lines.push_back(c->m_Caption);
        return lines;
    }
    // A click on the pop-up's line that reads `text`.
    void AnswerPopup(const std::string& text) {
        ASSERT_NE(g_JMPopup, nullptr);
        // The lines are placed when the box is drawn.
        g_JMMng.Draw(screen_.get());
        // Clicks 2 pixels inside the top-left corner of the first line with that caption. A
        // missing caption records a failure but lets the test go on.
        for (CObjNode* n = g_JMPopup->m_Children.Head(); n; n = n->Next()) {
            auto* c = dynamic_cast<CJMControl*>(static_cast<CJM*>(n));
            if (c && c->m_Caption == text) {
                ClickAt(c->m_X + 2, c->m_Y + 2);
                return;
            }
        }
        ADD_FAILURE() << "no pop-up line " << text;
    }

    // The tick is static because the captureless tickCount hook has to read it.
    static inline int tick_ = 100;
    Calls calls_;
    CJMSaveList* list_ = nullptr;
    std::unique_ptr<CSurface> screen_;
};

} // namespace saveui
