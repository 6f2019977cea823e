// The merchant registry: stocks from "randprop.txt" over scripted draws,
// selling to and buying from a merchant, and the world's hooks.
#include <algorithm>

#include "item_env.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "roles/items/prop_rec.h"
#include "roles/items/item_rules.h"
#include "roles/items/item_world_hooks.h"
#include "roles/items/merchant_mng.h"
#include "support/kept.h"
#include "world/objects/game_obj.h"
#include "world/objects/handle_table.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

namespace test_merchant_mng {

using namespace datagen::itemfix;

// The random stock as it was before each candidate's grade was looked up
// once: every draw takes a candidate out of the list and reads its model.
// Kept to check that the faster stocking draws the very same numbers.
class ReferenceDraw {
public:
    explicit ReferenceDraw(size_t n) : tree_(n + 1, 0), count_(n) {
        for (size_t i = 1; i <= n; ++i) {
            tree_[i] += 1;
            const size_t up = i + (i & (~i + 1));
            if (up <= n) tree_[up] += tree_[i];
        }
        for (top_ = 1; top_ * 2 <= n; top_ *= 2) {}
    }
    size_t Count() const { return count_; }
    size_t Take(size_t k) {
        size_t pos = 0;
        for (size_t step = count_ ? top_ : 0; step; step /= 2) {
            if (pos + step < tree_.size() && tree_[pos + step] <= k) {
                pos += step;
                k -= tree_[pos];
            }
        }
        for (size_t i = pos + 1; i < tree_.size(); i += i & (~i + 1)) --tree_[i];
        --count_;
        return pos;
    }

private:
    std::vector<size_t> tree_;
    size_t count_;
    size_t top_ = 1;
};

// "id xcount text" of each filled slot, then the count of empty rounds.
std::string ReferenceRandomStock(const CTxtRow* row) {
    std::vector<int32_t> candidates;
    const int pairs = (row->GetItemCount(19) + 1) / 2;
    for (int p = 0; p < pairs && static_cast<int>(candidates.size()) < kMaxStockCandidates; ++p) {
        const int64_t from = row->GetIntItem(19, 2 * p);
        const int64_t to = row->GetIntItem(19, 2 * p + 1);
        for (int64_t v = from; v <= to && static_cast<int>(candidates.size()) < kMaxStockCandidates; ++v)
            candidates.push_back(static_cast<int32_t>(v));
    }
    const int64_t rounds = std::min<int64_t>(row->HasValue(20) ? row->GetInt(20) : 0, kMaxStockRounds);
    std::string out;
    int slot = 0;
    int empty = 0;
    int64_t drawsLeft = kMaxStockDraws;
    for (int64_t round = 0; round < rounds && slot < kMerchantSlots && drawsLeft > 0; ++round) {
        const int grade = RandomGrade(row, -1.0);
        PropRec* made = nullptr;
        ReferenceDraw left(candidates.size());
        while (left.Count() > 0 && drawsLeft-- > 0) {
            const int32_t cand = candidates[left.Take(static_cast<size_t>(plat::Rand()) % left.Count())];
            const CTxtRow* model = g_PropMdlTable.GetRow(cand);
            if (model && model->GetInt(propcol::kGrade) == grade) {
                made = new PropRec;
                if (!made->Init(cand, nullptr)) {
                    delete made;
                    made = nullptr;
                } else {
                    const int kind = made->GetKind();
                    made->SetCount(kind >= 20 && kind <= 29 ? plat::Rand() % 5 + 1 : 1);
                }
                break;
            }
        }
        if (!made) {
            ++empty;
            continue;
        }
        out += std::to_string(made->m_Id) + "x" + std::to_string(made->m_Count) + " " + made->m_Text + ";";
        delete made;
        ++slot;
    }
    return out + " empty " + std::to_string(empty);
}

// A merchant role (kind 40) and the player's role (data id 1), both in a
// handle table of their own; the merchant's model row names a drop row.
class MerchantTest : public itemenv::ItemTest {
protected:
    void SetUp() override {
        itemenv::ItemTest::SetUp();
        savedTable_ = g_CurHandleTable;
        g_CurHandleTable = &table_;
        merchant_.m_Kind = 40;
        merchant_.m_Handle = table_.Allocate(&merchant_);
        player_.m_Kind = 60;
        player_.m_DataId = 1;
        player_.m_Handle = table_.Allocate(&player_);
        UseRow(kShopRow);
        g_WorldHooks.getRoleModelRow = [](const CGameObj*) -> const CTxtRow* { return RoleRows().GetRowAt(0); };
    }
    void TearDown() override {
        g_CurHandleTable = savedTable_;
        RoleRows().Clear();
        itemenv::ItemTest::TearDown();
    }
    static CTxtTable& RoleRows() {
        static CTxtTable t;
        return t;
    }
    // The merchant's model row: column 1 is the drop row's id.
    void UseRow(int dropRow) {
        ASSERT_TRUE(datagen::WriteTable(Dir() + "Role.txt", {{"Name", "Id"}, {"Trader", std::to_string(dropRow)}}));
        ASSERT_EQ(RoleRows().Load((Dir() + "Role.txt").c_str(), 1, 1, 1), 1);
    }
    void LoadRows(const std::vector<datagen::RandPropRow>& rows) {
        datagen::ItemFixture f = datagen::DefaultItemFixture();
        f.randProps = rows;
        LoadItems(f);
    }
    // "id xcount" of each stock slot up to the last filled one.
    static std::string Stock(const MerchantRecord* m) {
        std::string s;
        int last = -1;
        for (int i = 0; i < kMerchantSlots; ++i)
            if (m->m_Items[i]) last = i;
        for (int i = 0; i <= last; ++i) {
            if (!s.empty()) s += ' ';
            s += m->m_Items[i] ? std::to_string(m->m_Items[i]->m_Id) + "x" + std::to_string(m->m_Items[i]->m_Count) : "-";
        }
        return s;
    }
    int32_t MerchantId() const { return static_cast<int32_t>(merchant_.m_Handle); }

    CMerchantMng mng;
    CHandleTable table_;
    CGameObj merchant_;
    CGameObj player_;

private:
    CHandleTable* savedTable_ = nullptr;
    vtest::Kept<g_WorldHooks> hooks_;
};

// Fixed stock: 4 items over the ids 10 and 20 (two each); random stock:
// two rounds over the ids 30-32 and 20-21.
TEST_F(MerchantTest, StockFromTheFixedAndRandomColumns) {
    Script({2, 0,    // arrow piles: 2 % 5 + 1, 0 % 5 + 1
            10,      // round 1: grade (10 % 90 below 50): 1
            3, 4,    // candidate 3 of [30 31 32 20 21]: the arrow, pile 5
            60,      // round 2: grade 2
            4, 0});  // candidate 4: the bolt, pile 1
    ASSERT_EQ(mng.AddMerchant(&merchant_), 1);
    ExpectAllDrawn();
    const MerchantRecord* m = mng.FindMerchant(MerchantId());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Stock(m), "10x1 10x1 20x3 20x1 20x5 21x1");
    EXPECT_EQ(mng.GetCount(), 1);

    // Filling again empties the same record first.
    Script({0, 0, 10, 3, 0, 60, 4, 0});
    ASSERT_EQ(mng.AddMerchant(&merchant_), 1);
    EXPECT_EQ(Stock(mng.FindMerchant(MerchantId())), "10x1 10x1 20x1 20x1 20x1 21x1");
    EXPECT_EQ(mng.GetCount(), 1);
}

// Drawn candidates leave the list: the same index then names the next.
TEST_F(MerchantTest, DrawnCandidatesLeaveTheList) {
    LoadRows({datagen::RandPropRow().Name("Shop").Id(kShopRow).GradeWeights({"50", "50"}).RandomStock("30*32*20*21", 2)});
    Script({10, 1, 1, 1, 0,   // grade 1: 31, 32, then 20 (pile 1)
            60, 5, 3, 3});    // grade 2: index 0 of 5 is 30, 3 of 4 is 21 (pile 4)
    ASSERT_EQ(mng.AddMerchant(&merchant_), 1);
    ExpectAllDrawn();
    EXPECT_EQ(Stock(mng.FindMerchant(MerchantId())), "20x1 21x4");
}

TEST_F(MerchantTest, ARoundWithoutACandidateOfItsGradeShowsTheBox) {
    LoadRows({datagen::RandPropRow().Name("Shop").Id(kShopRow).GradeWeights({"50", "50"}).RandomStock("20*20", 1)});
    Script({60, 0});  // grade 2; the only candidate is of grade 1
    ASSERT_EQ(mng.AddMerchant(&merchant_), 1);
    ExpectAllDrawn();
    EXPECT_EQ(Stock(mng.FindMerchant(MerchantId())), "");
    ASSERT_EQ(plat::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::RecordedMessageBoxes()[0].text, " AddMerchant 2 Error");
}

TEST_F(MerchantTest, StocksStopAtSlotFifty) {
    // Sixty fixed items (herbs: no draws) fill fifty slots; the random
    // stock then draws nothing.
    LoadRows({datagen::RandPropRow().Name("Shop").Id(kShopRow).GradeWeights({"100"}).FixedStock("10", 60).RandomStock("20*21", 5)});
    Script({});
    ASSERT_EQ(mng.AddMerchant(&merchant_), 1);
    EXPECT_EQ(plat::RandDrawCount(), 0u);
    const MerchantRecord* m = mng.FindMerchant(MerchantId());
    for (int i = 0; i < kMerchantSlots; ++i) ASSERT_NE(m->m_Items[i], nullptr) << i;
    EXPECT_EQ(m->FindFreeSlot(), -1);
}

TEST_F(MerchantTest, RoundsThatFillNothingDoNotCountAgainstTheFiftySlots) {
    // Seventy rounds over the herb (grade 1): ten rounds of grade 2 find
    // nothing, then fifty of grade 1 fill the stock and the last ten never
    // run.
    LoadRows({datagen::RandPropRow().Name("Shop").Id(kShopRow).GradeWeights({"50", "50"}).RandomStock("20*20", 70)});
    std::vector<int> draws;
    for (int i = 0; i < 10; ++i) draws.insert(draws.end(), {60, 0});    // grade 2, the herb: no match
    for (int i = 0; i < 50; ++i) draws.insert(draws.end(), {10, 0, 0});  // grade 1, the herb, pile 1
    Script(draws);
    ASSERT_EQ(mng.AddMerchant(&merchant_), 1);
    ExpectAllDrawn();
    const MerchantRecord* m = mng.FindMerchant(MerchantId());
    for (int i = 0; i < kMerchantSlots; ++i) ASSERT_NE(m->m_Items[i], nullptr) << i;
    EXPECT_EQ(plat::RecordedMessageBoxes().size(), 10u);
}

TEST_F(MerchantTest, RandomStockRoundsStopAtTenThousandWithALine) {
    // Every round draws grade 2 and finds no candidate of it.
    const struct {
        int rounds;
        size_t boxes;
        bool line;
    } cases[] = {{120, 120, false}, {10000, 10000, false}, {20000, 10000, true}};
    for (const auto& c : cases) {
        LoadRows({datagen::RandPropRow().Name("Shop").Id(kShopRow).GradeWeights({"0", "100"}).RandomStock("20*20", c.rounds)});
        plat::ClearRecordedMessageBoxes();
        plat::ClearDebugCapture();
        ASSERT_EQ(mng.AddMerchant(&merchant_), 1);
        EXPECT_EQ(plat::RecordedMessageBoxes().size(), c.boxes) << c.rounds;
        bool line = false;
        for (const std::string& l : plat::DebugCaptured())
            line = line || l.find("random stock cut at 10000 of " + std::to_string(c.rounds) + " rounds") != std::string::npos;
        EXPECT_EQ(line, c.line) << c.rounds;
        EXPECT_EQ(Stock(mng.FindMerchant(MerchantId())), "") << c.rounds;
    }
}

TEST_F(MerchantTest, RandomStockDrawsAsTheCandidateByCandidateSearchDid) {
    // Grades without a candidate skip the per-draw work; the stock, the
    // boxes and every draw of the generator stay those of the old search.
    const struct {
        const char* ranges;
        std::vector<std::string> weights;
        int rounds;
    } cases[] = {
        {"1*60", {"30", "30", "20", "", "", "", "", "10", "10"}, 70},  // all grades present, gaps of no model
        {"30*34*20*21", {"20", "20", "20", "20", "", "", "", "", "20"}, 80},  // grade 4 has none
        {"20*20", {"50", "50"}, 200},  // one candidate, half the rounds empty
        {"10*10*33*33", {"0", "0", "0", "0", "0", "0", "0", "0", "100"}, 30},  // no grade 9 here
        // No model of the fixture has grade 7.
        {"1*9000", {"0", "0", "0", "0", "0", "0", "100"}, 20000},  // cut by the draws in a round
        {"1*20000", {"0", "0", "0", "0", "0", "0", "100"}, 20000},  // 10000 candidates: cut on a round's end
        {"1*9000", {"1", "0", "0", "0", "0", "0", "89"}, 500},  // rare grade 1 among empty rounds
        {"500*700*4*4", {"5", "0", "0", "0", "0", "0", "0", "0", "95"}, 60},  // one match among 201
    };
    for (const auto& c : cases) {
        LoadRows({datagen::RandPropRow().Name("Shop").Id(kShopRow).GradeWeights(c.weights).RandomStock(c.ranges, c.rounds)});
        const CTxtRow* row = g_RandPropTable.GetRow(kShopRow);
        ASSERT_NE(row, nullptr);
        for (uint32_t seed : {1u, 77u, 31337u}) {
            const std::string at = std::string(c.ranges) + " seed " + std::to_string(seed);
            plat::SRand(seed);
            plat::ResetRandDrawCount();
            const std::string expected = ReferenceRandomStock(row);
            const uint32_t expectedState = plat::RandState();
            const uint64_t expectedDraws = plat::RandDrawCount();

            plat::SRand(seed);
            plat::ResetRandDrawCount();
            plat::ClearRecordedMessageBoxes();
            plat::ClearDebugCapture();
            ASSERT_EQ(mng.AddMerchant(&merchant_), 1) << at;
            const MerchantRecord* m = mng.FindMerchant(MerchantId());
            std::string got;
            for (int i = 0; i < kMerchantSlots && m->m_Items[i]; ++i)
                got += std::to_string(m->m_Items[i]->m_Id) + "x" + std::to_string(m->m_Items[i]->m_Count) + " " +
                       m->m_Items[i]->m_Text + ";";
            got += " empty " + std::to_string(plat::RecordedMessageBoxes().size());
            EXPECT_EQ(got, expected) << at;
            EXPECT_EQ(plat::RandDrawCount(), expectedDraws) << at;
            EXPECT_EQ(plat::RandState(), expectedState) << at;
        }
    }
}

TEST_F(MerchantTest, RandomStockListsAtMostTenThousandCandidates) {
    // No id of the range has a model: every candidate is drawn and dropped.
    LoadRows({datagen::RandPropRow().Name("Shop").Id(kShopRow).GradeWeights({"100"}).RandomStock("1000*200000", 1)});
    plat::SRand(5);
    plat::ResetRandDrawCount();
    ASSERT_EQ(mng.AddMerchant(&merchant_), 1);
    EXPECT_EQ(plat::RandDrawCount(), 1u + kMaxStockCandidates);
    EXPECT_EQ(plat::RecordedMessageBoxes().size(), 1u);
}

TEST_F(MerchantTest, FixedIdsWithoutModelsAndRolesOfOtherKinds) {
    // Three items over two ids: step 1, the third position is past the list.
    LoadRows({datagen::RandPropRow().Name("Shop").Id(kShopRow).FixedStock("999*10", 3)});
    Script({});
    ASSERT_EQ(mng.AddMerchant(&merchant_), 1);
    EXPECT_EQ(Stock(mng.FindMerchant(MerchantId())), "10x1");

    CGameObj prop;
    prop.m_Kind = 23;
    EXPECT_EQ(mng.AddMerchant(&prop), 0);
    EXPECT_EQ(mng.AddMerchant(nullptr), 0);
    UseRow(77);  // no drop row: the record is made and left empty
    EXPECT_EQ(mng.AddMerchant(&merchant_), 0);
    EXPECT_EQ(Stock(mng.FindMerchant(MerchantId())), "");
}

TEST_F(MerchantTest, SellingPaysTheShareAndMovesTheItem) {
    PropRec* herbs = record.Put(0, kHerb, 3);
    ASSERT_NE(herbs, nullptr);
    EXPECT_EQ(mng.SellToMerchant(MerchantId(), player_.m_Handle, herbs), 1);
    EXPECT_EQ(record.money, 60 * 46 / 100);
    EXPECT_EQ(record.Slot(0), nullptr);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"money 27 bank0", "remove 0 -1"}));
    const MerchantRecord* m = mng.FindMerchant(MerchantId());
    ASSERT_NE(m, nullptr);  // made on the first sale
    EXPECT_EQ(Stock(m), "10x3");
}

TEST_F(MerchantTest, SellingRefusals) {
    PropRec* letter = record.Put(0, kLetter);
    EXPECT_EQ(mng.SellToMerchant(MerchantId(), player_.m_Handle, letter), -1);
    EXPECT_EQ(record.Slot(0), letter);  // stays with the player
    EXPECT_EQ(record.money, 0);
    EXPECT_EQ(mng.GetCount(), 0);

    PropRec* herb = record.Put(1, kHerb);
    EXPECT_EQ(mng.SellToMerchant(MerchantId(), merchant_.m_Handle, herb), 0);  // no record
    record.refuseMoney = 1;
    EXPECT_EQ(mng.SellToMerchant(MerchantId(), player_.m_Handle, herb), 0);
    EXPECT_EQ(record.Slot(1), herb);
}

TEST_F(MerchantTest, AFullStockTakesTheItemButKeepsNoCopy) {
    MerchantRecord* m = mng.AddMerchantRecord(MerchantId());
    for (int i = 0; i < kMerchantSlots; ++i) {
        m->m_Items[i] = new PropRec;
        m->m_Items[i]->Init(kArrow, "x");
    }
    PropRec* ring = record.Put(0, kRing, 1, "ATB ST 3*");
    EXPECT_EQ(mng.SellToMerchant(MerchantId(), player_.m_Handle, ring), 1);
    EXPECT_EQ(record.money, 23);
    EXPECT_EQ(record.Slot(0), nullptr);
    for (int i = 0; i < kMerchantSlots; ++i) EXPECT_EQ(m->m_Items[i]->m_Id, kArrow);
}

TEST_F(MerchantTest, BuyingTakesFromTheBankAndCopiesTheItem) {
    MerchantRecord* m = mng.AddMerchantRecord(MerchantId());
    m->m_Items[3] = new PropRec;
    m->m_Items[3]->Init(kSword, "ATB AP 9*");
    m->m_Items[3]->m_Price = 165;
    m->m_Items[3]->m_RequiredLevel = 9;
    record.money = 100;
    record.bank = 70;
    EXPECT_EQ(mng.BuyFromMerchant(MerchantId(), player_.m_Handle, 3), 1);
    EXPECT_EQ(record.money, 0);
    EXPECT_EQ(record.bank, 5);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"money -165 bank1", "add 30 x1 ex0 'ATB AP 9*' 9 165"}));
    EXPECT_EQ(m->m_Items[3], nullptr);
    ASSERT_NE(record.Slot(0), nullptr);
    EXPECT_EQ(record.Slot(0)->m_Text, "ATB AP 9*");
    EXPECT_EQ(record.Slot(0)->m_Price, 165);
    EXPECT_EQ(record.Slot(0)->m_RequiredLevel, 9);
}

TEST_F(MerchantTest, BuyingRefusals) {
    MerchantRecord* m = mng.AddMerchantRecord(MerchantId());
    m->m_Items[0] = new PropRec;
    m->m_Items[0]->Init(kHerb, nullptr);
    m->m_Items[0]->SetCount(5);
    record.money = 60;
    record.bank = 39;  // 99 of 100
    EXPECT_EQ(mng.BuyFromMerchant(MerchantId(), player_.m_Handle, 0), 0);
    EXPECT_EQ(record.money, 60);
    EXPECT_NE(m->m_Items[0], nullptr);
    for (int slot : {1, -1, kMerchantSlots}) EXPECT_EQ(mng.BuyFromMerchant(MerchantId(), player_.m_Handle, slot), 0);
    EXPECT_EQ(mng.BuyFromMerchant(MerchantId() + 1, player_.m_Handle, 0), 0);
    EXPECT_EQ(mng.BuyFromMerchant(MerchantId(), merchant_.m_Handle, 0), 0);
    EXPECT_EQ(record.CountItems(), 0);
}

TEST_F(MerchantTest, TheWorldMakesClearsAndDeletesItsRegistryThroughTheHooks) {
    const vtest::Kept<g_WorldHooks> kept;
    InstallItemHooks();
    CMerchantMng* made = g_WorldHooks.createMerchants();
    ASSERT_NE(made, nullptr);
    made->AddMerchantRecord(5)->m_Items[0] = new PropRec;
    g_WorldHooks.clearMerchants(made);
    EXPECT_EQ(made->GetCount(), 0);
    made->AddMerchantRecord(6)->m_Items[49] = new PropRec;
    g_WorldHooks.deleteMerchants(made);  // frees the items: the leak check would say otherwise
    EXPECT_NE(g_WorldHooks.generateDrops, nullptr);
}

} // namespace test_merchant_mng
