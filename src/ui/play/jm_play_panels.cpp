/*
 * Runs the small play panels: a hit-combo counter, health bars for nearby roles and followers, a
 * seconds timer and a death prompt. The first three record themselves in a global pointer when
 * built. They clear it when destroyed only if it still names them, so destroying an older instance
 * never clears a newer one. Game state is read each tick through hook tables, and an unset hook
 * reads as zero or absent. Only the prompt talks to the server: Escape while it is shown sends a
 * revive request.
 */
#include "ui/play/jm_play_panels.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "client/client.h"
#include "client/selection.h"
#include "core/key_state.h"
#include "core/packet.h"
#include "core/txt_table.h"
#include "gfx/image.h"
#include "gfx/light_grid.h"
#include "gfx/pixel_format.h"
#include "gfx/surface.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "ui/framework/jm_desk.h"
#include "ui/hud/jm_hud.h"
#include "world/objects/handle_table.h"
#include "world/scene/world_hooks.h"
#include "world/sky/weather.h"

CJMComboCounter* g_JMComboCounter = nullptr;
CJMNearbyBars* g_JMNearbyBars = nullptr;
CJMTimer* g_JMTimer = nullptr;

namespace {
// Logic ticks per displayed second. SetTime(10) sets 280 ticks, and Update keeps m_Seconds at
// ticks / 28.
constexpr int kTimerTicksPerSecond = 28;
// The fade sequence lasts this many ticks, and the value also serves as the fade draw level,
// counting 15 down to 1.
constexpr int kComboFadeTicks = 15;
} // namespace

// ---------------------------------------------------------------- combo

CJMComboCounter::CJMComboCounter() { g_JMComboCounter = this; }

CJMComboCounter::~CJMComboCounter() {
    if (g_JMComboCounter == this) g_JMComboCounter = nullptr;
}

int CJMComboCounter::Init(int rowId) {
    CJM::Init(rowId);
    m_Anim[0].Bind(458);
    m_Anim[1].Bind(459);
    return 1;
}

void CJMComboCounter::Release() {
    CJM::Release();
    for (CAnimRes& a : m_Anim) a.Release();
}

// Does nothing for a sequence the picture lacks or already plays; otherwise it restarts that
// sequence's player from the start.
void CJMComboCounter::SetSeq(int seq) {
    if (seq >= m_Pic.m_SeqCount || seq == m_Pic.m_CurSeq) return;
    m_Pic.m_CurSeq = seq;
    if (CAnimPlayer* p = m_Pic.CurrentPlayer()) p->Start(false);
    TakeCurrentImage();
}

void CJMComboCounter::Update() {
    CJM::Update();
    const int32_t count = g_JMHooks.hitCount ? g_JMHooks.hitCount() : 0;
    if (count != m_RawCount) {
        m_RawCount = count;
        // Rotates 0, 1, 2, so each change of the hit count starts a different burst sequence and
        // an earlier burst can keep playing.
        m_Cycle = (m_Cycle + 1) % 3;
        // Bursts start from two hits, and counts above 7 use the second resource. Example: a count
        // moving to 8 starts resource 1, sequence m_Cycle.
        if (count > 1)
            if (CAnimPlayer* p = Burst(count > 7 ? 1 : 0, m_Cycle)) p->Start(false);
        // Capped at 99 so Draw never needs more than two digits.
        m_Count = std::min(count, 99);
    }
    // All six bursts advance every tick, shown or not.
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 3; ++i)
            if (CAnimPlayer* p = Burst(r, i)) p->Step();
    // Three hits or more show the count and cancel any fade. At two or fewer, a shown counter
    // switches to sequence 1 for 15 ticks, then hides. Without a sequence 1, SetSeq ignores the
    // switch and the 15 ticks run on sequence 0.
    if (m_Count > 2) {
        m_ShownCount = m_Count;
        SetSeq(0);
        m_Visible = 1;
        m_Fade = 0;
    } else if (m_Visible) {
        if (m_Pic.m_CurSeq == 0 && m_Fade == 0) {
            SetSeq(1);
            m_Fade = kComboFadeTicks;
        } else if (m_Fade > 0 && --m_Fade == 0) {
            m_Visible = 0;
        }
    }
}

int CJMComboCounter::Draw(CSurface* surface) {
    // Once the fade ends, nothing is drawn, bursts included.
    if (!IsShown() || !m_Visible) return 0;
    CAnimPlayer* p = m_Pic.CurrentPlayer();
    if (p) {
        const bool fading = m_Pic.m_CurSeq == 1;
        // While fading, the panel draws in mode 3 with the remaining ticks as level; otherwise it
        // uses its own mode and level -1.
        const int mode = fading ? 3 : m_DrawMode, level = fading ? m_Fade : -1;
        auto frame = [&](int i, int x) {
            if (CAnimFrame* f = p->FrameAt(i)) f->Draw(surface, x, m_Y, mode, level, nullptr);
        };
        // Frame 10 is drawn 10 pixels left of the ones digit, then the digits over it. Example: 42
        // draws frame 2 at m_X and frame 4 at m_X - 16; a single digit draws no tens frame.
        frame(10, m_X - 10);
        frame(m_ShownCount % 10, m_X);
        if (m_ShownCount / 10 != 0) frame(m_ShownCount / 10, m_X - 16);
    }
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 3; ++i)
            if (const CAnimPlayer* p = Burst(r, i)) p->Draw(surface, m_X, m_Y, 2, -1, nullptr);
    return 1;
}

// ---------------------------------------------------------------- nearby bars

CJMNearbyBars::CJMNearbyBars() { g_JMNearbyBars = this; }

CJMNearbyBars::~CJMNearbyBars() {
    if (g_JMNearbyBars == this) g_JMNearbyBars = nullptr;
}

int CJMNearbyBars::Init(int rowId) {
    CJM::Init(rowId);
    // Column 3 names the bar resource. Without it m_Bars stays unbound, and entries draw with no
    // bar.
    const int bars = ColItem(3, 1);
    if (bars != kJMNone) m_Bars.Bind(static_cast<uint32_t>(bars));
    return 1;
}

void CJMNearbyBars::Release() {
    CJM::Release();
    m_Bars.Release();
}

namespace {

// Null for a null role or an unset hook, so such a role shows no bar.
const CTxtRow* BarModelRow(CRole* role) {
    return role && g_WorldHooks.getRoleModelRow ? g_WorldHooks.getRoleModelRow(role) : nullptr;
}

// A role whose bar is shown: its model has a portrait (column 27) and its
// level row's column 8 is not 50.
bool ShowsBar(CRole* role) {
    const CTxtRow* model = BarModelRow(role);
    if (!model || !model->HasValue(27)) return false;
    const CTxtRow* level = role->m_pLevelRow;
    return !(level && level->GetInt(8) == 50);
}

CRole* FollowerRole(ObjHandle h) { return ClientRoleByHandle(h); }

} // namespace

// Draws the portrait frame picked by the model row's column 3, with a yellow outline 2 pixels
// outside it for the target. The health bar goes 25 pixels to the right, with the name centred on
// it.
void CJMNearbyBars::DrawEntry(CSurface* surface, CRole* role, int x, int y, bool target) {
    const CTxtRow* model = BarModelRow(role);
    if (!model) return;
    if (CAnimPlayer* p = m_Pic.CurrentPlayer()) {
        if (CAnimFrame* f = p->FrameAt(model->GetInt(3))) {
            f->Draw(surface, x, y, m_DrawMode, m_DrawLevel, nullptr);
            if (target) {
                CGameRect r;
                f->GetRect(x, y, &r);
                surface->DrawRect(g_PixelFormat.FromRgb(255, 255, 0), r.x - 2, r.y - 2, r.width + 4, r.height + 4, 0, nullptr);
            }
        }
    }
    int32_t percent = 0, bars = 0;
    role->GetHPBars(&percent, &bars);
    CAnimPlayer* bp = m_Bars.CurrentPlayer();
    // Frame bars + 1 is the full image and frame bars the empty one. Example: bars = 2 uses frames
    // 3 and 2.
    CAnimFrame* full = bp ? bp->FrameAt(bars + 1) : nullptr;
    CAnimFrame* empty = bp ? bp->FrameAt(bars) : nullptr;
    CImage* fi = full ? full->GetImage() : nullptr;
    if (fi) DrawBar(surface, x + 25, y + 8, fi, empty ? empty->GetImage() : nullptr, percent, 0);
    if (const char* name = model->GetString(0)) {
        // With no bar image the name centres on x + 25.
        const int bw = fi ? fi->m_Width : 0;
        DrawColorText(surface, x + 25 + bw / 2, y + 9, name, 1);
    }
}

int CJMNearbyBars::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    CRole* own = JMPlayerRole();
    CRoleData* record = JMPlayerRecord();
    // Returns 1 without drawing while there is no client, player role or record.
    if (!g_Client || !own || !record) return 1;
    std::vector<CRole*> found;
    // Collects up to kSlots distinct roles from the proximity search that show a bar.
    for (CRole* r = own->FindFirstRoleNear(0, 8); r && found.size() < kSlots; r = own->FindNextRoleNear())
        if (ShowsBar(r) && std::find(found.begin(), found.end(), r) == found.end()) found.push_back(r);
    CRole* placed[kSlots] = {};
    std::vector<CRole*> queue;
    // A target that shows a bar is pinned to slot 0 and outlined.
    CRole* target = dynamic_cast<CRole*>(own->GetTargetRole());
    if (target && !ShowsBar(target)) target = nullptr;
    if (target) placed[0] = target;
    // A role recorded last frame at index j takes slot j when it is free; the others queue in
    // search order.
    for (CRole* r : found) {
        if (r == target) continue;
        int j = -1;
        for (int k = 0; k < kSlots; ++k)
            if (m_Used[k] && m_Handles[k] == r->m_Handle) j = k;
        if (j >= 0 && !placed[j]) placed[j] = r;
        else queue.push_back(r);
    }
    // The records are rebuilt in drawing order, so a recorded index counts drawn entries, not slot
    // numbers.
    for (int k = 0; k < kSlots; ++k) m_Used[k] = 0;
    m_Count = 0;
    size_t next = 0;
    // Queued roles fill empty slots from the left, 120 pixels apart, so slot 3 is at m_X + 360.
    // Roles left over once all six slots are full are not drawn.
    for (int k = 0; k < kSlots; ++k) {
        CRole* r = placed[k];
        if (!r && next < queue.size()) r = queue[next++];
        if (!r) continue;
        DrawEntry(surface, r, m_X + 120 * k, m_Y, r == target);
        m_Handles[m_Count] = r->m_Handle;
        m_Used[m_Count] = 1;
        ++m_Count;
    }
    // Followers form a second row at columns 5 and 6, or 0 when a column is missing. At most four
    // are drawn. A handle that resolves to no role is skipped without taking a place.
    const int fx = ColItem(5, 1), fy = ColItem(6, 1);
    int i = 0;
    for (const RoleFollower& f : record->m_Followers) {
        if (i >= 4) break;
        CRole* r = FollowerRole(f.handle);
        if (!r) continue;
        DrawEntry(surface, r, (fx == kJMNone ? 0 : fx) + 120 * i, fy == kJMNone ? 0 : fy, false);
        ++i;
    }
    return 1;
}

// ---------------------------------------------------------------- timer

CJMTimer::CJMTimer() { g_JMTimer = this; }

CJMTimer::~CJMTimer() {
    if (g_JMTimer == this) g_JMTimer = nullptr;
}

// m_Frames is scaled to match the seconds, even for a negative time that only hides the panel.
void CJMTimer::SetTime(int32_t seconds) {
    m_Seconds = seconds;
    m_Frames = seconds * kTimerTicksPerSecond;
    if (seconds < 0) {
        Show(0, 0);
        return;
    }
    m_CountingUp = seconds == 0 ? 1 : 0;
    Show(1, 0);
}

void CJMTimer::Update() {
    CJM::Update();
    // The base update still runs while paused; only the count stands still.
    if (g_JMHooks.isHostPaused && g_JMHooks.isHostPaused()) return;
    if (m_CountingUp) ++m_Frames;
    else if (m_Seconds >= 1) --m_Frames;
    m_Seconds = m_Frames / kTimerTicksPerSecond;
}

int CJMTimer::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_Seconds);
    // Centred on the panel as it stands, in the middle of its picture: on
    // the corner, half the number would lie outside the picture. The death
    // prompt, which draws no picture, centres its text on the panel point
    // itself; the timer's number belongs inside the picture it is drawn on.
    DrawColorText(surface, m_X + m_Width / 2, m_Y + 4, text, 1);
    return 1;
}

// ---------------------------------------------------------------- prompt

std::vector<uint8_t> CJMPrompt::RevivePacket() {
    PacketFields f;
    f.type = kPacketRevive;
    f.sub = 0;
    return WritePacket(f);
}

// Acts only on a change. Showing takes desk focus and sets the light grid to ambient mode 2.
// Hiding lets the weather, if any, restore its ambient mode, then releases focus.
void CJMPrompt::Show(int shown, int mode) {
    const int was = m_Shown;
    CJM::Show(shown, mode);
    if (was == m_Shown) return;
    if (m_Shown) {
        JMDesk().SetFocusPanel(this, 1);
        g_LightGrid.SetAmbientMode(2, nullptr);
    } else {
        if (g_Weather) g_Weather->ApplyAmbientMode();
        JMDesk().SetFocusPanel(this, 0);
    }
}

void CJMPrompt::Update() {
    CJM::Update();
    // Only a new Escape press while shown acts, and the key is then marked held.
    if (!m_Shown || !g_KeyState.IsNewPress(plat::VK_ESCAPE)) return;
    g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
    const std::vector<uint8_t> bytes = RevivePacket();
    plat::DebugPrintf("prompt: revive request\n");
    // The panel hides whether or not the request was sent.
    if (g_Client && !bytes.empty()) g_Client->Send(bytes.data());
    Show(0, 0);
}

int CJMPrompt::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    // The text comes from column 1 of the text-table row named in the panel's column 16. Missing
    // or empty text draws nothing but still returns 1.
    const CTxtRow* row = Col(16) != kJMNone ? g_TextTable.GetRow(Col(16)) : nullptr;
    const char* text = row ? row->GetString(1) : nullptr;
    if (text && *text) {
        // The red is temporary; the saved colour is put back after drawing.
        const uint32_t old = m_TextColor;
        SetTextColor(255, 50, 50);
        // No picture to sit in: the text is centred on the panel point, where
        // the data places it (the timer centres on its picture instead).
        DrawColorText(surface, m_X, m_Y, text, 1);
        m_TextColor = old;
    }
    return 1;
}
