/*
 * Keeps the global sound-effects manager. Init opens the device and reads the sound table into
 * records, which m_Records owns and m_Index finds by id. A record's buffers are loaded from its
 * '*'-separated file names by LoadOneSound. That happens for mode 0 in LoadResident, for mode 1 at
 * Play, and for mode 2 when LoadModelSounds names a listed model. Play, SetVolumeAll and
 * SetLoopingCopy choose a buffer as rec->current, and ApplyVolume and ApplyPan act on that one
 * buffer. Unload frees the buffers but keeps the record, so a later Play loads them again.
 */
#include "sound/sound_mng.h"

#include <algorithm>
#include <cstdio>

#include "core/strings.h"
#include "core/txt_table.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/random.h"

CSoundMng g_SoundMng;

namespace {

// The '*'-separated items of a cell with empty items left out ("a**b" is
// two items).
StringList NonEmptyItems(const std::string& text) {
    StringList items;
    SplitFields(text.c_str(), '*', items);
    // Erases the empty strings that consecutive separators leave behind.
    items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
    return items;
}

// A cell's text, empty for an absent cell or the single space the table
// gives an empty one.
std::string CellText(const CTxtRow& row, int col) {
    const char* s = row.GetString(col);
    if (!s) return {};
    std::string t = s;
    return t == " " ? std::string() : t;
}

} // namespace

// Release does nothing unless the manager is initialised, but the device is closed in either case.
CSoundMng::~CSoundMng() {
    Release();
    m_Device.Close();
}

CSoundRecord* CSoundMng::FindRecord(int id) const { return m_Index.GetAs<CSoundRecord>(id); }

int CSoundMng::Init(plat::Window* window, const char* directory) {
    // A second Init drops the old records before the table is read again.
    if (m_Init) Release();
    if (m_Device.Init(window, plat::DSSCL_PRIORITY, 2, 22050, 16) < 0) {
        m_Init = 0;
        return 0;
    }
    // The directory is used as a plain prefix with no separator added, so it must end with one.
    m_Dir = directory ? directory : "";
    // m_Init is set before the table loads, so a missing table leaves the device open and the
    // manager initialised while Init returns 0.
    m_Init = 1;
    CTxtTable table;
    const std::string path = m_Dir + kSoundTableName;
    // No key index: every row becomes a record whatever its id.
    if (!table.Load(path.c_str(), -1, 1, 1)) return 0;
    const int rows = table.GetRowCount();
    // With 10 rows, ids 0 through 29 can be indexed.
    m_Index.SetSize(rows + 20);
    for (int i = 0; i < rows; ++i) {
        const CTxtRow* row = table.GetRowAt(i);
        if (!row) continue;
        auto rec = std::make_unique<CSoundRecord>();
        rec->id = row->GetInt(1);
        rec->loadMode = row->GetInt(3);
        const std::string names = CellText(*row, 2);
        // A one-letter name is taken for no name: such a sound never loads.
        rec->names = names.size() < 2 ? std::string() : names;
        rec->models = CellText(*row, 4);
        // count comes from the raw cell, not from rec->names. A one-letter name therefore gives
        // count 1 but no names, so LoadOneSound creates no buffer and Play finds nothing free.
        rec->count = static_cast<int32_t>(NonEmptyItems(names).size());
        rec->buffers.resize(static_cast<size_t>(rec->count));
        // Every row is a record; one whose id lies outside the index (or was
        // listed before) cannot be found by id, so loading it names the id
        // in the "LoadOneSound" box.
        if (rec->id >= 0 && rec->id < m_Index.GetSize()) m_Index.SetAt(rec->id, rec.get());
        m_Records.push_back(std::move(rec));
    }
    return 1;
}

int CSoundMng::LoadOneSound(int id) {
    CSoundRecord* rec = FindRecord(id);
    if (!rec) {
        char text[32];
        std::snprintf(text, sizeof text, "LoadOneSound%d", id);
        plat::MessageBox(text, "", plat::MB_OK);
        return 0;
    }
    // The record is marked loaded even when no file loads.
    rec->loaded = 1;
    // A filled first slot means the record was loaded before, so slots that failed then are not
    // tried again here.
    if (rec->count < 1 || rec->buffers[0] || rec->names.empty()) return 1;
    const StringList items = NonEmptyItems(rec->names);
    for (int i = 0; i < rec->count && i < static_cast<int>(items.size()); ++i) {
        auto& slot = rec->buffers[static_cast<size_t>(i)];
        if (slot) continue;
        const std::string file = m_Dir + items[static_cast<size_t>(i)] + ".sy";
        // Each file gets a single device buffer, so a record plays at most count copies at once,
        // one per file.
        const int32_t hr = m_Device.CreateSoundBuffer(&slot, file.c_str(), kSoundBufferFlags, 0, 1);
        if (hr < 0 || !slot) {
            slot.reset();
            plat::DebugPrintf("CSoundMng::LoadOneSound: %s not loaded (0x%08X)\n", file.c_str(),
                              static_cast<unsigned>(hr));
            continue;
        }
        // The file is closed and its samples stay in memory for refills after a buffer is lost.
        slot->DropWaveFile();
    }
    return 1;
}

int CSoundMng::LoadResident() {
    if (!m_Init) return 0;
    for (auto& rec : m_Records) {
        if (rec->loadMode == kSoundLoadResident) LoadOneSound(rec->id);
    }
    return 1;
}

int CSoundMng::LoadModelSounds(int modelId) {
    if (std::find(m_Models.begin(), m_Models.end(), modelId) == m_Models.end()) {
        // Newest first; the first call for a model returns without loading anything.
        m_Models.push_front(modelId);
        return 1;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", modelId);
    for (auto& rec : m_Records) {
        if (rec->loadMode != kSoundLoadWithModel) continue;
        StringList models;
        SplitFields(rec->models.c_str(), '*', models);
        // Models match as decimal text, so 12 matches the item "12" in "3*12" but not "012".
        if (std::find(models.begin(), models.end(), std::string(text)) != models.end()) LoadOneSound(rec->id);
    }
    return 1;
}

void CSoundMng::ApplyVolume(CSoundRecord& rec, int volume) {
    // -1 keeps the stored volume. The level is -(100 - volume) * 100, so 100 gives 0, 50 gives
    // -5000 and 0 gives -10000.
    if (volume != -1) rec.volume = std::clamp(volume, 0, 100);
    if (rec.current < 0 || rec.current >= rec.count) return;
    CSoundBuffer* sb = rec.buffers[static_cast<size_t>(rec.current)].get();
    if (!sb) return;
    for (int i = 0; i < sb->GetCount(); ++i) sb->GetBuffer(i)->SetVolume(-(100 - rec.volume) * 100);
}

void CSoundMng::ApplyPan(CSoundRecord& rec, int pan) {
    rec.pan = pan;
    if (rec.current < 0 || rec.current >= rec.count) return;
    CSoundBuffer* sb = rec.buffers[static_cast<size_t>(rec.current)].get();
    if (!sb) return;
    for (int i = 0; i < sb->GetCount(); ++i) sb->GetBuffer(i)->SetPan(pan);
}

int CSoundMng::Play(int id, int loop, int volume, int pan) {
    CSoundRecord* rec = FindRecord(id);
    // An unknown id or a record with no files returns 1 without a sound.
    if (!rec || rec->count < 1) return 1;
    if (!rec->buffers[0] && !LoadOneSound(id)) return 0;
    auto isFree = [&](int k) {
        const CSoundBuffer* sb = rec->buffers[static_cast<size_t>(k)].get();
        return sb && !sb->IsPlaying();
    };
    int chosen = -1;
    // A random buffer is tried first, then the first free one in order. For example, with count 3
    // and buffer 1 picked but busy, the scan takes buffer 0 if it is free.
    const int k = rec->count > 1 ? plat::Rand() % rec->count : 0;
    if (isFree(k)) {
        chosen = k;
    } else {
        for (int i = 0; i < rec->count; ++i) {
            if (isFree(i)) {
                chosen = i;
                break;
            }
        }
    }
    rec->current = chosen;
    if (chosen >= 0) {
        CSoundBuffer* sb = rec->buffers[static_cast<size_t>(chosen)].get();
        sb->Reset();
        sb->Play(0, loop ? plat::DSBPLAY_LOOPING : 0);
        // Volume and pan are set after the buffer starts, on the chosen buffer.
        ApplyVolume(*rec, volume);
        ApplyPan(*rec, pan);
        return 1;
    }
    // A volume of -1 never passes this test.
    if (loop && rec->volume < volume) {
        // A looping sound already sounding on every buffer is made louder and
        // re-panned, on the first buffer that loaded.
        for (int i = 0; i < rec->count; ++i) {
            if (rec->buffers[static_cast<size_t>(i)]) {
                rec->current = i;
                ApplyVolume(*rec, volume);
                ApplyPan(*rec, pan);
                break;
            }
        }
    }
    return 1;
}

int CSoundMng::Stop(int id) {
    CSoundRecord* rec = FindRecord(id);
    if (!rec) return 0;
    for (auto& sb : rec->buffers) {
        if (sb && sb->IsPlaying()) sb->Stop();
    }
    return 1;
}

int CSoundMng::StopAll() {
    for (auto& rec : m_Records) Stop(rec->id);
    return 1;
}

int CSoundMng::SetVolumeAll(int id, int volume) {
    CSoundRecord* rec = FindRecord(id);
    if (!rec) return 0;
    for (int i = 0; i < rec->count; ++i) {
        if (!rec->buffers[static_cast<size_t>(i)]) continue;
        // current is left at the last loaded buffer.
        rec->current = i;
        ApplyVolume(*rec, volume);
    }
    return 1;
}

int CSoundMng::SetLoopingCopy(int id, int k, int volume, int pan) {
    CSoundRecord* rec = FindRecord(id);
    if (!rec) return 0;
    for (int i = 0; i < rec->count; ++i) {
        const CSoundBuffer* sb = rec->buffers[static_cast<size_t>(i)].get();
        uint32_t status = 0;
        if (!sb || sb->GetBuffer(0)->GetStatus(&status) < 0) continue;
        // Only buffer 0 of each sound is checked. k counts down only on looping buffers: with k =
        // 1, the first looping buffer is skipped and the second is chosen.
        if (!(status & plat::DSBSTATUS_LOOPING) || k-- > 0) continue;
        rec->current = i;
        ApplyVolume(*rec, volume);
        ApplyPan(*rec, pan);
        return 1;
    }
    return 0;
}

int CSoundMng::Unload(int id) {
    CSoundRecord* rec = FindRecord(id);
    if (!rec || rec->count < 1) return 1;
    Stop(id);
    // count and loaded stay as they were, so the next Play finds buffers[0] empty and loads again.
    for (auto& sb : rec->buffers) sb.reset();
    rec->current = -1;
    return 1;
}

int CSoundMng::UnloadSounds(int all) {
    if (!m_Init) return 0;
    for (auto& rec : m_Records) {
        if (all || rec->loadMode != kSoundLoadResident) Unload(rec->id);
    }
    return 1;
}

int CSoundMng::Release() {
    if (!m_Init) return 0;
    // The index holds raw pointers into m_Records, so it is cleared before the records are
    // destroyed.
    m_Index.RemoveAll();
    m_Records.clear();
    m_Objects.RemoveAll();
    m_Models.clear();
    m_Init = 0;
    return 1;
}
