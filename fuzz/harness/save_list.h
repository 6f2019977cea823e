#pragma once
// The load-game list over fuzzed summaries: the input is a list of
// operations and up to seven summary files, each part a u16 length and its
// bytes (part 0 the operations, parts 1-7 the summaries "<name>.sav" of
// seven fixed names,
// two of them GBK, one with a 0x5C trail byte and one with glob
// characters). Each name also gets its four slot files, and decoys lie
// beside them ("abc.txt", "abc.004", "sub\abc.000") that no delete may
// touch. The panel (made once with the demo's tables, pictures and hero
// sprite) rebuilds its list, then the operations page, select rows by
// click (double clicks counted in ticks), animate the previews, draw, load
// and delete; after each the paging and selection invariants are checked,
// and a delete must remove exactly the selection's five files.
//
// Setup (once, PrepareSaveList): the demo libraries with the hero's
// sprite, the panel and font tables, a text table, and the panels.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/directories.h"
#include "core/txt_table.h"
#include "datagen/demo_role_sprite.h"
#include "datagen/demo_ui.h"
#include "datagen/lib_writer.h"
#include "datagen/table_writer.h"
#include "env.h"
#include "gfx/res_lib.h"
#include "gfx/role_sprite.h"
#include "gfx/surface.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "roles/save/save_mgr.h"
#include "ui/panels/jm_mng.h"
#include "ui/panels/jm_panels.h"

namespace fuzzharness {

namespace savelist {

inline const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = {
        "abc", "abcd", "ab", "\x95\x5C", "a[1]", "HERO", "\xD5\xE2\xB8\xF6",  // "\x95\x5C": 昞 ; 这个
    };
    return names;
}

// Parts of u16 length (little-endian) and bytes; missing parts empty, a
// length past the end takes what is left.
inline std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> parts(count);
    size_t at = 0;
    for (size_t i = 0; i < count && at + 2 <= size; ++i) {
        const size_t len = std::min<size_t>(static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8,
                                            size - at - 2);
        parts[i].assign(reinterpret_cast<const char*>(data + at + 2), len);
        at += 2 + len;
    }
    return parts;
}

struct Calls {
    int tick = 0;
    std::vector<std::string> loads;
    std::vector<int> states;
};
inline Calls& C() {
    static Calls c;
    return c;
}

inline CSurface* Target() {
    static std::unique_ptr<CSurface> s;
    if (!s) s = std::make_unique<CSurface>(640, 480, 1);
    return s.get();
}

inline std::string SaveFolder() { return fuzzenv::ProgramHome().native + "Save/"; }

inline bool Present(const std::string& leaf) { return plat::PathExists(SaveFolder() + leaf); }

inline void CheckPaging(const CJMSaveList& list) {
    const int n = list.EntryCount();
    if (list.m_First < 0 || list.m_First % CJMSaveList::kRowsPerPage != 0) fuzzenv::Fail("first entry off a page start");
    if (n == 0 ? list.m_First != 0 : list.m_First >= n) fuzzenv::Fail("first entry past the list");
    if (list.m_SelRow < 0 || list.m_SelRow >= CJMSaveList::kRowsPerPage) fuzzenv::Fail("selected row off the page");
    const bool inside = list.m_First + list.m_SelRow < n;
    if ((list.Selection() != nullptr) != inside) fuzzenv::Fail("selection and row disagree");
}

} // namespace savelist

inline bool PrepareSaveList() {
    const fuzzenv::Home& home = fuzzenv::ProgramHome();
    SetProgramDirectory(0);
    if (!datagen::WriteDemoLibraries(home.native) || !datagen::WriteDemoRoleSprite(home.native) ||
        !datagen::WriteDemoUiTables(home.native))
        return false;
    datagen::Table text;
    for (int i = 0; i < 400; ++i) text.push_back({std::to_string(i), "T" + std::to_string(i)});
    if (!datagen::WriteTable(home.native + "mb/Text.txt", text)) return false;
    g_ResList.Destroy();
    if (InitResourceLibraries() != 1) return false;
    if (LoadSprRoleHeader(home.win + "slr\\SprRole.h") != 1) return false;
    if (!g_TextTable.Load((home.win + "mb\\Text.txt").c_str(), 0, 0, 1)) return false;
    g_JMHooks = CJMHooks{};
    g_JMHooks.tickCount = [] { return savelist::C().tick; };
    g_JMHooks.requestState = [](int s) { savelist::C().states.push_back(s); };
    g_JMHooks.setSaveToLoad = [](const char* n) { savelist::C().loads.push_back(n ? n : ""); };
    g_JMMng.m_ScreenW = 640;
    g_JMMng.m_ScreenH = 480;
    if (g_JMMng.CreatePanels() != 1 || !g_JMSaveList) return false;
    // The manager's destructor leaves its panels to the shutdown's ClearUp;
    // a fuzz run ends at exit, so that is done there.
    static bool s_once = false;
    if (!s_once) {
        s_once = true;
        std::atexit([] {
            g_JMMng.ClearUp();
            g_RoleSprMng.Clear();
        });
    }
    return true;
}

inline int RunSaveList(const uint8_t* data, size_t size) {
    using namespace savelist;
    CJMSaveList* list = g_JMSaveList;
    if (!list) fuzzenv::Fail("no load-game panel");
    const std::vector<std::string> parts = SplitParts(data, size, Names().size() + 1);
    const std::string dir = SaveFolder();
    g_SaveMgr.m_SaveDir = fuzzenv::ProgramHome().win + "Save\\";
    std::vector<std::string> put;
    const auto place = [&put](const std::string& native, std::string bytes) {
        fuzzenv::PutFile(native, std::move(bytes));
        put.push_back(native);
    };
    size_t summaries = 0;
    for (size_t i = 0; i < Names().size(); ++i) {
        if (parts[i + 1].empty()) continue;
        ++summaries;
        place(dir + Names()[i] + ".sav", parts[i + 1]);
        for (int k = 0; k < 4; ++k) place(dir + Names()[i] + ".00" + std::to_string(k), "x");
    }
    const std::vector<std::string> decoys = {"abc.txt", "abc.004", "sub/abc.000"};
    for (const std::string& d : decoys) place(dir + d, "d");
    C() = Calls{};

    list->Show(1, 0);
    if (list->EntryCount() > static_cast<int>(summaries)) fuzzenv::Fail("more entries than summaries");
    for (int i = 0; i < list->EntryCount(); ++i) {
        const std::string& name = list->Entry(i)->m_SaveName;
        if (std::find(Names().begin(), Names().end(), name) == Names().end()) fuzzenv::Fail("an entry of no summary");
    }
    savelist::CheckPaging(*list);

    const std::string& ops = parts[0];
    for (size_t i = 0; i < ops.size() && i < 64; ++i) {
        const auto b = static_cast<uint8_t>(ops[i]);
        switch (b % 8) {
        case 0: list->PageBy(CJMSaveList::kRowsPerPage); break;
        case 1: list->PageBy(-CJMSaveList::kRowsPerPage); break;
        case 2: list->SelectRow((b >> 3) % 6 - 1); break;
        case 3:
            ++C().tick;
            if (list->IsShown()) g_JMMng.Update();
            break;
        case 4: g_JMMng.Draw(Target()); break;
        case 5: {
            const CSaveMgr* sel = list->Selection();
            const std::string name = sel ? sel->m_SaveName : "";
            const int before = list->EntryCount();
            list->OnConfirm();
            if (!sel) break;
            if (list->EntryCount() != before - 1) fuzzenv::Fail("a delete left the entry listed");
            for (const char* ext : {".sav", ".000", ".001", ".002", ".003"})
                if (Present(name + ext)) fuzzenv::Fail("a delete left a file of the save");
            for (const std::string& d : decoys)
                if (!Present(d)) fuzzenv::Fail("a delete took another file");
            for (int e = 0; e < list->EntryCount(); ++e)
                if (!Present(list->Entry(e)->m_SaveName + ".sav")) fuzzenv::Fail("a delete took another save");
            break;
        }
        case 6: {
            const CSaveMgr* sel = list->Selection();
            const std::string name = sel ? sel->m_SaveName : "";
            list->LoadSelection();
            if (!list->IsShown()) {
                if (C().loads.empty() || C().loads.back() != name) fuzzenv::Fail("a load of another save");
                list->Show(1, 0);
            }
            break;
        }
        default: {
            // A click on a row, the tick moved by the byte's high bits.
            C().tick += b >> 5;
            const CGameRect rc = list->RowRect((b >> 3) & 3);
            const int x = rc.x + rc.width / 2, y = rc.y + rc.height / 2;
            plat::SetCursorPos(x, y);
            g_JMMng.OnLButtonDown(1, x, y);
            g_JMMng.OnLButtonUp(1, x, y);
            if (!list->IsShown()) list->Show(1, 0);
            break;
        }
        }
        savelist::CheckPaging(*list);
    }
    list->Show(0, 0);
    if (list->EntryCount() != 0) fuzzenv::Fail("hidden, the list keeps its entries");
    for (const std::string& p : put) fuzzenv::RemoveFile(p);
    return 1;
}

} // namespace fuzzharness
