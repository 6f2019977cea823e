/*
 * Reads resource libraries on demand and keeps their entries in memory until a purge.
 * CLibFile::Open checks the file length and the header's entry count, then allocates a table of
 * null record pointers. GetEntry reads a directory row into a record the first time an index is
 * asked for; the record goes into a creation-ordered list and remembers its own list node.
 * LoadEntry reads the data and adds its size to g_LibLoadedBytes, Unload subtracts it, and the
 * purges walk that list oldest first against g_LibMemBudget, which CResList::Init sets before
 * opening every library named in the list file. CResLib turns loaded data into images the first
 * time GetImage asks.
 */
#include "gfx/res_lib.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <limits>

#include "core/directories.h"
#include "core/ini_file.h"
#include "core/log.h"
#include "core/strings.h"
#include "gfx/image.h"
#include "gfx/raw_image.h"
#include "gfx/rle_image.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/sysinfo.h"

CResList g_ResList;
// Shared by every library: LoadEntry adds an entry's size and Unload subtracts it only for loaded
// records, so the total matches the data held in memory.
uint32_t g_LibLoadedBytes = 0;
uint32_t g_LibMemBudget = 0;

uint32_t GetLibLoadedBytes() { return g_LibLoadedBytes; }

namespace {

// Where the reader stands after a short read: no real position equals it,
// so the next Seek repositions.
constexpr uint32_t kPosUnknown = 0xFFFFFFFFu;
// A 32-bit process's address space as a memory status reports it; only
// logged.
constexpr uint32_t kTotalVirtual = 0x7FFE0000u;
// More libraries than any list needs; a larger "num" is a damaged file.
constexpr int32_t kMaxLibraries = 1024;

} // namespace

// ---- CLibEntry ----

CLibEntry::CLibEntry() = default;
CLibEntry::~CLibEntry() = default;

// ---- CLibFile ----

CLibFile::CLibFile() { std::memcpy(m_Header, "quorLib2.0", 11); }

// Close unloads every record, so no record or its data outlives the library that owns it.
CLibFile::~CLibFile() { Close(); }

int CLibFile::Open(const char* path) {
    Close();
    m_pFile = plat::OpenFile(path, "rb");
    if (!m_pFile) {
        plat::CannotOpenBox(path);
        return 0;
    }
    m_FileName = path;
    m_FilePos = 0;
    int64_t length = -1;
    // The length comes from seeking to the end; a failed seek leaves -1, which the check below
    // rejects along with an empty file.
    if (fseeko(m_pFile, 0, SEEK_END) == 0) length = ftello(m_pFile);
    // Rewinds so the header read starts at 0, matching m_FilePos set above.
    fseeko(m_pFile, 0, SEEK_SET);
    const auto fail = [this]() {
        std::fclose(m_pFile);
        m_pFile = nullptr;
        return 0;
    };
    if (length <= 0) return fail();
    if (length > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
        plat::DebugPrintf("CLibFile::Open: <%s> is larger than 4 GiB\n", path);
        return fail();
    }
    m_FileLength = static_cast<uint32_t>(length);
    if (Read(m_Header, 1, kLibHeaderSize) != kLibHeaderSize) return fail();
    const uint32_t n = LeU32(m_Header + kLibCountPos);
    // Computed in 64 bits so a huge count cannot wrap: n = 1,000 needs 256 + 8,000 = 8,256 bytes,
    // so a 5,000-byte file is refused.
    if (kLibHeaderSize + static_cast<uint64_t>(n) * kLibDirRowSize > m_FileLength) {
        plat::DebugPrintf("CLibFile::Open: <%s> names %u entries, more than the file holds\n", path, n);
        return fail();
    }
    m_EntryCount = n;
    // The () sets every slot to null; a null slot means that directory row has not been read yet.
    m_pEntryTable.reset(new CLibEntry*[n]());
    return 1;
}

int CLibFile::Close() {
    // Clearing the queue first means a later LoadOnePending finds nothing to load from the closed
    // file.
    m_PendingCount = 0;
    UnloadAll();
    m_pEntryTable.reset();
    m_EntryCount = 0;
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
    return 1;
}

CLibEntry* CLibFile::FindEntry(uint32_t index) const {
    if (!m_pEntryTable || index >= m_EntryCount) return nullptr;
    return m_pEntryTable[index];
}

CLibEntry* CLibFile::GetEntry(uint32_t index) {
    if (!m_pEntryTable || index >= m_EntryCount) return nullptr;
    if (CLibEntry* e = m_pEntryTable[index]) return e;
    return ReadDirEntry(index);
}

CLibEntry* CLibFile::ReadDirEntry(uint32_t index) {
    if (!m_pEntryTable || index >= m_EntryCount) return nullptr;
    uint8_t row[kLibDirRowSize];
    // Row i sits at 256 + 8 i, so row 3 is at 280.
    Seek(kLibHeaderSize + index * kLibDirRowSize);
    if (Read(row, 1, kLibDirRowSize) != kLibDirRowSize) return nullptr;
    auto rec = std::make_unique<CLibEntry>();
    rec->m_Offset = LeU32(row);
    rec->m_Size = LeU32(row + 4);
    rec->m_Index = index;
    CLibEntry* e = rec.get();
    // The table slot finds the record by index; the stored node lets Unload erase it from the list
    // without searching.
    m_pEntryTable[index] = e;
    m_Records.push_back(std::move(rec));
    e->m_Node = std::prev(m_Records.end());
    return e;
}

CLibEntry* CLibFile::LoadEntry(uint32_t index) {
    CLibEntry* e = GetEntry(index);
    if (!e) return nullptr;
    if (e->m_LoadState == kEntryLoaded) return e;
    // Checked in 64 bits so offset + size cannot wrap below the file length.
    if (static_cast<uint64_t>(e->m_Offset) + e->m_Size > m_FileLength) {
        plat::DebugPrintf("CLibFile::LoadEntry: entry %u of <%s> lies past the end of the file\n", index,
                          m_FileName.c_str());
        return nullptr;
    }
    // At least one byte is allocated so a zero-size entry still has data and counts as loaded.
    std::unique_ptr<uint8_t[]> data(new uint8_t[e->m_Size > 0 ? e->m_Size : 1]);
    Seek(e->m_Offset);
    // On a short read the buffer is freed, the record stays not loaded and nothing is added to
    // g_LibLoadedBytes.
    if (Read(data.get(), 1, e->m_Size) != e->m_Size) {
        plat::DebugPrintf("CLibFile::LoadEntry: short read of entry %u of <%s>\n", index, m_FileName.c_str());
        return nullptr;
    }
    e->m_pData = std::move(data);
    e->m_LoadState = kEntryLoaded;
    g_LibLoadedBytes += e->m_Size;
    return e;
}

std::list<std::unique_ptr<CLibEntry>>::iterator CLibFile::Unload(std::list<std::unique_ptr<CLibEntry>>::iterator it) {
    // The record is moved out and its node erased before it is destroyed, so the list is already
    // consistent while its destructor runs.
    std::unique_ptr<CLibEntry> rec = std::move(*it);
    const auto next = m_Records.erase(it);
    if (rec->m_LoadState == kEntryLoaded) g_LibLoadedBytes -= rec->m_Size;
    // Clearing the slot makes a later GetEntry read the directory row again.
    if (m_pEntryTable && rec->m_Index < m_EntryCount) m_pEntryTable[rec->m_Index] = nullptr;
    // Destroying an animation table releases the references of its frames;
    // that only lowers counts and never changes this list.
    rec.reset();
    return next;
}

CLibEntry* CLibFile::UnloadEntry(uint32_t index) {
    CLibEntry* e = FindEntry(index);
    if (!e) return nullptr;
    const auto next = Unload(e->m_Node);
    return next == m_Records.end() ? nullptr : next->get();
}

void CLibFile::Seek(uint32_t pos) {
    // After a short read m_FilePos is kPosUnknown, so the next Seek always repositions.
    if (pos == m_FilePos || !m_pFile) return;
    m_FilePos = pos;
    fseeko(m_pFile, static_cast<off_t>(pos), SEEK_SET);
}

uint32_t CLibFile::Read(void* buffer, uint32_t size, uint32_t count) {
    if (!m_pFile) return 0;
    // Only a full read advances the position by size x count: one 8-byte row read at 256 leaves
    // 264, the next row, so reading consecutive rows needs no fseek.
    const size_t n = std::fread(buffer, size, count, m_pFile);
    if (n == count)
        m_FilePos += size * count;
    else
        m_FilePos = kPosUnknown;
    return static_cast<uint32_t>(n);
}

int CLibFile::AddRef(uint32_t entryValue) {
    // Masking drops the library and frame bits, so every frame of an entry shares one count.
    CLibEntry* e = GetEntry(entryValue & kResEntryMask);
    if (!e) return 0;
    ++e->m_RefCount;
    return 1;
}

void CLibFile::ReleaseRef(uint32_t entryValue) {
    CLibEntry* e = FindEntry(entryValue & kResEntryMask);
    // A release on a record already at 0 is ignored.
    if (e && e->m_RefCount > 0) --e->m_RefCount;
}

void CLibFile::RemoveNoUse() {
    if (g_LibMemBudget == 0) {
        RemoveAllNoUse();
        return;
    }
    for (auto it = m_Records.begin(); it != m_Records.end();) {
        // Tested before each record, so the walk stops as soon as the total across all libraries
        // drops below the budget; referenced records are stepped over whatever the total.
        if (g_LibLoadedBytes < g_LibMemBudget) break;
        if ((*it)->m_RefCount > 0)
            ++it;
        else
            it = Unload(it);
    }
}

void CLibFile::RemoveAllNoUse() {
    for (auto it = m_Records.begin(); it != m_Records.end();) {
        if ((*it)->m_RefCount > 0)
            ++it;
        else
            it = Unload(it);
    }
}

// Unlike the purges this ignores reference counts; Unload always removes the front record, so the
// loop ends.
void CLibFile::UnloadAll() {
    while (!m_Records.empty()) Unload(m_Records.begin());
}

int CLibFile::LoadOnePending() {
    // Last in, first out; the count drops even when LoadEntry fails, so an unreadable index cannot
    // block the queue.
    if (m_PendingCount >= 1) {
        // The most recently queued index sits at count - 1.
        const uint32_t index = m_Pending[m_PendingCount - 1];
        const CLibEntry* e = FindEntry(index);
        if (!e || e->m_LoadState != kEntryLoaded) LoadEntry(index);
        --m_PendingCount;
    }
    return 1;
}

int CLibFile::QueuePending(uint32_t index) {
    // A full queue refuses the index rather than overwrite one already queued.
    if (m_PendingCount >= kLibPendingMax) return 0;
    m_Pending[m_PendingCount++] = index;
    return 1;
}

// ---- CResLib ----

namespace {

// One image for the frame at `frame`, `size` bytes to the end of the entry;
// null when refused.
std::unique_ptr<CImage> MakeFrameImage(uint8_t* frame, uint32_t size) {
    // Refused before the header's kRle byte is read.
    if (size < frame::kHeaderSize) {
        plat::DebugPrintf("Image frame refused: shorter than its header\n");
        return nullptr;
    }
    std::unique_ptr<CImage> img;
    // The kRle byte picks the image class; Attach can still refuse the frame, leaving a null slot.
    if (frame[frame::kRle])
        img = std::make_unique<CRleImage>();
    else
        img = std::make_unique<CRawImage>();
    if (!img->Attach(frame, size)) return nullptr;
    return img;
}

} // namespace

CImage* CResLib::GetImage(uint32_t entryValue) {
    const uint32_t index = entryValue & kResEntryMask;
    if (!m_pEntryTable || index >= m_EntryCount) return nullptr;
    CLibEntry* e = m_pEntryTable[index];
    if (!e || e->m_LoadState != kEntryLoaded) e = LoadEntry(index);
    if (!e) return nullptr;
    // Frame 0 asks for the bare-frame reading and frame n for slot n - 1, so after decoding both 0
    // and 1 give slot 0.
    const uint32_t f = entryValue >> 24;
    const auto pick = [e, f]() -> CImage* {
        const uint32_t i = f >= 1 ? f - 1 : 0;
        if (!e->m_pImages || i >= e->m_ObjectCount) return nullptr;
        return e->m_pImages[i].get();
    };
    // Already decoded: only the slot is picked, so an entry first read as a bare frame has one
    // slot and a later request for frame 2 gets null.
    if (e->m_Kind == kEntryImages) return pick();
    // An animation table's data is gone and its frames are referenced by
    // pointer: an entry serves one kind for as long as it stays loaded.
    if (e->m_Kind == kEntryAnim || !e->m_pData) return nullptr;

    uint8_t* data = e->m_pData.get();
    const uint32_t size = e->m_Size;
    if (f >= 1) {
        if (size < 4) return nullptr;
        const uint32_t n = LeU32(data);
        // Divides instead of multiplying so a large n cannot overflow: with size 20 at most (20 -
        // 4) / 4 = 4 frames fit.
        if (n > (size - 4) / 4) {
            plat::DebugPrintf("CResLib::GetImage: frame table of entry %u names %u frames, past its data\n", index, n);
            return nullptr;
        }
        // One slot is allocated even for n = 0; pick refuses it because m_ObjectCount is then 0.
        std::unique_ptr<std::unique_ptr<CImage>[]> images(new std::unique_ptr<CImage>[n > 0 ? n : 1]);
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t off = LeU32(data + 4 + 4 * j);
            // An offset at or past the entry's end leaves only that frame's slot null.
            if (off < size) images[j] = MakeFrameImage(data + off, size - off);
        }
        e->m_pImages = std::move(images);
        e->m_ObjectCount = n;
    } else {
        std::unique_ptr<std::unique_ptr<CImage>[]> images(new std::unique_ptr<CImage>[1]);
        images[0] = MakeFrameImage(data, size);
        e->m_pImages = std::move(images);
        e->m_ObjectCount = 1;
    }
    e->m_pAnim.reset();
    e->m_Kind = kEntryImages;
    return pick();
}

// ---- CResList ----

uint32_t ComputeLibMemBudget(uint64_t totalPhys) {
    // Memory above 4 GiB is clamped; for 1 GiB: 1,073,741,824 - 536,870,912 - 73,400,320 =
    // 463,470,592 bytes.
    const uint32_t phys = static_cast<uint32_t>(std::min<uint64_t>(totalPhys, 0xFFFFFFFFu));
    return phys - phys / 2 - 73400320u;
}

CResList::~CResList() { Destroy(); }

int CResList::Init(const char* listPath) {
    Destroy();
    const uint64_t totalPhys = plat::GetMemoryStatus().totalPhys;
    // Clamped the same way as in ComputeLibMemBudget; used only for the log line.
    const uint32_t phys = static_cast<uint32_t>(std::min<uint64_t>(totalPhys, 0xFFFFFFFFu));
    g_LibMemBudget = ComputeLibMemBudget(totalPhys);
    // "内存太小了！:-<"
    if (g_LibMemBudget == 0) plat::OutputDebugString("\xC4\xDA\xB4\xE6\xCC\xAB\xD0\xA1\xC1\xCB\xA3\xA1:-<");
    char line[128];
    std::snprintf(line, sizeof line, "TotalPhys %dM,dwTotalVirtual %dM,dBeginMem %dM\n", static_cast<int>(phys >> 20),
                  static_cast<int>(kTotalVirtual >> 20), static_cast<int>(g_LibMemBudget >> 20));
    WriteLog(kLogFile, line);

    CIniFile ini;
    if (!ini.OpenFileRead(listPath)) {
        plat::CannotOpenBox(listPath);
        return 0;
    }
    // A list named without a folder leaves GetDirPart's buffer alone: the
    // folder part is then empty, not whatever the stack held.
    char dir[256] = {};
    GetDirPart(listPath, dir, sizeof dir);
    int count = 0;
    ini.ReadInt("num", &count);
    // A negative count opens no libraries but Init still returns 1.
    if (count < 0) count = 0;
    if (count > kMaxLibraries) {
        plat::DebugPrintf("CResList::Init: <%s> names %d libraries; only %d are opened\n", listPath, count,
                          kMaxLibraries);
        count = kMaxLibraries;
    }
    // One element exists even for zero libraries; m_Count, not the array size, bounds every loop.
    m_pLibs.reset(new CResLib[count > 0 ? count : 1]);
    m_Count = count;
    for (int32_t i = 0; i < count; ++i) {
        char name[256] = {};
        // A name that cannot be read leaves that library closed; GetLib still returns it, with
        // IsOpen false.
        if (!ini.ReadLine("name", name, sizeof name)) continue;
        const std::string path = std::string(dir) + name + ".lib";
        // A library that fails to open stays closed and lookups through it return null, while the
        // rest still open.
        m_pLibs[i].Open(path.c_str());
    }
    ini.Close();
    return 1;
}

CResLib* CResList::GetLib(int32_t n) const {
    if (n < 0 || n > m_Count - 1) return nullptr;
    return &m_pLibs[n];
}

CResLib* CResList::SplitId(uint32_t id, uint32_t* entryValue, CResLib** lib) const {
    CResLib* l = GetLib(ResIdLib(id));
    // Only bits 20-23 are cleared, so the frame bits still reach GetImage.
    if (entryValue) *entryValue = id & ~kResLibMask;
    if (lib) *lib = l;
    return l;
}

void CResList::RemoveNoUse() {
    for (int32_t i = 0; i < m_Count; ++i) m_pLibs[i].RemoveNoUse();
}

void CResList::RemoveAllNoUse() {
    for (int32_t i = 0; i < m_Count; ++i) m_pLibs[i].RemoveAllNoUse();
}

int CResList::CloseAll() {
    for (int32_t i = 0; i < m_Count; ++i) m_pLibs[i].Close();
    return 1;
}

void CResList::Destroy() {
    // Closing first lets animation tables release into libraries that are
    // all still alive.
    CloseAll();
    m_pLibs.reset();
    m_Count = 0;
}

bool CResList::Owns(const CLibFile* lib) const {
    for (int32_t i = 0; i < m_Count; ++i)
        if (&m_pLibs[i] == lib) return true;
    return false;
}

// The list file is idx.lib in the folder GetZyDirectory returns.
int InitResourceLibraries() { return g_ResList.Init((std::string(GetZyDirectory()) + "idx.lib").c_str()); }

int CloseResourceLibraries() { return g_ResList.CloseAll(); }
