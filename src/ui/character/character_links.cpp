/*
 * Sends the character pages' outside needs through the function pointers in g_JMCharacterLinks,
 * falling back to local state when a pointer is unset. The fallbacks are four shortcut vectors
 * held here, the default key-repeat delay, and icon drawing from whatever picture the page
 * registers. Skill icons come from the skill table, and the local player's record and role come
 * through the role hooks and the client's selection.
 */
#include "ui/character/character_links.h"

#include <algorithm>

#include "client/client.h"
#include "client/selection.h"
#include "gfx/anim.h"
#include "roles/role_hooks.h"
#include "roles/tables/skill_table.h"

CJMCharacterLinks g_JMCharacterLinks;

namespace {
// Used only while no shortcutList link is installed, or when the link answers null for a list.
std::vector<int32_t> s_OwnLists[kShortcutLists];
CAnimRes* s_FallbackIcons = nullptr;
}  // namespace

int JMKeyRepeatDelay() {
    return g_JMCharacterLinks.keyRepeatDelay ? g_JMCharacterLinks.keyRepeatDelay() : kDefaultKeyRepeatDelay;
}

std::vector<int32_t>& JMShortcutList(int k) {
    // Out-of-range lists fold to the nearest end, so 9 reads list 3 and -1 reads list 0, and
    // s_OwnLists is never indexed outside its four vectors.
    k = std::clamp(k, 0, kShortcutLists - 1);
    if (g_JMCharacterLinks.shortcutList)
        if (std::vector<int32_t>* list = g_JMCharacterLinks.shortcutList(k)) return *list;
    return s_OwnLists[k];
}

void JMSetFallbackIconPicture(CAnimRes* picture) { s_FallbackIcons = picture; }

void JMDrawSkillIcon(CSurface* surface, int icon, int id, int x, int y, int mode, int level) {
    if (!surface) return;
    if (g_JMCharacterLinks.drawSkillEntry) {
        g_JMCharacterLinks.drawSkillEntry(surface, icon, id, x, y, mode, level);
        return;
    }
    if (!s_FallbackIcons || !s_FallbackIcons->IsBound()) return;
    // An icon outside the picture's sequences draws sequence 0. With 5 sequences, icon 7 or -1
    // both draw the first.
    const int seq = icon >= 0 && icon < s_FallbackIcons->m_SeqCount ? icon : 0;
    if (CAnimPlayer* p = s_FallbackIcons->Player(seq)) p->Draw(surface, x, y, mode, level, nullptr);
}

int JMSkillIcon(int skillId) {
    const CSkillGopDef* def = g_SkillGopTable.GetAt(skillId);
    return def ? def->GetIcon() : 0;
}

CRoleData* CharPlayerRecord() {
    return g_RoleHooks.getLocalPlayerRecord ? g_RoleHooks.getLocalPlayerRecord() : nullptr;
}

// Null when there is no client or no selection; the role itself comes from the selection.
CRole* CharPlayerRole() { return g_Client && g_Client->m_pSelection ? g_Client->m_pSelection->GetRole() : nullptr; }
