/*
 * Saves and loads the player's game as one summary file plus four rotating slot files. Save
 * serialises the role record and the HUD block into a memory stream, seals it with a savefmt
 * trailer, and writes the slot file before the summary. Load runs ReadGame on a temporary manager.
 * ReadGame parses the summary, then ReadSlot checks the slot's bytes with savefmt before
 * g_SaveRecordOps builds a record from them, falling back to older slots when needed. Only after
 * all of that succeeds are the summary values copied over and the host restarted. Every refusal
 * goes through Refuse, which stores the log reason and the player's text.
 */
#include "roles/save/save_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/directories.h"
#include "gfx/anim.h"
#include "gfx/role_sprite.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "roles/actor/actor.h"
#include "roles/role_hooks.h"
#include "roles/save/save_record_ops.h"
#include "roles/save/save_format.h"
#include "world/objects/game_obj.h"
#include "world/scene/scene_hooks.h"

CSaveMgr g_SaveMgr;
std::string g_CompletedSaveName;

namespace {

// The only summary version ParseSummary accepts, compared without regard to case. m_Version starts
// with the same text.
constexpr const char* kVersion = "1.5";

// What a reason calls a file: the game's own form, inside the save folder.
std::string Shown(const std::string& name, const char* ext) { return "Save\\" + name + ext; }

// What the player reads of a refusal (GBK); the reasons stay for the log.
constexpr const char* kShownUnreadable = "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1";  // 无法读取
constexpr const char* kShownDamaged = "\xD2\xD1\xCB\xF0\xBB\xB5";  // 已损坏
constexpr const char* kShownUnwritable = "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB";  // 无法写入
constexpr const char* kShownNoRecord = "\xC3\xBB\xD3\xD0\xBD\xC7\xC9\xAB\xCA\xFD\xBE\xDD";  // 没有角色数据
constexpr const char* kShownBadName = "\xB4\xE6\xB5\xB5\xC3\xFB\xCE\xDE\xD0\xA7";  // 存档名无效
constexpr const char* kShownNoMemory = "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3";  // 内存不足

// "<path>：<what>", the path as this machine spells it.
std::string ShownFile(const std::string& winPath, const char* what) {
    return plat::ResolvePath(winPath) + "\xA3\xBA" + what;
}

std::string SlotExt(int32_t slot) {
    char ext[8];
    // Slots 0..3 give ".000" to ".003"; ParseSummary keeps summary slots in that range.
    std::snprintf(ext, sizeof(ext), ".00%d", static_cast<int>(slot));
    return ext;
}

// The whole file, or false when it does not open or read.
bool ReadWhole(const std::string& path, std::string* out) {
    // The output is cleared only once the file opens. ferror tells a read error apart from the end
    // of the file once fread returns 0.
    FILE* f = plat::OpenFile(path, "rb");
    if (!f) return false;
    out->clear();
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out->append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Every folder level of a Windows-form folder path ending in '\'.
void MakeFolders(const std::string& dir) {
    // Creates each prefix that ends before a separator: "C:\g\Save\" tries "C:", "C:\g" and
    // "C:\g\Save". The i > 0 test skips a leading separator.
    for (size_t i = 0; i < dir.size(); ++i) {
        if ((dir[i] == '\\' || dir[i] == '/') && i > 0) {
            const std::string level = dir.substr(0, i);
            if (!plat::IsDirectory(level)) plat::CreateDirectory(level);
        }
    }
}

// A stream into memory; the bytes are taken when it is closed.
class MemWriter {
public:
    // open_memstream updates buf_ and size_ only on a flush or close, which is why Take closes the
    // stream before copying the bytes.
    MemWriter() : f_(open_memstream(&buf_, &size_)) {}
    ~MemWriter() {
        if (f_) std::fclose(f_);
        std::free(buf_);
    }
    MemWriter(const MemWriter&) = delete;
    MemWriter& operator=(const MemWriter&) = delete;
    FILE* file() const { return f_; }
    // False when any write failed.
    bool Take(std::string* out) {
        if (!f_) return false;
        // Errors from earlier writes and from the final flush both count. After this the
        // destructor only frees the buffer.
        const bool ok = !std::ferror(f_) && std::fclose(f_) == 0;
        f_ = nullptr;
        if (ok) out->assign(buf_ ? buf_ : "", size_);
        return ok;
    }

private:
    char* buf_ = nullptr;
    size_t size_ = 0;
    FILE* f_ = nullptr;
};

// A read-only stream over bytes that outlive it.
struct MemReader {
    // An empty span opens no stream (f is null), and callers test f before use. The const_cast
    // only fits fmemopen's signature, since the mode is read-only.
    explicit MemReader(std::string_view bytes)
        : f(bytes.empty() ? nullptr : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb")) {}
    ~MemReader() {
        if (f) std::fclose(f);
    }
    MemReader(const MemReader&) = delete;
    MemReader& operator=(const MemReader&) = delete;
    FILE* f;
};

struct RecordDeleter {
    // A record is freed only through g_SaveRecordOps.destroy; without that operation, nothing is
    // freed.
    void operator()(CRoleData* r) const {
        if (r && g_SaveRecordOps.destroy) g_SaveRecordOps.destroy(r);
    }
};
using RecordPtr = std::unique_ptr<CRoleData, RecordDeleter>;

// Days from 1970-01-01 of a civil date, for the summary's save-time stamp.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counts years from March so that leap days fall at a year's end. For 1970-01-01, y=1969,
    // era=4, yoe=369, doy=306, doe=135080, and 584388+135080-719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The limit is one past the month's last day, and February allows 29 in every year: (2,29) passes,
// while (2,30) and (4,31) fail.
bool ValidMonthDay(int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    int limit = 32;
    if (month == 2) limit = 30;
    else if (month == 4 || month == 6 || month == 9 || month == 11) limit = 31;
    return day < limit;
}

} // namespace

// A GBK lead byte 0x81..0xFE followed by a trail byte 0x40..0xFE (but not 0x7F) is taken as one
// character, so a trail byte of 0x5C is not a separator. A lone lead byte at the end goes through
// the single-byte checks, and one '.' is allowed.
bool IsValidSaveName(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b >= 0x81 && b <= 0xFE && i + 1 < name.size()) {
            const auto t = static_cast<unsigned char>(name[i + 1]);
            if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
                ++i;  // a whole double-byte character, 0x5C trail byte included
                continue;
            }
        }
        if (b < 0x20 || b == 0x7F || b == '\\' || b == '/' || b == ':' || b == '*' || b == '?') return false;
        if (b == '.' && i + 1 < name.size() && name[i + 1] == '.') return false;
    }
    return true;
}

// Starts the play-time clock that BuildSummary adds from.
CSaveMgr::CSaveMgr() { m_PlayStamp = plat::GetWallTime().seconds; }

CSaveMgr::~CSaveMgr() { DestroyRoleSprite(&m_pPreview); }

// Built on first use. Load and ImportCharacter hand it to their temporary manager so that it reads
// from the same folder.
const std::string& CSaveMgr::GetSaveDir() {
    if (m_SaveDir.empty()) m_SaveDir = std::string(GetProgramDirectory()) + "Save\\";
    return m_SaveDir;
}

int CSaveMgr::SetMonthDay(int month, int day) {
    if (!ValidMonthDay(month, day)) return 0;
    m_BirthMonth = month;
    m_BirthDay = day;
    return 1;
}

void CSaveMgr::ResetPlayTime() {
    m_PlaySeconds = 0;
    m_PlayStamp = plat::GetWallTime().seconds;
}

// Steps 0→1→2→3→0; any value outside 0..3 restarts at 0.
void CSaveMgr::AdvanceSlot() { m_Slot = (m_Slot >= 0 && m_Slot < 3) ? m_Slot + 1 : 0; }

// The name is checked before any path is built, so the lookup stays inside the save folder.
int CSaveMgr::SaveExists(const char* name) {
    if (!name || !IsValidSaveName(name)) return 0;
    const std::string path = GetSaveDir() + name + ".sav";
    return plat::PathExists(path) && !plat::IsDirectory(path) ? 1 : 0;
}

// Always returns 0, so callers can return its result as their own failure.
int CSaveMgr::Refuse(const std::string& reason, const std::string& shown) {
    m_LastError = reason;
    m_LastErrorShown = shown;
    plat::DebugPrintf("save: %s\n", reason.c_str());
    return 0;
}

// Fields go out in the exact order in which ParseSummary reads them back.
std::string CSaveMgr::BuildSummary(int32_t level, const std::string& sprite, const std::string& partNo,
                                   const std::string& partFile) {
    const plat::WallTime now = plat::GetWallTime();
    savefmt::Writer w;
    w.I32(m_Slot).StrNonEmpty(m_Version);
    w.I32(now.year).I32(now.month).I32(now.day).I32(now.hour).I32(now.minute).I32(now.second);
    // The wall seconds since the stamp are added in unsigned arithmetic, so an overflow wraps.
    // Moving the stamp to now stops the same time from being counted twice.
    m_PlaySeconds = static_cast<int32_t>(static_cast<uint32_t>(m_PlaySeconds) + (now.seconds - m_PlayStamp));
    m_PlayStamp = now.seconds;
    const int32_t s = m_PlaySeconds;
    const int32_t days = s / 86400;
    // Splits the total play time: s=90061 gives 1 day, 25-24=1 hour, 1501-1500=1 minute and
    // 90061-90060=1 second.
    w.I32(days).I32(s / 3600 - days * 24).I32(s / 60 - (s / 3600) * 60).I32(s - (s / 60) * 60);
    w.I32(m_Difficulty).I32(level);
    // An empty sprite string goes out as length 1, since the reader refuses 0.
    w.StrNonEmpty(sprite).StrNonEmpty(partNo).StrNonEmpty(partFile);
    w.I32(m_DeathCount).I32(m_BirthMonth).I32(m_BirthDay);
    // These four values, with the death count and the birthday, are the seven tail values that
    // ParseSummary reads.
    for (int32_t r : m_Reserved) w.I32(r);
    return std::move(w.bytes());
}

// The record is needed only for its level. The sprite fields stay empty unless the role is a
// CActor with a sprite.
int CSaveMgr::WriteSummary(const std::string& path, CGameObj* role) {
    CRoleData* record = role && g_SceneHooks.getRecord ? g_SceneHooks.getRecord(role->m_DataId) : nullptr;
    if (!record) return Refuse("no role data record for the summary", kShownNoRecord);
    const int32_t level = g_SaveRecordOps.level ? g_SaveRecordOps.level(record) : 0;
    std::string sprite, partNo, partFile;
    if (auto* actor = dynamic_cast<CActor*>(role); actor && actor->m_pSprite) {
        sprite = GetRoleSpriteName(actor->m_pSprite);
        partNo = GetRolePartDefaultNo(actor->m_pSprite);
        // atoi yields 0 for a part number that is not numeric.
        partFile = MakeRolePartImageName(sprite, std::atoi(partNo.c_str()));
    }
    std::string bytes = BuildSummary(level, sprite, partNo, partFile);
    savefmt::AppendTrailer(&bytes);
    if (!plat::WriteFileAtomic(path, bytes.data(), bytes.size()))
        return Refuse("cannot write " + path, ShownFile(path, kShownUnwritable));
    return 1;
}

// Mid-layout reads go unchecked because the reader freezes at its first failure; r.ok() after the
// tail catches any of them. Nothing is stored until every check passes, so a refused summary
// leaves this manager as it was.
bool CSaveMgr::ParseSummary(std::string_view layout, std::string* reason) {
    savefmt::Reader r(layout);
    r.Place("the slot");
    int32_t slot = 0;
    if (!r.I32(&slot)) return *reason = r.error(), false;
    if (slot < 0 || slot > 3) return *reason = "slot " + std::to_string(slot) + " out of range", false;
    r.Place("the version");
    std::string version;
    if (!r.Str(&version, true)) return *reason = r.error(), false;
    if (!plat::EqualsNoCase(version, kVersion)) return *reason = "version \"" + version + "\" is not 1.5", false;
    int32_t t[6] = {}, p[4] = {};
    r.Place("the save time");
    for (int32_t& v : t) r.I32(&v);
    r.Place("the play time");
    for (int32_t& v : p) r.I32(&v);
    int32_t difficulty = 0, level = 0;
    r.Place("the difficulty");
    r.I32(&difficulty);
    r.Place("the level");
    r.I32(&level);
    std::string strings[3];
    static const char* const kStrings[] = {"the sprite name", "the part number", "the part file name"};
    for (int i = 0; i < 3; ++i) {
        r.Place(kStrings[i]);
        r.Str(&strings[i], true);
    }
    int32_t tail[7] = {};
    r.Place("the birthday and reserved values");
    for (int32_t& v : tail) r.I32(&v);
    if (!r.ok()) return *reason = r.error(), false;
    // Any bytes left after the tail refuse the summary, since the layout must end exactly there.
    if (r.left() != 0) return *reason = std::to_string(r.left()) + " bytes after the summary", false;
    // Difficulty scales the game's numbers; a value off 0-3 is a damaged file.
    if (difficulty < 0 || difficulty > 3) return *reason = "difficulty " + std::to_string(difficulty) + " out of range", false;

    m_Slot = slot;
    m_Version = version;
    const int64_t days = DaysFromCivil(t[0], t[1], t[2]);
    // Seconds since 1970 rebuilt from the stored date and time, kept to 32 bits.
    m_SaveTime = static_cast<uint32_t>(((days * 24 + t[3]) * 60 + t[4]) * 60 + t[5]);
    m_PlaySeconds = static_cast<int32_t>(
        static_cast<uint32_t>(((static_cast<int64_t>(p[0]) * 24 + p[1]) * 60 + p[2]) * 60 + p[3]));
    m_Difficulty = difficulty;
    m_Level = level;
    m_SpriteName = strings[0];
    m_PartNo = strings[1];
    m_PartFile = strings[2];
    // Deaths count from the last load.
    m_DeathCount = 0;
    // A stored birthday that is not a valid date becomes 1 January instead of refusing the save.
    if (ValidMonthDay(tail[1], tail[2])) {
        m_BirthMonth = tail[1];
        m_BirthDay = tail[2];
    } else {
        m_BirthMonth = 1;
        m_BirthDay = 1;
    }
    for (int i = 0; i < 4; ++i) m_Reserved[i] = tail[3 + i];
    return true;
}

// Applies the same trailer and layout checks as a load, but stores the parsed summary directly in
// this manager.
int CSaveMgr::ReadSummary(const std::string& path) {
    std::string file;
    if (!ReadWhole(path, &file)) return Refuse(path + ": cannot be read", ShownFile(path, kShownUnreadable));
    std::string_view layout;
    std::string reason;
    if (!savefmt::SplitLayout(file, &layout, &reason) || !ParseSummary(layout, &reason))
        return Refuse(path + ": " + reason, ShownFile(path, kShownDamaged));
    return 1;
}

bool CSaveMgr::ReadGame(const std::string& name, CRoleData** record, std::string* hud, std::string* reason,
                        std::string* shown) {
    *record = nullptr;
    const std::string summary = GetSaveDir() + name + ".sav";
    std::string file;
    if (!ReadWhole(summary, &file))
        return *reason = Shown(name, ".sav") + ": cannot be read", *shown = ShownFile(summary, kShownUnreadable), false;
    std::string_view layout;
    std::string why;
    if (!savefmt::SplitLayout(file, &layout, &why) || !ParseSummary(layout, &why))
        return *reason = Shown(name, ".sav") + ": " + why, *shown = ShownFile(summary, kShownDamaged), false;

    // Cleared first, so a load of the newest slot reports no fallback.
    m_FallbackReason.clear();
    const int32_t newest = m_Slot;
    if (ReadSlot(name, newest, record, hud, reason, shown)) return true;
    // A save keeps its three older slot files: when the newest is refused,
    // the newest of them that reads whole is loaded, and every file stays
    // as it is.
    for (int back = 1; back < 4; ++back) {
        // From newest slot 1, tries slot 0, then 3, then 2.
        const int32_t slot = (newest + 4 - back) % 4;
        std::string olderReason, olderShown;
        // The reasons from older slots are thrown away. If every slot fails, the newest slot's
        // reason and text are the ones returned.
        if (!ReadSlot(name, slot, record, hud, &olderReason, &olderShown)) continue;
        m_Slot = slot;
        // Keeps why the newest slot was refused, so that Load can log which slot replaced it.
        m_FallbackReason = *reason;
        return true;
    }
    return false;
}

// The whole layout is checked by savefmt before any record exists, so loadRole sees only bytes
// that CheckRecord accepted. *shown is set ahead of each step so that a failure reports the
// matching text.
bool CSaveMgr::ReadSlot(const std::string& name, int32_t slot, CRoleData** record, std::string* hud,
                        std::string* reason, std::string* shown) {
    const std::string ext = SlotExt(slot);
    const std::string path = GetSaveDir() + name + ext;
    const std::string slotShown = Shown(name, ext.c_str());
    std::string file;
    std::string_view layout;
    std::string why;
    *shown = ShownFile(path, kShownDamaged);
    if (!ReadWhole(path, &file))
        return *reason = slotShown + ": cannot be read", *shown = ShownFile(path, kShownUnreadable), false;
    if (!savefmt::SplitLayout(file, &layout, &why)) return *reason = slotShown + ": " + why, false;
    savefmt::Reader r(layout);
    if (!savefmt::CheckRecord(r)) return *reason = slotShown + ": " + r.error(), false;
    // The bytes CheckRecord consumed belong to the record; the rest of the layout is the HUD
    // block.
    const size_t recordSize = r.pos();
    // Nothing marks a HUD block: the layout's end decides, and what is
    // there must be one whole block.
    if (r.left() > 0 && !savefmt::CheckHudBlock(r)) return *reason = slotShown + ": " + r.error(), false;
    if (r.left() != 0) return *reason = slotShown + ": " + std::to_string(r.left()) + " bytes after the HUD block", false;

    *shown = kShownNoRecord;
    if (!g_SaveRecordOps.create || !g_SaveRecordOps.loadRole) return *reason = "no role data record", false;
    // Owned from here on, so every later refusal destroys the new record.
    RecordPtr rec(g_SaveRecordOps.create());
    if (!rec) return *reason = "no role data record", false;
    *shown = ShownFile(path, kShownDamaged);
    MemReader in(layout.substr(0, recordSize));
    if (!in.f || !g_SaveRecordOps.loadRole(rec.get(), in.f)) return *reason = slotShown + ": the record is refused", false;
    // loadRole must consume exactly as many bytes as CheckRecord walked. Reading fewer or more
    // refuses the slot.
    if (static_cast<size_t>(std::ftell(in.f)) != recordSize)
        return *reason = slotShown + ": the record reads " + std::to_string(std::ftell(in.f)) + " of " +
                         std::to_string(recordSize) + " bytes",
               false;
    // Copied, because the layout points into the file string that ends with this call.
    hud->assign(layout.substr(recordSize));
    *record = rec.release();
    shown->clear();
    return true;
}

// Copies only the summary values and the fallback reason. The save folder, the play stamp, the
// preview sprite and the error texts stay as they were.
void CSaveMgr::TakeSummary(const CSaveMgr& from) {
    m_Slot = from.m_Slot;
    m_Version = from.m_Version;
    m_SaveTime = from.m_SaveTime;
    m_PlaySeconds = from.m_PlaySeconds;
    m_SaveName = from.m_SaveName;
    m_Difficulty = from.m_Difficulty;
    m_Level = from.m_Level;
    m_SpriteName = from.m_SpriteName;
    m_PartNo = from.m_PartNo;
    m_PartFile = from.m_PartFile;
    m_DeathCount = from.m_DeathCount;
    m_BirthMonth = from.m_BirthMonth;
    m_BirthDay = from.m_BirthDay;
    for (int i = 0; i < 4; ++i) m_Reserved[i] = from.m_Reserved[i];
    m_FallbackReason = from.m_FallbackReason;
}

int CSaveMgr::Save(CGameObj* role) {
    CRoleData* record = role && g_SceneHooks.getRecord ? g_SceneHooks.getRecord(role->m_DataId) : nullptr;
    if (!record) return Refuse("no role data record to save", kShownNoRecord);
    if (!IsValidSaveName(m_SaveName)) return Refuse("save name \"" + m_SaveName + "\" refused", kShownBadName);
    if (!g_SaveRecordOps.saveRole) return Refuse("no role data record to save", kShownNoRecord);
    // The next slot in the rotation is written, while the slot the summary names stays on disk
    // until the summary is rewritten.
    AdvanceSlot();
    const std::string dir = GetSaveDir();
    MakeFolders(dir);

    const std::string ext = SlotExt(m_Slot);
    const std::string path = dir + m_SaveName + ext;
    // The record and the HUD block go to memory first, so that the slot file can be written in a
    // single atomic call with its trailer.
    MemWriter out;
    if (!out.file()) return Refuse(Shown(m_SaveName, ext.c_str()) + ": no memory", kShownNoMemory);
    if (!g_SaveRecordOps.saveRole(record, out.file()))
        return Refuse(Shown(m_SaveName, ext.c_str()) + ": the record was not written", ShownFile(path, kShownUnwritable));
    if (g_RoleHooks.SaveHudState && !g_RoleHooks.SaveHudState(out.file()))
        return Refuse(Shown(m_SaveName, ext.c_str()) + ": the HUD block was not written", ShownFile(path, kShownUnwritable));
    std::string slot;
    if (!out.Take(&slot)) return Refuse(Shown(m_SaveName, ext.c_str()) + ": no memory", kShownNoMemory);
    savefmt::AppendTrailer(&slot);
    if (!plat::WriteFileAtomic(path, slot.data(), slot.size()))
        return Refuse(Shown(m_SaveName, ext.c_str()) + ": cannot be written", ShownFile(path, kShownUnwritable));
    // The summary goes out only after its slot is on disk. WriteSummary's own refusal has already
    // set m_LastErrorShown, which is passed along.
    if (!WriteSummary(dir + m_SaveName + ".sav", role))
        return Refuse(Shown(m_SaveName, ".sav") + ": cannot be written", m_LastErrorShown);
    m_LastError.clear();
    m_LastErrorShown.clear();
    return 1;
}

int CSaveMgr::Load(const char* name) {
    const std::string want = name ? name : m_SaveName;
    if (!IsValidSaveName(want)) return Refuse("save name \"" + want + "\" refused", kShownBadName);
    // A separate manager, so reading and parsing change nothing in this one until the read has
    // fully succeeded.
    CSaveMgr tmp;
    tmp.m_SaveDir = GetSaveDir();
    tmp.m_SaveName = want;
    CRoleData* loaded = nullptr;
    std::string hud, reason, shown;
    if (!tmp.ReadGame(want, &loaded, &hud, &reason, &shown)) return Refuse(reason, shown);

    // Everything is read: only now does the running game change.
    TakeSummary(tmp);
    // Restarts the play clock, so time spent before the load is not added to the loaded total.
    m_PlayStamp = plat::GetWallTime().seconds;
    m_LastError.clear();
    m_LastErrorShown.clear();
    if (!m_FallbackReason.empty())
        plat::DebugPrintf("save: %s; loaded %s instead\n", m_FallbackReason.c_str(),
                          Shown(want, SlotExt(m_Slot).c_str()).c_str());
    if (g_SaveRecordOps.applyClassAndAct) g_SaveRecordOps.applyClassAndAct(loaded);
    if (!hud.empty() && g_RoleHooks.LoadHudState) {
        MemReader in(hud);
        if (!in.f || !g_RoleHooks.LoadHudState(in.f)) plat::DebugPrintf("save: the HUD block was not applied\n");
    }
    // Ownership of the loaded record passes to restartHost; without that hook, the record is
    // destroyed here.
    if (g_RoleHooks.restartHost) g_RoleHooks.restartHost(loaded);
    else RecordDeleter{}(loaded);
    return 1;
}

// The old save's summary values stay in tmp and are discarded. Only the record is used, then
// destroyed at return through hold.
int CSaveMgr::ImportCharacter(const char* name) {
    if (!name || !IsValidSaveName(name)) return Refuse("save name refused", kShownBadName);
    CSaveMgr tmp;
    tmp.m_SaveDir = GetSaveDir();
    tmp.m_SaveName = name;
    CRoleData* old = nullptr;
    std::string hud, reason, shown;
    if (!tmp.ReadGame(name, &old, &hud, &reason, &shown)) return Refuse(reason, shown);
    RecordPtr hold(old);
    CRoleData* local = g_RoleHooks.getLocalPlayerRecord ? g_RoleHooks.getLocalPlayerRecord() : nullptr;
    // Without a local player record or an importInto operation, the read still returns 1 and
    // nothing is imported.
    if (local && g_SaveRecordOps.importInto) g_SaveRecordOps.importInto(local, old);
    return 1;
}

int ImportCharacterOfCompletedGame() {
    if (g_SaveMgr.m_Difficulty != 3 || g_CompletedSaveName.empty()) return 0;
    std::string name;
    // The swap clears the global before the import, so a failed import is not tried again.
    name.swap(g_CompletedSaveName);
    if (g_SaveMgr.ImportCharacter(name.c_str())) return 1;
    plat::DebugPrintf("save: the completed game %s was not imported\n", name.c_str());
    return 0;
}

void CSaveMgr::SelectPreviewFrame(int mode) {
    if (!m_pPreview) return;
    int32_t frame = -1;
    // Only these three sprite names have frames; mode 1 picks one frame, any other mode the other.
    // For example "902" with mode 0 gives frame 16.
    if (m_SpriteName == "901") frame = mode == 1 ? 80 : 0;
    else if (m_SpriteName == "902") frame = mode == 1 ? 80 : 16;
    else if (m_SpriteName == "903") frame = mode == 1 ? 64 : 16;
    if (frame < 0) return;
    CTrailAnim* anim = GetRoleSpriteAnim(m_pPreview);
    CAnimPlayer* player = anim ? anim->CurrentPlayer() : nullptr;
    // Returns without changes when there is no player, when the frame is past the last one, or
    // when the frame is already showing.
    if (!player || player->m_FrameCount <= frame || player->m_CurFrame == frame) return;
    player->Start(false);
    player->m_CurFrame = frame;
}
