#pragma once
// A player role for the save panels: a real role data record (the ending
// reads its flags) behind the scene's record hook, written by a stand-in
// that puts a few bytes in the slot file, so a save works without tables.
#include <cstdio>

#include "roles/record/role_data.h"
#include "roles/role_hooks.h"
#include "roles/save/record_link.h"
#include "support/kept.h"
#include "world/objects/game_obj.h"
#include "world/scene/scene_hooks.h"

namespace saveui {

inline CRoleData* g_SaveRecord = nullptr;

class SaveRole {
public:
    SaveRole() {
        g_SaveRecordOps = CSaveRecordOps{};
        g_SaveRecordOps.saveRole = [](CRoleData*, FILE* f) { return std::fputs("record", f) >= 0 ? 1 : 0; };
        g_SaveRecordOps.loadRole = [](CRoleData*, FILE*) { return 1; };
        g_SaveRecordOps.level = [](const CRoleData*) { return 7; };
        g_RoleHooks = CRoleHooks{};
        g_SaveRecord = &record_;
        g_SceneHooks.getRecord = [](int32_t id) { return id == 1 ? g_SaveRecord : nullptr; };
        role_.m_DataId = 1;
    }
    ~SaveRole() { g_SaveRecord = nullptr; }
    SaveRole(const SaveRole&) = delete;
    SaveRole& operator=(const SaveRole&) = delete;

    void SetFlag(const char* name, int32_t value) {
        if (RoleFlag* f = record_.FindFlagQuiet(name)) {
            f->m_Value = value;
            return;
        }
        auto* f = new RoleFlag;
        f->m_Name = name;
        f->m_Value = value;
        record_.m_Flags.AddTail(f);
    }
    CGameObj* Role() { return &role_; }

private:
    CRoleData record_;
    CGameObj role_;
    // Last: given back first, before the role and its record go.
    vtest::Kept<g_SaveRecordOps, g_SceneHooks, g_RoleHooks> hooks_;
};

} // namespace saveui
