#pragma once
// Row 99: the journal. Three tabs list the quests of "TriggerQuest.txt"
// that the player's flags have reached, the roles met ("RoleQuest.txt")
// and the items found ("PropMdl.txt"); the selected line's title and text
// show beside the list, the text wrapped to the area width once and then
// scrolled by its scroll bar (119). A list longer than its box scrolls by
// whole lines with the bar beside it (100): the bar's range is the lines
// that do not fit and its position the first line shown; moving the
// selection (keys, a tab's remembered line, an announcement) scrolls its
// line into view. The bar under the list (101) keeps no range: lines are
// drawn whole, past the box when long, so nothing scrolls sideways. The
// item tab lists every item whose "PropMdl.txt" column 15 names no flag,
// and the others once their flag is set; an item's picture is its picture
// in the bag. FindQuestRow answers the record's SetFlag,
// which announces quest progress; the head-up display's announcement opens
// the journal on that quest's line (the row index in the user value).
#include <memory>
#include <string>

#include "ui/framework/jm.h"

class CJMList;
class CJMScrollBar;
class CSurface;
class CRoleData;

class CJMQuest : public CJM {
public:
    static constexpr int kTabQuests = 120;
    static constexpr int kTabRoles = 121;
    static constexpr int kTabItems = 122;
    static constexpr int kTabFurther = 123;

    ~CJMQuest() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    void Reset() override;
    void Show(int shown, int mode) override;
    int OnLButtonDown(int flags, int x, int y) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;
    void SetPos(int x, int y) override;

    // The first "TriggerQuest.txt" row (index in file order) with a stage
    // (column 3) of at most `value` whose flag (column 2) is `flag`,
    // letters of any case; -1 when none.
    static int FindQuestRow(const char* flag, int value);
    void SelectTab(int tab);
    void ShowEntry(int key);
    void SetDetail(const std::string& title, const std::string& text, int picture);
    void MoveSelection(int line);
    CJMList* List() const;
    CJMScrollBar* ListBar() const;

    int32_t m_Tab = -1;
    // The remembered line of each tab (120-123); -1 none yet.
    int32_t m_Remembered[4] = {-1, -1, -1, -1};
    std::string m_Title;
    std::string m_Text;
    std::unique_ptr<CSurface> m_pLayout;
    int32_t m_LayoutHeight = 0;
    int32_t m_Picture = -1;
    int32_t m_AreaX = 0, m_AreaY = 0, m_AreaW = 0, m_LineHeight = 0, m_Lines = 0, m_AreaH = 0;
    int32_t m_TitleX = 0, m_TitleY = 0;
    int32_t m_PicX = 0, m_PicY = 0;
    CAnimRes m_DetailPics;
    // Ticks Up or Down has been held.
    int32_t m_HoldTicks = 0;

private:
    void SyncListBar();
    void ScrollToSelection();
    void FillQuests(CJMList* list, CRoleData* record);
    void FillRoles(CJMList* list, CRoleData* record);
    void FillItems(CJMList* list, CRoleData* record);
    void DrawDetailPicture(CSurface* surface);
};

extern CJMQuest* g_JMQuest;
