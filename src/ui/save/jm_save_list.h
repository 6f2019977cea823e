#pragma once
// Row 148: the load-game panel. Lists the summaries of the save folder in
// the order the folder gives them, four rows a page, each with its
// character's preview (the selected one animated); loads the selection
// with a click on Load or a double click on a row, and deletes it after
// the pop-up box asks.
//
// The rows are not controls: they are rectangles from the panel's own row
// (item 1 of columns 5-8: left, top, width, row height, from the panel's
// corner). A double click is two clicks on rows within g_DoubleClickTicks
// logic ticks, so it does not depend on the frame rate.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "ui/framework/jm.h"

class CSaveMgr;

// The double-click limit is g_DoubleClickTicks (core/frame_globals.h).
// The tick of the last click that selected a row.
extern int32_t g_LastRowClickTick;

class CJMSaveList : public CJM {
public:
    static constexpr int kRowsPerPage = 4;

    CJMSaveList();
    ~CJMSaveList() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnLButtonDown(int flags, int x, int y) override;
    int OnLButtonUp(int flags, int x, int y) override;
    // The pop-up's yes: the selection is deleted.
    void OnConfirm() override;

    // The entries again from the save folder; the pages start over.
    void Rebuild();
    void FreeEntries();
    // The entry at first visible + r becomes the selection and animates;
    // 1 when there is one.
    int SelectRow(int r);
    // The first visible entry moves by `delta` when it stays inside the list.
    void PageBy(int delta);
    void LoadSelection();
    void DeleteSelection();

    // Row r's rectangle on the screen; the row under a point (-1 none).
    CGameRect RowRect(int r) const;
    int RowAt(int x, int y) const;
    CSaveMgr* Selection() const;
    int EntryCount() const { return static_cast<int>(m_Entries.size()); }
    const CSaveMgr* Entry(int i) const { return m_Entries[static_cast<size_t>(i)].get(); }

    std::vector<std::unique_ptr<CSaveMgr>> m_Entries;
    int32_t m_First = 0;
    int32_t m_SelRow = 0;
};

extern CJMSaveList* g_JMSaveList;

// The preview's variant list from a summary's part file name, a part image
// name "<variant>_001_<NNN>": one three-character item per main part
// (`parts`: each part's variant names), the saved variant where the part
// has it, else the part's first; "" for any other form of name.
std::string PreviewVariantList(const std::string& partFile, const std::vector<std::vector<std::string>>& parts);
// Deletes exactly <dir><name>.sav and <dir><name>.000 to .003; nothing for
// a name that is no plain file name. The number of files removed.
int DeleteSaveFiles(const std::string& dir, const std::string& name);
