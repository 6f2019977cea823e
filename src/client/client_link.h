#pragma once
// What the selection and the view port ask of the client that owns them.
// The client makes both, so it sits above them: CClient fills this table in
// when it is made. Each entry acts on the published client (g_Client), so
// without one they do the least (a null world, nothing sent).
#include <cstdint>

class CWorld;

struct CClientLink {
    // The client's world (CClient::m_pWorld).
    CWorld* (*world)() = nullptr;
    // CClient::SendOrder.
    void (*sendOrder)(uint32_t handle, int code, int32_t a, int32_t b, int32_t c) = nullptr;
    // CClient::RecentreOnOwnRole.
    void (*recentreOnOwnRole)() = nullptr;
};

extern CClientLink g_ClientLink;

// The client's world; null without a client.
inline CWorld* ClientWorld() { return g_ClientLink.world ? g_ClientLink.world() : nullptr; }
