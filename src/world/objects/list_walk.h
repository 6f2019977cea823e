#pragma once
// The walks of the proximity finders over the manager's lists. Objects are
// deleted between two steps of a walk (the passes tick and delete), so every
// live walk is known and is moved on when its node leaves its list.
#include "core/containers.h"

// Where a proximity walk over one list stands: the node it looks at next
// and the list's own cursor, put back when the walk ends. Both stay valid
// when their node is destroyed (the passes delete objects between two
// steps of a walk): they move on as the list's cursor does.
class CListWalk {
public:
    CListWalk();
    ~CListWalk();
    CListWalk(const CListWalk&) = delete;
    CListWalk& operator=(const CListWalk&) = delete;

    // Called for a node about to leave its list (still linked).
    static void NodeLeaving(const CObjNode* node);
    // CObjList::RemoveCurrent, with the walks moved off the node first (the
    // list unlinks it before destroying it).
    static CObjNode* RemoveCurrent(CObjList& list);
    // The walk is over (its list was emptied).
    void Reset() { m_pNext = m_pSavedCursor = nullptr; }

    CObjNode* m_pNext = nullptr;
    CObjNode* m_pSavedCursor = nullptr;
    bool m_Cone = false;  // the walk also checks the direction window

private:
    CListWalk* m_pPrevWalk = nullptr;  // every live walk, for NodeLeaving
    CListWalk* m_pNextWalk = nullptr;
};
