/*
 * Turns a row of the random-prop table into props lying at a point's cell, and moves a map prop
 * into a role's item record when it is picked up. GenerateDrops may place money first, then a run
 * of graded items; a luck percent raises both the odds and the amounts. Every placement goes
 * through Place, which caps the piece count of non-stackable models, and items of kinds 20..29 get
 * a random pile size from PileSize.
 */
#include "roles/items/drops.h"

#include <algorithm>

#include "core/txt_table.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "roles/items/item_record.h"
#include "roles/items/item_cells.h"
#include "roles/items/item_rules.h"
#include "roles/items/prop_rec.h"
#include "roles/save/save_mgr.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/things/map_prop.h"

namespace {

// A non-stackable model lies as one prop per piece: never more than the
// cap of those for one call.
int32_t CapPieces(int32_t propId, int32_t count) {
    const CTxtRow* row = g_PropMdlTable.GetRow(propId);
    // Rows missing from the model table pass through uncapped.
    if (row && row->GetInt(propcol::kStackable) == 0 && count > kMaxDropPieces) {
        plat::DebugPrintf("GenerateDrops: %d pieces of prop %d, %d placed\n", count, propId, kMaxDropPieces);
        return kMaxDropPieces;
    }
    return count;
}

void Place(int32_t propId, int cx, int cy, int32_t count) {
    // Nothing is placed without a current object manager.
    if (g_CurObjMng) g_CurObjMng->AddProp(propId, cx, cy, 0, CapPieces(propId, count));
}

int PileSize(int32_t id) {
    const CTxtRow* row = g_PropMdlTable.GetRow(id);
    const int kind = row ? row->GetInt(propcol::kKind) : -1;
    // Unknown models read as kind -1 and get a pile of 1; kinds 20..29 get 1 to 5 at 40/30/20/8/2
    // percent.
    if (kind < 20 || kind > 29) return 1;
    const int r = plat::Rand() % 100;
    if (r < 40) return 1;
    if (r < 70) return 2;
    if (r < 90) return 3;
    if (r < 98) return 4;
    return 5;
}

} // namespace

// Returns 0 for an empty row id or a failed grade roll, and 1 otherwise, even when the row is
// missing.
int GenerateDrops(int32_t rowId, const CGamePoint& point, int32_t luckPercent) {
    if (rowId == kTxtEmptyInt) return 0;
    if (luckPercent < 0) luckPercent = 0;
    // Luck 50 gives f 0.5; a negative luck counts as 0.
    const double f = luckPercent * 0.01;
    const CTxtRow* row = g_RandPropTable.GetRow(rowId);
    if (!row) return 1;
    const int cx = point.x / 64;
    const int cy = point.y / 64;

    if (row->HasValue(5)) {
        const int64_t c5 = row->GetInt(5);
        // Difficulty 0 doubles column 5; other levels add half, so 20 becomes 40 or 30.
        const int64_t chance = g_SaveMgr.m_Difficulty == 0 ? c5 * 2 : c5 + c5 / 2;
        const int r = plat::Rand() % 100;
        // Luck shrinks the roll: at luck 50 a roll of 70 counts as 35, which beats a chance of 40.
        // At luck 100 or more every roll is at most 0.
        if (static_cast<int64_t>((1.0 - f) * r) < chance && row->HasValue(6)) {
            int64_t amount = row->GetInt(6);
            const int64_t span = int64_t(row->GetInt(7)) - amount;
            // The amount falls in [col6, col7) when col7 exceeds col6; then luck scales it, so 100
            // at f 0.5 becomes 150.
            if (span > 0) amount += plat::Rand() % span;
            amount += static_cast<int64_t>(static_cast<double>(amount) * f);
            const int32_t sum = SaturateInt(amount);
            Place(GetMoneyPropId(sum), cx, cy, sum);
        }
    }

    const int r = plat::Rand() % 100;
    if (static_cast<int64_t>(r * (1.0 - f)) < int64_t(row->GetInt(2)) + luckPercent) {
        int64_t count = row->GetInt(3);
        const int64_t span = int64_t(row->GetInt(4)) - count;
        if (span > 0) count += plat::Rand() % span;
        count += static_cast<int64_t>(static_cast<double>(count) * f);
        // A capped count is told with what was really put down: a row whose
        // grades are all empty asks for many and makes none.
        const int64_t wanted = count;
        int made = 0;
        auto tell = [&] {
            if (wanted > kMaxDropPieces)
                plat::DebugPrintf("GenerateDrops: row %d wants %lld items, %d made\n", rowId,
                                  static_cast<long long>(wanted), made);
        };
        // The loop never runs more than kMaxDropPieces times, however large the wanted count.
        for (count = std::min<int64_t>(count, kMaxDropPieces); count > 0; --count) {
            const int grade = RandomGrade(row, f);
            // A failed grade ends the run with 0; money and items already placed stay.
            if (grade == -1) {
                tell();
                return 0;
            }
            int id = -1;
            // Up to four tries per piece; a grade with no item skips that piece without counting
            // it.
            for (int t = 0; t < 4 && id == -1; ++t) id = RandomItemByQuality(grade, -1);
            if (id == -1) continue;
            Place(id, cx, cy, PileSize(id));
            ++made;
        }
        tell();
    }
    return 1;
}

int PickUpProp(CMapProp* prop, CGameObj* role) {
    if (!prop || !role) return 1;
    // Without a camp hook the camp is 0, and the pickup is refused.
    const int32_t camp = g_WorldHooks.getRoleCamp ? g_WorldHooks.getRoleCamp(role) : 0;
    // Only roles whose camp lies in 10000..60000 pick anything up; every path returns 1.
    if (camp < 10000 || camp > 60000) return 1;
    CRoleData* record = g_SceneHooks.getRecord ? g_SceneHooks.getRecord(role->m_DataId) : nullptr;
    if (!record) return 1;
    const int32_t id = prop->m_pRow ? prop->m_pRow->GetInt(propcol::kId) : prop->m_ModelId;
    const int32_t count = prop->m_Count;
    const std::string text = prop->m_Text;
    const int32_t level = prop->m_ValueA;
    const int32_t price = prop->m_ValueB;
    // Every field was copied above, so the item is built from values read before the prop left the
    // map.
    prop->Remove();
    if (g_ItemRecordOps.addItem)
        g_ItemRecordOps.addItem(record, id, count, 0, text.empty() ? nullptr : text.c_str(), level, price);
    return 1;
}
