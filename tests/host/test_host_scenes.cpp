// A running game on the demo data: the game host, its scene manager over the
// demo scenes and its recording client, with the least roles installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/recording_client.h"
#include "core/directories.h"
#include "core/msg_lists.h"
#include "core/txt_table.h"
#include "datagen/demo_data.h"
#include "datagen/demo_world.h"
#include "host/host_fixture.h"
#include "host/game_host.h"
#include "host/player_record.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "roles/role/role.h"
#include "roles/role/role_world_hooks.h"
#include "support/packet_decode.h"
#include "support/test_env.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/view_tracker.h"
#include "world/scene/world.h"
#include "world/scene/world_hooks.h"

namespace {

using testsupport::ClockBytes;
using testsupport::DecodePackets;
using testsupport::JoinBytes;

// Fixture over the demo host that keeps the client's received packets, so each test can compare
// them with the packets a join must produce.
class HostScenesTest : public vtest::DemoHostTest {
protected:
    void SetUp() override {
        DemoHostTest::SetUp();
        // SetKeepReceived is switched back off in TearDown, so later tests do not collect packets.
        SetKeepReceived(1);  // the tests read the client's packet log
    }
    void TearDown() override {
        SetKeepReceived(0);
        DemoHostTest::TearDown();
    }
    CScnMng* Server() { return g_GameHost.m_pServer; }
    CRecordingClient* Client() { return g_GameHost.m_pClient; }
    // The packets the client received since the last call, but the weather
    // (packet 12), which a scene's scheduler sends when it picks a kind at
    // a random tick: that one is checked here, byte for byte, against the
    // kind a live scene holds now and the scheduler's duration range.
    std::vector<std::vector<uint8_t>> Received() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : Client()->m_Received) {
            if (r.bytes[0] != 12) {
                out.push_back(r.bytes);
                continue;
            }
            // A weather packet is four bytes: the id, the kind, then the duration as a
            // little-endian 16-bit value. A packet of the wrong size is reported and skipped.
            EXPECT_EQ(r.bytes.size(), 4u);
            if (r.bytes.size() != 4) continue;
            // For example, bytes 0xD0 and 0x07 give 0xD0 | 0x07 << 8 = 2000, the lowest duration
            // allowed.
            const int kind = r.bytes[1], duration = r.bytes[2] | (r.bytes[3] << 8);
            EXPECT_TRUE(kind >= 1 && kind <= 10) << kind;
            EXPECT_TRUE(duration >= 2000 && duration < 6000) << duration;
            bool held = false;
            // Every live scene is scanned. The packet carries no scene, so it passes if any one
            // scene holds that kind.
            for (int i = Server()->First(); i >= 0; i = Server()->Next(i))
                if (CScene* sc = Server()->GetAt(i); sc && sc->m_Weather.m_Kind == kind) held = true;
            EXPECT_TRUE(held) << "weather kind " << kind << " that no live scene holds";
        }
        // Clearing the log makes each call return only what arrived since the previous call.
        Client()->m_Received.clear();
        return out;
    }
    CGameObj* Hero(CScene* scene) {
        // The hero is the role whose handle the tracker of client 0 holds. The result is null when
        // there is no scene or no tracker.
        CViewTracker* t = scene ? scene->FindTrackerByClient(0) : nullptr;
        return t ? scene->m_pWorld->m_pHandles->Resolve(t->m_RoleHandle) : nullptr;
    }
    // What the client must receive when its role joins `scene`, whose
    // weather was of that kind and countdown then (a fresh scene: 0, 0).
    std::vector<std::vector<uint8_t>> JoinOf(CScene* scene, const datagen::ScnInfoRow& row, int kind = 0,
                                             int countdown = 0) {
        // The clock is read when JoinOf is called, so the clock bytes match only if no frame has
        // run since the join.
        const CGameClock* c = GetGameClock();
        return {JoinBytes(static_cast<uint16_t>(Hero(scene)->m_Handle), static_cast<uint16_t>(scene->m_Id),
                          static_cast<uint16_t>(row.ambientMode), static_cast<uint8_t>(row.nightLevel),
                          static_cast<uint8_t>(row.dayLevel), static_cast<uint8_t>(row.column6),
                          static_cast<uint8_t>(kind), static_cast<uint16_t>(countdown)),
                ClockBytes(static_cast<uint16_t>(c->year), static_cast<uint8_t>(c->month),
                           static_cast<uint8_t>(c->day), static_cast<uint8_t>(c->hour),
                           static_cast<uint16_t>(c->tick))};
    }
    // The handles of a world's objects, in list order.
    static std::vector<ObjHandle> Handles(CScene* scene) {
        std::vector<ObjHandle> out;
        const CObjMng& m = scene->m_pWorld->m_ObjMng;
        // The lists are walked in a fixed order (roles, scene objects, props, creatures), and
        // removed objects are skipped. Two calls on an unchanged world therefore give equal
        // vectors.
        for (const CObjList* list : {&m.m_Roles, &m.m_SceneObjs, &m.m_Props, &m.m_Creatures})
            for (CObjNode* n = list->Head(); n; n = n->Next())
                if (!static_cast<CGameObj*>(n)->m_Removed) out.push_back(static_cast<CGameObj*>(n)->m_Handle);
        return out;
    }
    // A portal of the demo's descriptors.
    static datagen::ScnPortalSpec DemoPortal(const datagen::ScnDescSpec& desc, const std::string& name) {
        for (const auto& p : desc.portals)
            if (p.name == name) return p;
        // A missing portal name counts as a test failure. The empty spec returned in that case
        // lets the caller go on.
        ADD_FAILURE() << "no demo portal " << name;
        return {};
    }
    static void ExpectAt(CGameObj* role, const datagen::ScnPortalSpec& p) {
        ASSERT_NE(role, nullptr);
        // The role's coordinates are divided by 64 before the comparison, so any position in the
        // same 64-unit square matches the portal.
        EXPECT_EQ(role->m_X / 64, p.x) << p.name;
        EXPECT_EQ(role->m_Y / 64, p.y) << p.name;
    }
    static CGameObj* PortalBuilding(CScene* scene) {
        for (CObjNode* n = scene->m_pWorld->m_ObjMng.m_SceneObjs.Head(); n; n = n->Next())
            if (static_cast<CGameObj*>(n)->m_Kind == 13) return static_cast<CGameObj*>(n);
        return nullptr;
    }
    // One frame; the client's scene afterwards.
    CScene* Step() {
        g_GameHost.FrameStep();
        return Client()->GetScene();
    }

};

TEST_F(HostScenesTest, NewGameEntersStartAndTravelsToTheFieldAndBack) {
    const std::vector<datagen::ScnInfoRow> rows = datagen::DemoScnInfoRows();
    // The demo's first two rows, by position: Start, then Field.
    const datagen::ScnInfoRow& startRow = rows[0];
    const datagen::ScnInfoRow& fieldRow = rows[1];
    // Start adds one client, and Shutdown must remove it again; both are checked against this
    // count.
    const int clientsBefore = g_ClientCount;
    plat::UseHeadlessBackend();
    plat::WindowDesc desc;
    desc.titleGbk = "vantrel";
    // The window exists before Start so that the title Start gives it can be checked. It is
    // destroyed right after.
    plat::Window* window = plat::CreateMainWindow(desc, nullptr);
    ASSERT_EQ(g_GameHost.Start(nullptr), 1);
    EXPECT_EQ(window->TitleGbk(), "VantrelServer") << "the main window names the local server mode";
    plat::DestroyWindow(window);
    EXPECT_EQ(GetGameClock()->hour, 20);
    EXPECT_EQ(g_GameHost.m_Paused, 0) << "the scene request unpauses the host";
    // Before the first frame the client is still loading; its scene arrives with the first Step.
    EXPECT_EQ(Client()->m_Loading, 1);

    // A new game: "Start" at its portal "NULL".
    CScene* start = Step();
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->GetName(), "Start");
    EXPECT_EQ(Client()->IsActive(), 1);
    CGameObj* hero = Hero(start);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->m_Kind, 60);
    ExpectAt(hero, DemoPortal(datagen::DemoStartDesc(), "NULL"));
    // On failure the expected packets are printed decoded, since raw byte vectors are hard to
    // read.
    EXPECT_EQ(Received(), JoinOf(start, startRow)) << testing::PrintToString(DecodePackets(JoinOf(start, startRow)));
    EXPECT_EQ(g_LocalPlayerRecord->m_SceneId, start->m_Id);
    EXPECT_EQ(g_LocalPlayerRecord->m_RoleHandle, hero->m_Handle);
    const ObjHandle firstHero = hero->m_Handle;  // the role itself goes when it leaves
    EXPECT_EQ(g_ClientMsgList.GetCount(), 0);
    // Start's objects are snapshotted after one more frame, once the scene has been made current.
    Step();
    EXPECT_EQ(g_CurScene, start) << "each frame makes the client's scene current";
    const std::vector<ObjHandle> startObjects = Handles(start);
    ASSERT_FALSE(startObjects.empty());
    CGameObj* startGate = PortalBuilding(start);
    ASSERT_NE(startGate, nullptr);

    // To the field by its entry: the field's portal "Start".
    Server()->EnterScene("Field", 0, 0, start, firstHero, 0);
    CScene* field = Step();
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetName(), "Field");
    ExpectAt(Hero(field), DemoPortal(datagen::DemoFieldDesc(), "Start"));
    EXPECT_EQ(Received(), JoinOf(field, fieldRow)) << "the local client is deactivated directly, no packet";
    EXPECT_EQ(start->m_Active, 0) << "Start (type 2) is parked once empty";
    // A parked scene's map grid has zero width. It is 64 again once Start is active.
    EXPECT_EQ(start->m_pWorld->m_MapGrid.Width(), 0);
    // Every object except the hero stays in the parked Start.
    EXPECT_EQ(Handles(start).size(), startObjects.size() - 1) << "all but the hero stay";
    // A parked scene does not tick: its weather is what the next join tells.
    const int parkedKind = start->m_Weather.m_Kind, parkedCountdown = start->m_Weather.m_Countdown;
    // The field's gate handle and its coordinates are saved now, because Field is deleted once the
    // hero leaves it.
    const ObjHandle fieldGate = PortalBuilding(field)->m_Handle;
    const int fieldGateX = PortalBuilding(field)->GetDesc()->m_X;
    const int fieldGateY = PortalBuilding(field)->GetDesc()->m_Y;

    // Back by the start's gate.
    Server()->EnterScene("Start", 0, 0, field, Hero(field)->m_Handle, startGate->m_Handle);
    ASSERT_EQ(Step(), start);
    EXPECT_EQ(start->m_Active, 1);
    EXPECT_EQ(start->m_pWorld->m_MapGrid.Width(), 64);
    EXPECT_EQ(Hero(start)->m_X / 64, startGate->GetDesc()->m_X) << "at the gate";
    EXPECT_EQ(Hero(start)->m_Y / 64, startGate->GetDesc()->m_Y);
    EXPECT_EQ(start->FindTrackerByClient(0)->m_EntryDir, 0);
    EXPECT_EQ(Received(), JoinOf(start, startRow, parkedKind, parkedCountdown));
    std::vector<ObjHandle> now = Handles(start);
    // Each join makes a new hero with its own handle. The hero is therefore taken out of both
    // lists before they are compared in order.
    now.erase(std::remove(now.begin(), now.end(), Hero(start)->m_Handle), now.end());
    std::vector<ObjHandle> before = startObjects;
    before.erase(std::remove(before.begin(), before.end(), firstHero), before.end());
    EXPECT_EQ(now, before) << "Start comes back with its objects and handles";
    // Field has no hero left, so it is gone and only Start remains.
    EXPECT_EQ(Server()->SelectSceneByName("Field"), nullptr) << "Field (type 1) is deleted once empty";
    EXPECT_EQ(Server()->GetSceneCount(), 1);

    // To the field by its gate (a fresh field gives its gate the same handle),
    // and back by the entry: the start's portal "Field".
    Server()->EnterScene("Field", 0, 0, start, Hero(start)->m_Handle, fieldGate);
    field = Step();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Hero(field)->m_X / 64, fieldGateX);
    EXPECT_EQ(Hero(field)->m_Y / 64, fieldGateY);
    EXPECT_EQ(Received(), JoinOf(field, fieldRow));
    // Start is parked again while the hero is in the field. Its weather at this point is what the
    // next join must carry.
    const int kind2 = start->m_Weather.m_Kind, countdown2 = start->m_Weather.m_Countdown;
    Server()->EnterScene("Start", 0, 0, field, Hero(field)->m_Handle, 0);
    ASSERT_EQ(Step(), start);
    ExpectAt(Hero(start), DemoPortal(datagen::DemoStartDesc(), "Field"));
    // Arriving by a named portal gives the tracker that portal's direction, unlike the earlier
    // arrival at the gate.
    EXPECT_EQ(start->FindTrackerByClient(0)->m_EntryDir, DemoPortal(datagen::DemoStartDesc(), "Field").dir);
    EXPECT_EQ(Received(), JoinOf(start, startRow, kind2, countdown2));
    EXPECT_EQ(Server()->GetSceneCount(), 1);
    // The same client was kept through every trip, so the count is one more than before Start.
    EXPECT_EQ(g_ClientCount, clientsBefore + 1);
    // The message after << is evaluated only when the check fails, so the first box is read only
    // when one exists.
    EXPECT_TRUE(plat::RecordedMessageBoxes().empty()) << plat::RecordedMessageBoxes()[0].text;

    // Shutdown undoes Start: no server, the client count back to its starting value, and no
    // current scene.
    g_GameHost.Shutdown();
    EXPECT_EQ(g_GameHost.m_pServer, nullptr);
    EXPECT_EQ(g_ClientCount, clientsBefore);
    EXPECT_EQ(g_CurScene, nullptr);
}

TEST_F(HostScenesTest, OrdersReachTheRoleAndLeavingReturnsTheDeadToTheirPortal) {
    g_GameHost.Start(nullptr);
    CScene* start = Step();
    ASSERT_NE(start, nullptr);
    auto* hero = dynamic_cast<CRole*>(Hero(start));
    ASSERT_NE(hero, nullptr);
    // Packet 240, with every byte after the first zeroed. Bytes 1 and 2 hold the hero's handle,
    // low byte first.
    uint8_t order[18] = {240};
    order[1] = static_cast<uint8_t>(hero->m_Handle);
    order[2] = static_cast<uint8_t>(hero->m_Handle >> 8);
    order[5] = 3;  // running on
    order[6] = 1;
    // The running bit is cleared first, so the order's effect can be seen.
    hero->SetFlag(kRoleBitRunning, 0);
    // The client's update hands the packet over with its scene current.
    SetCurrentScene(start);
    start->ReceiveMsg(order, start->FindTrackerByClient(0));
    EXPECT_TRUE(hero->m_RoleBits & kRoleBitRunning);

    // Packet 241: the record dies and the client comes back at "DEAD".
    const ObjHandle oldHero = hero->m_Handle;
    // Packet 241 marks the record dead at once. The hero comes back only on the next frame.
    const uint8_t leave[2] = {241, 0};
    start->ReceiveMsg(leave, start->FindTrackerByClient(0));
    EXPECT_EQ(g_LocalPlayerRecord->m_Dead, 1);
    ASSERT_EQ(Step(), start);
    // The old role's handle no longer resolves. The scene has exactly one tracker for the client,
    // not an old one and a new one.
    EXPECT_EQ(start->m_pWorld->m_pHandles->Resolve(oldHero), nullptr) << "the old role is gone";
    ExpectAt(Hero(start), DemoPortal(datagen::DemoStartDesc(), "DEAD"));
    EXPECT_EQ(start->m_Trackers.GetCount(), 1);
}

TEST_F(HostScenesTest, TheRevivedArriveThrownAndAfterwardsAtTheOrdinaryPortal) {
    g_GameHost.Start(nullptr);
    CScene* start = Step();
    ASSERT_NE(start, nullptr);
    const uint8_t leave[2] = {241, 0};
    start->ReceiveMsg(leave, start->FindTrackerByClient(0));
    ASSERT_EQ(Step(), start);
    auto* hero = dynamic_cast<CRole*>(Hero(start));
    ASSERT_NE(hero, nullptr);
    ExpectAt(hero, DemoPortal(datagen::DemoStartDesc(), "DEAD"));
    // Only the first arrival after dying is thrown. The trip to Field and back below arrives
    // without that state.
    EXPECT_EQ(hero->HasState(kStateThrownB), 1) << "the revived hero arrives thrown";
    EXPECT_EQ(g_LocalPlayerRecord->m_Dead, 0) << "and alive";

    Server()->EnterScene("Field", 0, 0, start, hero->m_Handle, 0);
    CScene* field = Step();
    ASSERT_NE(field, nullptr);
    ASSERT_STREQ(field->GetName(), "Field");
    Server()->EnterScene("Start", 0, 0, field, Hero(field)->m_Handle, 0);
    ASSERT_EQ(Step(), start);
    ExpectAt(Hero(start), DemoPortal(datagen::DemoStartDesc(), "Field"));
    EXPECT_EQ(dynamic_cast<CRole*>(Hero(start))->HasState(kStateThrownB), 0);
}

} // namespace
