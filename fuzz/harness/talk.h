#pragma once
// The talk window on fuzzed files: one input is a talk script, a talk text
// table and "Dialog_Private.txt" (split at '\f'). A talk window and a
// scrolling text box of their own (outside the panel manager) run a
// conversation of a fixture player and talker on the script: the opening
// lines are built and laid out, every step is taken (at most the first 64
// rows; an action that says "talk" loads the script again, so the step's
// own row is freed under it), the scrolling box scrolls out and closes,
// and every text (at most 256) is substituted in every private column.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/directories.h"
#include "core/txt_table.h"
#include "env.h"
#include "platform/display.h"
#include "split_files.h"
#include "ui/framework/jm_mng.h"
#include "ui/talk/jm_choice.h"
#include "ui/talk/jm_talk.h"
#include "ui/talk/talk_hooks.h"
#include "world/objects/game_obj.h"

namespace fuzzharness {

struct TalkFixture {
    CGameObj player, talker;
    int tick = 0;
};

inline TalkFixture& TalkRoles() {
    static TalkFixture f;
    return f;
}

inline void InstallTalkFakes() {
    ResetTalkHooks();
    g_TalkHooks.evalCondition = [](const char* text) { return std::strstr(text, "false") ? 0 : 1; };
    g_TalkHooks.executeActions = [](const char* text) {
        if (std::strstr(text, "talk") && g_JMTalk) g_JMTalk->LoadTalkScript("Fuzz");
        return 1;
    };
    g_TalkHooks.findRole = [](uint32_t h) {
        return h == 5 ? &TalkRoles().player : h == 6 ? &TalkRoles().talker : static_cast<CGameObj*>(nullptr);
    };
    g_TalkHooks.headPoint = [](uint32_t h, int* x, int* y, int* top) {
        if (h != 6) return 0;
        *x = 320;
        *y = 200;
        if (top) *top = 150;
        return 1;
    };
    g_JMHooks.tickCount = [] { return TalkRoles().tick; };
}

inline int RunTalk(const uint8_t* data, size_t size) {
    fuzzenv::ResetProcessState();
    const std::vector<std::string> parts =
        SplitInputFiles(std::string(reinterpret_cast<const char*>(data), size), 3);
    // The script loose, the two tables where the bytes say.
    fuzzenv::PlacedFiles script("mb/trigger/talk", {{"Fuzz.txt", parts[0]}}, fuzzenv::Place::Disk);
    fuzzenv::PlacedFiles tables("mb", {{"FuzzText.txt", parts[1]}, {"Dialog_Private.txt", parts[2]}},
                                fuzzenv::PlaceFor(data, size));
    if (!tables.Ready()) return -1;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return -1;
    SetProgramDirectory(0);
    if (chdir(cwd) != 0) return -1;
    InstallTalkFakes();

    int loaded = 0;
    {
        CJMChoice choice;
        CJMTalk talk;
        choice.Init(41);
        talk.Init(40);
        talk.LoadTextTable("FuzzText");
        for (int column = 0; column <= 6; ++column) {
            talk.SetPrivateColumn(column);
            for (int i = 0; i < talk.m_TextTable.GetRowCount() && i < 256; ++i) {
                const CTxtRow* row = talk.m_TextTable.GetRowAt(i);
                const char* source = row ? row->GetString(1) : nullptr;
                const char* text = talk.ParseTalkText(row ? row->GetInt(0) : 0);
                if (source && text && std::strlen(text) > std::strlen(source) + 64 * 1024)
                    fuzzenv::Fail("a substituted text outgrew its bound");
            }
        }
        talk.SetPrivateColumn(1);

        talk.LoadTalkScript("Fuzz");
        loaded = talk.m_StepTable.GetRowCount() > 0 ? 1 : 0;
        // A conversation of the fixture roles.
        talk.m_Narration = 0;
        talk.m_Player = 5;
        talk.m_Talker = 6;
        std::vector<int> ids;
        for (int i = 0; i < talk.m_StepTable.GetRowCount() && i < 64; ++i)
            if (const CTxtRow* row = talk.m_StepTable.GetRowAt(i)) ids.push_back(row->GetInt(0));
        for (int id : ids) {
            if (!talk.IsShown()) talk.Show(1, 0);
            talk.Draw(nullptr);
            talk.Update();
            TalkRoles().tick += 3;
            talk.NextTalk(id);
            if (talk.LineIds().size() > static_cast<size_t>(talk.m_StepTable.GetRowCount()) + 1)
                fuzzenv::Fail("more lines than steps");
            for (int n = 0; choice.IsShown() && n < 400; ++n) {
                ++TalkRoles().tick;
                choice.m_Speed = 16;
                choice.Update();
            }
            if (choice.IsShown()) choice.Close();
        }
        talk.Close(0, 1);
        if (talk.IsShown()) fuzzenv::Fail("the talk window stayed open after Close");
        choice.Close();
        g_JMMng.m_pFocus = g_JMMng.m_pHover = g_JMMng.m_pKeyFocus = nullptr;
    }
    ResetTalkHooks();
    return loaded;
}

} // namespace fuzzharness
