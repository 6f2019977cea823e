/*
 * Computes item prices, restore amounts, money pile ids, random item and grade picks, a facing
 * angle and the upgrade key match. Products are formed in 64 bits and clamped through SaturateInt,
 * so oversized table values cannot wrap. The random picks draw from plat::Rand and read the
 * PropMdl table and the save manager's difficulty.
 */
#include "roles/items/item_rules.h"

#include <cmath>
#include <cstring>

#include "core/strings.h"
#include "core/txt_table.h"
#include "platform/random.h"
#include "platform/text.h"
#include "roles/items/item_cells.h"
#include "roles/items/prop_rec.h"
#include "roles/save/save_mgr.h"

int32_t GetPropPrice(const PropRec* item) {
    if (!item) return 0;
    // For example, a price of 100000 times a count of 30000 gives 3e9, which clamps to the int32
    // maximum.
    return SaturateInt(int64_t(item->m_Price) * item->m_Count);
}

int32_t GetSellPrice(const PropRec* item) {
    const int64_t p = GetPropPrice(item);
    // Zero or negative totals pass through unchanged.
    if (p < 1) return static_cast<int32_t>(p);
    // Each band adds its own share: for p = 20000, 10000*46/100 = 4600 plus 10000*40/100 = 4000
    // gives 8600.
    int64_t sum = std::min<int64_t>(p, 10000) * 46 / 100;
    if (p > 10000) sum += (std::min<int64_t>(p, 100000) - 10000) * 40 / 100;
    if (p > 100000) sum += (std::min<int64_t>(p, 500000) - 100000) * 30 / 100;
    if (p > 500000) sum += (p - 500000) * 20 / 100;
    return SaturateInt(sum);
}

namespace {

int32_t PercentOfUnit(const PropRec* item, int percent) {
    if (!item) return 1;
    // This uses the unit price only, not the count; a price of 30 at 2 % gives 0, which is raised
    // to the floor of 1.
    const int64_t v = int64_t(item->m_Price) * percent / 100;
    return v < 1 ? 1 : SaturateInt(v);
}

int32_t RestoreAmount(const PropRec* item, const char* word) {
    if (!item || !item->m_pModelRow) return -1;
    const int kind = item->GetKind();
    if (kind < 10 || kind > 19) return -1;
    const std::string text = CellText(item->m_pModelRow, propcol::kAttributes);
    StringList pieces;
    SplitString(text.c_str(), ' ', pieces);
    // This needs at least two space-separated pieces and the word, spaces included, somewhere in
    // the text.
    if (pieces.size() < 2 || text.find(word) == std::string::npos) return -1;
    int64_t v = ParseItemInt(pieces[1].c_str());
    if (pieces.size() > 2) v += 10000;
    return SaturateInt(v);
}

} // namespace

int32_t GetPropPrice2Percent(const PropRec* item) { return PercentOfUnit(item, 2); }
int32_t GetPropPrice9Percent(const PropRec* item) { return PercentOfUnit(item, 9); }
int32_t GetItemRestoreHP(const PropRec* item) { return RestoreAmount(item, " HP "); }
int32_t GetItemRestoreQi(const PropRec* item) { return RestoreAmount(item, " MP "); }

int GetMoneyPropId(int32_t amount) {
    if (amount > 1000) return 3;
    if (amount > 500) return 2;
    if (amount > 200) return 1;
    return 0;
}

int RandomItemByQuality(int grade, int kind) {
    bool gradeFixed = false;
    // With no kind given, the kind is drawn: at difficulty 2, r below 35 picks 30, 35..64 picks 20
    // and the rest 10.
    if (kind == -1 || kind == kTxtEmptyInt) {
        static const int kLimits[4][2] = {{25, 50}, {30, 55}, {35, 65}, {40, 70}};
        int difficulty = g_SaveMgr.m_Difficulty;
        if (difficulty < 0) difficulty = 0;
        if (difficulty > 3) difficulty = 3;
        const int r = plat::Rand() % 100;
        if (r < kLimits[difficulty][0]) {
            kind = 30;
            // Kind 30 caps the grade by difficulty and lifts it to at least 1, so an unset grade
            // becomes 1 here instead of being drawn.
            if (difficulty == 0 && grade > 8) grade = 8;
            if (difficulty == 1 && grade > 9) grade = 9;
            if (grade < 1) grade = 1;
            gradeFixed = true;
        } else if (r < kLimits[difficulty][1]) {
            kind = 20;
        } else {
            kind = 10;
        }
    }
    if (!gradeFixed && (grade == -1 || grade == kTxtEmptyInt)) grade = plat::Rand() % 4 + 1;
    int id = -1;
    // Takes the first row in table order; id stays -1 when no row matches.
    for (int i = 0; i < g_PropMdlTable.GetRowCount(); ++i) {
        const CTxtRow* row = g_PropMdlTable.GetRowAt(i);
        if (row->GetInt(propcol::kGrade) == grade && row->GetInt(propcol::kKind) == kind) {
            id = row->GetInt(propcol::kId);
            break;
        }
    }
    // On five of six draws, ids 12..15 become 4..7.
    if (id >= 12 && id <= 15) {
        const int r = plat::Rand() % 6;
        if (r < 5) id -= 8;
    }
    return id;
}

int RandomGrade(const CTxtRow* row, double luck) {
    if (!row) return -1;
    int64_t r;
    // For a non-negative luck, r grows by luck tenths of itself: r 50 with luck 2 gives 60, capped
    // at 99.
    if (luck < 0) {
        r = plat::Rand() % 90;
    } else {
        r = plat::Rand() % 100;
        r += static_cast<int64_t>(static_cast<double>(r) * luck * 0.1);
        if (r > 99) r = 99;
    }
    int64_t sum = 0;
    // Columns 8..16 weigh grades 1..9, and the first running sum above r wins: weights 30, 40 with
    // r 45 give grade 2.
    for (int col = 8; col <= 16; ++col) {
        const int w = row->GetInt(col);
        if (w == kTxtEmptyInt) continue;
        sum += w;
        if (sum > r) return col - 7;
    }
    if (row->HasValue(21) && r < sum + row->GetInt(21)) return 10;
    return -1;
}

float AngleBetween(const CGamePoint& a, const CGamePoint& b) {
    const float dx = static_cast<float>(a.x - b.x);
    const float dy = static_cast<float>(a.y - b.y);
    // The angle is measured from +y: a point straight along +y of b gives 0, and one along +x
    // gives about pi/2.
    if (dx > 0) return 1.5707963f - std::atan(dy / dx);
    if (dx < 0) return -std::atan(dy / dx) - 1.5707963f;
    return dy > 0 ? 0.0f : -3.1415925f;
}

int MatchUpgradeKey(const char* key, const char* text) {
    if (!key || !text) return 0;
    // A one-letter key matches text that starts with that letter followed by a positive number:
    // "A" matches "A3" but not "A0"; other keys need a case-insensitive equal text.
    if (std::strlen(key) == 1 && text[0] == key[0] && ParseItemInt(text + 1) > 0) return 1;
    return plat::EqualsNoCase(key, text) ? 1 : 0;
}
