/*
 * Sets up items from their PropMdl row and rolls random attributes for equipment. PropRec::Init
 * binds the row, id and price; an item of kind 30..39 without text goes to RollAttributes.
 * RollAttributes takes the row's attribute template, or builds one from the gem function table,
 * and runs RollPass up to ten times until the rolled sum beats the minimum in column 13. It then
 * raises the price and the required level by how high the ranges rolled.
 */
#include "roles/items/prop_rec.h"

#include <cstring>

#include "core/strings.h"
#include "core/txt_table.h"
#include "platform/random.h"
#include "roles/items/item_cells.h"

namespace {

constexpr int kMaxRollPasses = 10;
constexpr int kMaxClauseRemovals = 11;

struct RollResult {
    std::string text;
    double fractionSum = 0.0;
    int rolled = 0;
    int64_t sum = 0;
};

// One pass over the template: the clauses kept, one alternative of each,
// every range rolled.
RollResult RollPass(const std::string& templ, int wantedClauses) {
    StringList clauses;
    SplitString(templ.c_str(), '*', clauses);
    // Random clauses are dropped until no more than wantedClauses remain, with at most 11
    // removals; an empty wanted count keeps every clause.
    for (int removed = 0; removed < kMaxClauseRemovals && wantedClauses != kTxtEmptyInt &&
                          static_cast<int>(clauses.size()) > wantedClauses && !clauses.empty();
         ++removed) {
        const int r = plat::Rand();
        clauses.erase(clauses.begin() + r % static_cast<int>(clauses.size()));
    }
    RollResult out;
    for (const std::string& clause : clauses) {
        StringList alternatives;
        SplitString(clause.c_str(), '|', alternatives);
        if (alternatives.empty()) continue;
        size_t pick = 0;
        if (alternatives.size() > 1) {
            const int r = plat::Rand();
            pick = static_cast<size_t>(r) % alternatives.size();
        }
        StringList pieces;
        SplitString(alternatives[pick].c_str(), ' ', pieces);
        // The first two pieces are copied with a trailing space each, so "ATB AP 10 20" starts the
        // text as "ATB AP ".
        for (size_t i = 0; i < 2; ++i) {
            if (i < pieces.size()) out.text += pieces[i];
            out.text += ' ';
        }
        const std::string minText = pieces.size() > 2 ? pieces[2] : std::string();
        const bool percent = minText.find('%') != std::string::npos;
        const int64_t min = ParseItemInt(minText.c_str());
        int64_t max = min;
        // The last piece from the fourth on is the maximum; with none, max equals min and the
        // value is fixed.
        for (size_t i = 3; i < pieces.size(); ++i) max = ParseItemInt(pieces[i].c_str());
        int64_t value = min;
        if (max > min) {
            const int64_t span = max - min;
            // Rolls in [min, max): for 10..20 with r 5 the value is 15, and 0.5 joins fractionSum.
            const int64_t r = plat::Rand() % span;
            value = min + r;
            out.fractionSum += static_cast<double>(r) / static_cast<double>(span);
            ++out.rolled;
        }
        // Never doubled: no save carries the key that column 17 would be
        // compared with.
        out.text += std::to_string(value);
        // A '%' anywhere in the minimum piece is repeated after the value; every clause ends with
        // '*'.
        if (percent) out.text += '%';
        out.text += '*';
        out.sum += value;
    }
    return out;
}

// A number of column 13; an empty one counts as missing, as a cell past
// the row's end does: read as 0, a row that fills a later column (its
// found flag) would keep none of its clauses and draw to drop them all.
int CountCellItem(const CTxtRow* row, int i) {
    const char* item = row->GetStringItem(propcol::kAttributeCount, i);
    if (!item || item[std::strspn(item, " ")] == 0) return kTxtEmptyInt;
    return row->GetIntItem(propcol::kAttributeCount, i);
}

} // namespace

int IsPropKind30To39(int kind) { return kind >= 30 && kind <= 39 ? 1 : 0; }

std::string BuildAttributeTemplate(int32_t id) {
    static const char* const kNames[] = {"ATB MAXHP",    "ATB MAXQI",    "ATB AP", "ATB DP", "ATB HPRESUME",
                                         "ATB QIRESUME", "ATB HR",       "ATB NU", "ATB ST", "ATB SH",
                                         "ATB IceDp",    "ATB FireDp",   "ATB PoisonDp"};
    const CTxtRow* row = nullptr;
    for (int i = 0; i < g_PropGemFuncTable.GetRowCount(); ++i) {
        const CTxtRow* r = g_PropGemFuncTable.GetRowAt(i);
        // Uses the first row whose column 1 equals the id; with no such row the template is empty.
        if (r->GetInt(1) == id) {
            row = r;
            break;
        }
    }
    std::string templ;
    if (!row) return templ;
    // There are thirteen pairs, at columns 2,3 up to 26,27, named in kNames order.
    for (int i = 0; i < 13; ++i) {
        const int colA = 2 + 2 * i;
        if (!row->HasValue(colA)) continue;
        std::string first = CellText(row, colA);
        const std::string second = CellText(row, colA + 1);
        const size_t bar = first.find('|');
        const bool alternative = bar != std::string::npos;
        // A '|' in the first cell joins this pair to the previous clause as an alternative instead
        // of starting a new '*' clause.
        if (alternative) first.erase(bar, 1);
        if (!templ.empty()) templ += alternative ? "|" : "*";
        templ += kNames[i];
        templ += ' ';
        // A negative first value is written after the second: first "-3" and second "-8" give "ATB
        // AP -8 -3", so RollPass reads -8 as its minimum.
        if (ParseItemInt(first.c_str()) < 0) {
            templ += second + " " + first;
        } else {
            templ += first + " " + second;
        }
    }
    return templ;
}

namespace items_detail {

// Random attributes of an equipment item: text, price and required level.
void RollAttributes(PropRec& item) {
    const CTxtRow* row = item.m_pModelRow;
    std::string templ = CellText(row, propcol::kAttributes);
    if (templ.empty()) templ = BuildAttributeTemplate(item.m_Id);
    const int wanted = CountCellItem(row, 0);
    const int minTotal = CountCellItem(row, 1);

    RollResult roll;
    // If no pass beats the minimum total, the last pass is kept; the comparison is strict.
    for (int pass = 0; pass < kMaxRollPasses; ++pass) {
        roll = RollPass(templ, wanted);
        if (minTotal == kTxtEmptyInt || roll.sum > minTotal) break;
    }
    item.m_Text = roll.text;
    // The price grows by the average fraction: price 100 with two rolls whose fractions sum to 1.0
    // gives 100 + 100/2 = 150. Prices of 10 or less stay as they are.
    if (item.m_Price > 10 && roll.rolled > 0) {
        const int64_t raise = static_cast<int64_t>(static_cast<double>(item.m_Price) * roll.fractionSum);
        item.m_Price = SaturateInt(int64_t(item.m_Price) + raise / roll.rolled);
    }
    const int coin = plat::Rand() % 2;
    int64_t middle = 0;
    // Each fraction is below 1, so middle is 0..5; the coin adds 0 or 1 on top of the row's level.
    if (roll.rolled > 0) middle = static_cast<int64_t>(6.0 * roll.fractionSum / roll.rolled);
    item.m_RequiredLevel = SaturateInt(int64_t(coin) + middle + row->GetInt(propcol::kLevel));
}

} // namespace items_detail

int PropRec::Init(int32_t id, const char* text) {
    const CTxtRow* row = g_PropMdlTable.GetRow(id);
    if (!row) return 0;
    m_pModelRow = row;
    m_Id = id;
    m_Price = row->GetInt(propcol::kPrice);
    // A given text is kept as it is; attributes are rolled only when there is none.
    if (text && *text) {
        m_Text = text;
    } else {
        m_Text.clear();
        if (IsPropKind30To39(row->GetInt(propcol::kKind))) items_detail::RollAttributes(*this);
    }
    return 1;
}

int PropRec::SetCount(int n) {
    if (!m_pModelRow || m_pModelRow->GetInt(propcol::kStackable) == 0) {
        m_Count = 1;
        // The return is the part of n that did not fit: a non-stackable item keeps 1, so n 5
        // returns 4; stacks cap at kMaxPileSize.
        return n - 1;
    }
    m_Count = n < kMaxPileSize ? n : kMaxPileSize;
    return n - m_Count;
}

const char* PropRec::GetAttributeText() const {
    // The buffer is shared by every PropRec, so the returned pointer is overwritten by the next
    // call on any item.
    static std::string s_text;
    if (!m_Text.empty()) {
        s_text = m_Text;
    } else {
        const char* cell = m_pModelRow ? m_pModelRow->GetString(propcol::kAttributes) : nullptr;
        s_text = cell ? cell : "";
    }
    // Uppercases the copy only; m_Text and the model cell keep their case.
    ToUpperAscii(s_text);
    return s_text.c_str();
}

// Returns -1 when the item has no model row.
int PropRec::GetKind() const { return m_pModelRow ? m_pModelRow->GetInt(propcol::kKind) : -1; }
