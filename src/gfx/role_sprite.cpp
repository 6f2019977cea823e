/*
 * Builds layered role sprites from a define table and draws them part by part. LoadHeader strips
 * SPR_ROLE_ from each name, splits the rest into role, part and variant fields, and groups the
 * records into one template per run of equal role names. Within a template, records go into parts,
 * or into overlays when the part name ends in S. Create copies a template, reads the role's PLI
 * header once per template slot, and equips variants from a code string. DrawRoleSprite takes the
 * part order for the current action and frame from the header, prefetches the part chains, and
 * draws the parts under one held surface lock. The other entry points show, hide, recolour and
 * measure parts, and keep each part's twin overlay in step.
 */
#include "gfx/role_sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "core/directories.h"
#include "gfx/define_table.h"
#include "gfx/fast_kernels.h"
#include "gfx/image.h"
#include "gfx/res_lib.h"
#include "gfx/rle_image.h"
#include "gfx/surface.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "platform/text.h"

// The shared manager behind every entry point at the end of the file.
CRoleSprMng g_RoleSprMng;
// When 0, DrawPart skips any part whose picture has an alpha plane.
int32_t g_DrawAlphaSpriteParts = 1;

// "打开SprRole.h失败!"
const char* const kSprRoleOpenFailedText = "\xB4\xF2\xBF\xAA" "SprRole.h" "\xCA\xA7\xB0\xDC" "!";

namespace {

// Every occurrence of this prefix is erased from a record's name before the fields are split.
constexpr char kRolePrefix[] = "SPR_ROLE_";
// Returned by GetRolePartDefaultNo for any sprite.
constexpr char kDefaultNo[] = "001";

// A part name ending in S or s puts the record in the template's overlays instead of its parts.
bool IsOverlayName(const std::string& name) {
    return !name.empty() && (name.back() == 'S' || name.back() == 's');
}

// The text of `s` before the next '_' from *pos, moving past it; empty when
// no '_' follows.
std::string NextField(const std::string& s, size_t* pos) {
    if (*pos >= s.size()) return {};
    const size_t u = s.find('_', *pos);
    // The text after the last '_' is never returned. For example, "A_B_C" yields "A", then "B",
    // then "".
    if (u == std::string::npos) {
        *pos = s.size();
        return {};
    }
    // Example: s = "HERO_HEAD_001_" with pos 0 returns "HERO" and leaves pos at 5.
    std::string f = s.substr(*pos, u - *pos);
    *pos = u + 1;
    return f;
}

// Adds a record to the part of its name in `list`, making the part when
// there is none (names compared exactly).
void AddToPartList(std::vector<std::unique_ptr<CRolePart>>& list, RoleVariant* rec) {
    // The first record of each part name creates that part, so parts keep the order in which their
    // names first appear.
    for (auto& p : list)
        if (p->m_Name == rec->part) {
            p->m_Variants.push_back(rec);
            return;
        }
    auto p = std::make_unique<CRolePart>();
    p->m_Name = rec->part;
    p->m_Variants.push_back(rec);
    list.push_back(std::move(p));
}

// Copies the template's parts into `out`, each with copies of its variant
// records (also owned by the sprite's record list).
void CopyParts(const std::vector<std::unique_ptr<CRolePart>>& from, std::vector<std::unique_ptr<CRolePart>>* out,
               std::vector<std::unique_ptr<RoleVariant>>* records) {
    for (const auto& tp : from) {
        auto p = std::make_unique<CRolePart>();
        p->m_Name = tp->m_Name;
        for (const RoleVariant* v : tp->m_Variants) {
            // Each sprite owns copies of the records in its m_Records, so choosing variants never
            // touches the template. Because the records are held by unique_ptr, the pointers stay
            // valid as the list grows.
            records->push_back(std::make_unique<RoleVariant>(*v));
            p->m_Variants.push_back(records->back().get());
        }
        out->push_back(std::move(p));
    }
}

PliPartName ToPartName(const std::string& name) {
    PliPartName n{};
    // The name is cut to one byte less than the field, and the field was value-initialised, so the
    // result always ends in a zero byte.
    std::memcpy(n.data(), name.data(), std::min(name.size(), n.size() - 1));
    return n;
}

// Grows `acc` by `r`; rectangles without size are ignored, an empty `acc`
// takes `r` as it is.
void AddRect(CGameRect* acc, const CGameRect& r) {
    if (r.width <= 0 || r.height <= 0) return;
    if (acc->width <= 0 || acc->height <= 0) *acc = r;
    else acc->Union(r);
}

bool PartRect(CRolePart* part, const CGamePoint& pos, int32_t seq, int32_t frame, bool current, CGameRect* acc) {
    const CAnimFrame* f = part->FrameOf(seq, frame, current);
    // A part with no frame for this sequence and frame leaves acc untouched and returns false.
    if (!f) return false;
    CGameRect r;
    f->GetRect(pos.x, pos.y, &r);
    AddRect(acc, r);
    return true;
}

// Each part's draw follows a chain of pointers (part, player, frame,
// picture) through objects that are rarely in the cache by the time a
// sprite is drawn. Walking the chains a step at a time for all parts
// together, with side-effect-free reads only, lets those misses overlap
// instead of coming one after another during the draws.
void PrefetchParts(const CRoleSprite* sprite, const uint8_t* order, uint32_t length, int32_t seq, int32_t frame) {
    // Only the first 16 entries of the order are prefetched; the rest are drawn without this.
    constexpr uint32_t kMax = 16;
    const CRolePart* parts[kMax];
    const void* step[kMax];
    const uint32_t n = std::min(length, kMax);
    for (uint32_t i = 0; i < n; ++i) {
        // PartAt gives null for an order entry outside the part list, and the later stages skip
        // it.
        parts[i] = sprite->PartAt(order[i]);
        if (parts[i]) {
            __builtin_prefetch(&parts[i]->m_Shown);
            __builtin_prefetch(&parts[i]->m_Anim.m_SeqCount);
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        // Stage two looks up the player of the sequence, but only for shown parts, as DrawPart
        // does.
        const CAnimPlayer* p = parts[i] && parts[i]->m_Shown ? parts[i]->m_Anim.Player(seq) : nullptr;
        step[i] = p;
        if (p) __builtin_prefetch(p);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const CAnimPlayer* p = static_cast<const CAnimPlayer*>(step[i]);
        // The main part uses its current frame and the others the frame index, matching the
        // `current` flag that DrawParts passes.
        const CAnimFrame* f = !p ? nullptr : parts[i] == sprite->m_pMainPart ? p->CurrentFrame() : p->FrameAt(frame);
        step[i] = f;
        if (f) __builtin_prefetch(f);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const CAnimFrame* f = static_cast<const CAnimFrame*>(step[i]);
        const CImage* img = f && f->m_Image.m_pLib ? f->m_Image.m_pLib->LoadedImage(f->m_Image.m_EntryValue) : nullptr;
        if (img) __builtin_prefetch(img);
    }
}

// What one sprite's draw read first (CRoleSprite::m_NextReads).
struct SpriteReads {
    // The fixed capacity of kNextReads. Add drops null pointers and any pointer past that
    // capacity.
    const void* at[CRoleSprite::kNextReads];
    int32_t count = 0;
    void Add(const void* p) {
        if (p && count < CRoleSprite::kNextReads) at[count++] = p;
    }
};

// The sprite drawn last, whose m_NextReads take what the next draw reads;
// a sprite being destroyed clears it.
CRoleSprite* g_lastDrawnSprite = nullptr;

// CRolePart::Draw; with `held` (holding dst), run-length pictures draw
// through that lock and any other picture gets the surface unlocked first.
int DrawPart(CRolePart& part, CSurface* dst, HeldSurfaceLock* held, int32_t x, int32_t y, const CGameRect* clip,
             int32_t seq, int32_t frame, bool current, SpriteReads* reads = nullptr) {
    if (!part.m_Shown) return 0;
    // Binds the current or first variant on first use, before the frame is looked up.
    part.EnsureBound();
    const CAnimFrame* f = part.FrameOf(seq, frame, current);
    if (!f) return 0;
    // The frame's picture is looked up once and drawn here, as
    // CAnimFrame::Draw would after looking it up again.
    CImage* img = f->GetImage();
    if (!img) return 0;
    // Example: x = 100, m_X = 4 and m_HotX = 20 give px = 84.
    const int32_t px = x + f->m_X - f->m_HotX, py = y + f->m_Y - f->m_HotY;
    int32_t mode = part.m_DrawMode, level = part.m_Table;
    // A picture with an alpha plane always draws in alpha mode with level -1, whatever mode and
    // table the part has.
    if (img->m_pAlpha) {
        if (!g_DrawAlphaSpriteParts) return 0;
        mode = kDrawAlpha;
        level = -1;
    }
    if (held) {
        // This is an exact type test, so a type derived from CRleImage takes the plain Blt path
        // below.
        if (typeid(*img) == typeid(CRleImage)) {
            const CRleImage* rle = static_cast<CRleImage*>(img);
            // A picture's addresses are added only when all kReadAddresses fit, so the output
            // array is never overrun.
            if (reads && reads->count + CRleImage::kReadAddresses <= CRoleSprite::kNextReads)
                reads->count += rle->ReadAddresses(reads->at + reads->count);
            return static_cast<CRleImage*>(img)->DrawHeld(*held, px, py, mode, level, clip);
        }
        // Any other picture's Blt locks the surface itself, so the held lock is let go first.
        held->Release();
    }
    return img->Blt(dst, px, py, img->m_Width, img->m_Height, 0, 0, mode, level, clip);
}

// The parts of one sprite in the order given, onto dst held locked for all
// of them; how many drew.
int DrawParts(CRoleSprite* sprite, CSurface* dst, int32_t x, int32_t y, const CGameRect* clip, int32_t seq,
              int32_t frame, const uint8_t* order, uint32_t length) {
    // One lock is held across all the parts of the sprite.
    HeldSurfaceLock held(dst);
    SpriteReads reads;
    reads.Add(sprite);
    reads.Add(sprite->m_Parts.data());
    int drawn = 0;
    // A null order draws nothing and returns 0.
    for (uint32_t i = 0; order && i < length; ++i) {
        CRolePart* part = sprite->PartAt(order[i]);
        if (!part) continue;
        reads.Add(&part->m_Shown);
        reads.Add(&part->m_Anim.m_SeqCount);
        reads.Add(part->m_Anim.m_pPlayers.get());
        // Only the main part draws at its current frame; the others draw at the frame index.
        if (DrawPart(*part, dst, &held, x, y, clip, seq, frame, part == sprite->m_pMainPart, &reads) > 0) ++drawn;
    }
    // The sprite drawn before this one asks for all of it next time.
    if (g_lastDrawnSprite && g_lastDrawnSprite != sprite) {
        std::copy(reads.at, reads.at + reads.count, g_lastDrawnSprite->m_NextReads);
        g_lastDrawnSprite->m_NextReadCount = reads.count;
    }
    // Drawing the same sprite twice in a row leaves its m_NextReads as they were.
    g_lastDrawnSprite = sprite;
    return drawn;
}

} // namespace

// ---- CRolePart ----

int CRolePart::SelectRecord(int32_t i) {
    // An index out of range returns 0 and changes nothing.
    if (i < 0 || static_cast<size_t>(i) >= m_Variants.size()) return 0;
    // The trail is switched off and the old binding released before the new record's value is
    // bound.
    m_Anim.DisableTrail();
    m_Anim.Release();
    m_CurVariant = i;
    m_pCurVariant = m_Variants[static_cast<size_t>(i)];
    m_Anim.Bind(m_pCurVariant->value);
    m_Shown = 1;
    return 1;
}

int CRolePart::SelectVariant(const char* name) {
    // A null or empty name hides the part and counts as success.
    if (!name || !*name) {
        m_Shown = 0;
        m_Equipped = false;
        return 1;
    }
    // The same variant, compared without case, only shows the part again, without rebinding it.
    if (m_pCurVariant && plat::EqualsNoCase(m_pCurVariant->variant, name)) {
        m_Shown = 1;
        m_Equipped = true;
        return 1;
    }
    for (size_t i = 0; i < m_Variants.size(); ++i)
        if (plat::EqualsNoCase(m_Variants[i]->variant, name)) {
            SelectRecord(static_cast<int32_t>(i));
            m_Equipped = true;
            return 1;
        }
    // An unknown variant returns 0 and leaves the part as it was.
    return 0;
}

void CRolePart::SetPartNo(int32_t n) {
    m_PartNo = n;
    // Part numbers 32 to 38 switch the part to table mode with the number as its table; any other
    // number keeps the current mode.
    if (n >= 32 && n <= 38) {
        m_DrawMode = kDrawTable;
        m_Table = n;
    }
}

void CRolePart::EnsureBound() {
    // Does nothing when the animation is already bound or the part has no variants.
    if (m_Anim.IsBound() || m_Variants.empty()) return;
    if (!m_pCurVariant) {
        m_CurVariant = 0;
        m_pCurVariant = m_Variants[0];
    }
    m_Anim.DisableTrail();
    m_Anim.Bind(m_pCurVariant->value);
}

const CAnimFrame* CRolePart::FrameOf(int32_t seq, int32_t frame, bool current) {
    const CAnimPlayer* p = m_Anim.Player(seq);
    if (!p) return nullptr;
    return current ? p->CurrentFrame() : p->FrameAt(frame);
}

int CRolePart::Draw(CSurface* dst, int32_t x, int32_t y, const CGameRect* clip, int32_t seq, int32_t frame,
                    bool current) {
    // With no held lock, each picture's Blt locks the surface itself.
    return DrawPart(*this, dst, nullptr, x, y, clip, seq, frame, current);
}

// ---- CRoleSprite ----

CRoleSprite::~CRoleSprite() {
    // Clearing this keeps DrawParts from writing into a destroyed sprite's m_NextReads.
    if (g_lastDrawnSprite == this) g_lastDrawnSprite = nullptr;
}

// Names are compared without case and the first match wins; index is written only on a match.
CRolePart* CRoleSprite::FindPart(const char* name, int32_t* index) const {
    if (!name) return nullptr;
    for (size_t i = 0; i < m_Parts.size(); ++i)
        if (plat::EqualsNoCase(m_Parts[i]->m_Name, name)) {
            if (index) *index = static_cast<int32_t>(i);
            return m_Parts[i].get();
        }
    return nullptr;
}

CRolePart* CRoleSprite::FindOverlay(const char* name) const {
    if (!name) return nullptr;
    for (const auto& p : m_Overlays)
        if (plat::EqualsNoCase(p->m_Name, name)) return p.get();
    return nullptr;
}

// The twin is the first overlay whose name is the part's name plus one character, compared with
// case. For example, part "HEAD" has twin "HEADS".
CRolePart* CRoleSprite::TwinOf(const CRolePart* part) const {
    if (!part) return nullptr;
    for (const auto& o : m_Overlays)
        if (o->m_Name.size() == part->m_Name.size() + 1 && o->m_Name.compare(0, part->m_Name.size(), part->m_Name) == 0)
            return o.get();
    return nullptr;
}

CRolePart* CRoleSprite::PartAt(int32_t i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_Parts.size()) return nullptr;
    return m_Parts[static_cast<size_t>(i)].get();
}

// An empty or unknown name returns 0 and keeps the current main part.
int CRoleSprite::SelectMainPart(const std::string& name) {
    int32_t index = -1;
    CRolePart* p = name.empty() ? nullptr : FindPart(name.c_str(), &index);
    if (!p) return 0;
    m_pMainPart = p;
    m_MainIndex = index;
    m_MainPartName = p->m_Name;
    return 1;
}

bool CRoleSprite::IsAllHidden() const {
    for (const auto& p : m_Parts)
        if (p->m_Shown) return false;
    for (const auto& p : m_Overlays)
        if (p->m_Shown) return false;
    return true;
}

void CRoleSprite::CurrentActionFrame(int32_t* action, int32_t* frame) const {
    *action = 0;
    *frame = 0;
    if (!m_pMainPart) return;
    const CTrailAnim& a = m_pMainPart->m_Anim;
    int32_t seq = a.m_CurSeq;
    // A sequence out of range is reported as 0. Both outputs stay 0 when there is no main part.
    if (seq < 0 || seq >= a.m_SeqCount) seq = 0;
    *action = seq;
    if (const CAnimPlayer* p = a.Player(seq)) *frame = p->m_CurFrame;
}

// ---- CRoleSprMng ----

void CRoleSprMng::Clear() {
    m_Templates.clear();
    m_Headers.clear();
    m_CurRole.clear();
}

const CRoleSprite* CRoleSprMng::Template(int32_t i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_Templates.size()) return nullptr;
    return m_Templates[static_cast<size_t>(i)].get();
}

int CRoleSprMng::LoadHeader(const char* path) {
    // Everything is cleared first, so a failed load leaves the manager empty.
    Clear();
    if (!path || !*path) return 0;
    CDefineTable table(path, nullptr, nullptr);
    // A table with no records shows a message box and returns 0.
    if (table.GetCount() < 1) {
        plat::MessageBox(kSprRoleOpenFailedText, "", plat::MB_OK);
        return 0;
    }
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        std::string name = table.GetRecord(i)->name;
        for (size_t at; (at = name.find(kRolePrefix)) != std::string::npos;) name.erase(at, sizeof kRolePrefix - 1);
        size_t pos = 0;
        auto rec = std::make_unique<RoleVariant>();
        rec->value = static_cast<uint32_t>(table.GetRecord(i)->value);
        const std::string role = NextField(name, &pos);
        rec->part = NextField(name, &pos);
        rec->variant = NextField(name, &pos);
        // After Clear, m_CurRole is empty, so this matches only a first record whose role field is
        // empty.
        if (role == m_CurRole && m_Templates.empty()) {
            // A nameless role on the first line has no template to join.
            Clear();
            return 0;
        }
        // A new template starts at each change of role. A role that appears in two separate runs
        // therefore gets two templates, and Create finds the first.
        if (role != m_CurRole) {
            auto tpl = std::make_unique<CRoleSprite>();
            tpl->m_RoleName = role;
            m_Templates.push_back(std::move(tpl));
            m_CurRole = role;
        }
        m_Templates.back()->m_Records.push_back(std::move(rec));
    }
    for (auto& tpl : m_Templates) {
        if (tpl->m_Records.empty()) {
            Clear();
            return 0;
        }
        // Records are split into parts and overlays by the last letter of the part field.
        for (auto& rec : tpl->m_Records)
            AddToPartList(IsOverlayName(rec->part) ? tpl->m_Overlays : tpl->m_Parts, rec.get());
    }
    // Makes one header slot per template, at the same index, for ReadPli to fill.
    for (size_t i = 0; i < m_Templates.size(); ++i) m_Headers.push_back(std::make_shared<PliHeader>());
    return 1;
}

int CRoleSprMng::FillFromTemplate(CRoleSprite* spr, const CRoleSprite& tpl) const {
    CopyParts(tpl.m_Parts, &spr->m_Parts, &spr->m_Records);
    CopyParts(tpl.m_Overlays, &spr->m_Overlays, &spr->m_Records);
    // Part names come from the parts only, so m_PartNames[i] matches m_Parts[i].
    for (const auto& p : spr->m_Parts) spr->m_PartNames.push_back(ToPartName(p->m_Name));
    spr->m_PartsBuilt = 1;
    return 1;
}

int CRoleSprMng::ReadPli(CRoleSprite* spr, int32_t templateIndex) {
    std::shared_ptr<PliHeader>& slot = m_Headers[static_cast<size_t>(templateIndex)];
    // A slot already filled for this role name is shared, and no file is read.
    if (slot && slot->IsFilledFor(spr->m_RoleName)) {
        if (!spr->SelectMainPart(PliFieldText(slot->mainPart, sizeof slot->mainPart))) return 0;
        // Copies names up to the shorter of the two lists.
        for (size_t i = 0; i < slot->partNames.size() && i < spr->m_PartNames.size(); ++i)
            spr->m_PartNames[i] = slot->partNames[i];
        spr->m_pHeader = slot;
        return 1;
    }
    // Example: role "HERO" gives <program dir>Slr\HERO\HERO_001.PLI.
    const std::string path = std::string(GetProgramDirectory()) + "Slr\\" + spr->m_RoleName + "\\" + spr->m_RoleName +
                             "_001.PLI";
    auto h = std::make_shared<PliHeader>();
    // The number of parts is passed to the reader along with the role name.
    if (!ReadPliFile(path.c_str(), spr->m_RoleName, static_cast<int32_t>(spr->m_Parts.size()), h.get())) return 0;
    // The header names the main part. If this sprite has no part of that name, the sprite is
    // refused.
    if (!spr->SelectMainPart(PliFieldText(h->mainPart, sizeof h->mainPart))) {
        plat::DebugPrintf("PLI: %s: no part named \"%s\"\n", path.c_str(),
                          PliFieldText(h->mainPart, sizeof h->mainPart).c_str());
        return 0;
    }
    for (size_t i = 0; i < h->partNames.size(); ++i) spr->m_PartNames[i] = h->partNames[i];
    // A header with no role name takes the sprite's, cut to one byte less than the field.
    if (h->roleName[0] == 0) {
        const std::string& r = spr->m_RoleName;
        std::memcpy(h->roleName, r.data(), std::min(r.size(), sizeof h->roleName - 1));
    }
    // The header is cached in the slot only after every step has succeeded.
    slot = h;
    spr->m_pHeader = h;
    return 1;
}

int CRoleSprMng::Equip(CRoleSprite* spr, const char* variants) const {
    // Each part takes four characters: a three-character code, then one character that is skipped.
    // For example, "001*002*000" gives parts 0, 1 and 2 the codes "001", "002" and "000".
    const size_t len = std::strlen(variants);
    for (size_t i = 0; i < spr->m_Parts.size(); ++i) {
        CRolePart* part = spr->m_Parts[i].get();
        // Characters 4i .. 4i + 2; a list too short for every part is
        // refused rather than read past its end.
        if (4 * i + 3 > len) {
            plat::DebugPrintf("Role sprite %s: variant list \"%s\" too short for %zu parts\n", spr->m_RoleName.c_str(),
                              variants, spr->m_Parts.size());
            return 0;
        }
        const std::string v(variants + 4 * i, 3);
        CRolePart* twin = spr->TwinOf(part);
        // "000" hides the part and points it at its first record without binding it.
        if (v == "000") {
            part->m_CurVariant = part->m_Variants.empty() ? -1 : 0;
            part->m_pCurVariant = part->m_Variants.empty() ? nullptr : part->m_Variants[0];
            part->m_Shown = 0;
            part->m_Equipped = false;
            // The twin goes with its hidden part: it only overlays that
            // part, as showing and hiding a part always take both.
            if (twin) {
                twin->m_CurVariant = twin->m_Variants.empty() ? -1 : 0;
                twin->m_pCurVariant = twin->m_Variants.empty() ? nullptr : twin->m_Variants[0];
                twin->m_Shown = 0;
            }
            continue;
        }
        // The first failure returns 0, and the parts equipped before it stay equipped.
        if (!part->SelectVariant(v.c_str())) {
            plat::DebugPrintf("Role sprite %s: part %s has no variant %s\n", spr->m_RoleName.c_str(),
                              part->m_Name.c_str(), v.c_str());
            return 0;
        }
        // A twin that lacks the variant falls back to its first record.
        if (twin && !twin->SelectVariant(v.c_str())) twin->SelectRecord(0);
    }
    return 1;
}

CRoleSprite* CRoleSprMng::Create(const char* roleName, const char* partNo, const char* variants) {
    (void)partNo;
    if (!roleName || !*roleName) return nullptr;
    int32_t index = -1;
    // Role names are compared without case, and the first matching template is used.
    for (size_t i = 0; i < m_Templates.size(); ++i)
        if (plat::EqualsNoCase(m_Templates[i]->m_RoleName, roleName)) {
            index = static_cast<int32_t>(i);
            break;
        }
    if (index < 0) return nullptr;
    auto spr = std::make_unique<CRoleSprite>();
    // Keeps the caller's spelling, which ReadPli puts into the PLI path.
    spr->m_RoleName = roleName;
    FillFromTemplate(spr.get(), *m_Templates[static_cast<size_t>(index)]);
    // Without variants the sprite gets no header or main part, so DrawRoleSprite refuses it until
    // they are set.
    if (!variants || !*variants) return spr.release();
    // On failure the unique_ptr frees the sprite and null is returned.
    if (!ReadPli(spr.get(), index) || !Equip(spr.get(), variants)) return nullptr;
    return spr.release();
}

// ---- helpers ----

void RoleColorEffectMode(int32_t kind, int32_t* mode, int32_t* table) {
    static const int32_t kTables[11] = {0, 36, 37, 35, 38, 33, 34, -1, 32, 8, 19};
    *mode = kDrawCopy;
    *table = -1;
    // Kinds 1 to 10 take their table from kTables[kind]; kind 7 uses alpha mode, kind 9 blend
    // mode, and the rest table mode. Any other kind except 31 keeps copy mode with table -1.
    if (kind >= 1 && kind <= 10) {
        *mode = kind == 7 ? kDrawAlpha : kind == 9 ? kDrawBlend : kDrawTable;
        *table = kTables[kind];
    } else if (kind == 31) {
        // Remainders 0 and 1 give table 34, remainder 2 gives table 38, and remainder 3 keeps copy
        // mode.
        const int r = plat::Rand() % 4;
        if (r < 2) {
            *mode = kDrawTable;
            *table = 34;
        } else if (r == 2) {
            *mode = kDrawTable;
            *table = 38;
        }
    }
}

std::string FormatRolePartNo(int32_t n) {
    if (n < 0) return "000";
    // At least three digits, zero-padded.
    char buf[16];
    // Example: 7 becomes "007", and 1234 keeps all four digits.
    std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(n));
    return buf;
}

std::string MakeRolePartImageName(const std::string& variant, int32_t partNo) {
    // Example: variant "002" with part number 5 gives "002_001_005".
    return variant + "_001_" + FormatRolePartNo(partNo);
}

// ---- entry points ----

int LoadSprRoleHeader(const char* path) { return g_RoleSprMng.LoadHeader(path); }

CRoleSprite* CreateRoleSprite(const char* roleName, const char* partNo, const char* variants) {
    return g_RoleSprMng.Create(roleName, partNo, variants);
}

void DestroyRoleSprite(CRoleSprite** sprite) {
    if (!sprite) return;
    // The destructor also clears g_lastDrawnSprite when it points at this sprite.
    delete *sprite;
    *sprite = nullptr;
}

CTrailAnim* GetRoleSpriteAnim(CRoleSprite* sprite) {
    return sprite && sprite->m_pMainPart ? &sprite->m_pMainPart->m_Anim : nullptr;
}

int SetRoleSpriteDrawMode(CRoleSprite* sprite, int32_t mode, int32_t table, int32_t force) {
    if (!sprite) return 0;
    for (auto& p : sprite->m_Parts) {
        // Unless forced, parts numbered 32 to 38 keep table mode with their own number, as
        // SetPartNo set them.
        if (!force && p->m_PartNo >= 32 && p->m_PartNo <= 38) {
            p->m_DrawMode = kDrawTable;
            p->m_Table = p->m_PartNo;
            continue;
        }
        p->m_DrawMode = mode;
        p->m_Table = table;
    }
    return 1;
}

int SetRoleSpriteOverlayDrawMode(CRoleSprite* sprite, int32_t mode, int32_t table) {
    if (!sprite) return 0;
    // Every overlay takes the mode and table, with no exception for part numbers.
    for (auto& p : sprite->m_Overlays) {
        p->m_DrawMode = mode;
        p->m_Table = table;
    }
    return 1;
}

int SetRoleSpriteColorEffect(CRoleSprite* sprite, int32_t kind, const char* partName) {
    if (!sprite) return 0;
    int32_t mode = 0, table = -1;
    RoleColorEffectMode(kind, &mode, &table);
    // A name sets only that part, or else the overlay of that name. With no name, all parts are
    // set but the overlays are not.
    if (partName && *partName) {
        CRolePart* p = sprite->FindPart(partName);
        if (!p) p = sprite->FindOverlay(partName);
        if (!p) return 0;
        p->m_DrawMode = mode;
        p->m_Table = table;
        return 1;
    }
    for (auto& p : sprite->m_Parts) {
        p->m_DrawMode = mode;
        p->m_Table = table;
    }
    return 1;
}

int DrawRoleSprite(CRoleSprite* sprite, CSurface* dst, int32_t x, int32_t y, const CGameRect* clip, int32_t mode) {
    (void)mode;
    // The mode is not used. A sprite must have both a main part and a PLI header.
    if (!sprite || !sprite->m_pMainPart || !sprite->m_pHeader) return 0;
    // The sprite that followed this one last time, on its way while this
    // one draws.
    for (int32_t i = 0; i < sprite->m_NextReadCount; ++i) __builtin_prefetch(sprite->m_NextReads[i]);
    // Binds the main part before its sequence and frame are read.
    sprite->m_pMainPart->EnsureBound();
    int32_t a = 0, f = 0;
    sprite->CurrentActionFrame(&a, &f);
    uint32_t length = 0;
    // The header gives the part order for this action and frame. A null order skips the prefetch
    // and draws nothing.
    const uint8_t* order = sprite->m_pHeader->FindOrder(a, f, &length);
    if (order) PrefetchParts(sprite, order, length, a, f);
    // No colour table is rebuilt while the parts draw.
    const fast::StableTablesScope stableTables;
    return DrawParts(sprite, dst, x, y, clip, a, f, order, length);
}

int DrawRoleSpriteOverlays(CRoleSprite* sprite, CSurface* dst, int32_t x, int32_t y, const CGameRect* clip,
                           int32_t mode) {
    (void)mode;
    if (!sprite || !sprite->m_pMainPart) return 0;
    int32_t a = 0, f = 0;
    sprite->CurrentActionFrame(&a, &f);
    int drawn = 0;
    // Overlays draw in list order, not the header's, each at frame index f and with no held lock.
    for (auto& p : sprite->m_Overlays)
        if (p->Draw(dst, x, y, clip, a, f, false) > 0) ++drawn;
    return drawn;
}

int PreloadRoleSpriteFrames(CRoleSprite* sprite, int32_t first, int32_t count) {
    if (!sprite || !sprite->m_pMainPart) return 0;
    // A count of -1 covers every sequence of the main part from `first`. For example, first 2 and
    // count 3 cover sequences 2 to 4.
    const int32_t last = count == -1 ? sprite->m_pMainPart->m_Anim.m_SeqCount : first + count;
    for (auto* list : {&sprite->m_Parts, &sprite->m_Overlays})
        for (auto& p : *list) {
            if (!p->m_Shown) continue;
            for (int32_t s = std::max(first, 0); s < last; ++s) {
                const CAnimPlayer* pl = p->m_Anim.Player(s);
                if (!pl || !pl->m_pFrames) continue;
                // Requests every frame's picture ahead of drawing; the results are not kept.
                for (int32_t i = 0; i < pl->m_FrameCount; ++i) pl->m_pFrames[i].GetImage();
            }
        }
    return 1;
}

int GetRoleSpriteRect(CRoleSprite* sprite, const CGamePoint& pos, CGameRect* out, const char* partName) {
    if (!sprite || !sprite->m_pMainPart || !out) return 0;
    int32_t a = 0, f = 0;
    sprite->CurrentActionFrame(&a, &f);
    CGameRect acc{};
    // A name measures that part, or else that overlay. With no name, all parts are measured and
    // the overlays are not.
    if (partName && *partName) {
        CRolePart* p = sprite->FindPart(partName);
        if (!p) p = sprite->FindOverlay(partName);
        // An unknown name, or a part with no frame, returns 0 and leaves out untouched.
        if (!p || !PartRect(p, pos, a, f, p == sprite->m_pMainPart, &acc)) return 0;
    } else {
        for (auto& p : sprite->m_Parts) PartRect(p.get(), pos, a, f, p.get() == sprite->m_pMainPart, &acc);
    }
    *out = acc;
    return acc.width > 0 && acc.height > 0;
}

int GetRoleSpriteBounds(CRoleSprite* sprite, const CGamePoint& pos, CGameRect* out) {
    if (!sprite || !sprite->m_pMainPart || !out) return 0;
    int32_t a = 0, f = 0;
    sprite->CurrentActionFrame(&a, &f);
    CGameRect acc{};
    // Only overlays are measured, each at frame index f rather than its current frame.
    for (auto& p : sprite->m_Overlays) PartRect(p.get(), pos, a, f, false, &acc);
    *out = acc;
    return acc.width > 0 && acc.height > 0;
}

int GetRoleSpriteFullRect(CRoleSprite* sprite, const CGamePoint& pos, CGameRect* out) {
    if (!sprite || !sprite->m_pMainPart || !out) return 0;
    CGameRect overlays{}, parts{};
    // The return values are ignored; AddRect skips rectangles with no size.
    GetRoleSpriteBounds(sprite, pos, &overlays);
    GetRoleSpriteRect(sprite, pos, &parts, nullptr);
    CGameRect acc{};
    AddRect(&acc, overlays);
    AddRect(&acc, parts);
    *out = acc;
    return acc.width > 0 && acc.height > 0;
}

std::string GetRolePartFileName(const CRoleSprite* sprite, bool longForm) {
    std::string out;
    if (!sprite) return out;
    for (const auto& p : sprite->m_Parts) {
        // Entries are joined with '*'. For example, the long form gives "HEAD_002_001_005".
        if (!out.empty()) out += '*';
        if (longForm) out += p->m_Name + "_";
        // An unequipped part, or one with no current record, is written as "000".
        const std::string variant = p->m_Equipped && p->m_pCurVariant ? p->m_pCurVariant->variant : "000";
        out += MakeRolePartImageName(variant, p->m_PartNo);
    }
    return out;
}

std::string GetRoleSpritePartName(const CRoleSprite* sprite, int32_t index) {
    if (!sprite || index < 0 || static_cast<size_t>(index) >= sprite->m_PartNames.size()) return {};
    const PliPartName& n = sprite->m_PartNames[static_cast<size_t>(index)];
    return PliFieldText(n.data(), n.size());
}

std::string GetRoleSpriteName(const CRoleSprite* sprite) { return sprite ? sprite->m_RoleName : std::string(); }

std::string GetRolePartDefaultNo(const CRoleSprite* sprite) {
    (void)sprite;
    return kDefaultNo;
}

int IsRoleSpritePartShown(const CRoleSprite* sprite, const char* partName) {
    if (!sprite) return 0;
    // A null name finds neither a part nor an overlay, so 0 is returned.
    const CRolePart* p = sprite->FindPart(partName);
    if (!p) p = sprite->FindOverlay(partName);
    return p && p->m_Shown ? 1 : 0;
}

int ShowRoleSpritePart(CRoleSprite* sprite, const char* partName, int32_t shown) {
    if (!sprite) return 0;
    CRolePart* p = sprite->FindPart(partName);
    if (!p) {
        // A lone overlay name changes only that overlay; a part's twin follows the part below.
        CRolePart* o = sprite->FindOverlay(partName);
        if (!o) return 0;
        o->m_Shown = shown ? 1 : 0;
        return 1;
    }
    p->m_Shown = shown ? 1 : 0;
    if (CRolePart* twin = sprite->TwinOf(p)) twin->m_Shown = p->m_Shown;
    return 1;
}

int IsRoleSpritePartShownAt(const CRoleSprite* sprite, int32_t index) {
    const CRolePart* p = sprite ? sprite->PartAt(index) : nullptr;
    return p && p->m_Shown ? 1 : 0;
}

int ShowRoleSpritePartAt(CRoleSprite* sprite, int32_t index, int32_t shown) {
    CRolePart* p = sprite ? sprite->PartAt(index) : nullptr;
    if (!p) return 0;
    p->m_Shown = shown ? 1 : 0;
    if (CRolePart* twin = sprite->TwinOf(p)) twin->m_Shown = p->m_Shown;
    return 1;
}

int ShowAllRoleSpriteParts(CRoleSprite* sprite, int32_t shown) {
    if (!sprite) return 0;
    for (auto* list : {&sprite->m_Parts, &sprite->m_Overlays})
        for (auto& p : *list) p->m_Shown = shown ? 1 : 0;
    return 1;
}

CTrailAnim* GetRoleSpritePartAnim(CRoleSprite* sprite, const char* partName) {
    if (!sprite) return nullptr;
    CRolePart* p = sprite->FindPart(partName);
    if (!p) p = sprite->FindOverlay(partName);
    return p ? &p->m_Anim : nullptr;
}

int32_t GetRoleSpritePartCount(const CRoleSprite* sprite) {
    return sprite ? static_cast<int32_t>(sprite->m_Parts.size()) : 0;
}

int SetRoleSpriteParts(CRoleSprite* sprite, const char* list) {
    if (!sprite || !list) return 0;
    int ok = 1;
    const std::string text = list;
    size_t start = 0;
    // Using <= means an item after the last '*' is still read. The loop ends once start passes the
    // end.
    while (start <= text.size()) {
        size_t end = text.find('*', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        // Items take the form part_variant, with an optional _001_number after it. For example,
        // "HEAD_002_001_005" gives part HEAD, variant 002 and number 5.
        if (item.empty()) continue;
        // part "_" variant ["_001_" number]
        const size_t u1 = item.find('_');
        const std::string partName = item.substr(0, u1);
        std::string variant;
        int32_t number = -1;
        bool hasNumber = false;
        if (u1 != std::string::npos) {
            const size_t u2 = item.find('_', u1 + 1);
            variant = item.substr(u1 + 1, u2 == std::string::npos ? std::string::npos : u2 - u1 - 1);
            if (u2 != std::string::npos) {
                const size_t u3 = item.find('_', u2 + 1);
                if (u3 != std::string::npos) {
                    // The number is read from the text after the third '_', with atoi.
                    number = std::atoi(item.c_str() + u3 + 1);
                    hasNumber = true;
                }
            }
        }
        CRolePart* p = sprite->FindPart(partName.c_str());
        // A name that is not a part may still be an overlay, which is then handled alone.
        CRolePart* twin = p ? sprite->TwinOf(p) : sprite->FindOverlay(partName.c_str());
        if (!p && !twin) {
            ok = 0;
            continue;
        }
        // A variant without a '_' is empty, which hides the part. A failed part skips both its
        // twin and its number.
        if (p && !p->SelectVariant(variant.c_str())) {
            ok = 0;
            continue;
        }
        // A twin falls back to its first record. Failure counts against the result only for a lone
        // overlay.
        if (twin && !twin->SelectVariant(variant.c_str()) && !twin->SelectRecord(0) && !p) ok = 0;
        if (hasNumber) {
            // The number goes through SetPartNo, so 32 to 38 also switch the part to table mode.
            if (p) p->SetPartNo(number);
            if (twin) twin->SetPartNo(number);
        }
    }
    return ok;
}

bool HasRoleSpriteTrail(const CRoleSprite* sprite) {
    return sprite && sprite->m_pMainPart && sprite->m_pMainPart->m_Anim.m_pTrail != nullptr;
}

int EnableRoleSpriteTrail(CRoleSprite* sprite, int32_t startLevel, int32_t endLevel, int32_t levelStep,
                          int32_t continuous) {
    if (!sprite || !sprite->m_pMainPart) return 0;
    // Only shown parts with sequences get a trail; overlays are left untouched.
    for (auto& p : sprite->m_Parts)
        if (p->m_Shown && p->m_Anim.m_SeqCount > 0) p->m_Anim.EnableTrail(startLevel, endLevel, levelStep, continuous);
    return 1;
}

int DisableRoleSpriteTrail(CRoleSprite* sprite) {
    if (!sprite || !sprite->m_pMainPart) return 0;
    for (auto& p : sprite->m_Parts)
        if (p->m_Shown && p->m_Anim.m_SeqCount > 0) p->m_Anim.DisableTrail();
    return 1;
}

int DrawRoleSpriteTrail(CRoleSprite* sprite, CSurface* dst, int32_t x, int32_t y, const CGameRect* clip) {
    (void)x, (void)y;
    if (!sprite) return 0;
    int drawn = 0;
    for (auto& p : sprite->m_Parts) {
        // x and y are not used. Hidden parts, parts with no trail, and parts named JQ in any case
        // are skipped.
        if (!p->m_Shown || !p->m_Anim.m_pTrail || plat::EqualsNoCase(p->m_Name, "JQ")) continue;
        p->m_Anim.m_pTrail->Draw(dst, clip);
        ++drawn;
    }
    return drawn;
}
