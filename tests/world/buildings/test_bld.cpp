// Buildings: footprints, picks, the mechanism state machine, magic hits,
// portal placement, layers and the factory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../bld_fixture.h"
#include "core/geometry.h"
#include "core/txt_table.h"
#include "platform/debug.h"
#include "world/buildings/bld.h"
#include "world/buildings/bld_mdl.h"
#include "world/map/map_grid.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/sky/obj_light.h"
#include "../world_fixture.h"

namespace {

using wtest::Log;

// Runs buildings on a 14 x 12 grid made current. The part table of a test model is filled by
// AddPart, and the world hooks write their calls to the shared log so tests can compare them.
class BldTest : public wtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        m_Grid.Create(14, 12);
        g_CurMapGrid = &m_Grid;
        // The table is sized to kBldMdlMaxRecords first, so SetAt accepts any part id below that.
        m_Mdl.m_PartTable.SetSize(kBldMdlMaxRecords);
        // The manager builds from the test's model, which the tests fill part by part.
        Mng().m_pBldMdl = &m_Mdl;
        plat::ClearDebugCapture();
        g_WorldHooks.noteBldStatusChange = [](CScene*, const char* name, int32_t) {
            Log().Add(std::string("note ") + name);
        };
        g_WorldHooks.generateDrops = [](int32_t id, int32_t, int32_t, int32_t) { Log().Add("drops " + std::to_string(id)); };
        g_WorldHooks.showNotice = [](const char*) { Log().Add("notice"); };
        // The magic hooks read the owner from m_DataId and the skill kind from m_DerivedWord.
        // MagicHitsOpenByPartKind sets both fields on its test object.
        g_WorldHooks.getMagicOwner = [](const CGameObj* m) { return static_cast<ObjHandle>(m->m_DataId); };
        g_WorldHooks.getMagicSkillKind = [](const CGameObj* m) { return m->m_DerivedWord; };
    }
    void TearDown() override {
        // The scene pointer is cleared before the world is released, so it can't outlive the scene
        // it points to.
        g_CurScene = nullptr;
        m_World.reset();
        g_CurMapGrid = nullptr;
        WorldTest::TearDown();
    }
    // A part filed under `id` in the test model, made from writer bytes.
    CBldPart* AddPart(const datagen::BldPartSpec& spec) {
        // The record bytes come from the writer, and ReadBldPart starts reading at offset 2; it
        // must return 1.
        const std::string bytes = datagen::BuildPartRecord(spec);
        auto part = std::make_unique<CBldPart>();
        size_t pos = 2;
        EXPECT_EQ(ReadBldPart(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pos, part.get()), 1);
        CBldPart* p = part.get();
        // The table maps the part id to the part. m_Parts takes ownership in the next free slot,
        // which is why the unique_ptr releases it.
        m_Mdl.m_PartTable.SetAt(spec.partId, p);
        m_Mdl.m_Parts[m_Next++] = part.release();
        return p;
    }
    CBld* Make(uint16_t id, int x, int y, const char* text = nullptr) {
        // dynamic_cast yields null when AddBld refuses the model or returns something other than a
        // building.
        return dynamic_cast<CBld*>(Mng().AddBld(x, y, id, text));
    }

    CMapGrid m_Grid;
    CBldMdl m_Mdl;
    size_t m_Next = 0;
};

TEST_F(BldTest, StampKeepsForeignMarksOnBareCellsAndClearRestoresTheCells) {
    AddPart(bldtest::SamplePart(4, 11));
    // This mark belongs to another object, under a cell of the footprint that is left bare.
    m_Grid.GetCell(4, 5)->m_ObjMark = 77;  // under the mask-128 cell
    CBld* b = Make(4, 5, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_Kind, 11);
    EXPECT_EQ(b->GetFootprintRect(), (CGameRect{4, 4, 3, 2}));
    b->StampFootprint();
    // The grid stores the low 16 bits of the handle as its mark.
    const uint16_t mark = static_cast<uint16_t>(b->m_Handle);
    const auto cell = [&](int x, int y) { return *m_Grid.GetCell(x, y); };
    EXPECT_EQ(cell(4, 4).m_Walkable, 0);
    // The cell takes the part's mask value along with the building's mark.
    EXPECT_EQ(cell(4, 4).m_Footprint, 137);
    EXPECT_EQ(cell(4, 4).m_ObjMark, mark);
    EXPECT_EQ(cell(5, 4).m_Walkable, 0);
    EXPECT_EQ(cell(6, 4).m_ObjMark, kNoObj);  // mask 0: left alone
    EXPECT_EQ(cell(4, 5).m_ObjMark, 77);
    EXPECT_EQ(cell(4, 5).m_Footprint, 0);
    EXPECT_EQ(cell(5, 5).m_Walkable, 1);  // the entrance
    EXPECT_EQ(cell(5, 5).m_Footprint, 130);
    EXPECT_EQ(cell(6, 5).m_ObjMark, kNoObj);  // below 128

    // ClearFootprint reopens the cells, removes only its own marks and leaves the foreign 77 in
    // place.
    b->ClearFootprint();
    EXPECT_EQ(cell(4, 4).m_Walkable, 1);
    EXPECT_EQ(cell(4, 4).m_ObjMark, kNoObj);
    EXPECT_EQ(cell(4, 4).m_Footprint, 0);
    EXPECT_EQ(cell(5, 5).m_ObjMark, kNoObj);
    EXPECT_EQ(cell(4, 5).m_ObjMark, 77);
}

TEST_F(BldTest, ClearMatchesTheMarkOfAnUpperHandleOfLaterGenerations) {
    AddPart(bldtest::SamplePart(4, 11));
    CBld* b = Make(4, 5, 5);
    const ObjHandle real = b->m_Handle;
    // The generation is shifted to bit 15 and the mark keeps only 16 bits. With low bits 8192,
    // generation 2 gives 0x12000 and the mark 0x2000; generation 3 gives 0x1A000 and the mark
    // 0xA000. Clear must truncate the same way to find its cells.
    for (uint32_t gen : {2u, 3u}) {
        b->m_Handle = (real & 0x7FFF) | gen << 15;
        b->StampFootprint();
        EXPECT_EQ(m_Grid.GetCell(4, 4)->m_ObjMark, static_cast<uint16_t>(b->m_Handle));
        b->ClearFootprint();
        EXPECT_EQ(m_Grid.GetCell(4, 4)->m_ObjMark, kNoObj) << gen;
        EXPECT_EQ(m_Grid.GetCell(5, 5)->m_Footprint, 0);
    }
    // The issued handle is put back, so the manager's teardown sees the one it assigned.
    b->m_Handle = real;
}

TEST_F(BldTest, PassageEntranceAndFootprintsOffTheGrid) {
    AddPart(bldtest::SamplePart(4, 11));
    CBld* b = Make(4, 5, 5);
    b->StampFootprint();
    // Opening makes the footprint walkable but keeps the building's marks.
    b->OpenPassage();
    EXPECT_EQ(m_Grid.GetCell(4, 4)->m_Walkable, 1);
    EXPECT_EQ(m_Grid.GetCell(4, 4)->m_ObjMark, static_cast<uint16_t>(b->m_Handle));  // marks stay
    EXPECT_TRUE(b->IsEntranceCell({5, 5}));
    EXPECT_FALSE(b->IsEntranceCell({4, 4}));
    EXPECT_FALSE(b->IsEntranceCell({9, 9}));
    // Half off the grid's corner: only the cells inside are touched.
    CBld* corner = Make(4, 0, 0);
    corner->StampFootprint();
    // The cell (0, 0) inside the grid is the entrance and takes the entrance value 130.
    EXPECT_EQ(m_Grid.GetCell(0, 0)->m_Footprint, 130);
    EXPECT_FALSE(corner->IsEntranceCell({-1, -1}));
    corner->ClearFootprint();
    EXPECT_EQ(m_Grid.GetCell(0, 0)->m_Footprint, 0);
}

TEST_F(BldTest, PickAndAdjacencyFollowPickCellsEntrancesAndUsability) {
    AddPart(bldtest::SamplePart(4, 11));
    AddPart(bldtest::SamplePart(5, 131));
    // Part 5 has kind 131 and makes a building of m_Kind 12, a mechanism, unlike the plain house
    // of m_Kind 11.
    CBld* house = Make(4, 3, 3);
    CBld* door = Make(5, 9, 7);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->m_Kind, 12);
    house->StampFootprint();
    door->StampFootprint();
    // The house's pick cell lies one cell up and to the left of its position.
    EXPECT_EQ(PickBldAtCell({2, 2}), house);  // its pick cell
    EXPECT_EQ(PickBldAtCell({3, 3}), nullptr); // a plain building's entrance is not searched
    EXPECT_EQ(PickBldAtCell({9, 7}), door);   // the door's entrance
    // State 1 opens the door, which then no longer answers picks on its entrance or its pick cell.
    static_cast<CMechBld*>(door)->SetState(1, 0);
    EXPECT_EQ(PickBldAtCell({9, 7}), nullptr);  // open: not usable
    EXPECT_EQ(PickBldAtCell({8, 6}), nullptr);  // pick cell of an open door
    // The house's entrance (3, 3) and its pick cell (1, 1) are both adjacent to it; (5, 5) is not.
    EXPECT_TRUE(IsBldAdjacent({3, 3}, house->m_Handle));
    EXPECT_TRUE(IsBldAdjacent({1, 1}, house->m_Handle));
    EXPECT_FALSE(IsBldAdjacent({3, 3}, door->m_Handle));
    EXPECT_FALSE(IsBldAdjacent({5, 5}, house->m_Handle));
}

TEST_F(BldTest, UseMessageOpenRequestAndScripts) {
    datagen::BldPartSpec spec = bldtest::SamplePart(5, 131);
    AddPart(spec);
    CScene scene("s");
    g_CurScene = &scene;
    auto* door = dynamic_cast<CMechBld*>(Make(5, 9, 7, "SetFlag 3 1"));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->m_State, 0);

    // With a use text set, request 5 returns 1, only shows a notice, and leaves the state at 0.
    door->m_UseTextId = 3;
    Log().calls.clear();
    EXPECT_EQ(door->SetState(5, 0), 1);
    EXPECT_EQ(door->m_State, 0);
    EXPECT_EQ(Log().calls, std::vector<std::string>{"notice"});
    // The use text is reset so the later requests act on the state.
    door->m_UseTextId = -1;

    Log().calls.clear();
    // Request 6 is kept as state 1 and runs no script.
    EXPECT_EQ(door->SetState(6, 0), 1);
    EXPECT_EQ(door->m_State, 1);  // 6 is stored as 1, no script, no notice
    for (const std::string& c : Log().calls) EXPECT_EQ(c.find("executeActions"), std::string::npos) << c;

    // A second door at another cell, whose first change of state must run its script text.
    auto* other = dynamic_cast<CMechBld*>(Make(5, 3, 7, "SetFlag 3 1"));
    Log().calls.clear();
    EXPECT_EQ(other->SetState(1, 0), 1);
    bool ran = false;
    for (const std::string& c : Log().calls) ran |= c.find("SetFlag 3 1") != std::string::npos;
    EXPECT_TRUE(ran);
    // Asking for the state it already has returns 0.
    EXPECT_EQ(other->SetState(1, 0), 0);  // same state
    EXPECT_FALSE(other->HasRunnableScript());  // not model 150
}

TEST_F(BldTest, DropsOnlyFromAClosedBuilding) {
    AddPart(bldtest::SamplePart(5, 131));
    CScene scene("s");
    g_CurScene = &scene;
    auto* rec = new CBldRec;
    rec->m_ModelId = 5;
    rec->m_X = 9;
    rec->m_Y = 7;
    // The drops hook is expected to receive 42 from this record's data.
    const uint8_t shape[] = {1, 0, '4', '2', 0};
    rec->SetData(shape, sizeof shape);
    auto* chest = dynamic_cast<CMechBld*>(Mng().CreateBld(rec));
    ASSERT_NE(chest, nullptr);
    const auto drops = [] {
        int n = 0;
        for (const std::string& c : Log().calls) n += c == "drops 42";
        return n;
    };
    Log().calls.clear();
    // A closed chest asked for state 5 returns 1, drops once and keeps state 5.
    EXPECT_EQ(chest->SetState(5, 0), 1);
    EXPECT_EQ(drops(), 1);
    EXPECT_EQ(chest->m_State, 5);
    // Once opened with state 1, a new request for 5 returns 0 and nothing drops again.
    chest->SetState(1, 0);
    EXPECT_EQ(chest->SetState(5, 0), 0);  // open: state 5, no second drop
    EXPECT_EQ(chest->m_State, 5);
    EXPECT_EQ(drops(), 1);
}

// A building drawn from its part (placement -1) whose part name reads as a
// positive number drops from table 83 plus the scene's level offset: the
// scene type (field 2 of its row) minus 2, at least 0.
TEST_F(BldTest, PartNamedDropsUseTheSceneLevelOffset) {
    datagen::BldPartSpec spec = bldtest::SamplePart(7, 131);
    // The part name "9" reads as a positive number, so this chest drops from the scene's level
    // table.
    spec.name = datagen::BldNameField("9");
    AddPart(spec);
    // The process id in the file name keeps concurrent test runs from sharing the file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vt_bld_scn_" + std::to_string(getpid()) + ".txt")).string();
    {
        std::ofstream f(path, std::ios::binary);
        // Field 2 holds 1 and 5, so the level offsets are max(1 - 2, 0) = 0 and 5 - 2 = 3, giving
        // tables 83 and 86.
        f << "Low\t0\t1\r\nHigh\t0\t5\r\n";
    }
    CTxtTable types;
    ASSERT_EQ(types.Load(path.c_str(), -1, 0, 1), 1);
    // The file is removed once loaded; the table holds its rows in memory.
    std::remove(path.c_str());
    const struct {
        int row;
        const char* drop;
    } cases[] = {{0, "drops 83"}, {1, "drops 86"}};
    for (const auto& c : cases) {
        CScene scene("s");
        scene.m_pWorld->m_pScnRow = types.GetRowAt(c.row);
        m_World->MakeCurrent();
        g_CurScene = &scene;
        // Each case places its chest on its own cell, x 4 or 7.
        auto* chest = dynamic_cast<CMechBld*>(Make(7, 4 + 3 * c.row, 4));
        ASSERT_NE(chest, nullptr);
        Log().calls.clear();
        chest->SetState(5, 0);
        EXPECT_NE(std::find(Log().calls.begin(), Log().calls.end(), c.drop), Log().calls.end()) << c.drop;
        // The row pointer and the current scene are cleared before the scene goes out of scope at
        // the end of the loop body.
        scene.m_pWorld->m_pScnRow = nullptr;
        g_CurScene = nullptr;
    }
}

TEST_F(BldTest, ScriptsRunOnlyForModel150) {
    AddPart(bldtest::SamplePart(6, 150));
    AddPart(bldtest::SamplePart(5, 131));
    struct Case {
        uint16_t id;
        const char* text;
        int runnable;
        const char* target;
    };
    // Only part 6, model 150, runs scripts. "go Town" targets "Town", "TRANSGO Field 3" and
    // "setflag 1 1" target their whole text, and "gone 1", part 5 and the empty text have no
    // target.
    for (const Case& c : {Case{6, "go Town", 1, "Town"}, Case{6, "TRANSGO Field 3", 1, "TRANSGO Field 3"},
                          Case{6, "setflag 1 1", 1, "setflag 1 1"}, Case{6, "gone 1", 0, nullptr},
                          Case{5, "TransGo Field 3", 0, nullptr}, Case{6, "", 0, nullptr}}) {
        SCOPED_TRACE(c.text);
        CBld* b = Make(c.id, 6, 6, c.text);
        EXPECT_EQ(b->HasRunnableScript(), c.runnable);
        if (c.target)
            EXPECT_STREQ(b->GetGoTarget(), c.target);
        else
            EXPECT_EQ(b->GetGoTarget(), nullptr);
    }
    // The search for "town" finds "go Town", so its match ignores case. No other building targets
    // it, so the next search returns null.
    EXPECT_STREQ(static_cast<CBld*>(Mng().FindFirstByGoTarget("town"))->GetScriptText(), "go Town");
    EXPECT_EQ(Mng().FindNextByGoTarget(), nullptr);
}

TEST_F(BldTest, MagicHitsOpenByPartKind) {
    // Each kind is filed under part id kind - 100, from 28 to 35.
    for (uint16_t kind : {128, 130, 131, 134, 135}) AddPart(bldtest::SamplePart(kind - 100, kind));
    wtest::CTestObj magic(6);
    magic.m_DataId = 0x2345;  // the owner the fake hook reports
    struct Case {
        uint16_t kind;
        int32_t skillKind;
        int hit;
    };
    // Kind 128 opens to skill 0, 134 to skill 3, and 130 and 131 to skill 7. Kind 130 stays shut
    // for skill 3, and 135 stays shut for skill 7.
    for (const Case& c : {Case{128, 0, 1}, Case{134, 3, 1}, Case{130, 3, 0}, Case{130, 7, 1}, Case{131, 7, 1},
                          Case{135, 7, 0}}) {
        SCOPED_TRACE(c.kind);
        auto* b = dynamic_cast<CMechBld*>(Make(c.kind - 100, 6, 6));
        magic.m_DerivedWord = c.skillKind;
        EXPECT_EQ(b->OnMagicHit(&magic), c.hit);
        EXPECT_EQ(b->m_State, c.hit ? 5 : 0);
        // A hit links the building to the magic's owner, 0x2345, taken from m_DataId.
        EXPECT_EQ(b->m_Linked, c.hit ? 0x2345u : 0u);
        if (c.hit) {
            b->SetState(1, 0);
            EXPECT_EQ(b->OnMagicHit(&magic), 0);  // open already
        }
    }
}

TEST_F(BldTest, PortalsMoveToTheFirstFreeSpiralCell) {
    datagen::BldPartSpec spec = bldtest::SamplePart(0, 130);
    // The part's one footprint cell carrying 128 is its fifth mask entry.
    spec.mask = {0, 0, 0, 0, 128 | 2, 0};
    AddPart(spec);
    // The portal's own record cell is taken, so the portal must move.
    m_Grid.GetCell(5, 5)->SetOccupant(3);
    CBld* p = dynamic_cast<CBld*>(Mng().AddBldAt(5, 5));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_Kind, 13);
    EXPECT_EQ(p->GetDesc()->m_X, 5);
    EXPECT_EQ(p->GetDesc()->m_Y, 6);  // the spiral's next cell
    // The portal's pixel x is the centre of column 5: 5 * 64 + 32 = 352.
    EXPECT_EQ(p->m_X, 5 * 64 + 32);
    EXPECT_EQ(m_Grid.GetCell(5, 6)->m_ObjMark, static_cast<uint16_t>(p->m_Handle));
    // A placed portal is marked busy and is listed in the manager's portal list.
    EXPECT_EQ(p->m_Busy, 1);
    ASSERT_NE(Mng().m_Portals.Head(), nullptr);
    EXPECT_EQ(static_cast<CObjRefNode*>(Mng().m_Portals.Head())->m_pObj, p);

    // Nothing free within 5 cells: it stays on its record cell.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 14; ++x) m_Grid.GetCell(x, y)->m_Walkable = 0;
    CBld* q = dynamic_cast<CBld*>(Mng().AddBldAt(8, 8));
    EXPECT_EQ(q->GetDesc()->m_X, 8);
    EXPECT_EQ(q->GetDesc()->m_Y, 8);
    // Remove alone leaves both in place; Update frees them, emptying the portal list and the
    // mechanism pool.
    p->Remove();
    q->Remove();
    Mng().Update();
    EXPECT_EQ(Mng().m_Portals.Head(), nullptr);
    EXPECT_EQ(Mng().m_MechPool.GetCount(), 0);
}

TEST_F(BldTest, LayerRangesAndOcclusion) {
    datagen::BldPartSpec spec = bldtest::SamplePart(7, 11);
    // Five frames, with the middle layer starting at 2 and one frame in the top layer, give [0,
    // 2), [2, 4) and [4, 5).
    spec.subs.resize(5);
    spec.middleStart = 2;
    spec.topCount = 1;
    spec.lineDx = 0, spec.lineDy = 2;
    AddPart(spec);
    CBld* b = Make(7, 5, 5);
    int32_t a = 0, e = 0;
    const std::pair<int32_t, int32_t> want[] = {{0, 2}, {2, 4}, {4, 5}};
    for (int layer = 0; layer < 3; ++layer) {
        b->GetLayerRange(layer, &a, &e);
        EXPECT_EQ(std::make_pair(a, e), want[layer]) << layer;
    }
    // Counts past the frames are clamped.
    b->m_MiddleStart = 9;
    b->m_TopCount = 7;
    b->GetLayerRange(1, &a, &e);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(e, 5);
    // lineDx 0 with lineDy 2 gives orientation 1. The line sits 2 * 64 below the centre, so y =
    // 128 + 352 = 480.
    EXPECT_EQ(b->m_Orientation, 1);
    EXPECT_EQ(b->m_LineX, 5 * 64 + 32);
    EXPECT_EQ(b->m_LineY, 2 * 64 + 5 * 64 + 32);
    EXPECT_TRUE(b->IsPointBehind({b->m_LineX - 10, b->m_LineY - 10}));
    EXPECT_FALSE(b->IsPointBehind({b->m_LineX + 10, b->m_LineY - 30}));
    // Offset (1, 1) gives orientation 0 and (2, -1) gives orientation 2.
    spec.partId = 8, spec.lineDx = 1, spec.lineDy = 1;
    AddPart(spec);
    EXPECT_EQ(Make(8, 5, 5)->m_Orientation, 0);
    spec.partId = 9, spec.lineDx = 2, spec.lineDy = -1;
    AddPart(spec);
    EXPECT_EQ(Make(9, 5, 5)->m_Orientation, 2);
}

TEST_F(BldTest, FactoryRefusesUnknownModelsAndTakesUpperHandles) {
    AddPart(bldtest::SamplePart(4, 11));
    // An unknown model id returns null and leaves "CObjMng::AddObj Error" as the last debug line.
    EXPECT_EQ(Make(99, 1, 1), nullptr);
    ASSERT_FALSE(plat::DebugCaptured().empty());
    EXPECT_EQ(plat::DebugCaptured().back(), "CObjMng::AddObj Error");
    // Without a model, even a known id is refused.
    Mng().m_pBldMdl = nullptr;
    EXPECT_EQ(Make(4, 1, 1), nullptr);
    Mng().m_pBldMdl = &m_Mdl;
    CBld* a = Make(4, 1, 1);
    CBld* b = Make(4, 2, 2);
    // Handles are issued in order from 8192 in the low 15 bits.
    EXPECT_EQ(a->m_Handle & 0x7FFF, 8192u);
    EXPECT_EQ(b->m_Handle & 0x7FFF, 8193u);
    // The model id is the part's kind, 11, not the part id 4 passed to Make.
    EXPECT_EQ(a->m_ModelId, 11);
    EXPECT_EQ(a->m_DrawLayer, 5);
    // The first building made heads the scene list.
    EXPECT_EQ(Mng().m_SceneObjs.Head(), a);
}

TEST_F(BldTest, LightPositionAndTileToCell) {
    AddPart(bldtest::SamplePart(4, 11));
    CBld* b = Make(4, 5, 5);
    // At (5, 5) the light stands on cell (5, 3), which is pixel (352, 224).
    EXPECT_EQ(b->GetLightPos(), (CGamePoint{5 * 64 + 32, 3 * 64 + 32}));  // (5, 5) - (1, 1) + (1, -1)
    // The building's object light stands on that cell, not on the building.
    g_WorldHooks.hostHasClient = [] { return 1; };
    CObjLightList lights;
    // The light is added for the building's handle, with the client hook answering 1.
    ASSERT_EQ(lights.Add(b->m_Handle, 1, 320, 0xFFFFFFu, -1), 1);
    lights.Update();
    const auto* light = static_cast<const CObjLight*>(lights.Head());
    EXPECT_EQ((CGamePoint{light->m_X, light->m_Y}), b->GetLightPos());
    EXPECT_NE(light->m_Y, b->m_Y);
    // Without a map, tile (3, 1) maps to cell (1, 5); with the grid and 20, it maps to cell (6,
    // 15).
    SetCoordMap(nullptr, 0);
    EXPECT_EQ(TileToCell(3, 1), (CGamePoint{1, 5}));
    SetCoordMap(&m_Grid, 20);
    EXPECT_EQ(TileToCell(3, 1), (CGamePoint{6, 15}));
    SetCoordMap(nullptr, 0);
}

// Every tile lands where the iso grid puts it, 32 (x - y) across and
// 16 (x + y) down, also where the column's numerator is negative: toward
// zero there shifts every second row a column right (a saw-toothed map edge).
TEST_F(BldTest, TileToCellFollowsTheIsoGridOnEveryRow) {
    // Tile (0, 0) gives pixel (32 * 9, 16 * 10) = (288, 160). Tile (0, 15) needs 32 * (10 - 15 -
    // 1) = -192, the negative case.
    SetCoordMap(&m_Grid, 20);
    const int32_t half = 10;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const CGamePoint c = TileToCell(x, y);
            EXPECT_EQ(CellToPixel(c.x, c.y), (CGamePoint{32 * (half + x - y - 1), 16 * (half + x + y)})) << x << "," << y;
        }
    SetCoordMap(nullptr, 0);
}

} // namespace

namespace {

TEST_F(BldTest, ShapeComesFromTheOwnBlockOrElseThePartName) {
    AddPart(bldtest::SamplePart(4, 11));
    // A part-drawn building takes the part's name, "House", as its picture name.
    CBld* fromPart = Make(4, 3, 3);  // data length -1
    EXPECT_STREQ(fromPart->GetPictureName(), "House");
    // A part name written as a reference to a UI text resolves to it.
    const std::string textPath =
        (std::filesystem::temp_directory_path() / ("vt_bld_name_" + std::to_string(getpid()) + ".txt")).string();
    {
        std::ofstream f(textPath, std::ios::binary);
        f << "12\tOpen door\r\n";
    }
    // Key 12 is loaded so the part name that refers to it resolves to "Open door".
    ASSERT_EQ(g_TextTable.Load(textPath.c_str(), 0, 0, 1), 1);
    datagen::BldPartSpec ref = bldtest::SamplePart(6, 11);
    ref.name = datagen::BldNameRef(12);
    AddPart(ref);
    EXPECT_STREQ(Make(6, 8, 8)->GetPictureName(), "Open door");
    g_TextTable.Clear();
    std::remove(textPath.c_str());
    auto* rec = new CBldRec;
    rec->m_ModelId = 4;
    // A length of 0 gives the record its own empty block instead of the part's name, so the
    // picture name is null.
    rec->SetData(nullptr, 0);  // length 0: its own (empty) block
    CGameObj* own = Mng().CreateBld(rec);
    EXPECT_EQ(static_cast<const CBldRec*>(own->GetDesc())->m_DataLen, 0);
    EXPECT_EQ(own->GetPictureName(), nullptr);
    // Without a model, even the part-drawn building has no picture name.
    Mng().m_pBldMdl = nullptr;
    EXPECT_EQ(fromPart->GetPictureName(), nullptr);
    Mng().m_pBldMdl = &m_Mdl;
}

TEST_F(BldTest, PlaceAllStampsEveryBuilding) {
    AddPart(bldtest::SamplePart(4, 11));
    CBld* a = Make(4, 3, 3);
    CBld* b = Make(4, 8, 8);
    Mng().PlaceAll();
    // Each building's footprint starts one cell up and to the left, so (3, 3) marks (2, 2) and (8,
    // 8) marks (7, 7).
    EXPECT_EQ(m_Grid.GetCell(2, 2)->m_ObjMark, static_cast<uint16_t>(a->m_Handle));
    EXPECT_EQ(m_Grid.GetCell(7, 7)->m_ObjMark, static_cast<uint16_t>(b->m_Handle));
}

} // namespace

#include "core/directories.h"
#include "datagen/demo_bld.h"
#include "datagen/lib_writer.h"
#include "datagen/map_writer.h"
#include "platform/msgbox.h"
#include "support/kept.h"
#include "support/test_env.h"
#include "world/buildings/bld_init.h"
#include "world/map/path_search.h"

namespace {

// Sets up a temporary folder, a current TestWorld, a 64 x 64 grid and a loading-log hook, so the
// building files load as the program loads them. Kept puts the world hooks back afterwards.
class BldFileTest : public vtest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        g_WorldHooks = CWorldHooks{};
        Log().calls.clear();
        g_WorldHooks.logLoading = [](int p, const char* a, const char* b) {
            Log().Add("log " + std::to_string(p) + " " + a + " " + b);
        };
        world_ = std::make_unique<wtest::TestWorld>();
        world_->MakeCurrent();
        SetProgramDirectory(0);
        grid_.Create(64, 64);
        g_CurMapGrid = &grid_;
        plat::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        // The world is released before ClearCurrentWorld and the model cache is emptied, so no
        // cached model reaches the next test.
        world_.reset();
        ClearCurrentWorld();
        g_MdlCache.Clear();
        TempDirTest::TearDown();
    }
    CObjMng& Mng() { return *world_->mng; }
    // The map from ASCII art (map_writer.h) as the current grid.
    void LoadAsciiMap(const std::vector<std::string>& rows) {
        // The tile library is written before the map, which LoadMap reads through a path relative
        // to the program directory.
        ASSERT_TRUE(datagen::WriteLib(Dir() + "Zy/maptile.lib", datagen::DemoTileEntries()));
        ASSERT_TRUE(datagen::WriteMap(Dir() + "cj/art.map", datagen::BuildMapFromAscii(rows)));
        ASSERT_EQ(grid_.LoadMap("cj\\art.map"), 1);
    }
    // `mdl` made the manager's model, holding one part of id and kind `id`
    // whose w x h footprint is solid throughout.
    void UseSolidPart(CBldMdl& mdl, uint16_t id, int w, int h) {
        // The part id and the kind are the same number, and the anchor at 0 puts the footprint's
        // corner on the building's cell.
        datagen::BldPartSpec spec = bldtest::SamplePart(id, id);
        spec.gridW = w, spec.gridH = h;
        spec.anchorX = spec.anchorY = 0;
        // Each of the w * h cells carries the same solid mask value.
        spec.mask.assign(size_t(w * h), 128 | 1);
        const std::string bytes = datagen::BuildPartRecord(spec);
        mdl.m_PartTable.SetSize(kBldMdlMaxRecords);
        auto* part = new CBldPart;
        mdl.m_PartTable.SetAt(id, part);
        // The model owns the part in slot 0. The caller's mdl must outlive the manager's use of
        // it, which is why the tests clear m_pBldMdl before it goes out of scope.
        mdl.m_Parts[0] = part;
        size_t pos = 2;
        ASSERT_EQ(ReadBldPart(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pos, part), 1);
        Mng().m_pBldMdl = &mdl;
    }
    std::unique_ptr<wtest::TestWorld> world_;
    CMapGrid grid_;
    vtest::Kept<g_WorldHooks> hooks_;
};

TEST_F(BldFileTest, DemoInitFileBuildsItsBuildingsInFileOrder) {
    ASSERT_TRUE(datagen::WriteDemoBuildings(Dir()));
    const std::string path = std::string(GetCjDirectory()) + "Start.int";
    ASSERT_EQ(LoadInt(path.c_str()), 1);
    ASSERT_NE(Mng().m_pBldMdl, nullptr);
    // The manager's model is the cache's entry under the upper-case name.
    EXPECT_EQ(Mng().m_pBldMdl, g_MdlCache.Get("START.MDL"));
    // Loading logs only the model's begin and end lines.
    EXPECT_EQ(Log().calls, (std::vector<std::string>{"log 10 BldMdl Begin", "log 10 BldMdl End"}));
    std::vector<int32_t> kinds;
    std::vector<CBld*> blds;
    uint32_t handle = 8192;
    for (CObjNode* n = Mng().m_SceneObjs.Head(); n; n = n->Next()) {
        auto* b = static_cast<CBld*>(static_cast<CGameObj*>(n));
        // Handles follow file order, from 8192 up.
        EXPECT_EQ(b->m_Handle & 0x7FFF, handle++);
        kinds.push_back(b->m_Kind);
        blds.push_back(b);
    }
    // The six buildings, the trees (plain buildings), then the offering box
    // (a mechanism, as the chest).
    std::vector<int32_t> want{11, 12, 12, 11, 11, 13};
    // One plain kind, 11, for each tree cell.
    want.resize(want.size() + std::size(datagen::kDemoTreeCells), 11);
    want.push_back(12);
    ASSERT_EQ(kinds, want);
    EXPECT_EQ(Mng().FindFirstObjByName("5"), blds[1]);  // the chest's own shape text
    EXPECT_EQ(blds[1]->m_ModelId, 132);
    EXPECT_EQ(blds[3]->GetPart()->m_LightKind, 2);
    // The light of building 3 stands at cell (23, 21), pixel (1504, 1376).
    EXPECT_EQ(blds[3]->GetLightPos(), (CGamePoint{23 * 64 + 32, 21 * 64 + 32}));
    EXPECT_STREQ(blds[4]->GetScriptText(), "Inn");
}

// A building gone gives each solid cell back the walkable byte the map was
// loaded with: the border, water and walls under it stay closed. Opening
// makes every solid cell walkable, whatever the map said.
TEST_F(BldFileTest, RemovedBuildingsGiveBackTheLoadedWalkableBytes) {
    LoadAsciiMap({"......", ".#~...", "......", "......"});
    CBldMdl mdl;
    UseSolidPart(mdl, 11, 4, 2);
    // Border (x, 0) and (0, 1), wall (1, 1), water (2, 1), grass (3, 1).
    const struct { int x, y, loaded; } cells[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                                  {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 1}};
    // Pass 0 removes the building at once; pass 1 opens it first and removes it afterwards.
    for (int open = 0; open < 2; ++open) {
        auto* b = dynamic_cast<CBld*>(Mng().AddBld(0, 0, 11, nullptr));
        ASSERT_NE(b, nullptr);
        b->StampFootprint();
        // Once stamped, every footprint cell is closed, whatever the map said.
        for (const auto& c : cells) ASSERT_EQ(grid_.GetCell(c.x, c.y)->m_Walkable, 0);
        if (open)
            b->OpenPassage();
        else
            b->Remove();
        for (const auto& c : cells)
            EXPECT_EQ(grid_.GetCell(c.x, c.y)->m_Walkable, open ? 1 : c.loaded)
                << (open ? "open " : "remove ") << c.x << "," << c.y;
        // A second Remove must leave the loaded bytes as they are.
        b->Remove();
        for (const auto& c : cells) EXPECT_EQ(grid_.GetCell(c.x, c.y)->m_Walkable, c.loaded);
        // Update frees the removed building before the next pass.
        Mng().Update();
    }
    // The model pointer is cleared before the local mdl goes out of scope.
    Mng().m_pBldMdl = nullptr;
}

// A gate set into a wall line the map marks blocked: shut, no path crosses
// the wall; opened, a path goes through the gate.
TEST_F(BldFileTest, GateInABlockedWallLineOpensTheWay) {
    LoadAsciiMap({"........", "........", "........", "########", "........", "........", "........"});
    // Each kind makes a gate two cells wide, on (3, 3) and (4, 3), in the wall row.
    for (uint16_t kind : {128, 130, 131, 135}) {
        CBldMdl mdl;
        UseSolidPart(mdl, kind, 2, 1);
        auto* gate = dynamic_cast<CMechBld*>(Mng().AddBld(3, 3, kind, nullptr));
        ASSERT_NE(gate, nullptr);
        gate->StampFootprint();
        std::unique_ptr<CPathSearch> search(CreatePathSearch());
        CPathMap map(&grid_, 1, 2, 5);
        // While the gate is shut, the search across the wall finds no path and returns 0.
        EXPECT_EQ(search->Search(MakePathKey(2, 1), &map, 0), 0) << kind;
        // State 1 opens both gate cells, and the same search then returns 1.
        gate->SetState(1, 0);
        EXPECT_EQ(grid_.GetCell(3, 3)->m_Walkable, 1) << kind;
        EXPECT_EQ(grid_.GetCell(4, 3)->m_Walkable, 1) << kind;
        EXPECT_EQ(search->Search(MakePathKey(2, 1), &map, 0), 1) << kind;
        // Removing the gate gives the wall cells back their loaded closed bytes.
        gate->Remove();
        EXPECT_EQ(grid_.GetCell(3, 3)->m_Walkable, 0) << kind;
        Mng().Update();
        // The model pointer is cleared because mdl ends with each pass.
        Mng().m_pBldMdl = nullptr;
    }
}

TEST_F(BldFileTest, InitFileFailures) {
    // A missing file returns 0 and shows one message box naming its path, written with '/'.
    EXPECT_EQ(LoadInt("cj\\none.int"), 0);
    ASSERT_EQ(plat::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::RecordedMessageBoxes()[0].text, "Error(1)LoadInt\xce\xc4\xbc\xfe:<" + Dir() + "cj/none.int>");
    datagen::BldInitSpec s = datagen::BuildDemoBldInit("Start.mdl", 20, 20);
    s.fault = datagen::BldInitFault::WrongMagic;
    ASSERT_TRUE(datagen::WriteBldInit(Dir() + "cj/bad.int", s));
    // A file with the wrong magic also returns 0, without a further message box and without any
    // building.
    EXPECT_EQ(LoadInt((std::string(GetCjDirectory()) + "bad.int").c_str()), 0);
    EXPECT_EQ(plat::RecordedMessageBoxes().size(), 1u);  // quietly
    EXPECT_EQ(Mng().m_SceneObjs.Head(), nullptr);
}

} // namespace

namespace {

TEST_F(BldTest, FarOffsetsAndCellsStayInRange) {
    datagen::BldPartSpec spec = bldtest::SamplePart(4, 11);
    spec.anchorX = INT32_MIN + 5, spec.anchorY = INT32_MAX - 5;
    spec.lightX = INT32_MAX, spec.lightY = INT32_MIN;
    spec.lineDx = INT32_MAX, spec.lineDy = -3;
    for (auto& sub : spec.subs) sub.x = INT32_MAX - 1, sub.y = INT32_MIN + 1;
    AddPart(spec);
    // Cell x 2^25 gives a centre pixel of 2^25 * 64 + 32 = 2^31 + 32, above INT32_MAX, so the
    // building is refused.
    EXPECT_EQ(Make(4, 1 << 25, 3), nullptr);  // refused: centre pixel past an i32
    CBld* b = Make(4, 3, 3);
    ASSERT_NE(b, nullptr);
    // Stamp, clear, bounds and light are then run with offsets near the int32 limits.
    b->m_ScreenX = INT32_MAX / 2;
    b->StampFootprint();
    b->ClearFootprint();
    CGameRect r;
    b->GetBoundingRect(&r);
    b->GetLightPos();
    // lineDx INT32_MAX with lineDy -3 gives orientation 2, as (2, -1) does.
    EXPECT_EQ(b->m_Orientation, 2);
    // The anchor's far offsets put the entrance away from the building's own cell.
    EXPECT_FALSE(b->IsEntranceCell({3, 3}));
}

} // namespace
