/*
 * Drives one scene's view tracker through the fixture's Town scene, which is 80 by 60 tiles, with
 * client 0 entered and its view pinned at the map's corner. Each test then checks the decoded
 * packets that tracker calls send. Roles are announced by camp and by the view rectangle,
 * mechanism buildings by state changes, and hidden objects by the shown list. Leaving and death
 * notices go through g_SceneHooks functions that each test sets. Tests drain the outgoing queue
 * before acting, so the compared lines belong to that step alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "datagen/table_writer.h"
#include "support/packet_decode.h"
#include "world/buildings/bld.h"
#include "world/objects/obj_mng.h"
#include "world/scene_fixture.h"
#include "world/scene/view_tracker.h"
#include "world/scene/world.h"

using namespace scntest;

namespace {

// Builds one expected decoded line from a printf form. Only the handle's low 16 bits are printed,
// so handle 0x30005 prints as 5. extra fills a second %d and is ignored by forms that have none.
std::string H(const char* form, uint32_t handle, int extra = 0) {
    char buf[80];
    std::snprintf(buf, sizeof buf, form, handle & 0xFFFF, extra);
    return buf;
}

class ViewTrackerTest : public SceneTest {
protected:
    // The asserted 2560 by 1920 view is 40 by 30 tiles at 64 pixels a tile. Placed at (0,0), it
    // covers tiles 0..39 across and 0..29 down, while the map is 5120 pixels wide.
    void SetUp() override {
        SceneTest::SetUp();
        WriteScene({"Town", 2, 80, 60, {{"NULL", 2, 2, 3}}, "", true});
        mng->EnterScene("Town", 0, 0, nullptr, 0, 0);
        mng->Tick();
        town = mng->FindSceneOfClient(0);
        ASSERT_NE(town, nullptr);
        tracker = town->FindTrackerByClient(0);
        ASSERT_EQ(tracker->m_Bound, 1);
        EXPECT_EQ(tracker->m_ViewPending, 1);
        EXPECT_EQ(tracker->m_Width, 2560);
        EXPECT_EQ(tracker->m_Height, 1920);
        // The client has placed its view at the map's corner.
        tracker->m_ViewPending = 0;
        tracker->m_Left = 0;
        tracker->m_Top = 0;
        // Putting the client's own role in camp 1 makes guards of camp 1 its own camp and guards
        // of camp 2 another camp.
        RoleOf(town, 0)->camp = 1;
        // Discards the packets sent while entering the scene, so each test starts from an empty
        // queue.
        Drain();
    }
    // Adds a role of model 7 at tile (cx, cy). Returns null when the added object is not a
    // CFakeRole, and the camp is set only on success.
    CFakeRole* AddGuard(int cx, int cy, int camp) {
        auto* r = dynamic_cast<CFakeRole*>(town->m_pWorld->m_ObjMng.AddRole(7, cx, cy, 0, 0, 0, -1, -1));
        if (r) r->camp = camp;
        return r;
    }
    CMechBld* AddMech(int kind, int state) {
        // The world is made current first, so the building is created and registered while this
        // world is current.
        town->m_pWorld->MakeCurrent();
        auto* b = new CMechBld;
        b->m_Kind = kind;
        b->m_State = state;
        b->Register(0);
        // The scene object list holds the building from here on, and the test never deletes it.
        town->m_pWorld->m_ObjMng.m_SceneObjs.AddTail(b);
        return b;
    }
    CScene* town = nullptr;
    CViewTracker* tracker = nullptr;
};

TEST_F(ViewTrackerTest, RolesAreAnnouncedByCampAndView) {
    // A tile's centre pixel is tile * 64 + 32, so tile (70, 50) is pixel (4512, 3232), past the
    // 2560 by 1920 view.
    CFakeRole* friendFar = AddGuard(70, 50, 1);  // (4512, 3232): outside the view
    CFakeRole* foe = AddGuard(70, 50, 2);
    ASSERT_TRUE(friendFar && foe);
    Drain();
    // A role of the client's own camp is announced even outside the view: first a text line, then
    // the appear line.
    town->UpdateViews(friendFar->m_Handle);
    const auto lines = DrainDecoded();
    ASSERT_EQ(lines.size(), 2u) << "the own camp is announced wherever it is";
    EXPECT_EQ(lines[0], "text \"  \"") << "picture, name and part names";
    char appear[120];
    std::snprintf(appear, sizeof appear, "appear h=%u model=7 x=%d y=%d anim=0 camp=1 bits=0",
                  friendFar->m_Handle & 0xFFFF, 70 * 64 + 32, 50 * 64 + 32);
    EXPECT_EQ(lines[1], appear);
    town->UpdateViews(friendFar->m_Handle);
    EXPECT_TRUE(Drain().empty()) << "announced once";

    town->UpdateViews(foe->m_Handle);
    EXPECT_TRUE(Drain().empty()) << "another camp outside the view";
    EXPECT_EQ(tracker->HasSeen(foe->m_Handle), 0);
    // Tile (10, 10) is pixel (672, 672), inside the view, so the foe is now announced.
    foe->SetTilePos(10, 10);
    town->UpdateViews(foe->m_Handle);
    EXPECT_EQ(DrainDecoded().size(), 2u) << "inside the view";
    // Tile 60 is pixel 3872, past the 2560 width, so the foe leaves the view. Nothing is sent, but
    // its entry's state becomes 100.
    foe->SetTilePos(60, 10);
    town->UpdateViews(foe->m_Handle);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(CViewTracker::FindEntry(tracker->m_SeenRoles, foe->m_Handle)->m_State, 100);
    // Coming back into view resets the entry's state to 0 without a new announcement.
    foe->SetTilePos(11, 10);
    town->UpdateViews(foe->m_Handle);
    EXPECT_TRUE(Drain().empty()) << "an entry is never announced again";
    EXPECT_EQ(CViewTracker::FindEntry(tracker->m_SeenRoles, foe->m_Handle)->m_State, 0);

    // UntrackAll drops the entry, so the foe is no longer seen.
    town->UntrackAll(foe->m_Handle);
    EXPECT_EQ(tracker->HasSeen(foe->m_Handle), 0);
    tracker->m_ViewPending = 1;
    town->UpdateViews(foe->m_Handle);
    EXPECT_TRUE(Drain().empty()) << "nothing while the view is pending";
    EXPECT_EQ(tracker->HasSeen(foe->m_Handle), 0);
}

// Each step sets a building's state and tracks it in every view with the on flag, then compares
// the packets sent. Kinds 12 and 13 announce their state and kind 11 never does. With on = 0 the
// view forgets the building, so the next on = 1 announces it again. The door's entry keeps the
// last state it saw, 3.
TEST_F(ViewTrackerTest, BuildingStates) {
    CMechBld* door = AddMech(12, 1);
    CMechBld* portal = AddMech(13, 0);
    CMechBld* plain = AddMech(11, 0);
    struct Step {
        CMechBld* bld;
        int state, on;
        std::vector<std::string> sent;
    } steps[] = {
        {door, 1, 1, {H("objstate h=%u state=%d", door->m_Handle, 1)}},  // first seen in state 1: announced
        {door, 1, 1, {}},                                               // known
        {door, 3, 1, {H("objstate h=%u state=%d", door->m_Handle, 3)}},
        {door, 1, 1, {}},  // a change to 1 is not announced to a view that knew the building
        {door, 3, 1, {H("objstate h=%u state=%d", door->m_Handle, 3)}},
        {door, 3, 0, {}},  // forgotten, nothing sent
        {door, 3, 1, {H("objstate h=%u state=%d", door->m_Handle, 3)}},
        {portal, 0, 1, {H("objstate h=%u state=%d", portal->m_Handle, 0)}},
        {plain, 0, 1, {}},  // no mechanism
    };
    // i only numbers the steps in failure messages.
    int i = 0;
    for (const Step& s : steps) {
        s.bld->m_State = s.state;
        town->TrackBuildingAll(s.bld->m_Handle, s.on);
        EXPECT_EQ(DrainDecoded(), s.sent) << "step " << i++;
    }
    EXPECT_EQ(CViewTracker::FindEntry(tracker->m_Buildings, door->m_Handle)->m_State, 3);
}

// Showing an object records it in each bound tracker's shown list and sends nothing, and a
// duplicate show keeps the count at 1. Hiding sends a remove packet only for an object that is in
// the list.
TEST_F(ViewTrackerTest, ObjectsShownAndHidden) {
    CFakeRole* thing = AddGuard(5, 5, 2);
    const uint32_t h = thing->m_Handle;
    Drain();
    town->TrackObjectAll(h, 0);
    EXPECT_TRUE(Drain().empty()) << "never shown: nothing to hide";
    town->TrackObjectAll(h, 1);
    town->TrackObjectAll(h, 1);
    EXPECT_TRUE(Drain().empty()) << "showing sends nothing";
    EXPECT_EQ(tracker->m_Shown.GetCount(), 1);
    town->TrackObjectAll(h, 0);
    EXPECT_EQ(DrainDecoded(), std::vector<std::string>{H("remove h=%u", h)});
    town->TrackObjectAll(h, 0);
    EXPECT_TRUE(Drain().empty());
    // An unbound tracker keeps nothing.
    town->CreateClient("NULL", {1, 1}, 0, 5);
    CViewTracker* other = town->FindTrackerByClient(5);
    other->m_Bound = 0;
    town->TrackObjectAll(h, 1);
    EXPECT_EQ(other->m_Shown.GetCount(), 0);
    EXPECT_EQ(tracker->m_Shown.GetCount(), 1);
}

TEST_F(ViewTrackerTest, LeavePacketSendsTheClientToItsReviveScene) {
    // The record hook returns this static's address for id 1 and null otherwise. The test only
    // checks that the record is non-null.
    static int record;  // any address stands for the record
    static int deadCalls;
    deadCalls = 0;
    g_SceneHooks.getRecord = [](int32_t id) { return id == 1 ? reinterpret_cast<CRoleData*>(&record) : nullptr; };
    g_SceneHooks.setDead = [](CRoleData*, int dead) { deadCalls += dead; };
    g_SceneHooks.getReviveScene = [](CRoleData*) -> const char* { return "Town"; };
    g_SceneHooks.getRecordSceneId = [](CRoleData*) { return g_LiveScnMng->FindSceneOfClient(0)->m_Id; };
    // Bind fetches the record through getRecord, which the following ReceiveMsg calls need.
    tracker->Bind(tracker->m_RoleHandle);
    ASSERT_NE(tracker->m_pRecord, nullptr);
    // Only {241, 0} counts as leaving; {241, 1} queues no scene change.
    const uint8_t other[2] = {241, 1};
    town->ReceiveMsg(other, tracker);
    EXPECT_EQ(mng->m_Pending, 0);
    const uint8_t leave[2] = {241, 0};
    town->ReceiveMsg(leave, nullptr);
    EXPECT_EQ(mng->m_Pending, 0) << "no tracker, nothing";
    // With a tracker, leaving marks the record dead once and queues a move to the revive scene
    // "Town" with entry -1, leaving this scene.
    town->ReceiveMsg(leave, tracker);
    EXPECT_EQ(deadCalls, 1);
    EXPECT_EQ(mng->m_Pending, 1);
    EXPECT_EQ(mng->m_PendingName, "Town");
    EXPECT_EQ(mng->m_PendingEntry, -1);
    EXPECT_EQ(mng->m_PendingLeft, town);
    sounds.clear();
    // The queued move runs on Tick. With entry -1 it plays the sound that the test expects, and
    // the client ends up in the same scene with one tracker.
    mng->Tick();
    EXPECT_EQ(sounds, std::vector<std::string>{"112/0/100"}) << "entry -1: the CSD portal";
    EXPECT_EQ(mng->FindSceneOfClient(0), town);
    EXPECT_EQ(town->m_Trackers.GetCount(), 1);
}

// The text table has one row per key 0..232. Row 231 ends the notice and row 232 follows the save
// name, giving "Ann: slain by Guard fell". Role table column 27 is set only for the guard, and
// only such a killer is named.
TEST_F(ViewTrackerTest, DeathNoticeNamesAnAttackerWhoseRowAsksForIt) {
    static int record;
    static std::vector<std::string> seen;
    static CGameObj* attacker;
    seen.clear();
    attacker = nullptr;
    // The key index reaches only a little past the row count: one row per key.
    datagen::Table text;
    for (int key = 0; key <= 232; ++key) text.push_back({std::to_string(key), "-"});
    text[231][1] = " fell";
    text[232][1] = ": slain by ";
    ASSERT_TRUE(datagen::WriteTable(Dir() + "Text.txt", text));
    ASSERT_EQ(g_TextTable.Load("Text.txt", 0, 0, 1), 1);
    // Column 27 set for the guard only.
    std::vector<std::string> head(28, "x"), hero(28, ""), guard(28, "");
    head[0] = "Name", head[1] = "Id", hero[0] = "Hero", hero[1] = "1", guard[0] = "Guard", guard[1] = "7";
    guard[27] = "1";
    ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/Role.txt", {head, hero, guard}));
    ASSERT_EQ(g_RoleMdlTable.Load("mb\\Role.txt", 1, 1, 1), 1);
    g_WorldHooks.getRoleModelRow = [](const CGameObj* r) -> const CTxtRow* {
        // Kind 60 is mapped to the hero's row 1, and every other kind to the guard's row 7.
        return g_RoleMdlTable.GetRow(r->m_Kind == 60 ? 1 : 7);
    };
    g_SceneHooks.getRecord = [](int32_t id) { return id == 1 ? reinterpret_cast<CRoleData*>(&record) : nullptr; };
    g_SceneHooks.setDead = [](CRoleData*, int dead) { seen.push_back("dead " + std::to_string(dead)); };
    g_SceneHooks.dropMoney = [](CRoleData*, int32_t amount) { seen.push_back("drop " + std::to_string(amount)); };
    g_SceneHooks.getLastAttacker = [](CGameObj*) { return attacker; };
    g_SceneHooks.getSaveName = []() -> const char* { return "Ann"; };
    g_SceneHooks.showNotice = [](const char* text) { seen.push_back(std::string("notice ") + text); };

    // Before Bind there is no record, so nothing is called.
    tracker->ShowDeathNotice();
    EXPECT_TRUE(seen.empty()) << "no player record yet";
    tracker->Bind(tracker->m_RoleHandle);
    ASSERT_NE(tracker->m_pRecord, nullptr);

    CFakeRole* guard7 = AddGuard(5, 5, 2);
    ASSERT_NE(guard7, nullptr);
    tracker->ShowDeathNotice();
    // This scene's row gives type 2, so money is dropped (-1) and the record marked dead, but with
    // no killer no notice is shown.
    EXPECT_EQ(seen, (std::vector<std::string>{"drop -1", "dead 1"})) << "scene type 2, no attacker";

    seen.clear();
    attacker = guard7;
    tracker->ShowDeathNotice();
    EXPECT_EQ(seen, (std::vector<std::string>{"drop -1", "dead 1", "notice Ann: slain by Guard fell"}));

    seen.clear();
    attacker = RoleOf(town, 0);  // the hero's row leaves column 27 empty
    tracker->ShowDeathNotice();
    EXPECT_EQ(seen, (std::vector<std::string>{"drop -1", "dead 1"}));

    // A scene of type 1 or less keeps the record's money and life.
    const CTxtRow* row = town->m_pWorld->m_pScnRow;
    // With no scene row the scene counts as type 1 or less. The row is put back before the
    // assertion, so a failing check cannot leave it null.
    town->m_pWorld->m_pScnRow = nullptr;
    seen.clear();
    attacker = guard7;
    tracker->ShowDeathNotice();
    town->m_pWorld->m_pScnRow = row;
    EXPECT_EQ(seen, (std::vector<std::string>{"notice Ann: slain by Guard fell"}));
    // Clearing the text table keeps these rows from reaching other tests.
    g_TextTable.Clear();
}

} // namespace

namespace {

// The count of seen roles by their handles' low 16 bits against a walk of
// the list, while roles come into view, are forgotten, and entries are
// added and removed from outside the tracker (as a test or a reset does).
TEST_F(ViewTrackerTest, SeenRolesAreKnownByTheirLowHandleBitsAsTheListChanges) {
    // Makes 24 guards; every third one (i % 3 == 0) is in the client's own camp. x runs 5 + (2i
    // mod 60), so from 5 to 51.
    std::vector<CFakeRole*> roles;
    for (int i = 0; i < 24; ++i) {
        CFakeRole* r = AddGuard(5 + i * 2 % 60, 5 + i % 20, i % 3 == 0 ? 1 : 2);
        ASSERT_NE(r, nullptr);
        roles.push_back(r);
    }
    // The reference answer: a linear walk of the seen list comparing each entry's low 16 bits.
    auto walked = [&](uint16_t low) {
        for (CObjNode* n = tracker->m_SeenRoles.Head(); n; n = n->Next())
            if ((static_cast<CViewEntry*>(n)->m_Handle & 0xFFFF) == low) return true;
        return false;
    };
    // An xorshift generator with a fixed seed, so every run takes the same 3000 steps. Each draw
    // is the bits above 11 taken mod n.
    uint64_t s = 99;
    auto rnd = [&](int n) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return int((s >> 11) % uint64_t(n));
    };
    int seen = 0;
    for (int step = 0; step < 3000; ++step) {
        CFakeRole* r = roles[size_t(rnd(int(roles.size())))];
        // Draws 0 and 1 move a role and update the views (two in five). Draw 2 untracks the role,
        // 3 adds a foreign entry, and 4 deletes the list's head half the time.
        switch (rnd(5)) {
        case 0:
        case 1:
            r->SetTilePos(rnd(80), rnd(60));
            town->UpdateViews(r->m_Handle);
            break;
        case 2: town->UntrackAll(r->m_Handle); break;
        case 3: {
            // From outside: an entry of a handle that shares the low bits.
            auto* e = new CViewEntry;
            // The added entry shares the role's low 16 bits but has upper bits 1..4, so several
            // entries can share one low value.
            e->m_Handle = (r->m_Handle & 0xFFFF) | (uint32_t(rnd(4) + 1) << 16);
            tracker->m_SeenRoles.AddTail(e);
            break;
        }
        default:
            if (CObjNode* n = tracker->m_SeenRoles.Head(); n && rnd(2)) delete n;
            break;
        }
        Drain();
        for (CFakeRole* q : roles) {
            const uint16_t low = uint16_t(q->m_Handle & 0xFFFF);
            // After every step the fast lookup must match the walk for each role's low bits.
            ASSERT_EQ(tracker->HasSeenLow16(low), walked(low)) << "step " << step;
            seen += walked(low);
        }
        ASSERT_FALSE(tracker->HasSeenLow16(0xFFFF));
    }
    // 3000 steps times 24 roles give 72000 checks. Requiring more than 3000 hits shows that roles
    // really were in the list, not just always absent.
    EXPECT_GT(seen, 3000) << "roles must be seen";
}

} // namespace
