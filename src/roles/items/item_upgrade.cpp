/*
 * Combines the items in the exchange slots by the recipes of PropUpgrade.txt. Items whose model
 * has an upgrade key become candidates, and the first recipe whose column 0 matches marks the
 * candidates it uses. RollKey then rolls column 1: a key removes the used items and adds its
 * model, while an empty roll may turn one used item into a leftover. Each record change goes
 * through g_ItemRecordOps and is skipped when its entry is unset.
 */
#include "roles/items/item_upgrade.h"

#include <string>
#include <vector>

#include "core/bin_file.h"
#include "core/directories.h"
#include "core/strings.h"
#include "core/txt_table.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "roles/items/item_record.h"
#include "roles/items/item_cells.h"
#include "roles/items/item_rules.h"
#include "roles/items/prop_rec.h"

namespace {

struct Candidate {
    int32_t poolIndex;
    std::string key;   // PropMdl column 9
    std::string text;  // own attribute text
    int32_t price;
    bool used;
};

// A (key, percent) list: a cell without '*' is the key itself; otherwise
// one draw picks the first pair whose running sum of percents exceeds it.
// Empty when the cell is empty or no pair is reached.
std::string RollKey(const std::string& cell) {
    if (cell.empty()) return std::string();
    if (cell.find('*') == std::string::npos) return cell;
    StringList pieces;
    SplitString(cell.c_str(), '*', pieces);
    const int r = plat::Rand() % 100;
    int64_t sum = 0;
    // Pieces pair a key with a percent: "A*30*B*70" with r 40 sums 30, then 100, and returns "B".
    // A trailing unpaired key is never returned.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        sum += ParseItemInt(pieces[i + 1].c_str());
        if (sum > r) return pieces[i];
    }
    return std::string();
}

bool RecipeMatches(const std::string& cell, std::vector<Candidate>& cands) {
    // Clearing first means that after a match the flags mark exactly the candidates this recipe
    // consumed.
    for (Candidate& c : cands) c.used = false;
    StringList parts;
    SplitString(cell.c_str(), '*', parts);
    for (const std::string& part : parts) {
        StringList alternatives;
        SplitString(part.c_str(), '|', alternatives);
        bool met = false;
        // Matching is first fit in slot order: each '*' part takes the first unused candidate that
        // matches any of its '|' alternatives, so two equal parts need two distinct items.
        for (Candidate& c : cands) {
            if (c.used) continue;
            for (const std::string& alt : alternatives) {
                if (MatchUpgradeKey(alt.c_str(), c.key.c_str())) {
                    c.used = true;
                    met = true;
                    break;
                }
            }
            if (met) break;
        }
        if (!met) return false;
    }
    return true;
}

} // namespace

int UpgradeItems(CRoleData* record, int* outResult) {
    if (outResult) *outResult = 0;
    // A return of 0 means nothing changed; outResult becomes 1 only when a recipe matched but the
    // result rolled empty.
    if (!record || !g_ItemRecordOps.getItemInSlot) return 0;

    std::vector<Candidate> cands;
    for (int slot = kExchangeFirstSlot; slot <= kExchangeLastSlot; ++slot) {
        const PropRec* item = g_ItemRecordOps.getItemInSlot(record, slot);
        if (!item || !item->m_pModelRow) continue;
        const std::string key = CellText(item->m_pModelRow, propcol::kUpgradeKey);
        if (key.empty()) continue;
        cands.push_back({item->m_PoolIndex, key, item->m_Text, item->m_Price, false});
    }
    if (cands.empty()) return 0;

    const std::string path = std::string(GetMbDirectory()) + "PropUpgrade.txt";
    if (!FileExists(path.c_str())) {
        plat::DebugPrintf("UpgradeItems: no %s\n", path.c_str());
        return 0;
    }
    CTxtTable recipes;
    recipes.Load(path.c_str(), -1, 1, 1);

    const CTxtRow* recipe = nullptr;
    // Rows are tried in file order; stopping at the first match leaves its used flags for the
    // steps below.
    for (int i = 0; i < recipes.GetRowCount() && !recipe; ++i) {
        const CTxtRow* row = recipes.GetRowAt(i);
        if (RecipeMatches(CellText(row, 0), cands)) recipe = row;
    }
    if (!recipe) return 0;

    const std::string result = RollKey(CellText(recipe, 1));
    if (!result.empty()) {
        const CTxtRow* model = g_PropMdlTable.FindRowByString(result.c_str(), propcol::kUpgradeKey);
        const Candidate* handed = nullptr;
        for (const Candidate& c : cands) {
            if (!c.used) continue;
            // The last used candidate that has its own text is the one handed over.
            if (!c.text.empty()) handed = &c;
            if (g_ItemRecordOps.removeItem) g_ItemRecordOps.removeItem(record, c.poolIndex, -1);
        }
        if (model && g_ItemRecordOps.addItem) {
            const int32_t id = model->GetInt(propcol::kId);
            const int kind = model->GetInt(propcol::kKind);
            // Kinds 50..59 take the handed text, and the price rises to 180 %: 1000 becomes 1800.
            if (kind >= 50 && kind <= 59) {
                PropRec* made = g_ItemRecordOps.addItem(record, id, 1, 1, handed ? handed->text.c_str() : nullptr, -1, -1);
                // Without a handed-over text the item keeps its model price.
                if (made && handed) made->m_Price = SaturateInt(int64_t(handed->price) * 180 / 100);
            } else {
                g_ItemRecordOps.addItem(record, id, 1, 1, nullptr, -1, -1);
            }
        }
        // This returns 1 even when no model row has the key, after the used items are already
        // removed.
        return 1;
    }

    if (outResult) *outResult = 1;
    const std::string lostCell = CellText(recipe, 2);
    if (!lostCell.empty()) {
        const std::string lost = RollKey(lostCell);
        // A lost key that rolls empty loses nothing.
        if (lost.empty()) return 1;
        for (const Candidate& c : cands) {
            if (c.used && MatchUpgradeKey(lost.c_str(), c.key.c_str())) {
                if (g_ItemRecordOps.replaceWithLeftover) g_ItemRecordOps.replaceWithLeftover(record, c.poolIndex);
                break;
            }
        }
        return 1;
    }
    // Without column 2, one candidate is picked at random, and only a used one becomes a leftover.
    const size_t at = static_cast<size_t>(plat::Rand()) % cands.size();
    if (cands[at].used && g_ItemRecordOps.replaceWithLeftover)
        g_ItemRecordOps.replaceWithLeftover(record, cands[at].poolIndex);
    return 1;
}
