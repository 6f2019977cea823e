/*
 * Wraps device audio buffers for one sound and opens the device that makes them.
 * CDSoundDevice::CreateSoundBuffer opens the WAVE file, creates one device buffer sized to its
 * data plus count - 1 duplicates, and hands all of them with the file to a CSoundBuffer. That
 * object fills buffer 0 at once. When a buffer is found lost, Restore brings it back and Fill
 * rewrites it, reading the file or, after DropWaveFile, the in-memory copy. Play takes a buffer
 * that is not playing, refilling it first if it had been lost.
 */
#include "sound/sound_device.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/random.h"

// ---- CSoundBuffer --------------------------------------------------------

CSoundBuffer::CSoundBuffer(std::vector<std::unique_ptr<plat::AudioBuffer>> buffers, uint32_t size,
                           std::unique_ptr<CWaveFile> wave)
    : m_Buffers(std::move(buffers)), m_Size(size), m_Wave(std::move(wave)) {
    // m_Bits must be known before Fill, because Fill picks the silence byte from it; without a
    // format the default of 16 bits gives silence 0.
    if (m_Wave && m_Wave->GetFormat()) m_Bits = m_Wave->GetFormat()->bitsPerSample;
    // Only buffer 0 is written here, without repeat.
    if (!m_Buffers.empty()) Fill(m_Buffers[0].get(), 0);
    Reset();
}

CSoundBuffer::~CSoundBuffer() = default;

plat::AudioBuffer* CSoundBuffer::GetBuffer(int i) const {
    if (i < 0 || i >= GetCount()) return nullptr;
    return m_Buffers[static_cast<size_t>(i)].get();
}

plat::AudioBuffer* CSoundBuffer::GetFree() const {
    if (m_Buffers.empty()) return nullptr;
    for (const auto& b : m_Buffers) {
        uint32_t status = 0;
        b->GetStatus(&status);
        if (!(status & plat::DSBSTATUS_PLAYING)) return b.get();
    }
    // With every buffer busy, one is taken at random and restarted by the caller.
    return m_Buffers[static_cast<size_t>(plat::Rand() % GetCount())].get();
}

int32_t CSoundBuffer::Restore(plat::AudioBuffer* buffer, int* restored) {
    if (restored) *restored = 0;
    if (!buffer) return plat::E_INVALIDARG;
    uint32_t status = 0;
    int32_t hr = buffer->GetStatus(&status);
    if (hr < 0) return hr;
    if (!(status & plat::DSBSTATUS_BUFFERLOST)) return plat::DS_OK;
    // At most 100 tries with a 10 ms sleep each, so about one second before giving up. Any error
    // other than "still lost" returns at once.
    for (int tries = 0; tries < kMaxRestoreTries; ++tries) {
        hr = buffer->Restore();
        if (hr >= 0) {
            if (restored) *restored = 1;
            return plat::DS_OK;
        }
        if (hr != plat::DSERR_BUFFERLOST) return hr;
        plat::SleepMs(10);
    }
    plat::DebugPrintf("CSoundBuffer::Restore: buffer still lost after %d tries\n", kMaxRestoreTries);
    return plat::DSERR_BUFFERLOST;
}

// Without the file, the bytes come from m_Samples at m_SamplePos. For example, with 1000 samples,
// position 800 and size 500, n is 200 and the position becomes 1000, so the next call without
// rewind returns 0.
uint32_t CSoundBuffer::ReadSource(uint8_t* dst, uint32_t size, bool rewind) {
    if (m_Wave) {
        if (rewind && m_Wave->ResetFile() < 0) return 0;
        uint32_t got = 0;
        if (m_Wave->Read(dst, size, &got) < 0) return 0;
        return got;
    }
    if (rewind) m_SamplePos = 0;
    const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(m_Samples.size()) - m_SamplePos);
    if (n) std::memcpy(dst, m_Samples.data() + m_SamplePos, n);
    m_SamplePos += n;
    return n;
}

int32_t CSoundBuffer::Fill(plat::AudioBuffer* buffer, int repeat) {
    if (!buffer) return plat::E_INVALIDARG;
    int restored = 0;
    int32_t hr = Restore(buffer, &restored);
    if (hr < 0) return hr;
    void* p1 = nullptr;
    uint32_t n1 = 0;
    hr = buffer->Lock(0, m_Size, &p1, &n1, nullptr, nullptr, plat::DSBLOCK_ENTIREBUFFER);
    if (hr < 0) return hr;
    auto* dst = static_cast<uint8_t*>(p1);
    const uint8_t silence = m_Bits == 8 ? 128 : 0;
    // Each read rewinds, so the buffer always starts at the first sample.
    uint32_t filled = ReadSource(dst, n1, true);
    if (filled == 0) {
        std::memset(dst, silence, n1);
    } else if (filled < n1) {
        if (repeat) {
            // With repeat, whole copies follow from the start: a 300-byte source in a 1000-byte
            // buffer reads 300, 300, 300, then 100. Without repeat, the last 700 bytes are
            // silence.
            while (filled < n1) {
                const uint32_t got = ReadSource(dst + filled, n1 - filled, true);
                // A source that yields nothing ends the loop, and silence fills the rest.
                if (got == 0) break;
                filled += got;
            }
        }
        if (filled < n1) std::memset(dst + filled, silence, n1 - filled);
    }
    return buffer->Unlock(p1, n1, nullptr, 0);
}

int32_t CSoundBuffer::Play(uint32_t priority, uint32_t flags) {
    plat::AudioBuffer* b = GetFree();
    if (!b) return plat::E_FAIL;
    int restored = 0;
    int32_t hr = Restore(b, &restored);
    if (hr < 0) return hr;
    // A buffer that came back from loss has lost its contents, so it is refilled and every
    // position is set back to 0 before it plays.
    if (restored) {
        hr = Fill(b, 0);
        if (hr < 0) return hr;
        Reset();
    }
    return b->Play(priority, flags);
}

int32_t CSoundBuffer::Stop() {
    int32_t hr = plat::DS_OK;
    for (auto& b : m_Buffers) {
        const int32_t r = b->Stop();
        if (r < 0) hr = r;
    }
    return hr;
}

int32_t CSoundBuffer::Reset() {
    int32_t hr = plat::DS_OK;
    for (auto& b : m_Buffers) {
        const int32_t r = b->SetCurrentPosition(0);
        if (r < 0) hr = r;
    }
    return hr;
}

int CSoundBuffer::IsPlaying() const {
    for (const auto& b : m_Buffers) {
        uint32_t status = 0;
        b->GetStatus(&status);
        if (status & plat::DSBSTATUS_PLAYING) return 1;
    }
    return 0;
}

void CSoundBuffer::DropWaveFile() {
    if (!m_Wave) return;
    // The whole data size is read into memory. If the rewind or the read fails, got is 0 and the
    // copy is empty, so later fills write only silence. m_Size stays as it was.
    m_Samples.assign(m_Wave->GetSize(), 0);
    uint32_t got = 0;
    if (m_Wave->ResetFile() < 0 || m_Wave->Read(m_Samples.data(), m_Wave->GetSize(), &got) < 0) got = 0;
    m_Samples.resize(got);
    m_SamplePos = 0;
    m_Wave.reset();
}

// ---- CDSoundDevice -------------------------------------------------------

int32_t CDSoundDevice::Init(plat::Window* window, uint32_t level, uint16_t channels, uint32_t rate,
                            uint16_t bits) {
    // A real output that still carries a voice is kept: with the sounds
    // released what remains is the music's, and a reload of the sounds must
    // not silence a track that goes on playing. The silent stand-in is opened
    // again, so that a device come since is taken; its voices (the music)
    // carry on where they stand in the new output.
    plat::AudioMixer carried;
    if (m_Device && dynamic_cast<plat::SilentAudioDevice*>(m_Device.get()))
        carried.AdoptVoices(m_Device->Mixer());
    if (m_Device && m_Device->Mixer().VoiceCount() == 0) Close();
    // kept is true only for a device that was not closed on the line above. A device opened here
    // is dropped again if the cooperative level is refused, while a kept one stays open.
    const bool kept = m_Device != nullptr;
    if (!kept) m_Device = plat::OpenAudioDevice();
    if (!m_Device) return plat::DSERR_NODRIVER;
    const int32_t hr = m_Device->SetCooperativeLevel(window, level);
    if (hr < 0) {
        if (!kept) m_Device.reset();
        return hr;
    }
    m_Device->Mixer().AdoptVoices(carried);
    // The result of the format call is not used.
    SetPrimaryFormat(channels, rate, bits);
    return plat::DS_OK;
}

int32_t CDSoundDevice::SetPrimaryFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    if (!m_Device) return plat::CO_E_NOTINITIALIZED;
    return m_Device->SetPrimaryFormat(channels, rate, bits);
}

void CDSoundDevice::Close() { m_Device.reset(); }

int32_t CDSoundDevice::CreateSoundBuffer(std::unique_ptr<CSoundBuffer>* out, const char* fileName, uint32_t flags,
                                         int, uint32_t count) {
    if (!m_Device) return plat::CO_E_NOTINITIALIZED;
    if (!fileName || !out || count == 0) return plat::E_INVALIDARG;
    // *out is cleared first, so on every error return below it holds nothing.
    out->reset();
    auto wave = std::unique_ptr<CWaveFile>(new (std::nothrow) CWaveFile);
    if (!wave) return plat::E_OUTOFMEMORY;
    int32_t hr = wave->Open(fileName, nullptr, WAVEFILE_READ);
    if (hr < 0) return hr;
    if (wave->GetSize() == 0) return plat::E_FAIL;
    std::vector<std::unique_ptr<plat::AudioBuffer>> buffers(count);
    // Buffer 0 is created with the size of the whole WAVE data.
    hr = m_Device->CreateSoundBuffer(*wave->GetFormat(), wave->GetSize(), flags, &buffers[0]);
    if (hr < 0) return hr;
    for (uint32_t i = 1; i < count; ++i) {
        const int32_t d = m_Device->DuplicateSoundBuffer(*buffers[0], &buffers[i]);
        // A failed duplicate returns at once. The buffers made so far are freed with the local
        // vector.
        if (d < 0) return d;
    }
    const uint32_t size = wave->GetSize();
    *out = std::make_unique<CSoundBuffer>(std::move(buffers), size, std::move(wave));
    // Returns the result of creating buffer 0, which may be a non-negative success code other than
    // DS_OK.
    return hr;
}
