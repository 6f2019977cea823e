#pragma once
// The game's panels on the demo tables and pictures, a player record the
// test owns (its act and flags) handed out through the roles' hook, and the
// scene table and texts loaded, for the minimap and the travel map.
#include <gtest/gtest.h>

#include <string>

#include "core/txt_table.h"
#include "datagen/demo_maps.h"
#include "roles/record/role_data.h"
#include "roles/role_hooks.h"
#include "support/kept.h"
#include "ui/map/jm_minimap.h"
#include "ui/map/jm_travel_map.h"
#include "ui/panels/jm_mng.h"
#include "ui/ui_fixture.h"

namespace maptest {

inline CRoleData* g_Record = nullptr;

class MapUiTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteDemoTables(&error)) << error;
        ASSERT_TRUE(g_TextTable.Load((Dir() + "mb/Text.txt").c_str(), 0, 0, 1));
        ASSERT_TRUE(g_ScnInfoMdl.Load((Dir() + "mb/ScnInfo.txt").c_str(), 1, 1, 1));
        ASSERT_EQ(g_JMMng.CreatePanels(), 1);
        ASSERT_TRUE(g_JMMiniMap && g_JMTravelMap);
        record_.m_Act = 1;
        g_Record = &record_;
        g_RoleHooks.getLocalPlayerRecord = [] { return g_Record; };
    }
    void TearDown() override {
        g_Record = nullptr;
        g_TextTable.Clear();
        g_ScnInfoMdl.Clear();
        UiTest::TearDown();
    }
    // A flag of the record (made when missing).
    void SetFlag(const std::string& name, int32_t value) {
        RoleFlag* f = record_.FindFlagQuiet(name.c_str());
        if (!f) {
            f = new RoleFlag;
            f->m_Name = name;
            record_.m_Flags.AddTail(f);
            record_.m_pFlagCache = nullptr;
        }
        f->m_Value = value;
    }
    static void Updates(int n) {
        for (int i = 0; i < n; ++i) g_JMMng.Update();
    }

    CRoleData record_;
    vtest::Kept<g_RoleHooks> roleHooks_;
};

} // namespace maptest
