/*
 * Turns left-button drags into gesture casts and a trail of sprites. Update runs once per tick: it
 * reads the cursor, starts a stroke when the button goes down, calls CastByGesture when it comes
 * up, lays sprites along cursor motion and ages them. With Alt or Ctrl held, a drag records corner
 * points in m_Stroke through AddPoint. On release those points become forward and backward angle
 * lists, which are matched against rows of m_Patterns, so LoadMethodPoints must have filled the
 * table first. In free-draw mode no stroke is kept and the trail simply follows the button, and
 * DrawGestureTrail draws the sprites through the 3D scene or falls back to 2D.
 */
#include "client/gesture_input.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/client.h"
#include "client/controller/input_util.h"
#include "client/client_hooks.h"
#include "client/controller/combo_chain.h"
#include "client/selection.h"
#include "core/bin_file.h"
#include "core/directories.h"
#include "gfx/effect3d.h"
#include "gfx/pixel_format.h"
#include "gfx/surface.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/raster.h"
#include "roles/role/role.h"
#include "sound/sound_play.h"

CGestureInput g_GestureInput;

namespace {

// Effect id passed to PlayEffect when the trail enters the cast state.
constexpr int kGestureSound = 56;
// Trail sprites are laid every 9 pixels until less than 21 remain.
constexpr float kLayStep = 9.0f;
constexpr float kLayRest = 21.0f;


// Euclidean pixel distance, taken in float after the integer subtraction.
float Distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const float dx = static_cast<float>(ax - bx), dy = static_cast<float>(ay - by);
    return std::sqrt(dx * dx + dy * dy);
}

// A whole cell that reads as a finite number.
bool IsNumberCell(const char* cell) {
    if (!cell || !*cell) return false;
    char* end = nullptr;
    const double v = std::strtod(cell, &end);
    // The whole cell must be consumed, so "12abc" stops at 'a' and fails; inf or nan text parses
    // but fails isfinite.
    return end != cell && *end == 0 && std::isfinite(v);
}

} // namespace

CGestureInput::CGestureInput() = default;
CGestureInput::~CGestureInput() = default;

int CGestureInput::LoadMethodPoints() {
    const std::string path = std::string(GetMbDirectory()) + "MethodPoint.txt";
    // Clearing first means a missing file leaves no patterns, and resetting m_HasPicture makes the
    // trail picture be looked up again.
    m_Patterns.Clear();
    m_HasPicture = -1;
    // Gestures are optional: without the file every stroke fails quietly.
    // The file may sit in the data folder's pack, so look through the packs.
    if (!FileExists(path.c_str())) {
        plat::DebugPrintf("gesture: no %s\n", path.c_str());
        return 1;
    }
    // The checks below only count rows for the debug line; they remove no row from m_Patterns.
    m_Patterns.Load(path.c_str(), 1, 1, 1);
    // A pattern is a key and (angle, tolerance) pairs, all numbers; a row
    // of anything else never matches, which a damaged file should not hide.
    int usable = 0;
    const int rows = m_Patterns.GetRowCount();
    for (int i = 0; i < rows; ++i) {
        const CTxtRow* row = m_Patterns.GetRowAt(i);
        // Cells 1 to 3 must be numbers; from cell 4 on, a cell holding a single space is also
        // accepted.
        bool ok = row && IsNumberCell(row->GetString(1)) && IsNumberCell(row->GetString(2)) &&
                  IsNumberCell(row->GetString(3));
        for (int c = 4; ok && c < row->GetCellCount(); ++c) {
            const char* cell = row->GetString(c);
            ok = (cell && std::strcmp(cell, " ") == 0) || IsNumberCell(cell);
        }
        if (ok) ++usable;
    }
    // Example: 10 rows with 8 usable prints the line, and an empty file prints it too, because
    // usable is then 0.
    if (usable < rows || usable == 0)
        plat::DebugPrintf("gesture: %s holds %d patterns in %d rows, the other rows are no patterns\n", path.c_str(),
                          usable, rows);
    // Returns 1 in every case, so a damaged file never fails the caller.
    return 1;
}

void CGestureInput::SetFreeDraw(int on) {
    m_FreeDraw = on;
    // Toggling free draw resets the sprite style to size base 0 and count 8, the header's
    // defaults.
    SetTrailStyle(0, 8);
}

void CGestureInput::SetTrailStyle(int32_t sizeBase, int32_t count) {
    m_SizeBase = sizeBase;
    m_Count = count;
}

void CGestureInput::SetTrailState(int32_t state, int32_t x, int32_t y, int32_t spread) {
    // A request for the current state is ignored, so sprites are not retargeted and the cast sound
    // plays once per change.
    if (state == m_TrailState) return;
    m_TrailState = state;
    for (auto& s : m_Trail) s->SetState(state, x, y, spread);
    if (state == kTrailCast) PlayEffect(kGestureSound, 0, 100, 0);
}

void CGestureInput::ClearStroke() {
    m_Forward.clear();
    m_Backward.clear();
    m_Stroke.clear();
}

void CGestureInput::ClearTrail() {
    m_Trail.clear();
    m_Age = 0.0f;
}

// The first point of a stroke is stored as is. Later calls add a corner only when the cursor is
// more than 20 pixels from the last stored point and the heading to it differs from the latest
// cursor move's heading by more than kStrokeCornerAngle.
void CGestureInput::AddPoint(int32_t x, int32_t y) {
    const uint32_t now = ctl::Tick();
    if (!m_Stroke.empty()) {
        const StrokePoint& last = m_Stroke.back();
        if (Distance(x, y, last.x, last.y) > 20.0f) {
            const float toNew = SegmentAngle(last.x, last.y, x, y);
            const float fromCursor = SegmentAngle(m_LastX, m_LastY, x, y);
            if (std::fabs(AngleDifference(toNew, fromCursor)) > kStrokeCornerAngle) {
                // At 19 points the oldest is dropped before the push, so the stroke never exceeds
                // kStrokeMaxPoints.
                if (m_Stroke.size() > kStrokeMaxPoints - 1) m_Stroke.erase(m_Stroke.begin());
                // The stored corner is the previous cursor position, where the turn happened, not
                // the new point.
                m_Stroke.push_back({now, m_LastX, m_LastY});
            }
        }
        // At most one expired point leaves per call; the unsigned subtraction stays correct across
        // tick wraparound.
        if (!m_Stroke.empty() && now - m_Stroke.front().tick > kStrokeAgeTicks) m_Stroke.erase(m_Stroke.begin());
        return;
    }
    m_Stroke.push_back({now, x, y});
}

// Steps from the last cursor position toward (x, y) in 9-pixel increments while at least 21 pixels
// remain. A 40-pixel move lays 3 sprites (rest 40, 31, 22), and the loop stops at 13.
void CGestureInput::LayTrail(int32_t kind, int32_t x, int32_t y) {
    float px = static_cast<float>(m_LastX), py = static_cast<float>(m_LastY);
    float rest = Distance(x, y, m_LastX, m_LastY);
    // The early return also keeps rest above zero for the divisions on the next line.
    if (rest < kLayRest) return;
    const float ux = (static_cast<float>(x) - px) / rest, uy = (static_cast<float>(y) - py) / rest;
    while (rest >= kLayRest) {
        px += ux * kLayStep;
        py += uy * kLayStep;
        rest -= kLayStep;
        m_Trail.push_back(std::make_unique<CTrailSprite>(kind, static_cast<int32_t>(px), static_cast<int32_t>(py),
                                                         m_SizeBase, m_Count));
    }
}

void CGestureInput::Update() {
    plat::Point c;
    plat::GetCursorPos(&c);
    const int down = ctl::AsyncDown(plat::VK_LBUTTON) ? 1 : 0;
    // On a press the old stroke is dropped and, outside free draw, the trail returns to the
    // drawing state.
    if (down && !m_ButtonDown) {
        ClearStroke();
        m_PressTicks = 0;
        if (!m_FreeDraw) SetTrailState(kTrailDrawing, c.x, c.y, 0);
    } else if (!down && m_ButtonDown) {
        // On release the cast uses the stroke gathered while the button was held.
        CastByGesture();
    }
    m_ButtonDown = down;
    if (!m_HasLast) {
        // The first sample only remembers the cursor: a trail from (0, 0)
        // would cross the screen though the pointer has not moved.
        m_LastX = c.x;
        m_LastY = c.y;
        m_HasLast = 1;
    }

    if (m_FreeDraw && down) {
        // Free draw lays a kind-2 sprite only on the first two ticks of a press.
        if (m_PressTicks < 2)
            m_Trail.push_back(std::make_unique<CTrailSprite>(2, c.x, c.y, m_SizeBase, m_Count));
        ++m_PressTicks;
    }

    // Strokes and trails change only when the cursor moves. Outside free draw, Alt or Ctrl must be
    // held; points join the stroke only while the button is down; sprites are kind 0 when pressed
    // and kind 1 otherwise.
    if (c.x != m_LastX || c.y != m_LastY) {
        if (m_FreeDraw) {
            LayTrail(1, c.x, c.y);
        } else if (ctl::AsyncDown(plat::VK_MENU) || ctl::AsyncDown(plat::VK_CONTROL)) {
            if (down) AddPoint(c.x, c.y);
            LayTrail(down ? 0 : 1, c.x, c.y);
        }
        // The last position updates even without a modifier, so a later segment starts at the
        // current cursor.
        m_LastX = c.x;
        m_LastY = c.y;
    }

    // The shared age clock advances 0.2 per update. Sprites whose Age returns true are removed,
    // and an empty trail restarts the clock at 0.
    m_Age += 0.2f;
    for (auto it = m_Trail.begin(); it != m_Trail.end();) {
        if ((*it)->Age(m_Age)) it = m_Trail.erase(it);
        else ++it;
    }
    if (m_Trail.empty()) m_Age = 0.0f;
}

// Without a client or a selected own role, returns -1 and leaves the trail state unchanged.
int32_t CGestureInput::CastByGesture() {
    CRole* own = g_Client && g_Selection ? g_Selection->GetRole() : nullptr;
    if (!own) return -1;
    plat::Point c;
    plat::GetCursorPos(&c);
    // The release point is appended when it is more than 40 pixels from the last stored point,
    // under the same 19-point cap.
    if (!m_Stroke.empty() && Distance(c.x, c.y, m_Stroke.back().x, m_Stroke.back().y) > 40.0f) {
        if (m_Stroke.size() > kStrokeMaxPoints - 1) m_Stroke.erase(m_Stroke.begin());
        m_Stroke.push_back({ctl::Tick(), c.x, c.y});
    }
    BuildStrokeAngles(m_Stroke, &m_Forward, &m_Backward);

    int32_t skill = -1;
    const int32_t n = RoleSkillCount(own);
    // Skills are tried in the role's order and the first match wins. A level of -1 or a gesture
    // field under 1000 skips the skill; otherwise the field minus 1000 picks the row, so field
    // 1003 reads row 3.
    for (int32_t i = 0; i < n && skill < 0; ++i) {
        const int32_t k = RoleSkillAt(own, i);
        if (k < 0 || own->GetSkillLevel(k) == -1) continue;
        const int32_t field = SkillGestureField(k);
        if (field < 1000) continue;
        if (MatchStroke(m_Patterns.GetRow(field - 1000), m_Forward, m_Backward)) skill = k;
    }
    plat::DebugPrintf("gesture %d\n", skill);
    if (skill < 0) {
        SetTrailState(kTrailFailed, 0, 0, 0);
        return -1;
    }
    if (g_ClientHooks.setGestureSkill) g_ClientHooks.setGestureSkill(skill);
    int32_t tx = -1, ty = -1;
    if (g_ClientHooks.getJM16Center) g_ClientHooks.getJM16Center(&tx, &ty);
    // Setting the drawing state first makes the cast state a real change, so the sound and
    // retargeting happen even after a previous cast. The target is (-1, -1) when the centre hook
    // is absent.
    SetTrailState(kTrailDrawing, 0, 0, 0);
    SetTrailState(kTrailCast, tx, ty, kGestureSpread);
    return skill;
}

bool CGestureInput::HasTrailPicture() {
    // Looked up once and cached; LoadMethodPoints resets the cache to -1.
    if (m_HasPicture < 0)
        m_HasPicture = FileExists((std::string(GetProgramDirectory()) + "th\\effect.bmp").c_str()) ? 1 : 0;
    return m_HasPicture == 1;
}

void CGestureInput::DrawTrail2D(CSurface* surface) {
    // The trail's particles are its picture: without it nothing shows.
    if (!surface || !HasTrailPicture()) return;
    const uint32_t colour = g_PixelFormat.FromRgb(0xC8, 0xC8, 0xC8);
    for (auto& s : m_Trail) s->Draw2D(surface, colour);
}

void CGestureInput::DrawTrail3D(CSurface*) {
    if (!HasTrailPicture()) return;
    for (auto& s : m_Trail) s->Draw3D();
}

void PollGestureInput() { g_GestureInput.Update(); }

void DrawGestureTrail(CSurface* surface) {
    // A frame whose 3D scene does not begin draws the trail as with the
    // layer off, rather than not at all.
    if (!g_Effect3D.IsOn() || !g_Effect3D.BeginScene(surface)) {
        g_GestureInput.DrawTrail2D(surface);
        return;
    }
    // Alpha blending is switched on only around the trail renderer and sprite draws, and off again
    // before EndScene.
    if (g_pRasterDevice) g_pRasterDevice->SetRenderState(plat::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    g_TrailRenderer.Draw(g_pRasterDevice);
    g_GestureInput.DrawTrail3D(surface);
    if (g_pRasterDevice) g_pRasterDevice->SetRenderState(plat::D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    g_Effect3D.EndScene();
}

void InstallGestureLoader() {
    // The effect layer reaches pattern loading only through this function pointer, never naming
    // CGestureInput.
    CEffect3D::s_LoadGesturePatterns = [] { return g_GestureInput.LoadMethodPoints(); };
}
