#pragma once
// The game's panels: the class of each table row, and the panel that only
// draws its picture and its children.
#include <functional>
#include <vector>

#include "ui/framework/jm.h"

// A panel that draws its picture, then its children.
class CJMPanel : public CJM {
public:
    int Draw(CSurface* surface) override;
};

#include "ui/character/jm_attrib_sheet.h"
#include "ui/character/jm_char_page.h"
#include "ui/character/jm_quest.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/map/jm_minimap.h"
#include "ui/map/jm_travel_map.h"
#include "ui/hud/jm_hud.h"
#include "ui/hud/jm_skill_list.h"
#include "ui/play/jm_play_panels.h"
#include "ui/save/jm_ending.h"
#include "ui/save/jm_save_list.h"
#include "ui/save/jm_system_menu.h"
#include "ui/items/jm_equip.h"
#include "ui/items/jm_exchange.h"
#include "ui/items/jm_item_grid.h"
#include "ui/items/jm_shop.h"
#include "ui/items/jm_storage.h"
#include "ui/title/jm_newgame.h"
#include "ui/title/jm_loading.h"
#include "ui/title/jm_settings.h"
#include "ui/title/jm_title.h"
#include "ui/talk/jm_choice.h"
#include "ui/talk/jm_input_line.h"
#include "ui/talk/jm_talk.h"

// One entry of the list of panels to create.
struct JMPanelSpec {
    int rowId;
    std::function<CJM*()> make;
};

// The rows the panels read: the 35 panel rows and their controls.
const std::vector<JMPanelSpec>& JMDefaultPanels();
const std::vector<int>& JMRequiredControlRows();
