/*
 * Runs the talk window. A script of step rows is loaded either for a narration or under a talker's
 * picture name. ShowLines builds a title line and then one line control for each step of the
 * current group whose condition passes. Clicking a line calls NextTalk with that line's step id;
 * NextTalk runs the step's actions and, depending on the step's kind, closes the window, opens the
 * scrolling box, shows another group or posts a bark. Texts come from a text table, with %N%
 * fields replaced from Dialog_Private.txt. Draw lays the lines out upwards from an anchor above
 * the talker and moves them when the talker moves. m_ScriptSerial changes on every script load, so
 * loops can stop when an action has replaced the script.
 */
#include "ui/talk/jm_talk.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/directories.h"
#include "core/key_state.h"
#include "core/strings.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "roles/role/role.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/talk/jm_choice.h"
#include "ui/talk/talk_hooks.h"
#include "world/objects/game_obj.h"
#include "world/objects/proximity.h"

int32_t g_TalkClickBlock = 0;
CJMTalk* g_JMTalk = nullptr;

namespace {

constexpr int kLineRow = 42;
// This is the most a substitution may add to the text's length.
constexpr size_t kSubstSlack = 64 * 1024;

int TalkTick() { return JMDesk().TickCount(); }

// A cell that holds text: a table's empty cell reads " ".
bool TalkBlank(const char* s) { return !s || !*s || (s[0] == ' ' && s[1] == 0); }

void TalkBox(const std::string& text) { plat::MessageBox(text, ""); }

} // namespace

std::string SubstituteTalkFields(const std::string& text, const CTxtTable& replacements, int column,
                                 std::vector<std::string>* errors, std::vector<std::string>* missing) {
    // Output is cut at the input length plus 64 KiB, however long the replacements are.
    const size_t limit = text.size() + kSubstSlack;
    std::string out;
    out.reserve(std::min(text.size(), limit));
    std::map<std::string, const char*> known;
    bool missingShown = false;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t p = text.find('%', pos);
        if (p == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, p - pos);
        const size_t q = text.find('%', p + 1);
        // A field is a '%', at most three characters, then a '%'. A '%' with no closing one, or
        // with the next '%' more than 4 characters on, stops the scan, and the rest is copied as
        // written. Example: "a%12%b" has the field "%12%", while "a%12345%" is left as written
        // with an open-field error.
        if (q == std::string::npos || q - p > 4) {
            if (errors) errors->push_back(kTalkFieldOpenError);
            out.append(text, p, std::string::npos);
            break;
        }
        const std::string field = text.substr(p, q - p + 1);
        auto it = known.find(field);
        if (it == known.end()) {
            // The number between the signs is read with atoi, so "%ab%" looks up row 0.
            const int number = std::atoi(field.substr(1, field.size() - 2).c_str());
            const CTxtRow* row = replacements.GetRow(number);
            const char* cell = row && column >= 0 && column < row->GetCellCount() ? row->GetString(column) : nullptr;
            // Each distinct field is looked up once per call. A missing one is remembered as null
            // and written back as the field itself.
            it = known.emplace(field, cell).first;
            if (!cell && missing) missing->push_back(field);
            // Only the first missing field gets an error text, however many fields are missing.
            if (!cell && !missingShown) {
                char msg[64];
                std::snprintf(msg, sizeof msg, "%% %d %% error!!!", number);
                if (errors) errors->push_back(msg);
                missingShown = true;
            }
        }
        out += it->second ? it->second : field;
        pos = q + 1;
        // The check follows the append, so one field can pass the limit before the cut.
        if (out.size() > limit) {
            out.resize(limit);
            break;
        }
    }
    return out;
}

CJMTalk::CJMTalk() {
    g_JMTalk = this;
    g_pJMTalkWindow = this;
}

CJMTalk::~CJMTalk() {
    if (g_JMTalk == this) g_JMTalk = nullptr;
    if (g_pJMTalkWindow == this) g_pJMTalkWindow = nullptr;
}

void CJMTalk::Release() { CJM::Release(); }

int CJMTalk::Init(int rowId) {
    const std::string path = std::string(GetMbDirectory()) + "Dialog_Private.txt";
    if (!plat::PathExists(path)) plat::DebugPrintf("talk: no %s\n", path.c_str());
    else if (!m_PrivateTable.Load(path.c_str(), 0, 1, 1) || m_PrivateTable.GetRowCount() == 0)
        plat::DebugPrintf("talk: %s holds no fields\n", path.c_str());
    return CJM::Init(rowId);
}

// A move request only clears the width, which makes the next Draw lay the lines out again.
void CJMTalk::SetPos(int, int) { m_Width = 0; }

CGameObj* CJMTalk::Talker() const {
    return m_Talker && g_TalkHooks.findRole ? g_TalkHooks.findRole(m_Talker) : nullptr;
}

CGameObj* CJMTalk::Player() const {
    return m_Player > 0 && g_TalkHooks.findRole ? g_TalkHooks.findRole(static_cast<uint32_t>(m_Player)) : nullptr;
}

const char* CJMTalk::ParseTalkText(int id) {
    if (id == kJMNone) return nullptr;
    // The returned pointer points into m_Subst and stays valid until the next call.
    if (id == 0) {
        m_Subst = "????";
        return m_Subst.c_str();
    }
    const CTxtRow* row = m_TextTable.GetRow(id);
    const char* text = row ? row->GetString(1) : nullptr;
    if (!text) return nullptr;
    std::vector<std::string> errors, missing;
    // Fields are read from column m_PrivateCol of the private table.
    m_Subst = SubstituteTalkFields(text, m_PrivateTable, m_PrivateCol, &errors, &missing);
    // The box says which field; the line says where it was looked for.
    for (const std::string& f : missing)
        plat::DebugPrintf("talk: %s is not in column %d of %sDialog_Private.txt, %s left as written\n", f.c_str(),
                          m_PrivateCol, GetMbDirectory(), f.c_str());
    // Each error opens its own message box.
    for (const std::string& e : errors) TalkBox(e);
    return m_Subst.c_str();
}

void CJMTalk::LoadTextTable(const char* name) {
    if (!name || !*name) return;
    // The table is not read again when the same name, ignoring case, is already loaded. Only a
    // successful load records the name.
    if (!m_TextTableName.empty() && TalkSameNoCase(m_TextTableName, name)) return;
    const std::string path = std::string(GetMbDirectory()) + name + ".txt";
    if (!plat::PathExists(path)) {
        plat::DebugPrintf("talk: no talk text table %s\n", path.c_str());
        return;
    }
    if (m_TextTable.Load(path.c_str(), 0, 1, 1)) m_TextTableName = name;
    plat::DebugPrintf("talk: text table %s, %d texts\n", name, m_TextTable.GetRowCount());
}

int CJMTalk::LoadSteps(const char* name) {
    // The serial changes before anything else, so a ShowLines or NextTalk still running over the
    // old script sees the change and stops.
    ++m_ScriptSerial;
    m_pCurRow = nullptr;
    // The old lines go with the old script.
    DeleteLines();
    const std::string path = std::string(GetMbDirectory()) + "trigger\\talk\\" + name + ".txt";
    // A character without a script has no talk: no box, one line.
    if (!plat::PathExists(path)) {
        plat::DebugPrintf("talk: no talk script %s\n", path.c_str());
        return 0;
    }
    return m_StepTable.Load(path.c_str(), 0, 1, 1);
}

void CJMTalk::LoadTalkScript(const char* name) {
    if (!name || !*name) {
        plat::DebugPrintf("talk: a narration without a name\n");
        return;
    }
    if (!LoadSteps(name)) return;
    m_Player = kTalkNarration;
    m_Talker = 0;
    // A narration is anchored at the screen's horizontal centre, a fifth of the way down: on 800
    // by 600 that is (400, 120).
    m_AnchorX = JMDesk().ScreenWidth() / 2;
    m_AnchorY = JMDesk().ScreenHeight() / 5;
    JMDesk().SetFocusPanel(this, 1);
    Show(1, 0);
    m_Narration = 1;
}

void CJMTalk::LoadRoleTalkScript(CGameObj* player, CGameObj* talker) {
    m_pCurRow = nullptr;
    const char* picture = talker ? talker->GetPictureName() : nullptr;
    // The picture name is the script's name, so a talker without one, or a call without a player,
    // gets no talk.
    if (!player || TalkBlank(picture)) {
        plat::DebugPrintf("talk: a talker without a picture name has no talk\n");
        return;
    }
    if (!LoadSteps(picture)) return;
    m_Player = static_cast<int32_t>(player->m_Handle);
    m_Talker = talker->m_Handle;
    int x = 0, y = 0, top = 0;
    m_HeadRise = 0;
    if (g_TalkHooks.headPoint && g_TalkHooks.headPoint(m_Talker, &x, &y, &top)) {
        // The anchor is lifted by the head's rise above its top point, never below 0. Example:
        // head at y 300 with top 260 gives m_HeadRise 40 and an anchor y of 260.
        m_HeadRise = std::max(0, y - top);
        m_AnchorX = x;
        m_AnchorY = y - m_HeadRise;
    }
    JMDesk().SetFocusPanel(this, 1);
    // The pair is set before Show, whose ShowLines may close the window and end the pair through
    // EndTalk.
    SetTalkPair(player, talker, 1);
    m_Narration = 0;
    Show(1, 0);
    // Taken even when the opening lines closed the window: a bark or a
    // scrolling text speaks through the talk id alone.
    const CRole* role = AsRole(talker);
    if (role && role->m_TalkId != -1) NextTalk(role->m_TalkId);
}

void CJMTalk::Show(int shown, int mode) {
    CJM::Show(shown, mode);
    // Each show or hide clears the width, so the lines are laid out again on the next Draw.
    m_Width = 0;
    if (m_Shown) {
        if (CJM* grid = JMDesk().GetJM(20)) grid->Show(0, 0);
        if (CJM* list = JMDesk().GetJM(24)) list->Show(0, 0);
        // Showing rebuilds the lines from the current row. A null row gives the opening group 0,
        // with the talker's name as the title.
        ShowLines(m_pCurRow);
    } else if (CJM* list = JMDesk().GetJM(24)) {
        list->Show(1, 0);
    }
    // The talker's talk id is refreshed on every show and hide.
    if (CRole* talker = AsRole(Talker())) talker->UpdateTalkId();
}

void CJMTalk::DeleteLines() {
    // The hover pointer is cleared first, because it may point at a child about to be released.
    m_pHoverChild = nullptr;
    ReleaseChildren();
}

void CJMTalk::AddLine(int id, const std::string& text) {
    auto* line = dynamic_cast<CJMControl*>(AddChild(kLineRow));
    if (!line) return;
    line->m_Value = id;
    line->m_Text2 = text;
    // Shown with the window (the cursor finds it) and placed by the
    // layout, not by its row.
    line->m_Shown = 1;
    line->m_X = line->m_Y = line->m_Width = line->m_Height = 0;
}

void CJMTalk::ShowLines(const CTxtRow* row) {
    int group = 0;
    m_Title.clear();
    if (row) {
        // Column 5 of a row is the group of the steps it leads to, and column 3 is its title text.
        group = row->GetInt(5);
        const char* t = ParseTalkText(row->GetInt(3));
        if (t) m_Title = t;
    } else if (CGameObj* talker = Talker()) {
        // A role's name is column 0 of its model row.
        m_Title = talker->GetName();
    }
    m_pCurRow = row;
    DeleteLines();
    // The title line has value -1, so clicking it does nothing and Draw colours it apart.
    if (!m_Title.empty()) AddLine(-1, m_Title);
    int added = 0;
    const uint32_t serial = m_ScriptSerial;
    for (int i = 0; i < m_StepTable.GetRowCount(); ++i) {
        const CTxtRow* step = m_StepTable.GetRowAt(i);
        // Steps of the group are taken in table order, each kept when its condition in column 1
        // passes. With no condition hook, no line is kept.
        if (!step || step->GetInt(2) != group) continue;
        const char* cond = step->GetString(1);
        if (!g_TalkHooks.evalCondition || !g_TalkHooks.evalCondition(cond ? cond : "")) continue;
        // A condition may load another script, and then m_StepTable holds other rows, so the loop
        // stops.
        if (serial != m_ScriptSerial) return;
        const int textId = step->GetInt(3);
        // A step with text id 0 ends the talk when the lines were reached from a row; at the
        // opening, with no row, it is skipped.
        if (textId != 0) {
            const char* text = ParseTalkText(textId);
            if (text) {
                AddLine(step->GetInt(0), text);
                ++added;
            }
        } else if (m_pCurRow) {
            // The talk ends here; nothing more is built for a closed window.
            Close(0, 0);
            return;
        }
    }
    m_Width = 0;
    m_ClickArmed = 0;
    // This is the build tick. Clicks within 10 ticks of it do not arm, so the click that chose a
    // line cannot also choose one of the new lines.
    m_Free2 = TalkTick();
    // A group with no lines closes the window rather than showing only a title.
    if (added == 0) {
        plat::DebugPrintf("talk: no lines in group %d\n", group);
        Close(0, 0);
    }
}

void CJMTalk::NextTalk(int id) {
    // The step is looked up by its id, not by position; an unknown id shows a box with that id.
    const CTxtRow* row = m_StepTable.GetRow(id);
    if (!row) {
        char msg[48];
        std::snprintf(msg, sizeof msg, "NextTalk  %d", id);
        TalkBox(msg);
        return;
    }
    // The action may load another script, which frees this row: what the
    // step needs is read first.
    const int kind = row->GetInt(4);
    const int next = row->GetInt(5);
    const char* action = row->GetString(6);
    const std::string actions = TalkBlank(action) ? std::string() : std::string(action);
    const uint32_t serial = m_ScriptSerial;
    // Kind 1 leaves its action to the scrolling box, which runs it on closing; every other kind
    // runs its action now.
    if (kind != 1 && !actions.empty() && g_TalkHooks.executeActions) g_TalkHooks.executeActions(actions.c_str());
    // If the action loaded another script, the old row's kind is not acted on.
    if (serial != m_ScriptSerial) return;
    switch (kind) {
    case 0: Close(0, 0); break;
    case 1: {
        // Kind 1 opens the scrolling box with column 5's text. If the talker has a talk id, the
        // box follows the talker and closes the talk window when done; otherwise the talk window
        // comes back.
        if (!g_JMChoice) break;
        const CRole* talker = AsRole(Talker());
        const char* text = ParseTalkText(next);
        if (talker && talker->m_TalkId != -1)
            g_JMChoice->Open(row, m_AnchorX, m_AnchorY, text ? text : "", 0, m_Talker);
        else
            g_JMChoice->Open(row, m_AnchorX, m_AnchorY, text ? text : "", 1, 0);
        break;
    }
    // Kind 2 shows the group named in this row's column 5. Kind 3 closes but keeps the pair. Kind
    // 4 posts column 5's text as a bark from the talker and closes.
    case 2: ShowLines(row); break;
    case 3: Close(1, 0); break;
    case 4: {
        const char* text = ParseTalkText(next);
        CGameObj* talker = Talker();
        if (text && talker && g_JMMsgList)
            g_JMMsgList->AddMessageLine(text, 0, -10000, 1, static_cast<uint16_t>(talker->m_Handle), 2);
        Close(0, 0);
        break;
    }
    default: break;
    }
}

void CJMTalk::Close(int keepPair, int runGoodbye) {
    if (runGoodbye) {
        // For the goodbye, the first step with group 0 and kind 0 whose condition passes has its
        // action run from a copy; later steps are not looked at.
        for (int i = 0; i < m_StepTable.GetRowCount(); ++i) {
            const CTxtRow* step = m_StepTable.GetRowAt(i);
            if (!step || step->GetInt(2) != 0 || step->GetInt(4) != 0) continue;
            const char* cond = step->GetString(1);
            if (!g_TalkHooks.evalCondition || !g_TalkHooks.evalCondition(cond ? cond : "")) continue;
            const char* action = step->GetString(6);
            if (!TalkBlank(action) && g_TalkHooks.executeActions) {
                const std::string copy = action;
                g_TalkHooks.executeActions(copy.c_str());
            }
            break;
        }
    }
    Show(0, 0);
    JMDesk().SetFocusPanel(this, 0);
    // The pair is ended only when keepPair is 0.
    if (!keepPair) EndTalk();
}

void CJMTalk::EndTalk() {
    CGameObj* player = Player();
    CGameObj* talker = Talker();
    // There is nothing to end when either role is gone.
    if (!player || !talker) return;
    if (CRole* role = AsRole(talker)) role->UpdateTalkId();
    SetTalkPair(player, talker, 0);
}

int CJMTalk::OnLButtonDown(int, int, int) {
    if (TalkTick() - m_Free2 > 10) m_ClickArmed = 1;
    return 1;
}

int CJMTalk::OnLButtonUp(int, int, int) {
    // While g_TalkClickBlock is positive, releases are ignored; Update counts it down by one per
    // call.
    if (g_TalkClickBlock > 0 || !m_ClickArmed) return 1;
    plat::Point p{};
    plat::GetCursorPos(&p);
    // A width of 0 means the lines are not laid out yet, and then no point counts as inside.
    const bool inside = m_Width > 0 && p.x >= m_X && p.x < m_X + m_Width && p.y >= m_Y && p.y < m_Y + m_Height;
    if (inside) {
        auto* line = dynamic_cast<CJMControl*>(FindChildAt());
        if (line && line->m_Value != -1) NextTalk(line->m_Value);
    } else if (!m_Narration) {
        Close(0, 1);
    }
    return 1;
}

int CJMTalk::OnRButtonUp(int, int, int) {
    if (!m_Narration) Close(0, 1);
    return 1;
}

void CJMTalk::Update() {
    CJM::Update();
    m_pHoverChild = FindChildAt();
    if (g_TalkClickBlock > 0) --g_TalkClickBlock;
    if (m_Width > 0) {
        const int w = JMDesk().ScreenWidth(), h = JMDesk().ScreenHeight();
        // A box that lies wholly off screen closes the talk and runs the goodbye.
        if (m_X + m_Width <= 0 || m_Y + m_Height <= 0 || m_X >= w || m_Y >= h) {
            Close(0, 1);
            return;
        }
    }
    // A talk ends as soon as either role can no longer be found; a narration has no roles to
    // check.
    if (m_Player != kTalkNarration && (!Talker() || !Player())) {
        Close(0, 1);
        return;
    }
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        if (!m_Narration) Close(0, 1);
    }
}

void CJMTalk::Layout(CSurface* surface) {
    std::vector<CJMControl*> lines;
    for (CObjNode* n = m_Children.Head(); n; n = n->Next())
        if (auto* c = dynamic_cast<CJMControl*>(static_cast<CJM*>(n))) lines.push_back(c);
    const int count = static_cast<int>(lines.size());
    // The anchor is pushed down so the stack of lines, measured with the last line height, keeps
    // at least 5 pixels above it. Example: 6 lines of 20 pixels need an anchor y of at least 125.
    if (m_AnchorY - count * m_LineHeight < 5) m_AnchorY = count * m_LineHeight + 5;
    int top = m_AnchorY, left = m_AnchorX, widest = 0;
    // Lines are stacked upwards from the anchor with the last line lowest, so the title, added
    // first, ends on top.
    for (int i = count - 1; i >= 0; --i) {
        const CGameRect b = MeasureTextBlock(surface, lines[static_cast<size_t>(i)]->m_Text2, CGameRect{m_AnchorX, top, 0, 0});
        // An empty block keeps the previous line height.
        if (b.height > 0) m_LineHeight = b.height;
        top -= b.height;
        widest = std::max(widest, static_cast<int>(b.width));
        left = std::min(left, static_cast<int>(b.x));
        CJMControl* c = lines[static_cast<size_t>(i)];
        c->m_X = b.x;
        c->m_Y = b.y;
        c->m_Width = b.width;
        c->m_Height = b.height;
    }
    // A little room between the widest line and the frame.
    m_X = left - 4;
    m_Y = top;
    // The width is never below 9, so a laid-out box is never taken as waiting for layout.
    m_Width = std::max(1, widest) + 8;
    // The lowest block reaches 2 pixels below the anchor.
    m_Height = m_AnchorY + 4 - top;
}

int CJMTalk::TalkerPoint(uint32_t handle, int* x, int* y) const {
    if (!handle || !g_TalkHooks.headPoint || !g_TalkHooks.headPoint(handle, x, y, nullptr)) return 0;
    *y -= m_HeadRise;
    return 1;
}

bool CJMTalk::FollowTalker() {
    int x = 0, y = 0;
    if (!TalkerPoint(m_Talker, &x, &y)) return false;
    // The box, the anchor and every child move by the same step, so the layout holds without
    // measuring again.
    const int dx = x - m_AnchorX, dy = y - m_AnchorY;
    if (dx == 0 && dy == 0) return false;
    m_AnchorX += dx;
    m_AnchorY += dy;
    m_X += dx;
    m_Y += dy;
    for (CObjNode* n = m_Children.Head(); n; n = n->Next()) {
        CJM* c = static_cast<CJM*>(n);
        c->m_X += dx;
        c->m_Y += dy;
    }
    return true;
}

int CJMTalk::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    // A width of 0 marks the lines as waiting for layout.
    const bool laidOut = m_Width == 0;
    if (laidOut) Layout(surface);
    const bool moved = FollowTalker();
    // Where the lines went, for the debugger (and the play tests' clicks).
    if (laidOut || moved) {
        plat::DebugPrintf("talk box %d %d %d %d\n", m_X, m_Y, m_Width, m_Height);
        for (CObjNode* n = m_Children.Head(); n; n = n->Next()) {
            const CJM* c = static_cast<CJM*>(n);
            if (auto* line = dynamic_cast<const CJMControl*>(c))
                plat::DebugPrintf("talk line %d %d %d\n", line->m_Value, c->m_X + c->m_Width / 2, c->m_Y + c->m_Height / 2);
        }
    }
    DrawDimBox(surface, CGameRect{m_X, m_Y, m_Width, m_Height}, 1);
    // The title is drawn in yellow, the hovered line in blue and the others in white, and the text
    // colour goes back to white afterwards.
    for (CObjNode* n = m_Children.Tail(); n; n = n->Prev()) {
        auto* line = dynamic_cast<CJMControl*>(static_cast<CJM*>(n));
        if (!line) continue;
        if (line->m_Value == -1) SetTextColor(255, 255, 80);
        else if (line == m_pHoverChild) SetTextColor(80, 80, 255);
        else SetTextColor(255, 255, 255);
        DrawColorText(surface, m_AnchorX, line->m_Y + 2, line->m_Text2, 1);
    }
    SetTextColor(255, 255, 255);
    return 1;
}

// Line values are returned in list order, including the title's -1.
std::vector<int> CJMTalk::LineIds() const {
    std::vector<int> out;
    for (CObjNode* n = m_Children.Head(); n; n = n->Next())
        if (auto* c = dynamic_cast<CJMControl*>(static_cast<CJM*>(n))) out.push_back(c->m_Value);
    return out;
}

std::vector<std::string> CJMTalk::LineTexts() const {
    std::vector<std::string> out;
    for (CObjNode* n = m_Children.Head(); n; n = n->Next())
        if (auto* c = dynamic_cast<CJMControl*>(static_cast<CJM*>(n))) out.push_back(c->m_Text2);
    return out;
}
