#pragma once
// The journal's tables: "TriggerQuest.txt", "RoleQuest.txt" and
// "PropMdl.txt" (the three parts of one input), loaded as start-up loads
// them. A record holds every flag the tables name, each with a value taken
// from the input; a journal panel made from the demo panel table builds
// every tab, shows and lays out every line's details (a bounded number per
// tab), and FindQuestRow is asked for every flag name at several values.
// PrepareJournal runs once, with the program folder current.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/directories.h"
#include "core/txt_table.h"
#include "datagen/demo_ui.h"
#include "datagen/panel_table_writer.h"
#include "env.h"
#include "gfx/surface.h"
#include "platform/text.h"
#include "roles/record/role_data.h"
#include "roles/role_hooks.h"
#include "split_files.h"
#include "ui/character/jm_quest.h"
#include "ui/framework/jm_controls.h"
#include "ui/panels/jm_mng.h"

namespace fuzzharness {

constexpr int kJournalLinesTried = 24;
constexpr int kJournalFlagsTried = 64;

struct JournalHarness {
    std::unique_ptr<CRoleData> record;
    CJMQuest* quest = nullptr;
    std::unique_ptr<CSurface> surface;
};

inline JournalHarness& Journal() {
    static JournalHarness h;
    return h;
}

// The demo panel table, the record and the panel, once.
inline bool PrepareJournal() {
    JournalHarness& h = Journal();
    const std::string mb = fuzzenv::ProgramHome().native + "mb/";
    if (!fuzzenv::PutFile(mb + "JMMDL.txt", datagen::BuildTable(datagen::BuildPanelTable(datagen::DemoPanelRows(640)))))
        return false;
    g_JMMdl.Clear();
    if (!g_JMMdl.Load((fuzzenv::ProgramHome().win + "mb\\JMMDL.txt").c_str(), 1, 1, 1)) return false;
    // Made again on each preparation: a test's libraries and display do not
    // outlive it.
    h.record = std::make_unique<CRoleData>();
    delete h.quest;
    h.quest = new CJMQuest;
    h.quest->Init(99);
    h.surface = std::make_unique<CSurface>(640, 480, 1);
    g_RoleHooks.getLocalPlayerRecord = [] { return Journal().record.get(); };
    return h.quest->List() != nullptr;
}

inline void JournalCheckFind(const char* name, int32_t value) {
    const int row = CJMQuest::FindQuestRow(name, value);
    if (row == -1) return;
    const CTxtRow* r = g_TriggerQuestTable.GetRowAt(row);
    if (!r || !r->HasValue(3) || r->GetInt(3) > value) fuzzenv::Fail("FindQuestRow answered a row not reached");
    const char* flag = r->GetString(2);
    if (!*name || !flag || !plat::EqualsNoCase(flag, name)) fuzzenv::Fail("FindQuestRow answered another flag's row");
    for (int i = 0; i < row; ++i) {
        const CTxtRow* e = g_TriggerQuestTable.GetRowAt(i);
        const char* f = e ? e->GetString(2) : nullptr;
        if (e && e->HasValue(3) && f && plat::EqualsNoCase(f, name) && e->GetInt(3) <= value)
            fuzzenv::Fail("FindQuestRow passed over an earlier row");
    }
}

inline int RunJournal(const uint8_t* data, size_t size) {
    fuzzenv::ResetProcessState();
    const std::vector<std::string> parts = SplitInputFiles(std::string(reinterpret_cast<const char*>(data), size), 3);
    fuzzenv::PlacedFiles files("mb",
                               {{"TriggerQuest.txt", parts[0]}, {"RoleQuest.txt", parts[1]}, {"PropMdl.txt", parts[2]}},
                               fuzzenv::PlaceFor(data, size));
    if (!files.Ready()) return -1;
    JournalHarness& h = Journal();
    if (!h.quest || !h.record) fuzzenv::Fail("the journal harness is not prepared");
    g_TriggerQuestTable.Load(files.Path(0).c_str(), 1, 1, 1);
    g_RoleQuestTable.Load(files.Path(1).c_str(), -1, 1, 1);
    g_PropMdlTable.Load(files.Path(2).c_str(), 1, 1, 1);

    // The flags the tables name, each set from the input's bytes.
    CRoleData& record = *h.record;
    record.m_Flags.RemoveAll();
    record.m_pFlagCache = nullptr;
    std::vector<std::string> names;
    const auto collect = [&names](const CTxtTable& t, int col) {
        for (int i = 0; i < t.GetRowCount() && static_cast<int>(names.size()) < kJournalFlagsTried; ++i) {
            const CTxtRow* r = t.GetRowAt(i);
            const char* s = r ? r->GetString(col) : nullptr;
            if (s && *s && std::string(s) != " ") names.push_back(s);
        }
    };
    collect(g_TriggerQuestTable, 2);
    collect(g_RoleQuestTable, 2);
    collect(g_PropMdlTable, 15);
    static const int32_t kValues[] = {0, 1, 2, 5, 100, 101, -1, INT32_MAX, INT32_MIN};
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
    for (size_t i = 0; i < names.size(); ++i) {
        if (record.FindFlagQuiet(names[i].c_str())) continue;
        auto* f = new RoleFlag;
        f->m_Name = names[i];
        f->m_Id = static_cast<int32_t>(i);
        f->m_Value = kValues[(seed >> (i % 24)) % std::size(kValues)];
        record.m_Flags.AddTail(f);
    }

    CJMQuest& quest = *h.quest;
    quest.Reset();
    quest.Show(1, 0);
    for (int tab = CJMQuest::kTabQuests; tab <= CJMQuest::kTabFurther; ++tab) {
        quest.SelectTab(tab);
        CJMList* list = quest.List();
        const int n = static_cast<int>(list->m_Items.size());
        if (list->m_Selected >= n || (n > 0 && list->m_Selected < 0))
            fuzzenv::Fail("a tab's selection outside its lines");
        for (int i = 0; i < n && i < kJournalLinesTried; ++i) {
            quest.MoveSelection(i);
            if (!quest.m_Title.empty() && quest.m_Title.compare(0, 2, "$Y") != 0)
                fuzzenv::Fail("a title without its colour");
            quest.Draw(h.surface.get());
            if (!quest.m_Text.empty() && quest.m_pLayout && quest.m_pLayout->m_Width != std::max(1, quest.m_AreaW))
                fuzzenv::Fail("details laid out wider than the area");
        }
    }
    quest.Show(0, 0);
    for (const std::string& name : names)
        for (int32_t v : {INT32_MIN, -1, 0, 1, 2, 100, INT32_MAX}) JournalCheckFind(name.c_str(), v);
    JournalCheckFind("", 0);
    return 1;
}

}  // namespace fuzzharness
