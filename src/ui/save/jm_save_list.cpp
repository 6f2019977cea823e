/*
 * Lists the saves in the save folder a page at a time, showing each save's name, level,
 * difficulty, play time and an animated role preview, and loads or deletes the selected one.
 * Showing the panel makes Rebuild read one CSaveMgr summary per valid file, and hiding frees them
 * all. m_First is the page's first entry index and m_SelRow the row within the page. SelectRow,
 * PageBy and DeleteSelection keep that pair on an entry whenever one exists. A second press soon
 * after a row selection loads it, and Delete asks through the shared popup, which confirms back to
 * OnConfirm.
 */
#include "ui/save/jm_save_list.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/frame_globals.h"
#include "core/key_state.h"
#include "gfx/anim.h"
#include "gfx/role_sprite.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/text.h"
#include "roles/save/save_mgr.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"

CJMSaveList* g_JMSaveList = nullptr;
// Far from any tick, so the first click is never the second of a pair.
int32_t g_LastRowClickTick = -1000000;

namespace {

constexpr int kListRowTitle = 25;
constexpr int kListRowPopup = 85;
constexpr int kListButtonDelete = 149, kListButtonLoad = 150, kListButtonBack = 151, kListButtonPageUp = 162, kListButtonPageDown = 163;
constexpr int kListTextLevel = 0, kListTextDifficulty = 114, kListTextFirstDifficulty = 115, kListTextHours = 121, kListTextMinutes = 122;
constexpr int kListTextAskDelete = 317;

// Zero when the tick hook is unset.
int ListTicks() { return g_JMHooks.tickCount ? g_JMHooks.tickCount() : 0; }

void ListShowTitle() {
    if (CJM* title = JMDesk().GetJM(kListRowTitle)) title->Show(1, 0);
}

// The variant names of each main part of the sprite's template, in part
// order; empty when no template has that name.
std::vector<std::vector<std::string>> ListPartVariants(const std::string& spriteName) {
    std::vector<std::vector<std::string>> parts;
    for (int32_t i = 0; i < g_RoleSprMng.TemplateCount(); ++i) {
        const CRoleSprite* t = g_RoleSprMng.Template(i);
        // Reads only the first template whose name matches, ignoring case, and leaves out null
        // variants.
        if (!t || !plat::EqualsNoCase(t->m_RoleName, spriteName)) continue;
        for (const auto& part : t->m_Parts) {
            parts.emplace_back();
            for (const RoleVariant* v : part->m_Variants)
                if (v) parts.back().push_back(v->variant);
        }
        break;
    }
    return parts;
}

CAnimPlayer* ListPreviewPlayer(CSaveMgr* entry) {
    CTrailAnim* anim = entry && entry->m_pPreview ? GetRoleSpriteAnim(entry->m_pPreview) : nullptr;
    return anim ? anim->CurrentPlayer() : nullptr;
}

} // namespace

// Accepts a part file name made of a variant, then "_001_", then three or more digits. Each part
// takes its 3-character variant equal to the saved one, ignoring case, else its first variant. The
// picks join with '*'. Example: "abc_001_123" with parts {xyz, abc} and {qqq} gives "abc*qqq". A
// malformed name, an empty part list or a part with no 3-character pick gives "".
std::string PreviewVariantList(const std::string& partFile, const std::vector<std::vector<std::string>>& parts) {
    // The variant is a field of the sprite header's names, so it holds no
    // '_'; the part number has three digits or more.
    const size_t cut = partFile.find('_');
    // cut == 0 rejects an empty variant.
    if (cut == 0 || cut == std::string::npos || partFile.compare(cut, 5, "_001_") != 0 || parts.empty()) return "";
    const std::string variant = partFile.substr(0, cut), number = partFile.substr(cut + 5);
    if (number.size() < 3) return "";
    for (const char c : number)
        if (!std::isdigit(static_cast<unsigned char>(c))) return "";
    for (const char c : variant)
        if (c == '*' || static_cast<unsigned char>(c) < 0x20) return "";
    // The sprite takes three characters of variant per part: a part without
    // the saved variant (a summary names the role, not what it wore) shows
    // its first one.
    std::string list;
    for (const std::vector<std::string>& names : parts) {
        std::string pick;
        for (const std::string& n : names)
            if (n.size() == 3 && plat::EqualsNoCase(n, variant)) pick = n;
        if (pick.empty() && !names.empty()) pick = names.front();
        if (pick.size() != 3) return "";
        list += (list.empty() ? "" : "*") + pick;
    }
    return list;
}

// Removes each of the save's five files that exists as a plain file and returns how many went; a
// missing file is not an error.
int DeleteSaveFiles(const std::string& dir, const std::string& name) {
    // A name from the folder could hold a separator or "..": such a file is
    // never touched, so nothing outside the save folder can go.
    if (!IsValidSaveName(name)) {
        plat::DebugPrintf("save list: \"%s\" is no plain save name, nothing deleted\n", name.c_str());
        return 0;
    }
    int removed = 0;
    for (const char* ext : {".sav", ".000", ".001", ".002", ".003"}) {
        const std::string path = dir + name + ext;
        if (plat::PathExists(path) && !plat::IsDirectory(path) && plat::DeleteFile(path)) ++removed;
    }
    return removed;
}

CJMSaveList::CJMSaveList() { g_JMSaveList = this; }

CJMSaveList::~CJMSaveList() {
    FreeEntries();
    if (g_JMSaveList == this) g_JMSaveList = nullptr;
}

void CJMSaveList::Release() {
    FreeEntries();
    CJM::Release();
}

int CJMSaveList::Init(int rowId) {
    CJM::Init(rowId);
    for (int id : {kListButtonDelete, kListButtonLoad, kListButtonBack, kListButtonPageUp, kListButtonPageDown}) AddChild(id);
    return 1;
}

// Only a change acts. Showing resets the page and row, forgets the last row click and rescans the
// folder; hiding frees every entry.
void CJMSaveList::Show(int shown, int mode) {
    const bool change = (m_Shown != 0) != (shown != 0);
    CJM::Show(shown, mode);
    if (!change) return;
    if (m_Shown) {
        m_First = 0;
        m_SelRow = 0;
        g_LastRowClickTick = -1000000;
        Rebuild();
        SelectRow(0);
        return;
    }
    FreeEntries();
}

void CJMSaveList::FreeEntries() { m_Entries.clear(); }

void CJMSaveList::Rebuild() {
    FreeEntries();
    const std::string dir = g_SaveMgr.GetSaveDir();
    for (const plat::FindEntry& f : plat::FindFiles(dir + "*.sav")) {
        // Names shorter than the 4-character extension are skipped before it is cut off.
        if (f.isDir || f.name.size() < 4) continue;
        const std::string name = f.name.substr(0, f.name.size() - 4);
        if (!IsValidSaveName(name)) {
            plat::DebugPrintf("save list: \"%s\" is no plain save name, left out\n", f.name.c_str());
            continue;
        }
        auto entry = std::make_unique<CSaveMgr>();
        entry->m_SaveDir = dir;
        // A file whose summary cannot be read is left out of the list.
        if (!entry->ReadSummary(dir + name + ".sav")) continue;
        entry->m_SaveName = name;
        const std::string list = PreviewVariantList(entry->m_PartFile, ListPartVariants(entry->m_SpriteName));
        if (list.empty()) {
            plat::DebugPrintf("save list: %s has no preview (sprite %s, part file \"%s\")\n", name.c_str(),
                              entry->m_SpriteName.c_str(), entry->m_PartFile.c_str());
        } else {
            // Only an entry with a variant list gets a preview; the others draw without one.
            entry->m_pPreview = CreateRoleSprite(entry->m_SpriteName.c_str(), entry->m_PartNo.c_str(), list.c_str());
            entry->SelectPreviewFrame(0);
        }
        m_Entries.push_back(std::move(entry));
    }
}

// r is relative to the page. An invalid row leaves the selection as it was and returns 0.
// Otherwise the selected entry's preview shows frame 1 and every other entry shows frame 0.
int CJMSaveList::SelectRow(int r) {
    const int64_t index = static_cast<int64_t>(m_First) + r;
    if (r < 0 || r >= kRowsPerPage || index < 0 || index >= EntryCount()) return 0;
    m_SelRow = r;
    for (int i = 0; i < EntryCount(); ++i) m_Entries[static_cast<size_t>(i)]->SelectPreviewFrame(i == index ? 1 : 0);
    return 1;
}

CSaveMgr* CJMSaveList::Selection() const {
    const int64_t index = static_cast<int64_t>(m_First) + m_SelRow;
    if (m_SelRow < 0 || index < 0 || index >= EntryCount()) return nullptr;
    return m_Entries[static_cast<size_t>(index)].get();
}

// Moves only when the new first index is an entry, so paging up from the first page or down past
// the last entry does nothing.
void CJMSaveList::PageBy(int delta) {
    const int64_t first = static_cast<int64_t>(m_First) + delta;
    if (first < 0 || first >= EntryCount()) return;
    m_First = static_cast<int32_t>(first);
    // The selection stays on the page shown.
    SelectRow(0);
}

// Columns 5 to 8 give the first row's offset and size, and rows stack by height. Example: top 40
// and height 90 put row 2 at m_Y + 220. A missing column gives an empty rect, which RowAt never
// hits.
CGameRect CJMSaveList::RowRect(int r) const {
    const int left = ColItem(5, 1), top = ColItem(6, 1), width = ColItem(7, 1), height = ColItem(8, 1);
    if (left == kJMNone || top == kJMNone || width == kJMNone || height == kJMNone) return CGameRect{0, 0, 0, 0};
    return CGameRect{m_X + left, m_Y + top + r * height, width, height};
}

int CJMSaveList::RowAt(int x, int y) const {
    for (int r = 0; r < kRowsPerPage; ++r) {
        const CGameRect rc = RowRect(r);
        if (rc.width > 0 && rc.height > 0 && x >= rc.x && x < rc.x + rc.width && y >= rc.y && y < rc.y + rc.height)
            return r;
    }
    return -1;
}

void CJMSaveList::LoadSelection() {
    const CSaveMgr* entry = Selection();
    if (!entry) return;
    // Copied: hiding frees the entries.
    const std::string name = entry->m_SaveName;
    // The file is checked again, as it may have gone since the scan.
    if (!g_SaveMgr.SaveExists(name.c_str())) {
        plat::DebugPrintf("save list: %s is gone, not loaded\n", name.c_str());
        return;
    }
    // Forgetting the click keeps a later press from pairing with it.
    g_LastRowClickTick = -1000000;
    if (g_JMHooks.setSaveToLoad) g_JMHooks.setSaveToLoad(name.c_str());
    Show(0, 0);
    if (g_JMHooks.requestState) g_JMHooks.requestState(kStateInGame);
}

void CJMSaveList::DeleteSelection() {
    const CSaveMgr* entry = Selection();
    if (!entry) return;
    // Taken before the erase, which needs it.
    const int64_t index = static_cast<int64_t>(m_First) + m_SelRow;
    const int removed = DeleteSaveFiles(g_SaveMgr.GetSaveDir(), entry->m_SaveName);
    plat::DebugPrintf("save list: %s deleted (%d files)\n", entry->m_SaveName.c_str(), removed);
    // The entry leaves the list even when no file could be removed.
    m_Entries.erase(m_Entries.begin() + index);
    // A page left empty gives way to the one before it.
    if (m_First >= EntryCount() && m_First >= kRowsPerPage) m_First -= kRowsPerPage;
    // The same row stays selected when it still holds an entry, else row 0. An emptied list leaves
    // Selection null.
    if (!SelectRow(m_SelRow)) SelectRow(0);
}

void CJMSaveList::OnConfirm() { DeleteSelection(); }

int CJMSaveList::OnLButtonDown(int, int, int) {
    plat::Point p{};
    plat::GetCursorPos(&p);
    // The gap is an absolute value, measured from the last row selection rather than the last
    // press. Example: a selection at tick 100 and a press at tick 105 on any row loads when
    // g_DoubleClickTicks exceeds 5.
    const int64_t gap = static_cast<int64_t>(ListTicks()) - g_LastRowClickTick;
    if ((gap < 0 ? -gap : gap) < g_DoubleClickTicks && RowAt(p.x, p.y) >= 0) LoadSelection();
    return 1;
}

int CJMSaveList::OnLButtonUp(int, int, int) {
    // Buttons take the release first; only a release outside every child selects a row.
    if (CJM* child = FindChildAt()) {
        switch (child->m_RowId) {
        case kListButtonBack:
            ListShowTitle();
            Show(0, 0);
            break;
        case kListButtonLoad: LoadSelection(); break;
        case kListButtonPageUp: PageBy(-kRowsPerPage); break;
        case kListButtonPageDown: PageBy(kRowsPerPage); break;
        case kListButtonDelete:
            if (Selection()) {
                if (auto* popup = dynamic_cast<CJMPopup*>(JMDesk().GetJM(kListRowPopup))) {
                    plat::Point p{};
                    plat::GetCursorPos(&p);
                    popup->Open(this, UiText(kListTextAskDelete).c_str(), p.x, p.y);
                }
            }
            break;
        default: break;
        }
        return 1;
    }
    plat::Point p{};
    plat::GetCursorPos(&p);
    const int r = RowAt(p.x, p.y);
    // Only a successful selection starts a double-click pair.
    if (r >= 0 && SelectRow(r)) g_LastRowClickTick = ListTicks();
    return 1;
}

void CJMSaveList::Update() {
    // Escape returns to the title before the previews advance or the base update runs.
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        ListShowTitle();
        Show(0, 0);
        return;
    }
    for (auto& e : m_Entries)
        if (CAnimPlayer* p = ListPreviewPlayer(e.get())) p->StepLoop();
    CJM::Update();
}

int CJMSaveList::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    // Draws at most one page, stopping at the last entry.
    for (int r = 0; r < kRowsPerPage; ++r) {
        const int64_t index = static_cast<int64_t>(m_First) + r;
        if (index < 0 || index >= EntryCount()) break;
        CSaveMgr* e = m_Entries[static_cast<size_t>(index)].get();
        const CGameRect rc = RowRect(r);
        const int x = rc.x, y = rc.y;
        // The frame first, so the lines stay readable over it.
        if (r == m_SelRow) DrawDimBox(surface, rc, 1);
        char line[256];
        DrawColorText(surface, x + 70, y + 10, e->m_SaveName, 0);
        std::snprintf(line, sizeof line, "%s %d", UiText(kListTextLevel).c_str(), static_cast<int>(e->m_Level));
        DrawColorText(surface, x + 70, y + 30, line, 0);
        const int d = e->m_Difficulty;
        std::snprintf(line, sizeof line, "%s %s", UiText(kListTextDifficulty).c_str(),
                      UiText(kListTextFirstDifficulty + d).c_str());
        DrawColorText(surface, x + 70, y + 50, line, 0);
        const int s = e->m_PlaySeconds;
        // Example: 7384 seconds gives 2 hours and 123 - 120 = 3 minutes.
        const int hours = s / 3600;
        std::snprintf(line, sizeof line, "%d%s%d%s", hours, UiText(kListTextHours).c_str(), s / 60 - hours * 60,
                      UiText(kListTextMinutes).c_str());
        DrawColorText(surface, x + 70, y + 70, line, 0);
        // The preview is drawn 40 pixels in from the row's left and 10 pixels above its bottom
        // edge.
        if (e->m_pPreview) DrawRoleSprite(e->m_pPreview, surface, x + 40, y + rc.height - 10, nullptr, 0);
    }
    return 1;
}
