// The item panels through the panel manager on the demo tables and
// pictures, with a player record of the test's own: the bag's icons,
// counts, clicks and money, the comparison before equipping, the shop's
// and storage's rules, the exchange's results, and purse + bank kept whole
// by every transfer.
#include <climits>
#include <string>

#include "datagen/demo_items_ui.h"
#include "datagen/image_encoder.h"
#include "gfx/mouse_cursor.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world_globals.h"
#include "roles/items/merchant_mng.h"
#include "roles/items/item_record.h"
#include "roles/items/prop_rec.h"
#include "roles/record/record_hooks.h"
#include "roles/record/role_data.h"
#include "roles/role_hooks.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/items/item_links.h"
#include "ui/ui_fixture.h"

namespace {

using namespace uitest;

// A global rather than a fixture member so that the captureless hook lambdas installed in SetUp
// can return the test's record; SetUp points it at record_ and TearDown sets it back to null after
// freeing the record.
CRoleData* g_Record = nullptr;
// Every picture index the record passes to setCursorPicture, in call order; the tests read the
// last entry, which is -1 once the cursor has been emptied.
std::vector<int> g_CursorPictures;

class ItemPanelTest : public UiTest {
protected:
    // WriteDemoTables must run first because the two Load calls read the files it writes, and
    // CreatePanels runs after the tables are loaded; the panel globals checked at the end are only
    // non-null once CreatePanels has returned 1.
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteDemoTables(&error)) << error;
        ASSERT_TRUE(g_TextTable.Load((Dir() + "mb/Text.txt").c_str(), 0, 0, 1));
        ASSERT_TRUE(g_PropMdlTable.Load((Dir() + "mb/PropMdl.txt").c_str(), 1, 1, 1));
        ASSERT_EQ(g_JMMng.CreatePanels(), 1);
        record_ = std::make_unique<CRoleData>();
        g_Record = record_.get();
        // Assigning a default CJMItemHooks drops any hook left by an earlier test before the
        // record getter is installed.
        g_JMItemHooks = CJMItemHooks{};
        g_JMItemHooks.getRecord = [] { return g_Record; };
        g_RoleHooks.getLocalPlayerRecord = [] { return g_Record; };
        // The recipes reach the record through the items' table.
        InstallRecordItemOps();
        g_CursorPictures.clear();
        g_RecordHooks.setCursorPicture = [](int32_t i) { g_CursorPictures.push_back(i); };
        // The bag grid is cached only after CreatePanels, and the assertion below also requires
        // the equip, accessory, shop, storage and exchange panels to exist.
        grid_ = g_JMItemGrid;
        ASSERT_TRUE(grid_ && g_JMEquip && g_JMAccessory && g_JMShop && g_JMStorage && g_JMExchange);
    }
    // Every hook is reset to its default before the record is freed, and g_Record is cleared right
    // after, so no installed getter is left pointing at a deleted record.
    void TearDown() override {
        g_JMItemHooks = CJMItemHooks{};
        g_RoleHooks.getLocalPlayerRecord = nullptr;
        g_RecordHooks = CRecordHooks{};
        g_ItemRecordOps = CItemRecordOps{};
        g_JMMng.ClearUp();
        record_.reset();
        g_Record = nullptr;
        g_TextTable.Clear();
        g_PropMdlTable.Clear();
        UiTest::TearDown();
    }
    CRoleData& R() { return *record_; }
    // Puts a new pile wherever AddItem chooses and then swaps it into the requested slot; for
    // example, Add(weapon, 1, 3) finds the item's current slot by pool index and swaps it with
    // slot 3. It returns nullptr when AddItem fails and moves nothing in that case.
    PropRec* Add(int id, int count, int slot) {
        PropRec* item = R().AddItem(id, count, 0, nullptr, -1, -1);
        if (!item) return nullptr;
        const int at = R().FindSlotOfItem(item->m_PoolIndex);
        if (at != slot) R().SwapSlots(at, slot);
        return item;
    }
    // Moves the test cursor and sends the manager a mouse move to the same point, so its hover
    // state matches the pointer before any button event.
    static void Move(int x, int y) {
        Cursor(x, y);
        g_JMMng.OnMouseMove(1, x, y);
    }
    // Always moves first, so the button events land on whatever lies under the point. A left click
    // sends down then up with flag 1, a right click with flag 2.
    static void Click(int x, int y, bool right = false) {
        Move(x, y);
        if (right) {
            g_JMMng.OnRButtonDown(2, x, y);
            g_JMMng.OnRButtonUp(2, x, y);
        } else {
            g_JMMng.OnLButtonDown(1, x, y);
            g_JMMng.OnLButtonUp(1, x, y);
        }
    }
    // Clicks the centre of the control with that id; for a control at x 100 and width 40, the
    // click lands at x 120.
    static void ClickOn(int id, bool right = false) {
        CJM* c = g_JMMng.GetJM(id);
        Click(c->m_X + c->m_Width / 2, c->m_Y + c->m_Height / 2, right);
    }
    // Clicks 12 pixels inside the cell's top-left corner from CellPos, which is the middle of the
    // 24-by-24 icon that DrawItemIcon draws.
    void ClickCell(int cell, bool right = false) {
        int x = 0, y = 0;
        grid_->CellPos(cell, &x, &y);
        Click(x + 12, y + 12, right);
    }
    // Joins the captions of the popup's CJMControl children whose user value is -1, each followed
    // by "|"; the tests only search this string with find.
    static std::string PopupText() {
        std::string all;
        for (CObjNode* n = g_JMPopup->m_Children.Head(); n; n = n->Next())
            if (auto* line = dynamic_cast<CJMControl*>(n); line && line->GetUserValue() == -1)
                all += line->m_Caption + "|";
        return all;
    }
    // A result message rather than a question: red 255 and green 60 in the popup's plain colour,
    // and no yes button (m_YesId -1).
    static bool RedResult() { return g_JMPopup->m_PlainR == 255 && g_JMPopup->m_PlainG == 60 && g_JMPopup->m_YesId == -1; }
    // The key reads as down (0x80) with m_Held 0 for exactly one manager Update and is cleared
    // afterwards, so later updates see no key.
    static void PressKey(int vk) {
        g_KeyState.m_Keys[vk] = 0x80;
        g_KeyState.m_Held[vk] = 0;
        g_JMMng.Update();
        g_KeyState.m_Keys[vk] = 0;
        g_KeyState.m_Held[vk] = 0;
    }
    std::unique_ptr<CRoleData> record_;
    CJMItemGrid* grid_ = nullptr;
};

TEST_F(ItemPanelTest, GlintFrameStaysWithinTheAnimation) {
    const struct {
        int current, phase, count, frame;
    } cases[] = {{0, 0, 4, 0}, {3, 1, 4, 0}, {2, 7, 4, 1}, {1, INT_MAX, 4, 0}, {0, -5, 4, 3}, {5, 5, 0, 0}};
    // Each case expects (current + phase) wrapped into 0..count-1. For example, 2+7=9 gives 1, 0-5
    // gives 3, 1+INT_MAX gives 0 as if the sum did not overflow, and a count of 0 gives frame 0.
    for (const auto& c : cases) EXPECT_EQ(GlintFrame(c.current, c.phase, c.count), c.frame) << c.current << "+" << c.phase;
}

TEST_F(ItemPanelTest, TheBagDrawsIconsInTheirCellsAndCountsOnlyAboveOne) {
    Add(datagen::kDemoPotionId, 9, 0);
    Add(datagen::kDemoWeaponId, 1, 1);
    Add(datagen::kDemoAccessoryId, 1, 12);
    grid_->Show(1, 0);
    ASSERT_TRUE(grid_->IsShown());
    ASSERT_NE(R().GetItemInSlot(0), nullptr);
    ASSERT_NE(R().GetItemInSlot(12), nullptr);
    ASSERT_EQ(grid_->m_ItemPics.m_SeqCount, 6);  // stick, potion, gem, token, arrows, coins
    CSurface screen(640, 480, 0);
    screen.FillAll(0);
    g_JMMng.Draw(&screen);
    // The surface's pixels are stored row-major, so at(x, y) reads index y * width + x.
    const std::vector<uint16_t> px = Pixels(screen);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * screen.m_Width + x]; };
    int x = 0, y = 0;
    // The potion's red body in cell 0, the gem's centre in cell 12.
    grid_->CellPos(0, &x, &y);
    EXPECT_EQ(at(x + 11, y + 16), datagen::Rgb16(220, 30, 40));
    grid_->CellPos(12, &x, &y);
    EXPECT_EQ(at(x + 11, y + 11), datagen::Rgb16(60, 140, 255));
    // The cell's own top-left corner maps back to cell 12, while a point 1000 pixels to the left
    // lies on no cell and gives -1.
    EXPECT_EQ(grid_->CellAt(x, y), 12);
    EXPECT_EQ(grid_->CellAt(x - 1000, y), -1);

    // A pile of 9 writes "9" below the icon; a pile of 1 leaves that spot
    // as the icon alone.
    CSurface one(24, 24, 0), nine(24, 24, 0);
    PropRec* potion = R().GetItemInSlot(0);
    one.FillAll(0);
    nine.FillAll(0);
    potion->m_Count = 1;
    grid_->DrawItemIcon(&one, 0, 0, potion, 0, -1);
    potion->m_Count = 9;
    grid_->DrawItemIcon(&nine, 0, 0, potion, 0, -1);
    EXPECT_NE(Pixels(one), Pixels(nine));
    // A pile of 2 also differs from a pile of 9, so the drawn number follows the count and is not
    // just a mark for any count above one.
    potion->m_Count = 2;
    CSurface two(24, 24, 0);
    two.FillAll(0);
    grid_->DrawItemIcon(&two, 0, 0, potion, 0, -1);
    EXPECT_NE(Pixels(two), Pixels(nine));
}

TEST_F(ItemPanelTest, ClicksPickUpAndPutDownAndTheCursorShowsTheItemsPicture) {
    PropRec* weapon = Add(datagen::kDemoWeaponId, 1, 3);
    grid_->Show(1, 0);
    // The pick-up moves the weapon out of slot 3 onto the cursor and reports picture 0, the first
    // of the grid's six sequences; putting it down in cell 7 reports -1.
    ClickCell(3);
    EXPECT_EQ(R().GetCursorItem(), weapon);
    EXPECT_EQ(R().GetItemInSlot(3), nullptr);
    ASSERT_FALSE(g_CursorPictures.empty());
    EXPECT_EQ(g_CursorPictures.back(), 0);
    ClickCell(7);
    EXPECT_EQ(R().GetCursorItem(), nullptr);
    EXPECT_EQ(R().GetItemInSlot(7), weapon);
    EXPECT_EQ(g_CursorPictures.back(), -1);
    // The installed hook hands the grid's picture to the mouse cursor.
    InstallItemCursorHook();
    // With the hook installed, picking the weapon up again attaches the grid's picture 0 to
    // g_MouseCursor, and putting it down in cell 8 detaches it.
    ClickCell(7);
    EXPECT_EQ(g_MouseCursor.m_pAttached, grid_->ItemPicture(0));
    ClickCell(8);
    EXPECT_EQ(g_MouseCursor.m_pAttached, nullptr);
}

TEST_F(ItemPanelTest, TheHoveredItemsDescriptionIsALineForOneTick) {
    Add(datagen::kDemoWeaponId, 1, 5);
    grid_->Show(1, 0);
    int x = 0, y = 0;
    grid_->CellPos(5, &x, &y);
    Move(x + 3, y + 3);
    // The panel learns that it is the hovered one in its first tick.
    g_JMMng.Update();
    // The second tick is the one that writes the description line.
    g_JMMng.Update();
    ASSERT_FALSE(g_JMMsgList->m_Records.empty());
    const CJMMsgList::Record& line = g_JMMsgList->m_Records.front();
    // The line does not follow the pointer (follow 0) and sits 12 pixels right of the cell's left
    // edge and 15 pixels above its top.
    EXPECT_EQ(line.follow, 0);
    EXPECT_EQ(line.x, x + 12);
    EXPECT_EQ(line.y, y - 15);
    EXPECT_NE(line.text.find(JMItemName(R().GetItemInSlot(5))), std::string::npos) << line.text;
    // Moved off the item: the next tick drops the line and adds none.
    Move(x - 200, y + 3);
    g_JMMng.Update();
    EXPECT_TRUE(g_JMMsgList->m_Records.empty());
}

TEST_F(ItemPanelTest, EscapeClosesTheBagWithTheCursorItemKeptButNotWhileThePopUpIsOpen) {
    PropRec* weapon = Add(datagen::kDemoWeaponId, 1, 0);
    grid_->Show(1, 0);
    ClickCell(0);
    ASSERT_EQ(R().GetCursorItem(), weapon);
    // While the popup is open, Escape leaves the bag shown; once the popup is hidden, Escape
    // closes the bag, and the picked-up weapon stays on the cursor.
    g_JMPopup->Open(nullptr, "x", 100, 100);
    PressKey(0x1B);
    EXPECT_TRUE(grid_->IsShown());
    g_JMPopup->Show(0, 0);
    PressKey(0x1B);
    EXPECT_FALSE(grid_->IsShown());
    EXPECT_EQ(R().GetCursorItem(), weapon);
}

TEST_F(ItemPanelTest, PurseAndBankMovesKeepTheirSumAndMoveOnlyWhatFits) {
    const struct {
        int purse, bank, amount, toBank, purseAfter;
    } deposits[] = {{100, 0, 40, 1, 60}, {100, 0, 500, 1, 0}, {100, INT_MAX - 10, 50, 1, 90}, {0, 5, 3, 1, 0},
                    {30, 100, 500, 0, 130}, {INT_MAX - 5, 100, 50, 0, INT_MAX}, {30, 0, 10, 0, 30}, {30, 100, -4, 0, 30}};
    for (const auto& d : deposits) {
        R().m_Money = d.purse;
        R().m_BankMoney = d.bank;
        // The sum is taken in 64 bits because purse plus bank can exceed INT_MAX in these cases.
        const int64_t sum = int64_t{d.purse} + d.bank;
        if (d.toBank)
            JMMovePurseToBank(&R(), d.amount);
        else
            JMMoveBankToPurse(&R(), d.amount);
        EXPECT_EQ(int64_t{R().m_Money} + R().m_BankMoney, sum) << d.purse << " " << d.bank << " " << d.amount;
        EXPECT_EQ(R().m_Money, d.purseAfter) << d.purse << " " << d.bank << " " << d.amount;
    }
}

TEST_F(ItemPanelTest, TheMoneyButtonStoresAtMostThePurseWhileTheStorageIsOpen) {
    R().m_Money = 70;
    R().m_BankMoney = 5;
    g_JMStorage->Show(1, 0);
    grid_->Show(1, 0);
    // With the storage open, the bag's money button (id 22) asks with text 164 to store money;
    // asking for 900 from a purse of 70 stores all 70.
    ClickOn(22);
    ASSERT_TRUE(g_JMNumberEntry->IsShown());
    EXPECT_EQ(g_JMNumberEntry->m_Prompt, UiText(164));
    g_JMNumberEntry->m_pEdit->SetCaption("900");
    g_JMNumberEntry->OnConfirm();
    EXPECT_EQ(R().m_Money, 0);
    EXPECT_EQ(R().m_BankMoney, 75);
    // Storage: taking out more than is stored takes what is stored.
    ClickOn(182);
    EXPECT_EQ(g_JMNumberEntry->m_Prompt, UiText(165));
    g_JMNumberEntry->m_pEdit->SetCaption("1000");
    g_JMNumberEntry->OnConfirm();
    EXPECT_EQ(R().m_Money, 75);
    EXPECT_EQ(R().m_BankMoney, 0);
}

TEST_F(ItemPanelTest, AWeaponOverAnEquipmentSlotIsComparedAndAnEmptyClickOpensNothing) {
    R().m_Level = 3;
    g_JMEquip->Show(1, 0);
    // With nothing on the cursor, clicking the weapon slot opens no popup.
    ClickOn(73);
    EXPECT_FALSE(g_JMPopup->IsShown());
    Add(datagen::kDemoWeaponId, 1, 0);
    // The item is put on the cursor and its bag slot is emptied by hand, so it is held in exactly
    // one place, as after a pick-up.
    R().SetCursorItem(R().m_Slots[0]);
    R().m_Slots[0] = -1;
    ClickOn(73);
    ASSERT_TRUE(g_JMPopup->IsShown());
    const std::string text = PopupText();
    EXPECT_NE(text.find(UiText(23)), std::string::npos) << text;
    // The weapon's attack 8 as a gain in the "$B" colour, the fee line.
    EXPECT_NE(g_JMEquip->m_CompareText.find("\n$B" + UiText(66) + " +8"), std::string::npos) << g_JMEquip->m_CompareText;
    EXPECT_NE(g_JMEquip->m_CompareText.find("\n$W" + UiText(25) + ": "), std::string::npos);
    EXPECT_EQ(g_JMPopup->m_pOwner, g_JMEquip);
    // The preview is undone.
    EXPECT_EQ(R().GetItemInSlot(kSlotEquip), nullptr);
    // Confirming without a live role is refused with text 76; the weapon
    // stays on the cursor.
    g_JMPopup->Show(0, 0);
    // Confirming with no live role is refused, as the comment above states; the same path is used
    // by the accessory test below.
    g_JMEquip->OnConfirm();
    EXPECT_TRUE(RedResult());
    EXPECT_NE(PopupText().find(UiText(76)), std::string::npos);
    EXPECT_NE(R().GetCursorItem(), nullptr);
}

TEST_F(ItemPanelTest, AnAccessoryAboveThePlayersLevelIsRefusedAfterConfirming) {
    PropRec* jade = Add(datagen::kDemoAccessoryId, 1, 0);
    // A required level of 5 against the player's level 2 is what gets the confirm refused.
    jade->m_RequiredLevel = 5;
    R().m_Level = 2;
    R().SetCursorItem(R().m_Slots[0]);
    R().m_Slots[0] = -1;
    g_JMAccessory->Show(1, 0);
    ClickOn(94);
    ASSERT_TRUE(g_JMPopup->IsShown());
    // Text 80 appears in the comparison text along with the accessory's +3 gain under text 67.
    EXPECT_NE(g_JMAccessory->m_CompareText.find(UiText(80)), std::string::npos);
    EXPECT_NE(g_JMAccessory->m_CompareText.find("\n$B" + UiText(67) + " +3"), std::string::npos)
        << g_JMAccessory->m_CompareText;
    g_JMPopup->Show(0, 0);
    g_JMAccessory->OnConfirm();
    EXPECT_TRUE(RedResult());
    EXPECT_NE(PopupText().find(UiText(76)), std::string::npos);
    EXPECT_EQ(R().GetCursorItem(), jade);
    EXPECT_EQ(R().GetItemInSlot(kSlotAccessory), nullptr);
    // At the level it goes on.
    g_JMPopup->Show(0, 0);
    R().m_Level = 5;
    // Once the level reaches 5, the same confirm moves the jade from the cursor onto the accessory
    // slot.
    g_JMAccessory->OnConfirm();
    EXPECT_EQ(R().GetItemInSlot(kSlotAccessory), jade);
    EXPECT_EQ(R().GetCursorItem(), nullptr);
    // A weapon is no accessory: nothing opens.
    Add(datagen::kDemoWeaponId, 1, 0);
    R().SetCursorItem(R().m_Slots[0]);
    R().m_Slots[0] = -1;
    ClickOn(95);
    EXPECT_FALSE(g_JMPopup->IsShown());
}

TEST_F(ItemPanelTest, TheShopAsksOnALeftClickBuysAtOnceOnARightClickAndResetsItsToggles) {
    CMerchantMng merchants;
    // Merchant 7 stocks the demo potion in stock slot 0, and the local object manager carrying
    // these merchants replaces g_CurObjMng for the test; the previous one is kept to be put back.
    MerchantRecord* m = merchants.AddMerchantRecord(7);
    auto* herb = new PropRec;
    ASSERT_TRUE(herb->Init(datagen::kDemoPotionId, nullptr));
    m->m_Items[0] = herb;
    CObjMng objMng;
    objMng.m_pMerchants = &merchants;
    CObjMng* prev = g_CurObjMng;
    g_CurObjMng = &objMng;
    g_JMShop->Show(1, 0);
    // The merchant id is set after Show, in that order.
    g_JMShop->m_MerchantId = 7;
    int x = 0, y = 0;
    g_JMShop->CellPos(0, &x, &y);
    // A left click on stock cell 0 asks first, with text 46, in a popup owned by the shop.
    Click(x + 5, y + 5);
    ASSERT_TRUE(g_JMPopup->IsShown());
    EXPECT_EQ(g_JMPopup->m_pOwner, g_JMShop);
    EXPECT_NE(PopupText().find(UiText(46)), std::string::npos);
    g_JMPopup->Show(0, 0);
    // A right click buys without asking: without a buyer's role the
    // purchase is refused with text 47 and the item stays in the stock.
    Click(x + 5, y + 5, true);
    EXPECT_TRUE(RedResult());
    EXPECT_NE(PopupText().find(UiText(47)), std::string::npos);
    EXPECT_EQ(m->m_Items[0], herb);
    g_JMPopup->Show(0, 0);
    // One purchase releases the 88 toggle.
    ClickOn(88);
    EXPECT_EQ(g_JMShop->m_Mode, 88);
    Click(x + 5, y + 5, true);
    // Although this purchase is refused for lack of a role, as above, the 88 toggle is still
    // released back to -1.
    EXPECT_EQ(g_JMShop->m_Mode, -1);
    g_JMPopup->Show(0, 0);
    // An item of unit price 0 is only announced as unsellable (text 77).
    PropRec* weapon = Add(datagen::kDemoWeaponId, 1, 0);
    weapon->m_Price = 0;
    const size_t before = g_JMNotice->m_Lines.size();
    // Id 87 is clicked before Sell. Selling at price 0 adds exactly one notice line, text 77, at
    // the front of m_Lines; the weapon stays in slot 0, the mode ends at -1 and no popup opens.
    ClickOn(87);
    g_JMShop->Sell(weapon);
    EXPECT_EQ(g_JMNotice->m_Lines.size(), before + 1);
    EXPECT_EQ(g_JMNotice->m_Lines.front().text, UiText(77));
    EXPECT_EQ(R().GetItemInSlot(0), weapon);
    EXPECT_EQ(g_JMShop->m_Mode, -1);
    EXPECT_FALSE(g_JMPopup->IsShown());
    g_JMShop->Show(0, 0);
    // The previous object manager is restored, and the merchants are detached before the local
    // objects go out of scope.
    g_CurObjMng = prev;
    objMng.m_pMerchants = nullptr;
}

TEST_F(ItemPanelTest, StorageCellsSwapWithTheCursorAndAnEmptyClickPicksUpNothing) {
    g_JMStorage->Show(1, 0);
    int x = 0, y = 0;
    g_JMStorage->CellPos(4, &x, &y);
    // A left click on an empty storage cell with an empty cursor leaves the cursor empty.
    Click(x + 3, y + 3);
    EXPECT_EQ(R().GetCursorItem(), nullptr);
    PropRec* weapon = Add(datagen::kDemoWeaponId, 1, 0);
    R().SetCursorItem(R().m_Slots[0]);
    R().m_Slots[0] = -1;
    // With the weapon on the cursor, the same click stores it in storage cell 4 (slot kSlotStorage
    // + 4) and empties the cursor; a right click there then sends it back to bag slot 0.
    Click(x + 3, y + 3);
    EXPECT_EQ(R().GetItemInSlot(kSlotStorage + 4), weapon);
    EXPECT_EQ(R().GetCursorItem(), nullptr);
    Click(x + 3, y + 3, true);
    EXPECT_EQ(R().GetItemInSlot(kSlotStorage + 4), nullptr);
    EXPECT_EQ(R().GetItemInSlot(0), weapon);
    // A right click in the bag stores the item while the storage is open.
    grid_->Show(1, 0);
    ClickCell(0, true);
    EXPECT_EQ(R().GetItemInSlot(kSlotStorage), weapon);
}

TEST_F(ItemPanelTest, CombiningWithoutARecipeShowsText310AsARedResult) {
    PropRec* weapon = Add(datagen::kDemoWeaponId, 1, 0);
    g_JMExchange->Show(1, 0);
    grid_->Show(1, 0);
    // While the exchange is open, a right click in the bag moves the item into the first exchange
    // slot.
    ClickCell(0, true);
    EXPECT_EQ(R().GetItemInSlot(kSlotExchange), weapon);
    // Combining (id 64) with no recipe table sets the result to -1, shows text 310 as a red result
    // and leaves the weapon in its exchange slot.
    ClickOn(64);
    EXPECT_EQ(g_JMExchange->m_Result, -1);
    EXPECT_TRUE(RedResult());
    EXPECT_NE(PopupText().find(UiText(310)), std::string::npos);
    EXPECT_EQ(R().GetItemInSlot(kSlotExchange), weapon);
    // Closing returns the exchange items to the bag.
    g_JMPopup->Show(0, 0);
    g_JMExchange->Show(0, 0);
    EXPECT_EQ(R().GetItemInSlot(kSlotExchange), nullptr);
    EXPECT_GE(R().FindSlotOfItem(weapon->m_PoolIndex), 0);
}

TEST_F(ItemPanelTest, AFailedCombineShowsText311AndLosesAnIngredient) {
    // One recipe over the weapon's key whose result never comes up.
    ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/PropUpgrade.txt", {{"Parts", "Result", "Lost"}, {"F", "X*0", " "}}));
    PropRec* weapon = Add(datagen::kDemoWeaponId, 1, 0);
    g_JMExchange->Show(1, 0);
    // The weapon is placed in exchange slot 0 directly, with no clicks.
    R().SetExchangeSlot(0, weapon->m_PoolIndex);
    ASSERT_EQ(R().GetItemInSlot(kSlotExchange), weapon);
    // Combine returns 1 even though the combine fails, and it starts a countdown of 15.
    EXPECT_EQ(g_JMExchange->Combine(), 1);
    EXPECT_TRUE(RedResult());
    EXPECT_NE(PopupText().find(UiText(311)), std::string::npos);
    EXPECT_EQ(g_JMExchange->m_Countdown, 15);
    // The snapshot keeps what the slots held when the combine began.
    ASSERT_NE(g_JMExchange->m_Snapshot[0], nullptr);
    EXPECT_EQ(g_JMExchange->m_Snapshot[0]->m_Id, datagen::kDemoWeaponId);
    EXPECT_EQ(R().FindItemById(datagen::kDemoWeaponId), -1) << "the one ingredient is lost";
}

TEST_F(ItemPanelTest, TheEquipFlashRunsOverItsSlotAndStopsAtItsEnd) {
    g_JMEquip->Show(1, 0);
    // Showing the equip panel binds the flash; hiding it unbinds the flash again.
    ASSERT_TRUE(g_JMEquip->m_Flash.IsBound());
    CJM* slot = g_JMMng.GetJM(73);
    g_JMEquip->SetFlash(slot);
    EXPECT_EQ(g_JMEquip->m_FlashShown, 1);
    EXPECT_EQ(g_JMEquip->m_pFlashChild, slot);
    // The loop is capped at 40 updates so a flash that never ends fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 40 && g_JMEquip->m_FlashShown; ++i) g_JMEquip->Update();
    EXPECT_EQ(g_JMEquip->m_FlashShown, 0);
    // Hiding releases it; the window is not ready again until shown.
    g_JMEquip->Show(0, 0);
    EXPECT_FALSE(g_JMEquip->m_Flash.IsBound());
}

} // namespace
