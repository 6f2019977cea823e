#include "ui/panels/jm_panels.h"

#include "gfx/surface.h"

int CJMPanel::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    return 1;
}

namespace {
template <class T>
JMPanelSpec Make(int rowId) {
    return {rowId, [] { return static_cast<CJM*>(new T); }};
}
} // namespace

const std::vector<JMPanelSpec>& JMDefaultPanels() {
    static const std::vector<JMPanelSpec> list = {
        Make<CJMComboCounter>(0),
        Make<CJMNearbyBars>(2),
        Make<CJMMiniMap>(1),
        Make<CJMInputLine>(18),
        Make<CJMAccessory>(91),
        Make<CJMShop>(86),
        Make<CJMStorage>(180),
        Make<CJMExchange>(61),
        Make<CJMEquip>(62),
        Make<CJMItemGrid>(20),
        Make<CJMAttribSheet>(92),
        Make<CJMCharPage>(125),
        Make<CJMTravelMap>(103),
        Make<CJMHud>(3),
        Make<CJMTitleMenu>(25),
        Make<CJMSaveList>(148),
        Make<CJMNumberEntry>(152),
        Make<CJMNewGame>(156),
        Make<CJMStartMenu>(26),
        Make<CJMLoading>(27),
        Make<CJMChoice>(41),
        Make<CJMTalk>(40),
        Make<CJMSkillList>(44),
        Make<CJMPrompt>(60),
        Make<CJMTimer>(57),
        Make<CJMBlank>(58),
        Make<CJMEnding>(219),
        Make<CJMPopup>(85),
        Make<CJMNotice>(19),
        Make<CJMMsgList>(24),
        Make<CJMSettings>(170),
        Make<CJMSystemMenu>(45),
        Make<CJMQuest>(99),
        Make<CJMScroller>(28),
        Make<CJMSlideShow>(166),
    };
    return list;
}

const std::vector<int>& JMRequiredControlRows() {
    // The pop-up's line and the number entry's edit box and buttons; the
    // title menu's buttons, the class choice's portraits, the new-game
    // form's boxes and buttons, and the settings window's sliders and
    // buttons; the head-up display's bars, gauge, buttons, skill icons and
    // shortcut rows; the input line's edit box; the load-game panel's
    // buttons and the system menu's; the item panels' buttons and slots; the
    // travel map's tabs, close button and destination buttons.
    static const std::vector<int> rows = [] {
        std::vector<int> r = {158, 42,  153, 154, 155, 167, 31,  32,  33,  34,  35,  225, 226, 36,  37,  168,
                              157, 223, 224, 160, 161, 179, 159, 171, 172, 173, 174, 175, 176, 177, 178,
                              4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  38,
                              39,  43,  149, 150, 151, 162, 163, 46,  48,  49,  21,  22,  23,  90,  63,
                              64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,
                              79,  80,  81,  82,  83,  84,  87,  88,  89,  94,  95,  96,  97,  98,  181,
                              182};
        for (int id = 104; id <= 118; ++id) r.push_back(id);
        for (int id = 183; id <= 206; ++id) r.push_back(id);
        // The attribute sheet's close button, the journal's list, bars, tabs
        // and close button, the character page's buttons (its class hints
        // are optional: a class without them shows none).
        r.push_back(93);
        for (int id = 100; id <= 102; ++id) r.push_back(id);
        for (int id = 119; id <= 124; ++id) r.push_back(id);
        for (int id = 126; id <= 147; ++id) r.push_back(id);
        return r;
    }();
    return rows;
}
