#pragma once
// A fixture game whose hero a test drives from the server's side: the AI
// silenced, the random numbers seeded, one tick run, the scene and its
// world current.
#include <gtest/gtest.h>

#include "datagen/fixture_game.h"
#include "roles/ai/quiet_roles.h"
#include "roles/role/role.h"
#include "scenario/scenario.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_globals.h"

namespace hero_scenario {

class HeroScenarioTest : public scenario::ScenarioTest {
protected:
    // Starts `g` and finds its hero; false when either fails.
    bool StartWithHero(const datagen::FixtureGame& g) {
        if (!run.Start(g)) return false;
        quiet_roles::SilenceAi();
        run.Seed(1);
        run.Tick(1);
        ServerSide();
        m_Hero = AsRole(run.Hero());
        return m_Hero != nullptr;
    }
    // The scene current with its world, as the server's pass has it.
    void ServerSide() {
        CScene* scene = run.Scene();
        ASSERT_NE(scene, nullptr);
        scene->m_pWorld->MakeCurrent();
        SetCurrentScene(scene);
    }
    // A role of `model` on the cell, with a path buffer to walk.
    CRole* AddRole(int model, int x, int y) {
        CRole* r = AsRole(g_CurObjMng->AddRole(static_cast<uint16_t>(model), x, y, 0, 0, 0, -1, -1));
        if (r) r->SetPathCapacity(200);
        return r;
    }
    // The hero's class row learns `group` up to `skillId` (a row of that id,
    // scales kept at the skills' own).
    static void LearnUpTo(datagen::FixtureGame& g, datagen::PlayerInitSpec& hero, int skillId, int group) {
        datagen::PlayerSkillSpec s;
        s.name = "Learnt";
        s.id = s.baseId = skillId;
        s.group = group;
        s.treeSlot = 2;
        s.scale = "1.0";
        g.playerSkills.push_back(s);
        hero.leftSkill = skillId;
    }
    // An order as the client gives it (command packet 240).
    void Send(const CGameObj* role, int code, int32_t a, int32_t b = 0, int32_t c = 0) {
        run.SendOrder(role, code, a, b, c);
    }
    CRole* m_Hero = nullptr;
};

} // namespace hero_scenario
