/*
 * Gives role tests resources and a world without a scene. SetUp writes a one-part "BOX" animation
 * library, its index, a sprite header and a part file into the temporary directory, loads them
 * into the global resource and sprite tables, then creates an 8 x 8 world. Tests then call
 * LoadRoles, and optionally LoadEffects, to write and load the model tables before placing roles
 * with Add or AddPlaced. TearDown destroys the world before clearing every global table the set-up
 * and helpers fill, and it renews the save manager again.
 */
#pragma once
// Roles on a small world without a scene: a handle table, an 8 x 8 grid of
// grass, an object manager, the model tables written by the test, and a
// one-part composed sprite "BOX" (a 6 x 10 box, 24 sequences of 4 frames).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/directories.h"
#include "core/txt_table.h"
#include "datagen/fixture_game.h"
#include "datagen/demo_role_sprite.h"
#include "datagen/lib_writer.h"
#include "datagen/pli_writer.h"
#include "datagen/table_writer.h"
#include "gfx/color_tables.h"
#include "gfx/res_lib.h"
#include "gfx/role_sprite.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "roles/role/role.h"
#include "roles/role/role_world_hooks.h"
#include "roles/save/save_mgr.h"
#include "roles/tables/model_tables.h"
#include "roles/tables/role_effect_table.h"
#include "roles/role/small_world_fixture.h"
#include "scenario/fresh.h"
#include "support/kept.h"
#include "support/test_env.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/objects/obj_desc.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

namespace role_fixture {

constexpr uint16_t kBoxColour = 0xF800;
// A box 6 wide and 10 high, offset by (-3, -10), so it spans x -3 to 3 and y -10 to 0 around the
// role's point.
constexpr int32_t kBoxW = 6, kBoxH = 10, kBoxX = -3, kBoxY = -10;
constexpr int32_t kSeqs = 24, kFrames = 4;

// A "Role.txt" row of the box sprite: eight directions, stand 0, alerted
// 8, walk 16 (sequences of eight), camp 1.
inline datagen::RoleMdlRow BoxRow(const std::string& name, int id) {
    return datagen::RoleMdlRow()
        .Name(name)
        .Id(id)
        .SpriteName("BOX")
        .Variants("001")
        .Preload(1)
        .StandAnim(0)
        .WalkAnim(8)
        .RunAnim(16)
        .AttackAnim(16)
        .HurtAnim(16)
        .GuardAnim(8)
        .SizeClass(40)
        .MoveClass(1)
        .RoleCamp(1)
        .LyingClass(0);
}

class RoleFixture : public vtest::TempDirTest, protected small_world::SmallWorld {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        vtest::RenewSaveMgr();
        InstallRoleHooks();
        // Seeding with 1 gives every test the same random sequence.
        plat::SRand(1);
        plat::ClearRecordedMessageBoxes();
        SetProgramDirectory(0);
        BuildColorTables();
        g_DrawAlphaSpriteParts = 1;

        // The entry list starts with one element. The box parts are added from index 0, and their
        // returned id is kept in m_BoxAnimId.
        std::vector<std::string> e(1);
        const uint32_t id = datagen::AddRolePartEntries(
            &e, 0, {kBoxColour, kBoxW, kBoxH, kBoxX, kBoxY, 0, kSeqs, kFrames});
        m_BoxAnimId = static_cast<int32_t>(id);
        // Subclass entries go in after the box and before the library is written, so the box id
        // stays the same.
        AddLibEntries(&e);
        ASSERT_TRUE(datagen::WriteLib(Dir() + "Zy/anim.lib", e));
        ASSERT_TRUE(datagen::WriteIdxLib(Dir() + "Zy/idx.lib", {"anim"}));
        ASSERT_EQ(g_ResList.Init("Zy\\idx.lib"), 1);
        ASSERT_TRUE(datagen::WriteSprRoleHeader(Dir() + "slr/SprRole.h",
                                                {{"BOX", "BD", "001", static_cast<int32_t>(id), "X"}}));
        ASSERT_TRUE(datagen::WritePli(datagen::PliNativePath(Dir(), "BOX"), {"BOX", "BD", {"BD"}, {{{0}}}}));
        ASSERT_EQ(LoadSprRoleHeader((Dir() + "slr/SprRole.h").c_str()), 1);

        CreateWorld(8, 8);
    }
    void TearDown() override {
        // DestroyWorld runs first so the objects are torn down while the grids and handles still
        // exist. Only then are the global tables cleared.
        DestroyWorld();
        g_RoleMdlTable.Clear();
        g_RolePrivateTable.Clear();
        g_RoleSkillListTable.Clear();
        g_RoleEffectFile.Clear();
        g_RoleEffectTable.Clear();
        g_RoleSprMng.Clear();
        g_ResList.Destroy();
        vtest::RenewSaveMgr();
        // Puts the static confused camp back to 99, so a test that changes it does not affect the
        // next one.
        CRole::s_ConfusedCamp = 99;
        plat::ClearRecordedMessageBoxes();
        TempDirTest::TearDown();
    }

    void LoadRoles(const std::vector<datagen::RoleMdlRow>& roles,
                   const std::vector<datagen::RolePrivateRow>& levels = {}) {
        datagen::Table t{{"Name", "Id"}};
        for (const auto& r : roles) t.push_back(r.Cells());
        ASSERT_TRUE(datagen::WriteTable(Dir() + "Role.txt", t));
        ASSERT_EQ(g_RoleMdlTable.Load("Role.txt", 1, 1, 1), 1);
        // The private table always begins with a filler row of id 999, ahead of the test's level
        // rows.
        datagen::Table l{{"Name", "Id"}, {"Unused", "999"}};
        for (const auto& r : levels) l.push_back(r.Cells());
        ASSERT_TRUE(datagen::WriteTable(Dir() + "RolePrivate.txt", l));
        ASSERT_EQ(g_RolePrivateTable.Load("RolePrivate.txt", 1, 1, 1), 1);
    }
    // "RoleEffectMdl.txt" rows, each {state, {column, value}...}.
    void LoadEffects(const std::vector<std::vector<std::string>>& rows) {
        datagen::Table t{{"Name", "State"}};
        for (const auto& r : rows) t.push_back(r);
        ASSERT_TRUE(datagen::WriteTable(Dir() + "RoleEffectMdl.txt", t));
        // Unlike the model tables, the effects file is opened by its full path.
        // BuildRoleEffectTable then fills g_RoleEffectTable from it, and TearDown clears both.
        ASSERT_EQ(g_RoleEffectFile.Load((Dir() + "RoleEffectMdl.txt").c_str()), 1);
        BuildRoleEffectTable();
    }
    int32_t m_BoxAnimId = 0;  // the box animation's id in the library
    // More animations for the library, added after the box.
    virtual void AddLibEntries(std::vector<std::string>*) {}
    CRole* Add(uint16_t model, int x, int y) { return AsRole(m_Mng->AddRole(model, x, y, 0, 0, 0, -1, -1)); }
    // A placed role with its own record (type 12).
    CRole* AddPlaced(uint16_t model, int x, int y, int logic, int item, int skill, int dir, const char* picture) {
        // A type-12 description carrying its own record. It is allocated here and handed to
        // AddObj, with no delete in this fixture.
        auto* d = new CObjDesc12;
        d->m_Type = 12;
        d->m_ModelId = model;
        d->m_X = x;
        d->m_Y = y;
        d->m_Logic = logic;
        // The item and skill numbers travel in the patrol fields, cut to 16 bits.
        d->m_PatrolX = static_cast<uint16_t>(item);
        d->m_PatrolY = static_cast<uint16_t>(skill);
        d->m_Dir = dir;
        d->SetText(picture);
        return AsRole(m_Mng->AddObj(d, 40, -1, 0, -1));
    }

    vtest::Kept<g_WorldHooks, g_SceneHooks> m_Hooks;
};

} // namespace role_fixture
