/*
 * A best-first search over 32-bit cell keys, driven by a CPathAdapter that supplies up to eight
 * neighbours per node with step costs, a goal test and an estimate. Search pops the node with the
 * lowest g+h from a 1-based binary heap, expands it and tests each neighbour for the goal as soon
 * as it is generated. It returns -1 when the start is already the goal, 1 when a neighbour is, and
 * 0 when the heap runs dry or the node budget is spent; in that last case the result is the node
 * with the lowest estimate. The path readers then follow parent links back from m_Result, so they
 * are only valid until the next Search, Reset or Free.
 */
#pragma once
// The path search exactly as first laid out, kept as the reference the
// production search is checked against (tests) and measured against
// (bench): nodes in blocks of 32 reused across searches, 256 hash buckets
// for the visited lookup, an array heap that grows to 8, doubles below 256
// and then grows by 16, a linear scan of the heap to re-price a node, and
// the closest node found by walking every node made.
#include <cstdint>
#include <cstring>
#include <vector>

#include "world/map/path_search.h"

namespace pathoracle {

// g is the cost from the start, h the adapter's estimate and dir the direction index taken from
// the parent, 255 for the start node.
struct Node {
    uint32_t key;
    Node* parent;
    Node* next;  // same hash bucket
    int32_t g;
    int32_t h;
    uint8_t dir;
};

class CRefPathSearch {
public:
    CRefPathSearch() { std::memset(m_Buckets, 0, sizeof m_Buckets); }
    ~CRefPathSearch() { Free(); }
    CRefPathSearch(const CRefPathSearch&) = delete;
    CRefPathSearch& operator=(const CRefPathSearch&) = delete;

    // Rewinds without freeing: with m_Cur null and m_NextFree at 32, the next Add steps to
    // m_First, so old blocks are reused from the front. The buckets are cleared so Find cannot
    // return a node from an earlier search.
    void Reset() {
        m_Result = nullptr;
        m_HeapSize = 0;
        m_Cur = nullptr;
        m_NextFree = 32;
        m_Made = 0;
        std::memset(m_Buckets, 0, sizeof m_Buckets);
    }
    // Reset runs first so no pointer is left aimed at the blocks deleted below.
    void Free() {
        Reset();
        while (m_First) {
            Block* n = m_First->next;
            delete m_First;
            m_First = n;
        }
        delete[] m_Heap;
        m_Heap = nullptr;
        m_HeapCap = 0;
    }

    // A budget of 0 means no node limit; otherwise the count of nodes made is checked after each
    // full expansion.
    int Search(uint32_t start, CPathAdapter* a, int32_t budget) {
        Reset();
        if (a->IsGoal(start, 0)) {
            m_Result = Add(start, nullptr, 255, 0, 0);
            // The start node was pushed by Add; emptying the heap leaves it only as the result, a
            // path of zero steps.
            m_HeapSize = 0;
            return -1;
        }
        Add(start, nullptr, 255, 0, a->Estimate(start));
        for (;;) {
            if (m_HeapSize == 0) {
                m_Result = Closest();
                return 0;
            }
            Node* node = m_Heap[1];
            // Pop: the last element moves to the root and sinks; slot 0 of the heap is never used.
            m_Heap[1] = m_Heap[m_HeapSize--];
            SiftDown(1);
            for (int d = 0; d < 8; ++d) {
                uint32_t next;
                int32_t cost;
                if (!a->GetNeighbour(node->key, d, &next, &cost)) continue;
                const int32_t g2 = node->g + cost;
                if (a->IsGoal(next, g2)) {
                    m_Result = Add(next, node, uint8_t(d), g2, 0);
                    return 1;
                }
                Node* seen = Find(next);
                if (seen) {
                    // A seen node is re-priced only for a strictly lower g; when it is no longer
                    // in the heap (pos stays 0) it was already expanded and is left as it is.
                    if (g2 >= seen->g) continue;
                    int32_t pos = 0;
                    for (int32_t i = 1; i <= m_HeapSize; ++i)
                        if (m_Heap[i] == seen) {
                            pos = i;
                            break;
                        }
                    if (pos == 0) continue;
                    seen->parent = node;
                    seen->g = g2;
                    seen->dir = uint8_t(d);
                    SiftUp(pos);
                    continue;
                }
                Add(next, node, uint8_t(d), g2, a->Estimate(next));
            }
            // Because the check follows a whole expansion, m_Made can pass the budget by up to
            // seven.
            if (budget != 0 && m_Made >= budget) {
                m_Result = Closest();
                return 0;
            }
        }
    }

    int GetPathDirs(uint8_t* buffer, int capacity) const { return CopyPath(buffer, capacity, &Node::dir); }
    int GetPathKeys(uint32_t* buffer, int capacity) const { return CopyPath(buffer, capacity, &Node::key); }
    // Result first, start last; the result cell only when it is in the
    // grid, passes the walk class and holds no role. No capacity.
    std::vector<CGamePoint> CollectPath(const CPathMap& map) const {
        std::vector<CGamePoint> out;
        const Node* n = m_Result;
        if (!n) return out;
        const CMapCell* c = map.m_pGrid ? map.m_pGrid->GetCell(PathKeyX(n->key), PathKeyY(n->key)) : nullptr;
        // When the result cell fails the test, the path starts from its parent; a start-only
        // result then gives an empty vector.
        if (!(c && c->AllowsWalkClass(map.m_WalkClass) && c->m_Occupant == kNoObj)) n = n->parent;
        for (; n; n = n->parent) out.push_back({PathKeyX(n->key), PathKeyY(n->key)});
        return out;
    }

    const Node* Result() const { return m_Result; }
    int32_t Made() const { return m_Made; }

private:
    // The path's steps from the start on, one field of each node: -1 without
    // a result, the step count with no buffer, 0 when the buffer is short.
    template <class T, class F>
    int CopyPath(T* buffer, int capacity, F Node::*field) const {
        if (!m_Result) return -1;
        int steps = 0;
        // Counts only nodes that have a parent, so start → A → B gives 2 steps.
        for (const Node* n = m_Result; n->parent; n = n->parent) ++steps;
        if (!buffer) return steps;
        // Filled from the back so buffer[0] holds the first step after the start; steps at k >=
        // capacity are skipped, so a short buffer still gets the first capacity steps before 0 is
        // returned.
        int k = steps - 1;
        for (const Node* n = m_Result; n->parent; n = n->parent, --k)
            if (k < capacity) buffer[k] = n->*field;
        return steps > capacity ? 0 : 1;
    }

    struct Block {
        Block* next = nullptr;
        Node nodes[32];
    };
    // Folds the high half-word into the low bits and keeps 0..255; key 1 gives (9 ^ 0) & 255 = 9.
    static uint32_t Bucket(uint32_t key) { return ((key * 9u) ^ ((key >> 16) * 5u)) & 255u; }
    int32_t F(int32_t i) const { return m_Heap[i]->g + m_Heap[i]->h; }

    Node* Add(uint32_t key, Node* parent, uint8_t dir, int32_t g, int32_t h) {
        // Slot 0 is unused, so growth comes one element early: a capacity of 8 holds at most 7
        // nodes. The copy takes m_HeapSize + 1 slots to include slot 0.
        if (m_HeapSize + 1 >= m_HeapCap) {
            const int32_t cap = m_HeapCap == 0 ? 8 : m_HeapCap < 256 ? m_HeapCap * 2 : m_HeapCap + 16;
            Node** heap = new Node*[size_t(cap)];
            if (m_Heap) std::memcpy(heap, m_Heap, sizeof(Node*) * size_t(m_HeapSize + 1));
            delete[] m_Heap;
            m_Heap = heap;
            m_HeapCap = cap;
        }
        // A new block is allocated only when the chain runs out; otherwise the block after m_Cur
        // from an earlier search is reused.
        if (m_NextFree == 32) {
            Block* b = m_Cur ? m_Cur->next : m_First;
            if (!b) {
                b = new Block;
                (m_Cur ? m_Cur->next : m_First) = b;
            }
            m_Cur = b;
            m_NextFree = 0;
        }
        Node* n = &m_Cur->nodes[m_NextFree++];
        ++m_Made;
        *n = Node{key, parent, nullptr, g, h, dir};
        // The node is pushed at the head of its bucket chain, so Find returns the most recently
        // made node with a given key.
        const uint32_t b = Bucket(key);
        n->next = m_Buckets[b];
        m_Buckets[b] = n;
        m_Heap[++m_HeapSize] = n;
        SiftUp(m_HeapSize);
        return n;
    }
    Node* Find(uint32_t key) const {
        for (Node* n = m_Buckets[Bucket(key)]; n; n = n->next)
            if (n->key == key) return n;
        return nullptr;
    }
    void SiftUp(int32_t pos) {
        while (pos > 1 && F(pos) < F(pos / 2)) {
            std::swap(m_Heap[pos], m_Heap[pos / 2]);
            pos /= 2;
        }
    }
    void SiftDown(int32_t pos) {
        for (;;) {
            int32_t c = pos * 2;
            if (c > m_HeapSize) return;
            if (c + 1 <= m_HeapSize && F(c + 1) < F(c)) ++c;
            if (!(F(c) < F(pos))) return;
            std::swap(m_Heap[pos], m_Heap[c]);
            pos = c;
        }
    }
    // Reused blocks can hold nodes from earlier searches, so the walk counts down m_Made to stop
    // at this search's nodes; on equal estimates the earliest made node wins.
    Node* Closest() const {
        Node* best = nullptr;
        int32_t left = m_Made;
        for (Block* b = m_First; b && left > 0; b = b->next)
            for (int i = 0; i < 32 && left > 0; ++i, --left)
                if (!best || b->nodes[i].h < best->h) best = &b->nodes[i];
        return best;
    }

    Node* m_Result = nullptr;
    Node** m_Heap = nullptr;
    int32_t m_HeapCap = 0;
    int32_t m_HeapSize = 0;
    Block* m_First = nullptr;
    Block* m_Cur = nullptr;
    int32_t m_NextFree = 32;
    int32_t m_Made = 0;
    Node* m_Buckets[256];
};

} // namespace pathoracle
