#include "world/objects/list_walk.h"

namespace {

CListWalk* g_ListWalks = nullptr;  // every live walk (two per manager)

// The node a list's cursor moves to when its node is unlinked.
CObjNode* Successor(const CObjNode* node) { return node->Next() ? node->Next() : node->Prev(); }

} // namespace

CListWalk::CListWalk() : m_pNextWalk(g_ListWalks) {
    if (g_ListWalks) g_ListWalks->m_pPrevWalk = this;
    g_ListWalks = this;
}

CListWalk::~CListWalk() {
    if (m_pPrevWalk)
        m_pPrevWalk->m_pNextWalk = m_pNextWalk;
    else
        g_ListWalks = m_pNextWalk;
    if (m_pNextWalk) m_pNextWalk->m_pPrevWalk = m_pPrevWalk;
}

void CListWalk::NodeLeaving(const CObjNode* node) {
    if (!node || !node->Owner()) return;
    for (CListWalk* w = g_ListWalks; w; w = w->m_pNextWalk) {
        if (w->m_pNext == node) w->m_pNext = node->Next();
        if (w->m_pSavedCursor == node) w->m_pSavedCursor = Successor(node);
    }
}

CObjNode* CListWalk::RemoveCurrent(CObjList& list) {
    NodeLeaving(list.Cursor());
    return list.RemoveCurrent();
}
