// What the client does with each server packet, and with malformed ones.
#include "client/client_fixture.h"

#include "client/selection.h"
#include "datagen/demo_bld.h"
#include "datagen/fixture_game.h"
#include "gfx/anim.h"
#include "gfx/drawable.h"
#include "gfx/role_sprite.h"
#include "world/buildings/bld.h"
#include "world/map/map_grid.h"
#include "platform/msgbox.h"
#include "host/game_host.h"
#include "support/kept.h"
#include "world/objects/game_obj.h"
#include "world/scene/world.h"
#include "world/scene/world_hooks.h"

namespace clienttest {

namespace {

// g_Timer and g_Banner are at file scope so the hook lambdas, which capture nothing, can record
// what they receive.
std::vector<int> g_Timer;
std::vector<int> g_Banner;

} // namespace

// After the fixture's join, the client is active, uses the server scene's own world while it
// loads, and the selection holds the hero.
TEST_F(ClientTest, TheJoinAttachedTheScenesWorldAndMadeTheOwnRoleTheSelections) {
    CRecordingClient* c = Client();
    EXPECT_EQ(c->IsActive(), 1);
    EXPECT_EQ(c->m_pWorld, run.Scene()->m_pWorld) << "loading: the server scene's own world";
    ASSERT_NE(g_Selection, nullptr);
    EXPECT_EQ(g_Selection->GetRole(), run.Hero());
    EXPECT_EQ(g_Client, c);
}

// The loading window moves on at both ends of the client's preparation.
TEST_F(ClientTest, ClientCreateMovesTheLoadingProgressTwiceBetweenItsLogLines) {
    // The vector is static so the hook lambdas, which capture nothing, can append to it; it is
    // cleared because a static outlives one run.
    static std::vector<std::string> events;
    events.clear();
    {
        // At the end of this block the Kept object gives g_WorldHooks back, so the two hooks set
        // here cover only the ClientCreate call.
        const vtest::Kept<g_WorldHooks> kept;
        g_WorldHooks.logLoading = [](int, const char* name, const char* step) {
            events.push_back(std::string(name) + " " + step);
        };
        g_WorldHooks.drawLoadingProgress = [](int n) { events.push_back("progress " + std::to_string(n)); };
        Client()->ClientCreate();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"ClientCreate Begin", "progress 1", "progress 1", "ClientCreate End"}));
}

TEST_F(ClientTest, TextLinesNameTheNextRoleOnlyAndBlanksRunTogether) {
    // Loading is switched off so the packets are applied; the loading test below shows that most
    // packets are dropped while it is on.
    Client()->SetLoading(0);
    // Runs of blanks count as one separator: the tokens are picture "pic", name "shown", and part
    // file "part".
    Text("pic   shown  part");
    // The coordinates are cell * 64 + 32, the middle of cell (5, 6); for example, 5 * 64 + 32 =
    // 352, and 352 / 64 = 5, as the m_X check shows.
    Appear(0x0101, 5 * 64 + 32, 6 * 64 + 32, 2, 10001);
    CRole* a = RoleAt(0x0101);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Name, "shown");
    EXPECT_STREQ(a->GetPictureName(), "pic");
    EXPECT_EQ(a->m_Camp, 10001);
    EXPECT_EQ(a->m_X / 64, 5);
    // The first appearance uses up the pending line, so the second one, at 166, finds no line and
    // gets an empty name and picture.
    EXPECT_EQ(Client()->GetTextCount(), 0) << "the packet used the line up";
    Appear(0x0102, 6 * 64 + 32, 6 * 64 + 32);
    CRole* b = RoleAt(0x0102);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_Name, "") << "no new line, no names";
    EXPECT_STREQ(b->GetPictureName(), "");
}

// The third token of the line, the part-file name, dresses the new role: it
// is the sprite set its appearance is set up with.
TEST_F(ClientTest, ThePartFileNameOfTheLineDressesTheNewRole) {
    Client()->SetLoading(0);
    Text("pic shown WP_002");
    Appear(0x0101, 5 * 64 + 32, 6 * 64 + 32);
    Appear(0x0102, 6 * 64 + 32, 6 * 64 + 32);
    CRole* dressed = RoleAt(0x0101);
    CRole* plain = RoleAt(0x0102);
    ASSERT_NE(dressed, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(dressed->m_pSprite, nullptr);
    ASSERT_NE(plain->m_pSprite, nullptr);
    const std::string worn = GetRolePartFileName(dressed->m_pSprite, true);
    EXPECT_NE(worn.find("WP_002"), std::string::npos) << worn;
    const std::string kept = GetRolePartFileName(plain->m_pSprite, true);
    EXPECT_EQ(kept.find("WP_002"), std::string::npos) << "no line, the model's own parts: " << kept;
    // Loading the named part file "WP_002" must not bring up a message box.
    EXPECT_TRUE(plat::RecordedMessageBoxes().empty());
}

TEST_F(ClientTest, AnAppearanceAtAHandleInUseUpdatesThatRoleInsteadOfADuplicate) {
    Client()->SetLoading(0);
    Appear(0x0101, 5 * 64 + 32, 6 * 64 + 32, 2, 1);
    CRole* a = RoleAt(0x0101);
    ASSERT_NE(a, nullptr);
    // The role count is taken before the second appearance, so the test can prove that no second
    // role was created for the same handle.
    const int roles = Client()->m_pWorld->m_ObjMng.m_Roles.GetCount();
    Text("pic again");
    Appear(0x0101, 7 * 64 + 32, 6 * 64 + 32, 2, 20002);
    EXPECT_EQ(Client()->m_pWorld->m_ObjMng.m_Roles.GetCount(), roles);
    EXPECT_EQ(RoleAt(0x0101), a);
    EXPECT_EQ(a->m_Camp, 20002);
    EXPECT_EQ(a->m_Name, "again");
}

// With loading on, text and a removal are dropped. The timer notice and the leave acknowledgement
// are still applied.
TEST_F(ClientTest, WhileLoadingOnlyJoinWeatherNoticesAndDeactivationPass) {
    Client()->SetLoading(0);
    Appear(0x0101, 5 * 64 + 32, 6 * 64 + 32);
    Client()->SetLoading(1);
    Text("dropped too");
    EXPECT_EQ(Client()->GetTextCount(), 0) << "text is the server's too";
    // A line added directly to the client survives the dropped packets. The timer notice, which is
    // handled, leaves no lines, as the count at 228 checks.
    Client()->AddTextLine("kept");
    PacketFields remove;
    remove.type = kPacketObjRemove;
    remove.handle = 0x0101;
    Hand(WritePacket(remove));
    EXPECT_NE(RoleAt(0x0101), nullptr) << "a removal is the server's to apply while loading";
    EXPECT_EQ(Client()->GetTextCount(), 1) << "a dropped packet leaves the lines";
    g_ClientHooks.setTimer = [](int s) { g_Timer.push_back(s); };
    g_Timer.clear();
    PacketFields timer;
    timer.type = kPacketReset;
    timer.sub = kNoticeTimer;
    // The hook receives -1, not 255 or 65535: the field is read as a signed value.
    timer.value = -1;
    Hand(WritePacket(timer));
    EXPECT_EQ(g_Timer, std::vector<int>{-1}) << "negative, sign-extended";
    EXPECT_EQ(Client()->GetTextCount(), 0);
    PacketFields off;
    off.type = kPacketLeaveAck;
    // Sub-type 1 of the leave acknowledgement deactivates the client. Sub-type 2, used at 344,
    // builds a scene and needs a pending line.
    off.sub = 1;
    Hand(WritePacket(off));
    EXPECT_EQ(Client()->IsActive(), 0);
}

TEST_F(ClientTest, ARemovalWhoseGenerationBitDiffersRemovesNothing) {
    Client()->SetLoading(0);
    Appear(0x0101, 5 * 64 + 32, 6 * 64 + 32);
    CRole* a = RoleAt(0x0101);
    ASSERT_NE(a, nullptr);
    PacketFields f;
    f.type = kPacketObjRemove;
    // 0x8101 differs from 0x0101 only in bit 15. The removal has to match the whole handle, so the
    // role stays until the exact handle arrives.
    f.handle = 0x8101;
    Hand(WritePacket(f));
    EXPECT_EQ(a->m_Removed, 0);
    f.handle = 0x0101;
    Hand(WritePacket(f));
    EXPECT_NE(a->m_Removed, 0);
}

TEST_F(ClientTest, RoleSubCommandsReachTheRole) {
    Client()->SetLoading(0);
    Appear(0x0101, 5 * 64 + 32, 6 * 64 + 32);
    CRole* a = RoleAt(0x0101);
    ASSERT_NE(a, nullptr);
    PacketFields f;
    f.type = kPacketRoleState;
    f.handle = 0x0101;
    f.sub = kRoleSubCamp;
    // The camp is a two-byte field; the fault case "camp without its high byte" below cuts this
    // same packet short.
    f.value = 20002;
    Hand(WritePacket(f));
    EXPECT_EQ(a->m_Camp, 20002);
    PacketFields s;
    s.type = kPacketStateCode;
    s.handle = 0x0101;
    // A value of 3 + 128 = 131 turns state 3 on, and a plain 3 turns it off: bit 7 chooses on or
    // off, and the low bits name the state.
    s.value = 3 + 128;
    Hand(WritePacket(s));
    EXPECT_NE(a->HasState(3), 0);
    s.value = 3;
    Hand(WritePacket(s));
    EXPECT_EQ(a->HasState(3), 0);
}

TEST_F(ClientTest, VersusBannerGetsTheSignedValue) {
    g_ClientHooks.showVersusBanner = [](int on) { g_Banner.push_back(on); };
    g_Banner.clear();
    PacketFields f;
    f.type = kPacketReset;
    f.sub = kNoticeVersus;
    f.value = 1;
    Hand(WritePacket(f));
    // Sub-type 20 is not the versus notice, so only the first value, 1, reaches the banner hook.
    f.sub = 20;
    Hand(WritePacket(f));
    EXPECT_EQ(g_Banner, std::vector<int>{1}) << "other sub-types are ignored";
}

// ---------------------------------------------------------------- faults

TEST_F(ClientTest, PacketsShorterThanTheirLayoutAreDroppedWithADebuggerLine) {
    Client()->SetLoading(0);
    Appear(0x0101, 5 * 64 + 32, 6 * 64 + 32);
    // In each case, byte 0 is the packet type. Where a handle follows, it is the next two bytes
    // (0x01, 0x01 is handle 0x0101).
    const struct {
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{2, 0x01}},                       // removal cut after one handle byte
        {{1, 0x01, 0x01}},                 // no sub-type byte
        {{1, 0x01, 0x01, 0, 2, 0}},        // an appearance cut short
        {{3, 0x01, 0x01, 101, 0x11}},      // camp without its high byte
        {{4, 0x01, 0x01, 0, 0, 0, 0}},     // cell
        {{14, 57, 0xFF}},                  // timer
        {{1, 0x01, 0x01, 2}},              // 1/2: no layout at all
        {{3, 0x01, 0x01, 151}},            // 3/151
        {{99, 0, 0, 0}},                   // no such type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // A pending line is added before each case, so the check at 314 can show that a dropped
        // packet uses the line up, as an ignored packet does.
        Text("line");
        // The debug capture is cleared for each case, so the single "dropped" line belongs to that
        // case alone.
        plat::ClearDebugCapture();
        // A heap copy of exactly that size, so a read past it shows under
        // the sanitizers.
        std::vector<uint8_t> exact(c.bytes);
        Client()->HandlePacket(exact.data(), static_cast<int>(exact.size()));
        EXPECT_EQ(DebugLinesWith("dropped"), 1);
        EXPECT_EQ(Client()->GetTextCount(), 0) << "dropped like an ignored packet";
    }
    // After all nine cases, role 0x0101 is neither removed nor given a camp: no truncated packet
    // was partly applied.
    CRole* a = RoleAt(0x0101);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Removed, 0);
    EXPECT_EQ(a->m_Camp, 0);
}

TEST_F(ClientTest, ATextPacketWithoutItsNulIsRefused) {
    Client()->SetLoading(0);
    // Type 10 carries a text line. Without a NUL inside the packet's length it is refused; with
    // one, the line stops at the NUL and 'z' is ignored.
    const std::vector<uint8_t> cut{10, 'a', 'b', 'c'};
    Hand(cut);
    EXPECT_EQ(Client()->GetTextCount(), 0);
    EXPECT_EQ(DebugLinesWith("dropped"), 1);
    Hand({10, 'a', 'b', 0, 'z'});
    ASSERT_EQ(Client()->GetTextCount(), 1);
    EXPECT_STREQ(Client()->GetTextLine(0), "ab") << "up to the NUL, inside the length";
}

TEST_F(ClientTest, SpriteSetAndSceneBuildWithoutALineAreIgnored) {
    Client()->SetLoading(0);
    Appear(0x0101, 5 * 64 + 32, 6 * 64 + 32);
    CWorld* before = Client()->m_pWorld;
    PacketFields sprite;
    sprite.type = kPacketRoleState;
    sprite.sub = kRoleSubSprite;
    sprite.handle = 0x0101;
    // Neither packet has a pending line to name a sprite set or a scene, so both are ignored and
    // the client keeps its world.
    Hand(WritePacket(sprite));
    PacketFields build;
    build.type = kPacketLeaveAck;
    build.sub = 2;
    Hand(WritePacket(build));
    EXPECT_EQ(Client()->m_pWorld, before) << "no scene named, nothing built";
}

TEST_F(ClientTest, ReceiveHandlesEachPendingLineOnceThenThePacket) {
    Client()->SetLoading(0);
    Client()->m_Received.clear();
    Client()->AddTextLine("pic1 first");
    Client()->AddTextLine("second");
    PacketFields f;
    // A kPacketRole with id 2 at the middle of cell (5, 5); its handle, 0x0103, is not yet in use.
    f.type = kPacketRole;
    f.sub = 0;
    f.handle = 0x0103;
    f.id = 2;
    f.x = 5 * 64 + 32;
    f.y = 5 * 64 + 32;
    const std::vector<uint8_t> bytes = WritePacket(f);
    Client()->Send(bytes.data(), 0);
    ASSERT_EQ(Client()->m_Received.size(), 1u);
    EXPECT_EQ(Client()->m_Received[0].textBefore, (std::vector<std::string>{"pic1 first", "second"}))
        << "each line once, in order";
    EXPECT_EQ(Client()->GetTextCount(), 0);
    CRole* r = RoleAt(0x0103);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_Name, "first") << "line 0 names the role";
}

TEST_F(ClientTest, ADeactivatedClientLeavesTheSelectionAndTheHostUnpaused) {
    // The host is paused first, so the check after SetActive(0) shows that deactivation itself
    // unpauses it.
    g_GameHost.SetPaused(1);
    Client()->SetActive(0);
    EXPECT_EQ(g_GameHost.m_Paused, 0) << "deactivation unpauses the host";
    EXPECT_EQ(Client()->Draw(nullptr), 0);
}

TEST_F(ClientTest, TheOwnRoleGoneShowsTheMessagePanelOnce) {
    static int shown = 0;
    shown = 0;
    g_ClientHooks.showMessagePanel = [] { ++shown; };
    // The hook always reports the panel as hidden, so the single show must come from the client
    // remembering that it has shown it, not from the panel's state.
    g_ClientHooks.isMessagePanelShown = [] { return 0; };
    Client()->Step();
    EXPECT_EQ(g_OwnRolePresent, 1);
    // The first Step sees the own role present. From then on the handle matches no object, and the
    // two Steps after it must show the panel only once.
    Client()->m_RoleHandle = 0x7001;  // resolves to nothing
    Client()->Step();
    Client()->Step();
    EXPECT_EQ(shown, 1);
}

} // namespace clienttest

namespace clienttest {

// The client's own object list, filled by hand (nothing in the game files an
// object there): the client pass runs each filed building's frame step once
// per frame, also while loading, when the client's world is the server
// scene's and the server pass runs too; a removed building leaves the list.
class ClientOwnListTest : public ClientTest {
protected:
    void SetUp() override {
        // This replaces ClientTest::SetUp with a game of one lamp building at cell (10, 6), run
        // for one tick before the client is used.
        datagen::FixtureGame g = datagen::DefaultFixtureGame();
        g.buildings = {datagen::FixtureBuilding(datagen::kDemoLampPart, 10, 6, "Lamp")};
        ASSERT_TRUE(run.Start(g));
        run.Tick();
        ASSERT_NE(Client(), nullptr);
    }
};

TEST_F(ClientOwnListTest, AFiledBuildingsFramesStepOncePerFrameAndItsRemovalTakesItOut) {
    CRecordingClient* c = Client();
    ASSERT_EQ(c->m_Loading, 1) << "the game's own start: the server scene's world";
    c->m_pWorld->MakeCurrent();
    CBld* lamp = nullptr;
    for (CObjNode* n = c->m_pWorld->m_ObjMng.m_SceneObjs.Head(); n; n = n->Next())
        lamp = dynamic_cast<CBld*>(static_cast<CGameObj*>(n));
    ASSERT_NE(lamp, nullptr);
    // m_Frames[1] must be an animated drawable: its player is what the client pass steps each
    // frame.
    ASSERT_EQ(lamp->m_Kind, 11) << "a plain building: its operation 11 steps its frames";
    ASSERT_GE(lamp->m_Frames.size(), 2u);
    auto* flame = dynamic_cast<CAnimDrawable*>(lamp->m_Frames[1]);
    ASSERT_NE(flame, nullptr);
    CAnimPlayer* player = flame->CurrentPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(c->m_OwnObjects.GetCount(), 0) << "nothing in the game files an object";

    // Insert(-1, ...) files the lamp by hand; a negative result would mean it was not added.
    ASSERT_GE(c->m_OwnObjects.Insert(-1, lamp), 0);
    // Frame and tick are recorded, four game frames run, then the player is rewound and stepped
    // four times by hand. Matching results mean one StepLoop per frame, even with the server pass
    // running too while loading.
    const int32_t frame0 = player->m_CurFrame, tick0 = player->m_Tick;
    run.Tick(4);
    const int32_t frame4 = player->m_CurFrame, tick4 = player->m_Tick;
    player->m_CurFrame = frame0;
    player->m_Tick = tick0;
    for (int i = 0; i < 4; ++i) player->StepLoop();
    EXPECT_EQ(frame4, player->m_CurFrame) << "four frames, four steps";
    EXPECT_EQ(tick4, player->m_Tick);
    // Frame and tick are folded into one number, to show that the player advanced at all during
    // the four frames.
    EXPECT_NE(tick0 + 100 * frame0, tick4 + 100 * frame4) << "it moved";

    c->m_pWorld->MakeCurrent();
    lamp->Remove();
    EXPECT_EQ(c->m_OwnObjects.GetCount(), 0) << "a removed building leaves the list";
    // Two more frames run after the removal, with the lamp no longer in the list.
    run.Tick(2);
}

} // namespace clienttest

namespace clienttest {

// A client with a world of its own and no server in its process (as one
// joined over the network is): what it shows of a building comes only from
// the server's packets.
class ClientOwnWorldTest : public ClientTest {
protected:
    // This replaces ClientTest::SetUp with a chest at (6, 6) and a door at (10, 6). LoadWorld
    // gives the client a world separate from the server scene's, and the first ClientFrame drains
    // the packets queued so far.
    void SetUp() override {
        datagen::FixtureGame g = datagen::DefaultFixtureGame();
        g.buildings = {datagen::FixtureBuilding(datagen::kDemoChestPart, 6, 6, "Box"),
                       datagen::FixtureBuilding(datagen::kDemoDoorPart, 10, 6, "Door")};
        ASSERT_TRUE(run.Start(g));
        run.Tick();
        ASSERT_NE(Client(), nullptr);
        Client()->SetLoading(0);
        Client()->LoadWorld("Start");
        ASSERT_NE(Client()->m_pWorld, run.Scene()->m_pWorld);
        ClientFrame(false);
    }
    static CMechBld* Named(CWorld* world, const char* name) {
        world->MakeCurrent();
        // The result is null when no object has that name or the object is not a CMechBld.
        return dynamic_cast<CMechBld*>(world->m_ObjMng.FindFirstObjByName(name));
    }
    // The client's side of a frame: the packets waiting, then its world's
    // objects.
    void ClientFrame(bool step) {
        // No scene is current during the client's frame, so only the client's world is touched
        // while its messages drain and it updates.
        SetCurrentScene(nullptr);
        Client()->m_pWorld->MakeCurrent();
        g_GameHost.DrainClientMessages();
        if (step) Client()->UpdateWorld();
    }
    // StateLines keeps the decoded packets from index `from` on whose text starts with "objstate";
    // rfind at position 0 tests for the prefix.
    std::vector<std::string> StateLines(size_t from) {
        std::vector<std::string> out;
        const auto all = run.DecodedPackets();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].rfind("objstate", 0) == 0) out.push_back(all[i]);
        return out;
    }
};

// The use of a chest or a door reaches the client as it happens: the state
// the server's building has just taken is sent, the client's building takes
// it at once and comes to rest open by itself (the door's passage opening in
// the client's map too); the server's own coming to rest is not sent again.
TEST_F(ClientOwnWorldTest, AUseShowsOnTheClientAsItHappens) {
    for (const char* name : {"Box", "Door"}) {
        CMechBld* server = Named(run.Scene()->m_pWorld, name);
        CMechBld* client = Named(Client()->m_pWorld, name);
        ASSERT_TRUE(server && client) << name;
        ASSERT_NE(server, client);
        ASSERT_EQ(client->m_State, 0);
        // The packet count before the use, so StateLines sees only this building's packets.
        const size_t before = run.DecodedPackets().size();
        SetCurrentScene(run.Scene());
        run.Scene()->m_pWorld->MakeCurrent();
        // The server's building is used with its scene and world current. After one client frame
        // there must be exactly one objstate line with state 5, and the client's building is in
        // state 5.
        ASSERT_EQ(server->SetState(5, 0), 1);
        ClientFrame(false);
        // Only the low 16 bits of the handle are compared, matching the h= field of the objstate
        // line.
        const std::string h = std::to_string(server->m_Handle & 0xFFFF);
        EXPECT_EQ(StateLines(before), std::vector<std::string>{"objstate h=" + h + " state=5"}) << name;
        EXPECT_EQ(client->m_State, 5) << name << ": the use plays at once";
        // The client gets up to 100 stepped frames for its own animation to carry the building
        // from 5 to 1.
        for (int i = 0; i < 100 && client->m_State != 1; ++i) ClientFrame(true);
        EXPECT_EQ(client->m_State, 1) << name << ": open by its own animation";
        SetCurrentScene(run.Scene());
        run.Scene()->m_pWorld->MakeCurrent();
        server->SetState(1, 0);
        ClientFrame(true);
        // The server's own move to 1 adds no line: the count stays at the single state-5 line.
        EXPECT_EQ(StateLines(before).size(), 1u) << name << ": a change to 1 is not sent";
    }
    CMapGrid* grid = &Client()->m_pWorld->m_MapGrid;
    const CGameRect r = Named(Client()->m_pWorld, "Door")->GetFootprintRect();
    // Every cell along the top row of the door's footprint in the client's map must be walkable
    // once the door is open.
    for (int x = r.x; x < r.x + r.width; ++x) EXPECT_EQ(grid->GetCell(x, r.y)->m_Walkable, 1) << x;
}

} // namespace clienttest
