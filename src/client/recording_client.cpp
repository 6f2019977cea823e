/*
 * Loops every sent packet back into its own receive path. Before each packet it handles the
 * pending text lines as text packets. Each handled packet is recorded while recording is on, and
 * logged for tests with the texts that came before it.
 */
#include "client/recording_client.h"

#include <cstring>
#include <utility>

#include "core/packet.h"

// SetViewerId also writes a viewer marker, so construction records one for id -1.
CRecordingClient::CRecordingClient() { SetViewerId(-1); }

void CRecordingClient::SetViewerId(int32_t id) {
    m_ViewerId = id;
    RecordMarker(kMarkerViewer, static_cast<uint32_t>(id));
}

// The target is ignored.
void CRecordingClient::Send(const uint8_t* packet, int) { Receive(packet); }

void CRecordingClient::Receive(const uint8_t* packet) {
    // Handling a text packet adds to the pending lines: take them out
    // first, so each is handled exactly once.
    std::vector<std::string> lines = std::move(m_TextLines);
    // A moved-from vector is only valid, not surely empty; clearing it gives handlers an empty
    // list to add to.
    m_TextLines.clear();
    for (const std::string& line : lines) {
        uint8_t* text = nullptr;
        int n = 0;
        MakeTextPacket(line.c_str(), &text, &n);
        HandlePacket(text, n);
        delete[] text;
    }
    // A null packet only flushes the pending lines.
    if (packet) HandlePacket(packet, GetPacketLength(packet));
    ClearTextLines();
}

void CRecordingClient::HandlePacket(const uint8_t* data, int length) {
    if (GetRecordMode() == kRecordOn) RecordPacket(data, length);
    if (GetKeepReceived() && data && length > 0) {
        if (data[0] == kPacketText) {
            // The text ends at the first NUL, or at the packet's end without one.
            const void* nul = std::memchr(data + 1, 0, static_cast<size_t>(length - 1));
            const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data + 1))
                                 : static_cast<size_t>(length - 1);
            m_LogText.emplace_back(reinterpret_cast<const char*>(data + 1), n);
        } else {
            // Texts gathered since the last non-text packet move onto this entry.
            m_Received.push_back({std::vector<uint8_t>(data, data + length), std::move(m_LogText)});
            m_LogText.clear();
        }
    }
    CClient::HandlePacket(data, length);
}
