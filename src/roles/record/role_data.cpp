/*
 * Holds the player character's record. An item pool holds the items, and the slot array points at
 * them by pool index. Alongside are money with a bank, level and experience that grow through the
 * class row, story flags loaded from a text file, skills learned from the player skill table, and
 * followers. The attribute getters combine base values, multipliers set by passive skills, and
 * numbers parsed from the attribute text of equipped items. NewCharacter builds a new record in a
 * fixed order: flags, items, class, act, base values, starting items and skills, import, then full
 * pools. Other parts react through g_RecordHooks, and each entry is checked before it is called.
 */
#include "roles/record/role_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "core/directories.h"
#include "core/geometry.h"
#include "core/strings.h"
#include "core/txt_table.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "roles/items/prop_rec.h"
#include "roles/record/record_hooks.h"
#include "roles/save/save_mgr.h"
#include "roles/tables/exp_table.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_hooks.h"

CRecordHooks g_RecordHooks;

namespace {

// "Player\Skill.txt" columns.
constexpr int kSkillId = 1;
constexpr int kSkillBase = 2;
constexpr int kSkillGroup = 3;
constexpr int kSkillTreeSlot = 4;
// The points needed to learn a skill. CanLearnSkill compares them with m_SkillPoints but does not
// deduct them.
constexpr int kSkillPoints = 6;
constexpr int kSkillShortcut = 14;
constexpr int kSkillPassiveIndex = 16;
constexpr int kSkillPassiveValue = 17;
// A row whose marker reads -1 is passive: learning it sets the multiplier at the index in column
// 16 to the value in column 17.
constexpr int kSkillPassiveMarker = 18;

// The upper bound for m_MaxNu; LearnSkill adds 1000 at a time.
constexpr float kMaxNuCap = 9999.0f;

// The rows of a skill group in file order.
std::vector<const CTxtRow*> GroupRows(int group) {
    // Scans the whole table on every call. File order matters: LearnSkill treats the first row as
    // the group's head, and CanLearnSkill checks positions 1 and 2.
    std::vector<const CTxtRow*> rows;
    for (int i = 0; i < g_PlayerSkillTable.GetRowCount(); ++i) {
        const CTxtRow* r = g_PlayerSkillTable.GetRowAt(i);
        if (r && r->GetInt(kSkillGroup) == group) rows.push_back(r);
    }
    return rows;
}

// int() of a float, toward zero; a saved record may hold any bits, so NaN
// reads 0 and values past the range stop at its ends.
int TruncToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int>(v);
}

int SumInts(int a, int b) {
    // Sums in 64 bits and clamps: INT32_MAX plus 5 gives INT32_MAX.
    return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

int32_t SaturatedAdd(int32_t a, int64_t b) {
    // b is 64-bit, so any delta fits with the current value before clamping.
    const int64_t s = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}

} // namespace

const CTxtRow* FindClassRow(int classId) {
    // Returns the first row of the player init table whose column 1 equals classId, or null when
    // there is none.
    for (int i = 0; i < g_PlayerInitTable.GetRowCount(); ++i) {
        const CTxtRow* r = g_PlayerInitTable.GetRowAt(i);
        if (r && r->GetInt(1) == classId) return r;
    }
    return nullptr;
}

CRoleData::CRoleData() {
    m_ItemPool.SetSize(kItemPoolSize);
    // Every slot starts empty (-1), and the first threshold is the experience for level 1.
    std::fill(std::begin(m_Slots), std::end(m_Slots), -1);
    m_NextExp = g_ExpTable.GetExp(1);
}

CRoleData::~CRoleData() {
    ClearItems();
    m_Flags.RemoveAll();
}

// ---------------------------------------------------------------- slots

PropRec* CRoleData::GetItem(int poolIndex) const {
    // A negative index marks an empty slot.
    if (poolIndex < 0) return nullptr;
    return m_ItemPool.GetAs<PropRec>(poolIndex);
}

PropRec* CRoleData::GetItemInSlot(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    return GetItem(m_Slots[slot]);
}

void CRoleData::SetSlot(int slot, int poolIndex) {
    if (slot < 0 || slot >= kSlotCount) return;
    m_Slots[slot] = poolIndex;
    // Each assignment runs UpdatePotions; SwapSlots does not.
    UpdatePotions();
}

void CRoleData::SwapSlots(int a, int b) {
    if (a < 0 || a >= kSlotCount || b < 0 || b >= kSlotCount) return;
    std::swap(m_Slots[a], m_Slots[b]);
}

int CRoleData::FindSlotOfItem(int poolIndex) const {
    // Returns the first matching slot, so passing -1 finds the first empty slot.
    for (int s = 0; s < kSlotCount; ++s)
        if (m_Slots[s] == poolIndex) return s;
    return -1;
}

int CRoleData::FindSlotOfObject(const PropRec* item) const {
    if (!item) return -1;
    // Compares item pointers, so the same item in two slots gives the lower slot.
    for (int s = 0; s < kSlotCount; ++s)
        if (GetItem(m_Slots[s]) == item) return s;
    return -1;
}

int CRoleData::FindItemById(int propId) const {
    // Returns a pool index, not a slot, and searches every slot, storage included.
    for (int s = 0; s < kSlotCount; ++s)
        if (const PropRec* it = GetItem(m_Slots[s]); it && it->m_Id == propId) return m_Slots[s];
    return -1;
}

int CRoleData::FindCarriedItemById(int propId) const {
    for (int s = 0; s < kSlotCount; ++s) {
        // Carried: bag, quick and special slots, accessories; not the
        // exchange grid nor the equipment.
        if (s >= kSlotExchange && s < kSlotAccessory) continue;
        // No slot from storage on is searched.
        if (s >= kSlotStorage) break;
        if (const PropRec* it = GetItem(m_Slots[s]); it && it->m_Id == propId) return m_Slots[s];
    }
    return -1;
}

int CRoleData::FindFree(int first, int end) const {
    // Returns the first empty slot in [first, end), or -1 when all are taken.
    for (int s = first; s < end; ++s)
        if (m_Slots[s] == -1) return s;
    return -1;
}

void CRoleData::ClearItems() {
    m_ItemPool.RemoveAll();
    m_Items.RemoveAll();
    // Everything that holds a pool index is reset, since the pool indexes are all gone.
    std::fill(std::begin(m_Slots), std::end(m_Slots), -1);
    m_CursorItem = -1;
    m_HPPotion = m_QiPotion = -1;
    m_PreviewSlot = m_PreviewOld = m_PreviewItem = -1;
}

void CRoleData::FreeItem(PropRec* item) {
    if (!item) return;
    // The pool entry is removed only while it still points at this item, so a stale index leaves
    // another item alone.
    if (item->m_PoolIndex >= 0 && m_ItemPool.GetAt(item->m_PoolIndex) == item) m_ItemPool.RemoveAt(item->m_PoolIndex);
    delete item;  // unlinks it from the item list
}

// ---------------------------------------------------------------- money

int CRoleData::AddMoney(int delta, int useBank) {
    // Tries the purse first, capped at INT32_MAX. An overdraw takes the rest from the bank when
    // useBank is set and the total covers it: money 30, bank 100 and delta -50 leave money 0 and
    // bank 80. Otherwise nothing changes and 0 is returned.
    const int64_t purse = static_cast<int64_t>(m_Money) + delta;
    if (purse >= 0) {
        m_Money = static_cast<int32_t>(std::min<int64_t>(purse, INT32_MAX));
        return 1;
    }
    if (useBank && purse + m_BankMoney >= 0) {
        m_BankMoney = static_cast<int32_t>(purse + m_BankMoney);
        m_Money = 0;
        return 1;
    }
    return 0;
}

int CRoleData::AddBankMoney(int delta) {
    const int64_t bank = static_cast<int64_t>(m_BankMoney) + delta;
    // Refuses to go below 0, and caps at INT32_MAX.
    if (bank < 0) return 0;
    m_BankMoney = static_cast<int32_t>(std::min<int64_t>(bank, INT32_MAX));
    return 1;
}

const char* CRoleData::GetBankMoneyText() {
    // The label from text table cell (167,1) is followed by the amount. The pointer stays valid
    // until the next call.
    const char* label = g_TextTable.GetCell(167, 1);
    m_BankText = std::string(label ? label : "") + std::to_string(m_BankMoney);
    return m_BankText.c_str();
}

// ---------------------------------------------------------------- levels

int CRoleData::AddExp(int n) {
    // At the top level no experience is taken.
    if (m_Level >= kMaxLevel) return 0;
    m_Exp = SaturatedAdd(m_Exp, n);
    int gained = 0;
    // Levels up while experience is strictly above the threshold, so several levels can come at
    // once. At level 1 with threshold 100, 250 experience and GetExp(2) of 200 reach level 3 if
    // GetExp(3) is above 250. Reaching kMaxLevel sets the threshold to 0 and skips LevelUp for
    // that level.
    while (m_Exp > m_NextExp && m_Level < kMaxLevel) {
        ++m_Level;
        gained = 1;
        if (m_Level < kMaxLevel) {
            m_NextExp = g_ExpTable.GetExp(m_Level);
            LevelUp(m_Level);
        } else {
            m_NextExp = 0;
        }
    }
    return gained;
}

void CRoleData::LevelUp(int level) {
    // Adds one level's growth columns of the class row to the bases, adds a skill point, then
    // calls RefreshRole. Without a class row, neither happens.
    const CTxtRow* row = m_pClassRow;
    if (!row) {
        // A class id without its row: nothing to add.
        plat::DebugPrintf("CRoleData::LevelUp: no class row for class %d (level %d)\n", m_ClassId, level);
        return;
    }
    m_BaseMaxHP += row->GetFloat(12);
    m_BaseMaxQi += row->GetFloat(15);
    m_BaseST += row->GetFloat(18);
    m_BaseAP += row->GetFloat(3);
    m_BaseDP += row->GetFloat(5);
    m_BaseHR += row->GetFloat(22);
    m_ClassValue25 += row->GetFloat(26);
    ++m_SkillPoints;
    RefreshRole();
}

void CRoleData::SetDead(int dead) {
    // Only a change does anything, and only dying has effects. Pools refill to their maxima, Nu
    // goes to 0, the death count rises, and experience drops by part of the span from the previous
    // level's threshold to the next: 1/60 at difficulty 1, 1/10 at 2, all of it from 3. It never
    // drops below that floor: with floor 1000, next 1600 and experience 1300, difficulty 2 loses
    // 60 to leave 1240, and at 3 it stops at 1000.
    dead = dead ? 1 : 0;
    if (dead == m_Dead) return;
    m_Dead = dead;
    if (!dead) return;
    m_HP = GetMaxHP();
    m_Qi = GetMaxQi();
    m_ST = GetST();
    m_Nu = 0;
    ++g_SaveMgr.m_DeathCount;
    const int32_t floor = g_ExpTable.GetExp(m_Level - 1);
    const int64_t span = std::max<int64_t>(0, static_cast<int64_t>(m_NextExp) - floor);
    int64_t loss = 0;
    const int diff = g_SaveMgr.m_Difficulty;
    if (diff == 1) loss = span / 60;
    else if (diff == 2) loss = span / 10;
    else if (diff >= 3) loss = span;
    const int64_t left = static_cast<int64_t>(m_Exp) - loss;
    if (m_Exp > floor) m_Exp = static_cast<int32_t>(std::max<int64_t>(left, floor));
    // A return scroll worn with a portal stone opens the way back.
    bool scroll = false;
    // Only the accessory slots count for the scroll. The stone is looked for in the slots before
    // the exchange grid, and only the first one found is used.
    for (int s = kSlotAccessory; s < kSlotStorage; ++s)
        if (const PropRec* it = GetItemInSlot(s); it && it->m_Id == 59) scroll = true;
    if (!scroll) return;
    for (int s = 0; s < kSlotExchange; ++s) {
        if (const PropRec* it = GetItemInSlot(s); it && it->m_Id == 62) {
            RemoveItem(m_Slots[s], 1);
            OpenReturnPortal(0);
            return;
        }
    }
}

// ---------------------------------------------------------------- class

int CRoleData::GetClassIndex() const {
    // Maps the five known class ids to 0 to 4. Any other id gives -1, and SetClass then skips the
    // gesture and talk setup.
    switch (m_ClassId) {
    case 4: return 0;
    case 30: return 1;
    case 40: return 2;
    case 223: return 3;
    case 1: return 4;
    default: return -1;
    }
}

void CRoleData::SetClass(int classId) {
    // The class row may be null for an unknown id. Every multiplier returns to 1 and the dead mark
    // clears.
    m_ClassId = classId;
    m_pClassRow = FindClassRow(classId);
    const int index = GetClassIndex();
    if (index >= 0) {
        // One gesture style pair per class index; the talk class is the index plus 1.
        static const int32_t kStyles[5][2] = {{10, 7}, {1, 10}, {20, 6}, {10, 7}, {10, 7}};
        if (g_RecordHooks.setGestureStyle) g_RecordHooks.setGestureStyle(kStyles[index][0], kStyles[index][1]);
        if (g_RecordHooks.setTalkClass) g_RecordHooks.setTalkClass(index + 1);
    }
    std::fill(std::begin(m_Multipliers), std::end(m_Multipliers), 1.0f);
    m_Dead = 0;
}

void CRoleData::NewCharacter(int classId) {
    LoadFlags();
    ClearItems();
    SetClass(classId);
    // The first act of "ActMdl.txt" starts the story.
    const CTxtRow* firstAct = g_ActMdlTable.GetRowAt(0);
    SetAct(firstAct ? firstAct->GetInt(1) : 1);
    const CTxtRow* row = m_pClassRow;
    // An unknown class zeroes the bases and money, and returns before items, skills and pools.
    if (!row) {
        plat::DebugPrintf("CRoleData::NewCharacter: no class row for class %d\n", classId);
        m_BaseMaxHP = m_BaseAP = m_BaseDP = m_BaseMaxQi = m_BaseST = m_BaseHR = m_ClassValue25 = 0.0f;
        m_MaxNu = m_BaseHPResume = m_BaseQiResume = 0.0f;
        m_Money = m_BaseNu = m_BaseSP = 0;
        return;
    }
    m_BaseMaxHP = row->GetFloat(11);
    m_BaseAP = row->GetFloat(2);
    m_BaseDP = row->GetFloat(4);
    m_BaseMaxQi = row->GetFloat(14);
    m_BaseST = row->GetFloat(17);
    m_MaxNu = 0.0f;
    m_BaseHR = row->GetFloat(21);
    m_ClassValue25 = row->GetFloat(25);
    m_Money = row->GetInt(29);
    m_BaseNu = row->GetInt(24);
    float resume = row->GetFloat(13);
    // HP regeneration shrinks with difficulty: half at 1, a third at 2, a quarter at 3.
    switch (g_SaveMgr.m_Difficulty) {
    case 1: resume *= 0.5f; break;
    case 2: resume *= 0.33333334f; break;
    case 3: resume *= 0.25f; break;
    default: break;
    }
    m_BaseHPResume = resume;
    m_BaseQiResume = row->GetFloat(16);
    m_BaseSP = row->GetInt(31);
    m_AutoSort = 0;
    const int n = row->GetItemCount(30);
    // Column 30 holds id and count pairs, and an odd last item is ignored: 5 items give two pairs.
    // Sorting is off while the items are added.
    for (int i = 0; i + 1 < n; i += 2) {
        const int id = row->GetIntItem(30, i);
        const int count = row->GetIntItem(30, i + 1);
        if (id != kTxtEmptyInt) AddItem(id, count, 0, nullptr, -1, -1);
    }
    m_AutoSort = 1;
    const int left = row->GetIntItem(32, 0);
    const int right = row->GetIntItem(33, 0);
    // Column 32 gives one skill and column 33 up to two. The HUD gets the first of each, or -1
    // when a column is empty.
    if (row->HasValue(32)) AddLearnedSkill(left);
    if (row->HasValue(33)) AddLearnedSkill(right);
    if (row->GetItemCount(33) > 1) AddLearnedSkill(row->GetIntItem(33, 1));
    if (g_RecordHooks.setHudSkills)
        g_RecordHooks.setHudSkills(row->HasValue(32) ? left : -1, row->HasValue(33) ? right : -1);
    // After a completed game, a new one at difficulty 3 starts with some of
    // the finished character (before the pools fill, so any levels count).
    ImportCharacterOfCompletedGame();
    // A new character starts whole: left at 0, the role would read its HP
    // back as 1 and the hero would enter the game nearly dead.
    m_HP = GetMaxHP();
    m_Qi = GetMaxQi();
}

void CRoleData::SetAct(int act) {
    // Setting the current act again does nothing, and its talk table is not reloaded either.
    if (act == m_Act) return;
    m_Act = act;
    if (g_LiveScnMng) {
        CloseReturnPortal(0);
        // Every server scene goes, the player's too, not only the parked
        // ones (DeleteInactiveScenes): a new act rebuilds its scenes from
        // their files, and a scene of the old act kept live would hold the
        // old act's objects and triggers. The scene change an act change
        // comes with brings the player into a fresh scene. Not at once: a
        // trigger of one of the scenes may be running.
        g_LiveScnMng->RequestDeleteAllScenes();
    }
    const CTxtRow* row = g_ActMdlTable.GetRow(act);
    const char* talk = row ? row->GetString(5) : nullptr;
    // Column 5 of the act row names the talk table, which is loaded only when the hook is set.
    if (talk && g_RecordHooks.loadTalkTable) g_RecordHooks.loadTalkTable(talk);
}

// Reads column 2 of the act row. A missing cell or a single blank gives an empty name. "A*B" gives
// A when flag A is nonzero, else B; GetFlag returns -1 for an unknown flag, so an unknown A is
// chosen. The static string holds the result until the next call.
const char* CRoleData::GetReviveScene() {
    static std::string revive;
    revive.clear();
    const CTxtRow* row = g_ActMdlTable.GetRow(m_Act);
    const char* cell = row ? row->GetString(2) : nullptr;
    if (!cell || std::strcmp(cell, " ") == 0) return revive.c_str();
    const char* star = std::strchr(cell, '*');
    if (!star) {
        revive = cell;
        return revive.c_str();
    }
    const std::string first(cell, static_cast<size_t>(star - cell));
    revive = GetFlag(first.c_str()) != 0 ? first : std::string(star + 1);
    return revive.c_str();
}

// ---------------------------------------------------------------- flags

void CRoleData::LoadFlags() {
    m_Flags.RemoveAll();
    // The cache is cleared together with the list it points into.
    m_pFlagCache = nullptr;
    CTxtTable table;
    const std::string path = std::string(GetMbDirectory()) + "trigger\\flag.txt";
    // A missing or unreadable file leaves no flags, so every lookup misses.
    if (!table.Load(path.c_str(), -1, 0, 1)) return;
    std::unordered_set<std::string> seen;
    for (int i = 0; i < table.GetRowCount(); ++i) {
        const CTxtRow* row = table.GetRowAt(i);
        const char* cell = row->GetString(1);
        std::string name = cell ? cell : "";
        std::string key = name;
        // Duplicates are found without regard to case, as lookups are.
        ToUpperAscii(key);
        // A name found earlier in the file hides this row from every
        // lookup; keeping it would only put an unreachable flag in saves.
        if (!seen.insert(key).second) {
            plat::DebugPrintf("CRoleData::LoadFlags: flag %s listed twice, row %d skipped\n", name.c_str(), i);
            continue;
        }
        auto* flag = new RoleFlag;
        flag->m_Id = row->GetInt(0);
        flag->m_Name = std::move(name);
        m_Flags.AddTail(flag);
    }
}

RoleFlag* CRoleData::FindFlagQuiet(const char* name) {
    if (!name) return nullptr;
    // The last flag found is checked first. Names compare without regard to case, and each hit
    // becomes the new cache.
    if (m_pFlagCache && plat::EqualsNoCase(m_pFlagCache->m_Name, name)) return m_pFlagCache;
    for (CObjNode* n = m_Flags.Head(); n; n = n->Next()) {
        auto* f = static_cast<RoleFlag*>(n);
        if (plat::EqualsNoCase(f->m_Name, name)) {
            m_pFlagCache = f;
            return f;
        }
    }
    return nullptr;
}

RoleFlag* CRoleData::FindFlag(const char* name) {
    if (!name) return nullptr;
    RoleFlag* f = FindFlagQuiet(name);
    // A miss also shows a message box.
    if (!f) plat::MessageBox(std::string("FindFlag ") + name + " error!", "");
    return f;
}

int32_t CRoleData::GetFlag(const char* name) {
    // No box: conditions read flags every second. An unknown name gives one
    // debugger line, so a misspelt condition is still found.
    const RoleFlag* f = FindFlagQuiet(name);
    if (!f && name) {
        static std::unordered_set<std::string> s_Told;
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        if (s_Told.insert(key).second) plat::DebugPrintf("GetFlag %s: no such flag\n", name);
    }
    return f ? f->m_Value : -1;
}

void CRoleData::SetFlag(const char* name, int32_t value) {
    // An unknown name shows the box and changes nothing. The announce hook gets the flag's name as
    // the file spells it.
    RoleFlag* f = FindFlag(name);
    if (!f) return;
    f->m_Value = value;
    if (g_RecordHooks.announceQuest) g_RecordHooks.announceQuest(f->m_Name.c_str(), value);
}

void CRoleData::ResetLocals() {
    // A keep of -1 drops every follower. Only local1 to local10 are zeroed, where they exist, and
    // multipliers 1, 4 and 5 keep their values.
    DropFollowers(-1);
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "local" + std::to_string(i);
        if (RoleFlag* f = FindFlagQuiet(name.c_str())) f->m_Value = 0;
    }
    m_Multipliers[0] = m_Multipliers[2] = m_Multipliers[3] = 1.0f;
}

// ---------------------------------------------------------------- attributes

float CRoleData::SumItemAttribute(const char* key, float base) const {
    // Sums one number per item in the slots from kSlotEquip up to storage. The key is upper-cased,
    // but the item text is searched as it is, and only the first match counts. The value is the
    // word after the space that follows the match. A key with a blank, such as " AP", skips that
    // blank first, or the value would be the key itself. With text "MAXHP 50 AP 10%" and key "
    // AP", the word is "10%". A percent is taken of base, so base 200 adds 20. A word atof cannot
    // read adds 0.
    if (!key || !*key) return 0.0f;
    std::string k = key;
    ToUpperAscii(k);
    const bool keyHasBlank = k.find(' ') != std::string::npos;
    float sum = 0.0f;
    for (int s = kSlotEquip; s < kSlotStorage; ++s) {
        const PropRec* item = GetItemInSlot(s);
        if (!item) continue;
        const char* shared = item->GetAttributeText();
        const std::string text = shared ? shared : "";
        size_t pos = text.find(k);
        if (pos == std::string::npos) continue;
        if (keyHasBlank) ++pos;
        const size_t start = text.find(' ', pos);
        if (start == std::string::npos) continue;
        size_t end = text.find(' ', start + 1);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start + 1, end - start - 1);
        float value = static_cast<float>(std::atof(piece.c_str()));
        if (piece.find('%') != std::string::npos) value = value * base * 0.01f;
        sum += value;
    }
    return sum;
}

int CRoleData::GetAP() const {
    // Each getter adds the truncated item sum to the truncated base, then clamps. Multiplier
    // indexes: 4 for AP, 3 for DP, 5 for MaxHP, 2 for HPResume, 1 for QiResume and 0 for SP; Qi,
    // ST, HR and Nu use no multiplier.
    const float base = m_Multipliers[4] * m_BaseAP;
    return SumInts(TruncToInt(SumItemAttribute(" AP", base)), TruncToInt(base));
}
int CRoleData::GetDP() const {
    const float base = m_Multipliers[3] * m_BaseDP;
    return SumInts(TruncToInt(SumItemAttribute(" DP", base)), TruncToInt(base));
}
int CRoleData::GetMaxHP() const {
    const float base = m_Multipliers[5] * m_BaseMaxHP;
    return SumInts(TruncToInt(SumItemAttribute("MaxHP", base)), TruncToInt(base));
}
int CRoleData::GetMaxQi() const {
    return SumInts(TruncToInt(SumItemAttribute("MaxQi", m_BaseMaxQi)), TruncToInt(m_BaseMaxQi));
}
int CRoleData::GetST() const {
    return SumInts(TruncToInt(SumItemAttribute("ST", m_BaseST)), TruncToInt(m_BaseST));
}
int CRoleData::GetSH() const {
    // Item SH percentages are taken of AP. The base is half of AP, rounded toward zero: AP 41
    // gives 20 plus the items.
    const int a = GetAP();
    return SumInts(TruncToInt(SumItemAttribute("SH", static_cast<float>(a))), a / 2);
}
int CRoleData::GetHR() const {
    return SumInts(TruncToInt(SumItemAttribute("HR", m_BaseHR)), TruncToInt(m_BaseHR));
}
float CRoleData::GetNu() const {
    return SumItemAttribute("Nu", static_cast<float>(m_BaseNu)) + static_cast<float>(m_BaseNu);
}
float CRoleData::GetHPResume() const {
    const float base = m_Multipliers[2] * m_BaseHPResume;
    return SumItemAttribute("HPResume", base) + base;
}
float CRoleData::GetQiResume() const {
    const float base = m_Multipliers[1] * m_BaseQiResume;
    return SumItemAttribute("QiResume", base) + base;
}
int CRoleData::GetSP() const {
    // The multiplier applies before truncation: base 15 at 1.5 gives 22.
    const int b = TruncToInt(static_cast<float>(m_BaseSP) * m_Multipliers[0]);
    return SumInts(TruncToInt(SumItemAttribute("SP", static_cast<float>(b))), b);
}
// These resistances come only from items, and a percent of a 0 base adds 0.
int CRoleData::GetIceDp() const { return TruncToInt(SumItemAttribute("IceDp", 0.0f)); }
int CRoleData::GetFireDp() const { return TruncToInt(SumItemAttribute("FireDp", 0.0f)); }
int CRoleData::GetPoisonDp() const { return TruncToInt(SumItemAttribute("PoisonDp", 0.0f)); }

void CRoleData::SetMultiplier(int i, float value) {
    // An index outside 0 to 5 is ignored.
    if (i >= 0 && i < 6) m_Multipliers[i] = value;
}

// Nu is capped at 9999, and the weapon and equipment counts at 6.
void CRoleData::AddMaxNu(float n) { m_MaxNu = std::min(m_MaxNu + n, kMaxNuCap); }
void CRoleData::AddWeaponNum(int n) { m_WeaponCount = std::min(m_WeaponCount + n, 6); }
void CRoleData::AddEquipNum(int n) { m_EquipCount = std::min(m_EquipCount + n, 6); }

// ---------------------------------------------------------------- skills

void CRoleData::AddLearnedSkill(int id) {
    // A skill already learned is ignored, so its passive is applied only once.
    if (std::find(m_LearnedSkills.begin(), m_LearnedSkills.end(), id) != m_LearnedSkills.end()) return;
    m_LearnedSkills.push_back(id);
    const CTxtRow* row = g_PlayerSkillTable.GetRow(id);
    if (row && row->GetInt(kSkillPassiveMarker) == -1)
        SetMultiplier(row->GetInt(kSkillPassiveIndex), row->GetFloat(kSkillPassiveValue));
}

void CRoleData::ForgetSkill(int id) {
    // Forgetting a skill does not undo its passive multiplier.
    m_LearnedSkills.erase(std::remove(m_LearnedSkills.begin(), m_LearnedSkills.end(), id), m_LearnedSkills.end());
}

int CRoleData::GetLearnedSkill(int baseId) const {
    // Finds the first learned skill, in learning order, whose base column equals baseId.
    const CTxtRow* row = GetLearnedSkillRow(baseId);
    return row ? row->GetInt(kSkillId) : -1;
}

const CTxtRow* CRoleData::GetLearnedSkillRow(int baseId) const {
    for (int32_t id : m_LearnedSkills)
        if (const CTxtRow* r = g_PlayerSkillTable.GetRow(id); r && r->GetInt(kSkillBase) == baseId) return r;
    return nullptr;
}

int CRoleData::LearnSkill(const CTxtRow* newRow, const CTxtRow* replaced) {
    // Always returns 3 once a row is given. When exactly three skills of the new skill's group are
    // learned, the group's first row is learned too. Then, unless that row's base equals the
    // second skill in column 33 of the class row, the Nu maximum rises by 1000. A group with four
    // learned skills does not trigger this.
    if (!newRow) return 0;
    const int newId = newRow->GetInt(kSkillId);
    if (replaced) ForgetSkill(replaced->GetInt(kSkillId));
    AddLearnedSkill(newId);
    const std::vector<const CTxtRow*> group = GroupRows(newRow->GetInt(kSkillGroup));
    int learned = 0;
    for (const CTxtRow* r : group)
        if (std::find(m_LearnedSkills.begin(), m_LearnedSkills.end(), r->GetInt(kSkillId)) != m_LearnedSkills.end())
            ++learned;
    if (learned == 3 && !group.empty()) {
        const CTxtRow* first = group.front();
        AddLearnedSkill(first->GetInt(kSkillId));
        const int classSecond = m_pClassRow ? m_pClassRow->GetIntItem(33, 1) : kTxtEmptyInt;
        if (first->GetInt(kSkillBase) != classSecond) AddMaxNu(1000.0f);
    }
    if (newRow->HasValue(kSkillShortcut) && newRow->GetInt(kSkillShortcut) != 0 && g_RecordHooks.addHudShortcut)
        g_RecordHooks.addHudShortcut(newId);
    if (replaced && g_RecordHooks.replaceSkill) g_RecordHooks.replaceSkill(replaced->GetInt(kSkillId), newId);
    return 3;
}

int CRoleData::CanLearnSkill(const CTxtRow* row) const {
    // Needs enough points. A row at position 1 or 2 of its group also needs a learned skill in the
    // tree slot of the row before it; any other position, or a row not found in its group, passes.
    if (!row) return 0;
    if (m_SkillPoints < row->GetInt(kSkillPoints)) return 0;
    const std::vector<const CTxtRow*> group = GroupRows(row->GetInt(kSkillGroup));
    const auto at = std::find(group.begin(), group.end(), row);
    const long pos = at == group.end() ? -1 : static_cast<long>(at - group.begin());
    if (pos != 1 && pos != 2) return 1;
    const int slotBefore = group[static_cast<size_t>(pos - 1)]->GetInt(kSkillTreeSlot);
    for (int32_t id : m_LearnedSkills)
        if (const CTxtRow* r = g_PlayerSkillTable.GetRow(id); r && r->GetInt(kSkillTreeSlot) == slotBefore) return 1;
    return 0;
}

void CRoleData::GetSkillSlotRows(const CTxtRow** learned, const CTxtRow** next, int i) const {
    const CTxtRow* have = nullptr;
    const CTxtRow* following = nullptr;
    // Each class index has sixteen slots. The learned row is the last learned one in file order.
    // The next row is the first unlearned row after it, or the first row when none is learned:
    // with rows R1, R2, R3 and only R2 learned, they are R2 and R3.
    const int slot = GetClassIndex() * 16 + i;
    bool afterHave = false;
    for (int r = 0; r < g_PlayerSkillTable.GetRowCount(); ++r) {
        const CTxtRow* row = g_PlayerSkillTable.GetRowAt(r);
        if (!row || row->GetInt(kSkillTreeSlot) != slot) continue;
        const bool isLearned = std::find(m_LearnedSkills.begin(), m_LearnedSkills.end(), row->GetInt(kSkillId)) !=
                               m_LearnedSkills.end();
        if (isLearned) {
            have = row;
            afterHave = true;
            following = nullptr;
        } else if (!following && (afterHave || !have)) {
            following = row;
        }
    }
    if (learned) *learned = have;
    if (next) *next = following;
}

int CRoleData::CountSkillPower(int group) const {
    // Adds columns 5 and 6 of each learned skill in the group, counting an empty cell as 0, in 64
    // bits before clamping.
    int64_t sum = 0;
    for (int32_t id : m_LearnedSkills) {
        const CTxtRow* r = g_PlayerSkillTable.GetRow(id);
        if (!r || r->GetInt(kSkillGroup) != group) continue;
        const int64_t a = r->HasValue(5) ? r->GetInt(5) : 0;
        const int64_t b = r->HasValue(6) ? r->GetInt(6) : 0;
        sum += a + b;
    }
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- followers

int CRoleData::HasFollower(ObjHandle handle) const {
    for (const RoleFollower& f : m_Followers)
        if (f.handle == handle) return 1;
    return 0;
}

void CRoleData::RemoveFollower(ObjHandle handle) {
    m_Followers.erase(std::remove_if(m_Followers.begin(), m_Followers.end(),
                                     [&](const RoleFollower& f) { return f.handle == handle; }),
                      m_Followers.end());
}

void CRoleData::DropFollowers(int keep) {
    // Walks from the end of the list back, adding counts. Once the total passes keep, each further
    // follower is dropped and its role removed. With counts 2, 1, 3 and keep 3, the last stays and
    // the other two go.
    CScene* scene = GetScene();
    int64_t total = 0;
    for (size_t i = m_Followers.size(); i-- > 0;) {
        total += m_Followers[i].count;
        if (total <= keep) continue;
        // Off the list first: the role's removal takes itself off it too.
        const ObjHandle handle = m_Followers[i].handle;
        m_Followers.erase(m_Followers.begin() + static_cast<long>(i));
        if (scene && scene->m_pWorld && scene->m_pWorld->m_pHandles) {
            CGameObj* obj = scene->m_pWorld->m_pHandles->Resolve(handle);
            if (obj && obj->IsRole() && !obj->m_Removed) obj->Remove();
        }
        // Removing the role may shrink the list further, so i is clamped before the next
        // decrement.
        i = std::min(i, m_Followers.size());
    }
}

// ---------------------------------------------------------------- the scene

CScene* CRoleData::GetScene() const { return g_LiveScnMng ? g_LiveScnMng->FindSceneById(m_SceneId) : nullptr; }
