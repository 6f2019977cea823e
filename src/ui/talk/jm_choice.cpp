/*
 * Runs the scrolling text box. Open stores the text, the step's action and where control returns,
 * then hides the talk window and takes focus. Update scrolls the text up one pixel on every tick
 * divisible by four, faster while Space is held, and moves the box with the talker. Draw renders
 * the text once to its own surface and blits it clipped to the box. Close is reached by scrolling
 * out, Escape, a right click or a click outside the box. It runs the copied action and then either
 * gives focus back to the talk window or closes it, unless the action started another talk.
 */
#include "ui/talk/jm_choice.h"

#include <algorithm>
#include <cctype>

#include "core/key_state.h"
#include "core/txt_table.h"
#include "gfx/surface.h"
#include "platform/input.h"
#include "ui/framework/jm_desk.h"
#include "ui/talk/talk_hooks.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world_globals.h"

CJMChoice* g_JMChoice = nullptr;

namespace {
int ChoiceTick() { return JMDesk().TickCount(); }
} // namespace

CJMChoice::CJMChoice() { g_JMChoice = this; }

CJMChoice::~CJMChoice() {
    if (g_JMChoice == this) g_JMChoice = nullptr;
}

void CJMChoice::Release() {
    m_pTextSurface.reset();
    m_Picture.Release();
    CJM::Release();
}

void CJMChoice::Open(const CTxtRow* row, int x, int y, const char* text, int returnToTalk, uint32_t talker) {
    m_ReturnToTalk = returnToTalk;
    m_Talker = talker;
    Show(1, 0);
    m_pTextSurface.reset();
    m_TextHeight = 0;
    m_HasRow = row ? 1 : 0;
    const char* action = row ? row->GetString(6) : nullptr;
    // A cell holding a single space counts as empty, so no action runs for it.
    m_Action = action && !(action[0] == ' ' && action[1] == 0) ? action : "";
    m_Text = text ? text : "";
    // The row's own size: an area set for an earlier text does not stay.
    CJM::SetPos(-1, -1);
    m_Box.width = m_Width;
    m_Box.height = m_Height;
    SetAnchor(x, y);
    if (g_pJMTalkWindow) g_pJMTalkWindow->Show(0, 0);
    if (CJM* list = JMDesk().GetJM(24)) list->Show(0, 0);
    m_Speed = 1;
    // The text's top starts 20 pixels above the box's bottom edge, and Update lowers m_Offset to
    // lift it.
    m_Offset = -20;
    JMDesk().SetFocusPanel(this, 1);
    m_ClickArmed = 0;
    // This is the opening tick. A press within 10 ticks of it does not arm a click, so the click
    // that opened the box cannot close it.
    m_Free2 = ChoiceTick();
}

void CJMChoice::SetAnchor(int x, int y) {
    m_AnchorX = x;
    m_AnchorY = y;
    // The box is centred on the anchor's x and sits above the anchor, with its top kept at least 5
    // pixels from the screen top. Example: anchor (320, 100) with a 200 by 150 box gives x 220 and
    // y max(5, -50) = 5.
    m_Box.x = x - m_Box.width / 2;
    m_Box.y = std::max(5, y - m_Box.height);
}

void CJMChoice::SetArea(const CGameRect* rect, int blank) {
    m_Blank = blank;
    if (!rect) return;
    m_X = rect->x;
    m_Y = rect->y;
    m_Width = rect->width;
    m_Height = rect->height;
    m_Box = *rect;
    m_BoxArea = rect->width * rect->height;
    m_pTextSurface.reset();
}

void CJMChoice::SetPicture(int32_t id, int32_t seq) {
    m_Picture.Bind(static_cast<uint32_t>(id));
    // Playback restarts only for a sequence inside the range that differs from the current one. An
    // out-of-range seq leaves the picture bound but its sequence unchanged.
    if (seq >= 0 && seq < m_Picture.m_SeqCount && seq != m_Picture.m_CurSeq) {
        m_Picture.m_CurSeq = seq;
        if (CAnimPlayer* p = m_Picture.CurrentPlayer()) p->Start(false);
    }
}

void CJMChoice::Show(int shown, int mode) {
    CJM::Show(shown, mode);
    if (!m_Shown) m_Picture.Release();
    // Each show or hide during play refreshes the roles' marks.
    if (g_JMHooks.gameState && g_JMHooks.gameState() == kStateInGame && g_CurObjMng) g_CurObjMng->RefreshRoleMarks();
}

int CJMChoice::ReceiveMsg(int msg, int a, int b) {
    const int r = CJM::ReceiveMsg(msg, a, b);
    // Message 1 drops the rendered text, so the next Draw renders it again at the current size.
    if (msg == 1) m_pTextSurface.reset();
    return r;
}

void CJMChoice::Update() {
    CJM::Update();
    if (ChoiceTick() % 4 == 0) m_Offset -= m_Speed;
    if (CAnimPlayer* p = m_Picture.CurrentPlayer()) p->StepLoop();
    int x = 0, y = 0;
    // While the talk window can report the talker's head point, the anchor follows it and the box
    // moves with the role.
    if (m_Talker && g_pJMTalkWindow && g_pJMTalkWindow->TalkerPoint(m_Talker, &x, &y)) SetAnchor(x, y);
    // The box closes once the text has risen past the box height plus its own height. With a
    // 150-pixel box and 300 pixels of text, that happens when m_Offset goes below -450.
    if (-m_Offset > m_Box.height + m_TextHeight) {
        Close();
        return;
    }
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        Close();
        return;
    }
    if (g_KeyState.IsDown(plat::VK_SPACE)) m_Offset -= 2 * m_Speed;
}

int CJMChoice::Draw(CSurface* surface) {
    if (!IsShown() || !surface) return 0;
    if (!m_pTextSurface) {
        int h = 0;
        // The text is rendered once and kept until a reset; its height decides when the scroll
        // ends. A failed render draws nothing this frame and is tried again on the next.
        m_pTextSurface.reset(RenderTextSurface(surface, m_Text, m_Box, &h));
        m_TextHeight = h;
        if (!m_pTextSurface) return 0;
    }
    const int sw = JMDesk().ScreenWidth(), sh = JMDesk().ScreenHeight();
    if (CAnimPlayer* p = m_Picture.CurrentPlayer()) {
        // With a picture, a screen wider than 640 is first cleared to black, and the frame is
        // placed at (sw - 640) / 2. On a 1024-wide screen that is x 192.
        if (sw > 640) surface->FillRect(0, 0, 0, sw, sh);
        if (CAnimFrame* f = p->CurrentFrame()) f->Draw(surface, (sw - 640) / 2, 0, 1, -1, nullptr);
    } else if (m_Blank) {
        surface->FillRect(0, 0, 0, sw, sh);
    } else {
        DrawDimBox(surface, m_Box, 1);
    }
    // The text is clipped to the box minus its top 5 pixels.
    const CGameRect clip{m_Box.x, m_Box.y + 5, m_Box.width, m_Box.height - 5};
    m_pTextSurface->Blt(surface, m_Box.x, m_Box.y + m_Box.height + m_Offset, m_pTextSurface->m_Width,
                        m_pTextSurface->m_Height, 0, 0, 0, -1, &clip);
    return 1;
}

int CJMChoice::OnLButtonDown(int, int, int) {
    if (ChoiceTick() - m_Free2 > 10) m_ClickArmed = 1;
    return 1;
}

int CJMChoice::OnLButtonUp(int, int, int) {
    if (!m_ClickArmed) return 1;
    plat::Point p{};
    plat::GetCursorPos(&p);
    const bool inside =
        p.x >= m_Box.x && p.x < m_Box.x + m_Box.width && p.y >= m_Box.y && p.y < m_Box.y + m_Box.height;
    // A click inside the box keeps it open; one outside closes it.
    if (!inside) Close();
    return 1;
}

int CJMChoice::OnRButtonUp(int, int, int) {
    Close();
    return 1;
}

void CJMChoice::Close() {
    // A second Close does nothing once the box is hidden.
    if (!m_Shown) return;
    SetAnchor(m_AnchorX, m_AnchorY);
    m_pTextSurface.reset();
    Show(0, 0);
    if (m_HasRow && !m_Action.empty() && g_TalkHooks.executeActions) {
        // The action runs from a local copy, so an Open made while it runs cannot change the
        // string being run.
        const std::string action = m_Action;
        g_TalkHooks.executeActions(action.c_str());
        // TALK is matched regardless of case by upper-casing the ASCII letters of the copy.
        std::string upper = action;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // The action started another talk: the talk window is its now.
        if (upper.find("TALK") != std::string::npos) {
            m_Blank = 0;
            JMDesk().SetFocusPanel(this, 0);
            return;
        }
    }
    // When the box was opened to return, the talk window is shown again and takes focus. Otherwise
    // the talk window closes with the pair kept, and the box gives up focus.
    if (m_ReturnToTalk) {
        if (g_pJMTalkWindow) {
            g_pJMTalkWindow->Show(1, 0);
            JMDesk().SetFocusPanel(g_pJMTalkWindow, 1);
        }
    } else {
        if (g_pJMTalkWindow) g_pJMTalkWindow->Close(1, 0);
        JMDesk().SetFocusPanel(this, 0);
    }
    m_Blank = 0;
}
