#pragma once
// The packet recording: what the client handled, written to a file as it
// happened, interleaved with markers of the game tick and of the viewer id.
//
// Recorded stream: records of {u32 length n, n bytes}; a body is a packet
// as the client handled it (byte 0 its type) or a 6-byte marker {0x40,
// kind, u32 value}, kind 0 the game tick (the game object's tick counter),
// 5 the viewer id. Mode 1 records; VANTREL_PACKET_RECORD=<file> turns it on
// for a run (OpenRecordFileFromEnv).
#include <cstdint>

constexpr int kRecordOff = 0;
constexpr int kRecordOn = 1;
constexpr int kRecordPlayback = 2;
constexpr uint8_t kMarkerTick = 0;
constexpr uint8_t kMarkerViewer = 5;

int GetRecordMode();
void SetRecordMode(int mode);
// Opens `path` for recording and turns mode 1 on: 1, or 0 with one stderr
// line naming the file and the reason (the game goes on without).
int OpenRecordFile(const char* path);
// VANTREL_PACKET_RECORD, when set and no recording is open yet.
void OpenRecordFileFromEnv();
void CloseRecordFile();
void RecordPacket(const uint8_t* data, int length);
// A 6-byte marker of `kind` with `value`, recorded as a packet.
void RecordMarker(uint8_t kind, uint32_t value);
// The tick of the last marker (-1 before the first).
uint32_t GetLastRecordTick();
// Whether clients log what they handle in m_Received (0 at start).
void SetKeepReceived(int on);
int GetKeepReceived();
