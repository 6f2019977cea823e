#pragma once
// The travel map (panel row 103): region tabs (rows 104-106, one per act),
// a close button (107), and destination buttons (rows 183-206, control type
// 5) over a scrolling map picture. A destination is a row of the scene table
// ("ScnInfo.txt"): column 0 its travel name, 19 the text of its display
// name, 21 the player flag that opens it (0 hidden, 2 open, anything else
// shown but closed). A click on an open destination of the player's own act
// runs "go <name> -1" on the player's role, which arrives at the scene's
// "CSD" portal.
//
// The panel picture's sequence 0 is the map, drawn scrolled under the
// destinations; sequence 1, when present, the frame drawn over it.
#include <cstdint>
#include <vector>

#include "gfx/anim.h"
#include "ui/framework/jm.h"

class CRoleData;
class CTxtRow;

constexpr int kTravelFirstTab = 104;
constexpr int kTravelTabCount = 3;
constexpr int kTravelClose = 107;
constexpr int kTravelLastControl = 118;
constexpr int kTravelFirstDestination = 183;
constexpr int kTravelLastDestination = 206;
constexpr int kTravelMarkerAnim = 951;
// Ticks after showing during which a click on a destination does nothing.
constexpr int kTravelClickDelay = 14;

class CJMTravelMap : public CJM {
public:
    CJMTravelMap();
    ~CJMTravelMap() override;

    void Update() override;
    int Draw(CSurface* surface) override;
    int Init(int rowId) override;
    int ReceiveMsg(int msg, int a, int b) override;
    void Show(int shown, int mode) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;
    void SetPos(int x, int y) override;
    void Release() override;

    void SelectRegion(int id, int scroll);
    void ScrollTo(int x, int y);

    // The tab of the player's act (act + 104), -1 without a record or for
    // an act outside 0-2.
    static int PlayerActTab();
    // The scene row a click on this destination button travels to; null
    // when the click does nothing (no record, another act's tab, within
    // the click delay, not open, or the player is there).
    const CTxtRow* TravelTarget(CJM* button) const;
    // The destination's here flag (1: the player's current scene).
    int IsHere(const CJM* button) const;
    bool IsDestination(const CJM* child) const;

    int32_t m_ClickDelay = 0;
    int32_t m_Region = -1;
    uint32_t m_DestShown = 0;
    int32_t m_ScrollX = 0, m_ScrollY = 0;
    CAnimRes m_Marker;

private:
    struct Destination {
        CJM* button;
        int32_t here;
    };
    std::vector<Destination> m_Dests;
    CJM* Tab(int id) const;
};

extern CJMTravelMap* g_JMTravelMap;
