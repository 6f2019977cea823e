#pragma once
// Row 40: the talk window. A box of lines above the talking role (or at a
// fixed point for a narration); the player clicks a line and the line's
// step of the talk script decides what comes next. The lines' texts come
// from the talk text table, whose %n% fields are replaced from the private
// dialogue table's column of the player's hero.
#include <cstdint>
#include <string>
#include <vector>

#include "core/txt_table.h"
#include "ui/framework/jm.h"
#include "ui/talk/talk_hooks.h"

class CGameObj;

// The player handle of a narration, which has no speakers.
constexpr int32_t kTalkNarration = -100;

// Clicks on the talk window are ignored while this is above 0 (set by the
// scripts, counted down by the window).
extern int32_t g_TalkClickBlock;

// The error messages of the field substitution, as the boxes show them.
constexpr const char* kTalkFieldOpenError = "%%%%%%%%%%%%%%%%%%% error";

// Replaces every %n% field of `text` (n: at most three characters between
// the signs) by row n, column `column` of `replacements`. One forward pass:
// a replacement is never searched again, a field without a replacement
// stays as written and the search goes on after it, and a '%' without its
// closing sign within four characters ends the substitution. The result is
// bounded by the text's size plus 64 KB. `errors` receives each kind of
// error message once; `missing`, each field left as written.
std::string SubstituteTalkFields(const std::string& text, const CTxtTable& replacements, int column,
                                 std::vector<std::string>* errors,
                                 std::vector<std::string>* missing = nullptr);

class CJMTalk : public CJMTalkWindow {
public:
    CJMTalk();
    ~CJMTalk() override;

    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnLButtonDown(int flags, int x, int y) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;
    int OnWindowMessage(uint32_t, uint32_t, uint32_t, intptr_t*) override { return IsShown(); }
    void SetPos(int x, int y) override;

    // A narration: the script "trigger\talk\<name>.txt" at a fixed point.
    void LoadTalkScript(const char* name);
    // A conversation of the player with the talker, named after the
    // talker's picture name.
    void LoadRoleTalkScript(CGameObj* player, CGameObj* talker);
    void NextTalk(int id);
    // The point the box stands on above a talker; 0 when it is gone.
    int TalkerPoint(uint32_t handle, int* x, int* y) const override;
    // The substituted text of a talk text, "????" for 0, null for 65535 or
    // a text the table lacks. Valid until the next call.
    const char* ParseTalkText(int id);
    // The talk text table "<name>.txt" of the data-table folder; a name
    // already loaded (letter case aside) is not loaded again.
    void LoadTextTable(const char* name);
    void SetPrivateColumn(int column) { m_PrivateCol = column; }
    void Close(int keepPair, int runGoodbye) override;
    void EndTalk();

    // The step ids of the lines shown, in order (-1 for the title line),
    // and their texts.
    std::vector<int> LineIds() const;
    std::vector<std::string> LineTexts() const;
    // The box after the last layout (empty before).
    CGameRect Box() const { return CGameRect{m_X, m_Y, m_Width, m_Height}; }

    CTxtTable m_TextTable;
    CTxtTable m_PrivateTable;
    CTxtTable m_StepTable;
    uint32_t m_Talker = 0;
    int32_t m_Player = 0;
    int32_t m_ClickArmed = 0;
    int32_t m_LineHeight = 16;
    int32_t m_AnchorX = 0, m_AnchorY = 0;
    int32_t m_Narration = 0;
    std::string m_Subst;
    int32_t m_PrivateCol = 1;
    const CTxtRow* m_pCurRow = nullptr;
    std::string m_Title;
    std::string m_TextTableName;
    // How far above the talker's point its head was when the talk began:
    // the box keeps that height, so it neither covers the talker nor bobs
    // with the talker's animation frames.
    int32_t m_HeadRise = 0;
    // Counts script loads: a step whose action started another talk finds
    // its own row gone.
    uint32_t m_ScriptSerial = 0;

private:
    int LoadSteps(const char* name);
    void ShowLines(const CTxtRow* row);
    void DeleteLines();
    void AddLine(int id, const std::string& text);
    void Layout(CSurface* surface);
    // True when the box moved.
    bool FollowTalker();
    CGameObj* Talker() const;
    CGameObj* Player() const;
};

extern CJMTalk* g_JMTalk;
