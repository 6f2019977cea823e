#pragma once
// The panel manager: owns every panel in creation order, loads the panel
// table and the fonts, routes mouse events and keyboard messages to the
// panels before the world sees them, and finds panels and controls by
// their table row id. It sits above every panel: the panels reach it only
// as the desk (framework/jm_desk.h).
#include <cstdint>
#include <vector>

#include "core/containers.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_res.h"
#include "ui/panels/jm_panels.h"

class CSurface;

class CJMMng : public CObjList, public CJMDesk {
public:
    CJMMng();
    ~CJMMng() override;

    // Start-up: the table, the fonts, the frame animation and the 35 panels.
    // 0 (after a message box and a log line naming the file and the first
    // missing row) when the table lacks a row the panels read; nothing is
    // created then.
    int CreatePanels();
    // The same with a list of panels of the caller's (tests) and the rows
    // they need besides their own.
    int CreatePanelsFrom(const std::vector<JMPanelSpec>& panels, const std::vector<int>& otherRows);
    void Update();
    void Draw(CSurface* surface);
    int ReceiveMsg(int code, int width, int height);
    void ShowAll(int value);
    int OnLButtonDown(int flags, int x, int y);
    int OnLButtonUp(int flags, int x, int y);
    int OnRButtonDown(int flags, int x, int y);
    int OnRButtonUp(int flags, int x, int y);
    int OnMouseMove(int flags, int x, int y);
    int OnKey(uint32_t message, uint32_t wParam, uint32_t lParam, intptr_t* extra);
    int ClearUp();
    void CloseSceneJM();
    void ResetQuestJM();

    // The panel under a screen point, or null.
    CJM* GetTargetPanel(int x, int y);
    // The panel fonts again ("Font.txt").
    void LoadFonts();
    // The control of a table row's kind (the framework's controls).
    CJM* MakeControl(int kind) override;

private:
    void Route(CJM* target);
    // A shown modal panel other than the talk window holds the focus.
    bool FocusKeepsEscape() const;
    int CheckRows(const char* fileName, const std::vector<int>& rows);
};

extern CJMMng g_JMMng;
