#pragma once
// Row 41: the scrolling text box. One long text scrolls upwards through a
// framed box above a talker (or over a full-screen picture); when it has
// scrolled out, or the player closes it, the step's actions run and the
// talk goes on or ends.
#include <cstdint>
#include <memory>
#include <string>

#include "gfx/anim.h"
#include "ui/framework/jm.h"

class CTxtRow;

class CJMChoice : public CJM {
public:
    CJMChoice();
    ~CJMChoice() override;

    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int ReceiveMsg(int msg, int a, int b) override;
    void Show(int shown, int mode) override;
    int OnLButtonDown(int flags, int x, int y) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;

    // With a step row, the row's action string runs when the box closes;
    // `text` is what the box shows.
    void Open(const CTxtRow* row, int x, int y, const char* text, int returnToTalk, uint32_t talker);
    // Null: only the blank flag.
    void SetArea(const CGameRect* rect, int blank);
    void SetPicture(int32_t id, int32_t seq);
    void SetAnchor(int x, int y);
    void Close();

    int32_t m_ClickArmed = 0;
    std::unique_ptr<CSurface> m_pTextSurface;
    int32_t m_TextHeight = 0;
    uint32_t m_Talker = 0;
    std::string m_Text;
    CGameRect m_Box;
    int32_t m_BoxArea = 0;
    int32_t m_AnchorX = 0, m_AnchorY = 0;
    int32_t m_Speed = 1;
    int32_t m_Offset = 0;
    // The step's action string, copied at Open: the talk window may load
    // another script (and free the row) while the box scrolls.
    int32_t m_HasRow = 0;
    std::string m_Action;
    int32_t m_ReturnToTalk = 0;
    int32_t m_Blank = 0;
    CAnimRes m_Picture;
};

extern CJMChoice* g_JMChoice;
