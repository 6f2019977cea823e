#pragma once
// A role sprite's full rectangle, kept between frames. The rectangle is a
// function of the action, its frame and each part's bound animation, and
// moves with the anchor: it is kept relative to the anchor, so a role that
// stands (or only moves, or a view that scrolls) reuses it, and a new
// action, frame, part binding or sprite computes it again.
#include <cstdint>
#include <vector>

#include "core/geometry.h"

class CRoleSprite;
class CRolePart;
class CAnimPlayer;
class CResLib;

class CSpriteRectCache {
public:
    // GetRoleSpriteFullRect at `anchor`, from the kept rectangle when the
    // sprite is as it was: the rectangle in *out (untouched without a main
    // part), 1 when it has a size.
    int Get(CRoleSprite* sprite, const CGamePoint& anchor, CGameRect* out);
    void Forget() { m_Valid = false; }

private:
    // A part's binding: which animation of which library, and its players.
    struct PartKey {
        const CRolePart* part;
        uint32_t id;
        uint32_t entry;
        const CResLib* lib;
        const CAnimPlayer* players;
        int32_t seqs;
        bool operator==(const PartKey&) const = default;
    };
    static PartKey KeyOf(const CRolePart& p);
    bool Matches(const CRoleSprite* sprite, int32_t action, int32_t frame) const;
    void Keep(const CRoleSprite* sprite, int32_t action, int32_t frame);

    bool m_Valid = false;
    const CRoleSprite* m_pSprite = nullptr;
    const CRolePart* m_pMain = nullptr;
    int32_t m_Action = 0;
    int32_t m_Frame = 0;
    std::vector<PartKey> m_Parts;
    size_t m_MainCount = 0;
    int m_Sized = 0;
    CGameRect m_Rect{};
};
