#pragma once
// The small rules of items: prices, restore amounts, money piles, the
// random choice of items by grade and kind, the grade roll of a drop row
// and the upgrade key match. Sums and prices are computed wide and saturate
// at the int32 range (item_cells.h) so a table with huge numbers cannot
// wrap them.
#include <cstdint>
#include <string>

#include "core/geometry.h"

class CTxtRow;
class PropRec;

// Unit price x count.
int32_t GetPropPrice(const PropRec* item);
// The tiered share of the buying price: 46 % up to 10000, 40 % up to
// 100000, 30 % up to 500000, 20 % above.
int32_t GetSellPrice(const PropRec* item);
int32_t GetPropPrice2Percent(const PropRec* item);
int32_t GetPropPrice9Percent(const PropRec* item);
// Consumables only; -1 otherwise.
int32_t GetItemRestoreHP(const PropRec* item);
int32_t GetItemRestoreQi(const PropRec* item);
int GetMoneyPropId(int32_t amount);

// A PropMdl id of the grade and kind (-1 or 65535: drawn); -1 when none.
int RandomItemByQuality(int grade, int kind);
// Grade 1..10 from a "randprop.txt" row, or -1.
int RandomGrade(const CTxtRow* row, double luck);
// Direction of a seen from b.
float AngleBetween(const CGamePoint& a, const CGamePoint& b);
int MatchUpgradeKey(const char* key, const char* text);
