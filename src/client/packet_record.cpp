/*
 * Writes the packet recording. Each record is a 4-byte length written by PutU32 followed by the
 * bytes, and the file is flushed at once. Mode, open file, last marked tick and a one-shot flag
 * for the environment lookup are shared at file level. RecordPacket writes a tick marker before
 * the first packet of each new tick, and RecordMarker goes through RecordPacket, so a marker is
 * also preceded by a tick marker whenever the tick has changed.
 */
#include "client/packet_record.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/client_hooks.h"
#include "core/packet.h"

namespace {

int g_RecordMode = kRecordOff;
FILE* g_RecordFile = nullptr;
// All ones until a marker is written, so the first recorded packet gets a tick marker for any tick
// other than that value.
uint32_t g_LastMarkedTick = 0xFFFFFFFFu;
bool g_EnvTried = false;
int g_KeepReceived = 0;

void WriteRecord(const uint8_t* body, uint32_t n) {
    if (!g_RecordFile) return;
    uint8_t head[4];
    PutU32(head, n);
    std::fwrite(head, 1, 4, g_RecordFile);
    std::fwrite(body, 1, n, g_RecordFile);
    // A run that is killed still leaves what it recorded.
    std::fflush(g_RecordFile);
}

void Marker(uint8_t kind, uint32_t value, uint8_t out[6]) {
    out[0] = 0x40;
    out[1] = kind;
    PutU32(out + 2, value);
}

} // namespace

int GetRecordMode() { return g_RecordMode; }
void SetRecordMode(int mode) { g_RecordMode = mode; }
uint32_t GetLastRecordTick() { return g_LastMarkedTick; }
void SetKeepReceived(int on) { g_KeepReceived = on ? 1 : 0; }
int GetKeepReceived() { return g_KeepReceived; }

int OpenRecordFile(const char* path) {
    // Closing first means a second open ends the previous recording.
    CloseRecordFile();
    FILE* f = path && *path ? std::fopen(path, "wb") : nullptr;
    if (!f) {
        std::fprintf(stderr, "vantrel: cannot record packets to \"%s\": %s; the game goes on without recording\n",
                     path ? path : "", path && *path ? std::strerror(errno) : "no file name");
        return 0;
    }
    g_RecordFile = f;
    g_RecordMode = kRecordOn;
    // A new file restarts tick marking, so its first packet carries a tick marker.
    g_LastMarkedTick = 0xFFFFFFFFu;
    return 1;
}

void OpenRecordFileFromEnv() {
    // Tried once per run, even when the open failed.
    if (g_EnvTried) return;
    g_EnvTried = true;
    if (const char* path = std::getenv("VANTREL_PACKET_RECORD")) OpenRecordFile(path);
}

void CloseRecordFile() {
    // Closing acts only in recording mode; in any other mode the file and mode are left as they
    // are.
    if (g_RecordMode == kRecordOn) {
        g_RecordMode = kRecordOff;
        if (g_RecordFile) std::fclose(g_RecordFile);
        g_RecordFile = nullptr;
    }
}

void RecordPacket(const uint8_t* data, int length) {
    if (g_RecordMode != kRecordOn) return;
    // Without a tick hook, every packet is stamped with tick 0.
    const uint32_t tick = g_ClientHooks.tickCount ? g_ClientHooks.tickCount() : 0;
    if (tick != g_LastMarkedTick) {
        g_LastMarkedTick = tick;
        uint8_t m[6];
        Marker(kMarkerTick, tick, m);
        WriteRecord(m, 6);
    }
    if (data && length > 0) WriteRecord(data, static_cast<uint32_t>(length));
}

void RecordMarker(uint8_t kind, uint32_t value) {
    uint8_t m[6];
    Marker(kind, value, m);
    RecordPacket(m, 6);
}
