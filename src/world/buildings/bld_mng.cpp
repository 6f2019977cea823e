// The object manager's building pieces: the factory, the init file and the
// go-target search.
#include <cstring>
#include <vector>

#include "core/pack_file.h"
#include "core/log.h"
#include "platform/debug.h"
#include "platform/text.h"
#include "world/buildings/bld.h"
#include "world/buildings/bld_init.h"
#include "world/buildings/bld_mdl.h"
#include "world/objects/obj_desc.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

// The model and cell check and the handle refusal both delete desc here before returning null. On
// success the building is filed with the manager under the handle from its own Register.
CGameObj* CObjMng::CreateBld(CObjDesc* desc) {
    // An unknown model id, or no model at all, makes no building; nor does
    // a cell so far out that its centre pixel would not fit an i32 (maps
    // are at most 65535 cells wide).
    const CBldPart* part = desc && m_pBldMdl ? m_pBldMdl->GetPart(desc->m_ModelId) : nullptr;
    // The bound is inclusive: a cell at exactly 16777216 on either axis is still accepted, and one
    // past it is refused.
    constexpr int32_t kFarCell = 1 << 24;
    if (!part || desc->m_X < -kFarCell || desc->m_X > kFarCell || desc->m_Y < -kFarCell || desc->m_Y > kFarCell) {
        plat::OutputDebugString("CObjMng::AddObj Error");
        delete desc;
        return nullptr;
    }
    CBld* b = nullptr;
    // Part kinds 128 to 256 inclusive make a mechanism, and among those model id 0 makes a portal.
    // Kind 200 with model 5 gives CMechBld, kind 200 with model 0 gives CPortalBld, and kind 12
    // gives CPlainBld.
    if (part->m_PartKind >= 128 && part->m_PartKind <= 256)
        b = desc->m_ModelId != 0 ? static_cast<CBld*>(new CMechBld) : new CPortalBld;
    else
        b = new CPlainBld;
    if (!b->Register(0)) {
        // The upper range is full: refused, not left unfiled.
        plat::OutputDebugString("CObjMng::AddObj Error: no free handle");
        delete b;
        delete desc;
        return nullptr;
    }
    if (!b->Init(desc)) {
        plat::OutputDebugString("CObjMng::AddObj Error");
        delete b;
        return nullptr;
    }
    // InitModel's result is not checked: the building is filed with the manager whatever it
    // returns.
    b->InitModel(part);
    Register(b->m_Handle);
    return b;
}

CGameObj* CObjMng::AddBld(int x, int y, uint16_t modelId, const char* text) {
    CBldRec* rec = nullptr;
    if (text) {
        auto* t = new CBldTextRec;
        t->SetText(text);
        rec = t;
    } else {
        rec = new CBldRec;
    }
    rec->m_ModelId = modelId;
    rec->m_X = x;
    rec->m_Y = y;
    return CreateBld(rec);
}

// Model id 0 and no text, so when model 0's part kind lies in 128 to 256 the result is a portal.
CGameObj* CObjMng::AddBldAt(int x, int y) { return AddBld(x, y, 0, nullptr); }

CGameObj* CObjMng::FindBldAt(int x, int y, uint16_t modelId, const char* text) {
    // Only the mechanism pool is searched, and removed buildings are passed over.
    for (int i = m_MechPool.First(); i != -1; i = m_MechPool.Next(i)) {
        const auto* b = dynamic_cast<const CBld*>(m_MechPool.GetAt(i));
        const CObjDesc* d = b && !b->m_Removed ? b->GetDesc() : nullptr;
        if (!d || d->m_ModelId != modelId) continue;
        // A portal moves off an occupied cell: the cell it was asked for counts.
        const auto* portal = dynamic_cast<const CPortalBld*>(b);
        const CGamePoint at = portal && portal->m_AskedCell.x >= 0 ? portal->m_AskedCell : CGamePoint{d->m_X, d->m_Y};
        if (at.x != x || at.y != y) continue;
        // A null script text and a null search text both count as empty, so a building with no
        // script matches a null or empty text.
        const char* own = b->GetScriptText();
        // Compared as far as a building record keeps its text.
        if (std::strncmp(own ? own : "", text ? text : "", CBldTextRec::kTextSize - 1) == 0) return m_MechPool.GetAt(i);
    }
    return nullptr;
}

CGameObj* CObjMng::FindFirstByGoTarget(const char* text) {
    // The text and the cursor live in the manager, so only one go-target walk runs at a time, and
    // a new First restarts it.
    m_GoTargetText = text ? text : "";
    m_GoTargetCursor = m_MechPool.First();
    return FindNextByGoTarget();
}

CGameObj* CObjMng::FindNextByGoTarget() {
    while (m_GoTargetCursor != -1) {
        CGameObj* obj = m_MechPool.GetAt(m_GoTargetCursor);
        // The cursor moves past the object before the test, so the next call resumes after a
        // match.
        m_GoTargetCursor = m_MechPool.Next(m_GoTargetCursor);
        const auto* b = dynamic_cast<const CBld*>(obj);
        const char* target = b ? b->GetGoTarget() : nullptr;
        if (target && plat::EqualsNoCase(target, m_GoTargetText)) return obj;
    }
    return nullptr;
}

CBldRec* MakeBldRec(uint16_t modelId, int type, int32_t x, int32_t y) {
    CBldRec* rec = nullptr;
    // Type 3 makes a plain record and type 4 a text record. Any other type gives null, which
    // LoadInt skips.
    if (type == 3)
        rec = new CBldRec;
    else if (type == 4)
        rec = new CBldTextRec;
    else
        return nullptr;
    rec->m_ModelId = modelId;
    rec->m_X = x;
    rec->m_Y = y;
    return rec;
}

int LoadInt(const char* name) {
    if (g_SharedFile.Open(name, "rb") == -2) {
        ErrorBox(nullptr, 1, "LoadInt\xce\xc4\xbc\xfe:", name);  // "LoadInt文件:"
        return 0;
    }
    std::vector<uint8_t> bytes;
    const int len = g_SharedFile.GetLength();
    // A negative length counts as a failed read, and a zero length parses an empty buffer.
    bool read = len >= 0;
    if (read && len > 0) {
        bytes.resize(static_cast<size_t>(len));
        read = g_SharedFile.Read(bytes.data(), len, 1) == 1;
    }
    g_SharedFile.Close();
    BldInitFile file;
    if (!read || !ParseBldInit(bytes.data(), bytes.size(), &file)) return 0;
    CObjMng* mng = g_CurObjMng;
    if (!mng) return 0;
    if (g_WorldHooks.logLoading) g_WorldHooks.logLoading(10, "BldMdl", "Begin");
    mng->m_pBldMdl = g_MdlCache.Get(file.modelFile.c_str());
    if (g_WorldHooks.logLoading) g_WorldHooks.logLoading(10, "BldMdl", "End");
    for (const BldInitEntry& e : file.entries) {
        CBldRec* rec = MakeBldRec(e.modelId, e.type, e.x, e.y);
        if (!rec) continue;
        // Only a positive length copies data. A zero or negative length is stored as it is, with
        // no data.
        if (e.dataLength > 0)
            rec->SetData(reinterpret_cast<const uint8_t*>(e.data.data()), e.dataLength);
        else
            rec->m_DataLen = e.dataLength;
        if (e.type == 4) static_cast<CBldTextRec*>(rec)->SetText(e.text);
        mng->CreateBld(rec);
    }
    // Entries are created even from an incomplete file; only the return value reports it.
    return file.complete ? 1 : 0;
}
