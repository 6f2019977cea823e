/*
 * Implements the control kinds a panel's table rows create: plain bars and pictures, push buttons,
 * a list box, a scroll bar and a one-line GBK edit box, plus the factory that maps a column-2 kind
 * to one of these classes. Each Init runs CJM::Init first and then sets up its own state, and each
 * Draw returns 0 for a hidden control. The scroll bar's position, thumb pixels and step are all
 * recomputed together by SetValue. The edit box keeps its own byte text; the desk feeds it
 * keyboard messages while it holds the key focus, and Update copies that text into the caption
 * that Draw shows.
 */
#include "ui/framework/jm_controls.h"

#include <algorithm>

#include "core/frame_globals.h"
#include "core/txt_table.h"
#include "gfx/image.h"
#include "gfx/surface.h"
#include "gfx/pixel_format.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/text.h"
#include "sound/sound_play.h"
#include "ui/framework/jm_desk.h"

namespace {
// Caption of column 18: a row of "Text.txt".
void CaptionFromRow(CJMControl* c) {
    // A missing cell or an unknown text row leaves the caption as it was.
    const int id = c->Col(18);
    if (id == kJMNone) return;
    if (CTxtRow* row = g_TextTable.GetRow(id)) c->SetCaption(row->GetString(1));
}
} // namespace

// ---------------------------------------------------------------- plain

int CJMControl::Init(int rowId) {
    CJM::Init(rowId);
    // A control without sequences skips SetPos here, so neither its sequence nor its position is
    // set by this Init.
    if (m_Pic.m_SeqCount > 0) SetPos(-1, -1);
    CaptionFromRow(this);
    return 1;
}

// Draw stops after the picture while m_Value is negative, so a reset bar shows no fill.
void CJMControl::Reset() { m_Value0 = m_Value = m_Increase = m_Value3 = -1; }

void CJMControl::SetPos(int x, int y) {
    if (m_Pic.m_SeqCount > 0) {
        // Column 3 item 1 names the sequence; a missing or out-of-range value keeps the current
        // one, and only a real change restarts the player being left.
        const int seq = ColItem(3, 1);
        if (seq != kJMNone && seq >= 0 && seq < m_Pic.m_SeqCount && seq != m_Pic.m_CurSeq) {
            if (CAnimPlayer* p = m_Pic.CurrentPlayer()) p->Start(false);
            m_Pic.m_CurSeq = seq;
        }
        TakeCurrentImage();
    }
    CJM::SetPos(x, y);
}

void CJMControl::Update() {
    // Only kind 4 steps its frame each update; other kinds keep the frame SetPos took.
    if (ColItem(2, 0) == 4) {
        if (CAnimPlayer* p = m_Pic.CurrentPlayer()) m_pCurImage = p->StepLoop();
    }
}

int CJMControl::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    const int kind = ColItem(2, 0);
    if (kind == 4 || kind == 7) DrawPicture(surface);
    if (m_Value < 0) return 1;
    // Below the threshold the draw mode alternates by tick parity, e.g. threshold 25 and value 20
    // give mode 4 level 34 on tick 10 and mode 0 on tick 11; at or above it the mode stays 0.
    const int threshold = ColItem(2, 1);
    if (threshold != kJMNone) {
        if (m_Value < threshold && JMDesk().TickCount() % 2 == 0) SetDrawMode(4, 34);
        else SetDrawMode(0, -1);
    }
    // Kind 1 is a horizontal bar and kind 2 a vertical one; other kinds draw nothing further.
    if (kind != 1 && kind != 2) return 1;
    CImage* img = m_pCurImage ? m_pCurImage->GetImage() : nullptr;
    if (!img) return 1;
    const int vertical = kind == 2;
    DrawBar(surface, m_X, m_Y, img, nullptr, m_Value, vertical);
    // The increase is drawn over the plain fill, from the value up to value plus increase capped
    // at 100: width 200, value 40, increase 30 blits source columns 80..140.
    if (m_Increase >= 1) {
        const int top = std::min(100, m_Value + m_Increase);
        if (!vertical) {
            const int from = img->m_Width * std::min(m_Value, 100) / 100, to = img->m_Width * top / 100;
            if (to > from) img->Blt(surface, m_X + from, m_Y, to - from, img->m_Height, from, 0, 3, 8, nullptr);
        } else {
            // Vertical bars grow upward, so the strip is measured from the bottom: height 100,
            // value 40, increase 30 give from 30 and to 60.
            const int from = img->m_Height - img->m_Height * top / 100;
            const int to = img->m_Height - img->m_Height * std::min(m_Value, 100) / 100;
            if (to > from) img->Blt(surface, m_X, m_Y + from, img->m_Width, to - from, 0, from, 3, 8, nullptr);
        }
    }
    return 1;
}

// ---------------------------------------------------------------- button

int CJMButton::Init(int rowId) {
    CJM::Init(rowId);
    // The button starts on the first frame of sequence 0 before SetPos may choose another
    // sequence.
    if (CAnimPlayer* p = m_Pic.Player(0)) m_pCurImage = p->FrameAt(0);
    CaptionFromRow(this);
    SetPos(-1, -1);
    return 1;
}

void CJMButton::SwitchSeq(int seq) {
    if (seq < 0 || seq >= m_Pic.m_SeqCount) return;
    if (seq != m_Pic.m_CurSeq) {
        if (CAnimPlayer* p = m_Pic.CurrentPlayer()) p->Start(false);
        m_Pic.m_CurSeq = seq;
    }
    TakeCurrentImage();
}

void CJMButton::SetState(int pressed, int force) {
    // An unchanged state without force only drops the highlight: no sound and no sequence change.
    if (pressed == m_Pressed && !force) {
        SetHighlight(0);
        return;
    }
    m_Pressed = pressed;
    if (pressed) {
        const int sound = Col(17);
        // The press sound (column 17) plays only once the parent has been shown.
        if (sound != kJMNone && m_pParent && m_pParent->m_OnceShown) PlayEffect(sound, 0, 100, 0);
        // A button with one sequence keeps sequence 0 when pressed.
        if (m_Pic.m_SeqCount >= 2) SwitchSeq(1);
    } else {
        SwitchSeq(0);
    }
    SetHighlight(0);
}

void CJMButton::SetHighlight(int on) {
    if (on) {
        // A non-null m_pHighlight marks the highlighted state; its resource is made and bound once
        // per highlight and Update steps only while it exists.
        if (m_Pic.m_SeqCount >= 3) SwitchSeq(2);
        if (!m_pHighlight) {
            m_pHighlight = std::make_unique<CAnimRes>();
            m_pHighlight->Bind(460);
        }
    } else if (m_pHighlight) {
        // Sequence 0 is restored only when a highlight existed, so turning off an absent highlight
        // leaves the sequence alone.
        SwitchSeq(0);
        m_pHighlight.reset();
    }
}

void CJMButton::OnShow() {
    CJM::OnShow();
    if (CAnimPlayer* p = m_Pic.Player(0)) m_pCurImage = p->FrameAt(0);
    SetPos(-1, -1);
    // Forced so that the release path runs even when the button already reads as not pressed.
    SetState(0, 1);
}

void CJMButton::Update() {
    // Without a highlight the button's frame does not advance.
    if (!m_pHighlight) return;
    if (CAnimPlayer* h = m_pHighlight->CurrentPlayer()) h->StepLoop();
    if (CAnimPlayer* p = m_Pic.CurrentPlayer()) m_pCurImage = p->StepLoop();
}

int CJMButton::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    if (!m_Caption.empty()) {
        // The caption sits near the bottom, centred: height 30 and a "TT" block 14 high give dy
        // 17; a pressed button shifts it one pixel right and down.
        const CGameRect block = MeasureTextBlock(surface, "TT", CGameRect{});
        const int dy = std::max(1, m_Height - block.height + 1);
        DrawColorText(surface, m_X + m_Width / 2 + m_Pressed, m_Y + dy + m_Pressed, m_Caption, 1);
    }
    return 1;
}

// ---------------------------------------------------------------- factory

CJM* CreateJMControl(int kind) {
    // Kinds 3 and 6 are buttons, 8 and 9 scroll bars; every other kind, bars and pictures
    // included, gets a plain control.
    switch (kind) {
    case 3:
    case 6: return new CJMButton;
    case 8:
    case 9: return new CJMScrollBar;
    case 10: return new CJMList;
    case 11: return new CJMEdit;
    default: return new CJMControl;
    }
}

// ---------------------------------------------------------------- list

int CJMList::Init(int rowId) {
    CJM::Init(rowId);
    m_Kind = Col(2);
    SetPos(-1, -1);
    // A zero row height means Draw measures it on its first call.
    m_RowHeight = 0;
    m_Selected = -1;
    return 1;
}

void CJMList::Select(int index) {
    if (m_Items.empty()) return;
    // With 5 items, Select(9) picks 4 and Select(-3) picks 0; m_Changed is raised even when the
    // index is unchanged.
    m_Selected = std::clamp(index, 0, static_cast<int>(m_Items.size()) - 1);
    m_Changed = 1;
}

const CJMList::Item* CJMList::GetSelectedItem() const {
    if (m_Selected < 0 || m_Selected >= static_cast<int>(m_Items.size())) return nullptr;
    return &m_Items[static_cast<size_t>(m_Selected)];
}

int CJMList::GetSelectedValue() const {
    const Item* i = GetSelectedItem();
    return i ? i->value : -1;
}

CGamePoint CJMList::GetSelectedPos() const {
    // With nothing selected the position of the row at index 0 is reported.
    return CGamePoint{m_X + m_Dx, m_Y + m_Dy + ((m_Selected < 0 ? 0 : m_Selected) - m_Top) * m_RowHeight};
}

int CJMList::RowHeight() const { return m_RowHeight > 0 ? m_RowHeight : JMFont(m_FontIndex)->CellHeight() + 6; }

int CJMList::VisibleRows() const {
    const int h = RowHeight();
    // Height 100, dy 10 and rows of 18 give 5 visible rows.
    return h > 0 ? std::max(1, (m_Height - m_Dy) / h) : 1;
}

// The top row is clamped to the last item, so an empty list keeps 0.
void CJMList::SetTop(int row) { m_Top = std::clamp(row, 0, std::max(0, static_cast<int>(m_Items.size()) - 1)); }

void CJMList::Update() {
    // Cleared before anything else, so a selection's flag lasts until the next update.
    m_Changed = 0;
    CJM::Update();
}

int CJMList::OnLButtonUp(int, int px, int py) {
    const int h = RowHeight();
    // Rows are hit from m_Top down; each row's live band ends 2 pixels short of the next row, the
    // gap the selection fill leaves.
    for (size_t i = static_cast<size_t>(std::max(0, m_Top)); i < m_Items.size(); ++i) {
        const int top = m_Y + m_Dy + (static_cast<int>(i) - m_Top) * h;
        if (px >= m_X + m_Dx && px < m_X + m_Dx + m_Width && py >= top && py <= top + h - 3) {
            Select(static_cast<int>(i));
            return 1;
        }
    }
    return 0;
}

int CJMList::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    // Measured once, from the first surface drawn on; a failed measure draws nothing and retries
    // next time.
    if (m_RowHeight == 0) m_RowHeight = MeasureTextBlock(surface, "TT", CGameRect{}).height;
    if (m_RowHeight <= 0) return 1;
    // The selection fill value depends on the surface's pixel format.
    const uint32_t sel = g_PixelFormat.Get() == kFormat565 ? 0x4A69u : 0x2529u;
    for (size_t i = static_cast<size_t>(std::max(0, m_Top)); i < m_Items.size(); ++i) {
        const int rx = m_X + m_Dx, ry = m_Y + m_Dy + (static_cast<int>(i) - m_Top) * m_RowHeight;
        // Rows starting at or below the box's bottom are not drawn.
        if (ry >= m_Y + m_Height) break;
        if (static_cast<int>(i) == m_Selected) surface->DrawRect(sel, rx, ry, m_Width, m_RowHeight - 2, 1, nullptr);
        DrawColorText(surface, rx + 3, ry + 3, m_Items[i].text, 0);
    }
    return 1;
}

// ---------------------------------------------------------------- scroll bar

int CJMScrollBar::Init(int rowId) {
    CJM::Init(rowId);
    m_Kind = Col(2);
    SetPos(-1, -1);
    // A bar with range 0 has position 0 and Draw returns 0 until a range is set.
    SetRange(0);
    return 1;
}

CImage* CJMScrollBar::Thumb() const {
    // The thumb is the current frame of sequence 1, or of sequence 0 when only one exists.
    CAnimPlayer* p = m_Pic.Player(m_Pic.m_SeqCount > 1 ? 1 : 0);
    CAnimFrame* f = p ? p->CurrentFrame() : nullptr;
    return f ? f->GetImage() : nullptr;
}

void CJMScrollBar::SetValue(int pos) {
    // With no range the thumb position and step keep their last values.
    if (m_Range < 1) {
        m_Pos = 0;
        return;
    }
    // Width 200 and a 20-pixel thumb leave 180 free; range 9 at position 3 puts the thumb 60
    // pixels in with a step of 20, while range 400 gives step 0.
    m_Pos = std::clamp(pos, 0, m_Range);
    m_ThumbX = m_X;
    m_ThumbY = m_Y;
    const int free = FreeLength();
    (m_Kind == 8 ? m_ThumbX : m_ThumbY) += free * m_Pos / m_Range;
    m_Step = free / m_Range;
}

int CJMScrollBar::FreeLength() const {
    CImage* t = Thumb();
    return m_Kind == 8 ? m_Width - (t ? t->m_Width : 0) : m_Height - (t ? t->m_Height : 0);
}

int CJMScrollBar::OnLButtonDown(int, int px, int py) {
    CImage* t = Thumb();
    const int tw = t ? t->m_Width : 0, th = t ? t->m_Height : 0;
    // A press inside the thumb, edges included, starts a drag; the grab offset keeps the same
    // thumb point under the pointer.
    if (px >= m_ThumbX && px <= m_ThumbX + tw && py >= m_ThumbY && py <= m_ThumbY + th) {
        m_Dragging = 1;
        m_GrabX = m_ThumbX - px;
        m_GrabY = m_ThumbY - py;
    }
    return 1;
}

int CJMScrollBar::OnLButtonUp(int, int px, int py) {
    if (m_Dragging) {
        // The pass reports a release before that tick's move: the drag's
        // last stretch is taken here, or a quick drag stops short of where
        // the button came up.
        DragTo(px, py);
        m_Dragging = 0;
        return 1;
    }
    if (m_Range < 1) return 1;
    // A page is a tenth of the range, at least 1 (range 25 pages by 2); clicks within 5 pixels of
    // the thumb's origin along the axis change nothing.
    const int page = std::max(1, m_Range / 10);
    const int along = m_Kind == 8 ? px - m_ThumbX : py - m_ThumbY;
    if (along >= 6) SetValue(m_Pos + page);
    else if (along <= -6) SetValue(m_Pos - page);
    return 1;
}

int CJMScrollBar::OnMouseMove(int, int px, int py) {
    // The flag tells the player controller that the press it may see next
    // is this drag's, not a new click on the world.
    if (!(plat::GetAsyncKeyState(plat::VK_LBUTTON) & 0x8000)) {
        // A button let go without an up message still ends the drag here.
        m_Dragging = 0;
        g_LButtonHeld = 0;
    } else {
        g_LButtonHeld = 1;
    }
    if (m_Dragging) DragTo(px, py);
    return 1;
}

void CJMScrollBar::DragTo(int px, int py) {
    if (m_Step == 0) return;  // fewer pixels than values: the knob stays
    // The value whose knob lies nearest under the point: a knob moved
    // by whole steps from where it was drifts from the pointer whenever the
    // track's pixels per value are not whole, more the fewer moves a tick
    // saw, so a slow machine would leave it short or past the release.
    const int free = FreeLength();
    if (free <= 0) return;  // m_Step dates from before the bar or its knob shrank
    // Rounded to the nearest value: free 180, range 9 and a point 95 pixels in give (855 + 90) /
    // 180 = 5.
    const int along = std::clamp(m_Kind == 8 ? px + m_GrabX - m_X : py + m_GrabY - m_Y, 0, free);
    SetValue((along * m_Range + free / 2) / free);
}

int CJMScrollBar::Draw(CSurface* surface) {
    // A bar without range is not drawn at all.
    if (m_Range < 1 || !IsShown()) return 0;
    if (CAnimPlayer* p = m_Pic.Player(0)) p->Draw(surface, m_X, m_Y, m_DrawMode, m_DrawLevel, nullptr);
    if (CImage* t = Thumb()) t->Blt(surface, m_ThumbX, m_ThumbY, t->m_Width, t->m_Height, 0, 0, 0, -1, nullptr);
    return 1;
}

// ---------------------------------------------------------------- edit box

int32_t ParseSaturatedInt(const std::string& text) {
    size_t i = 0;
    bool neg = false;
    // An optional sign, then only digits; an empty text, a lone sign or any other character gives
    // 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    if (i >= text.size()) return 0;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        v = v * 10 + (text[i] - '0');
        // Capping at 2^31 while reading keeps the 64-bit sum from overflowing and lets
        // "-2147483648" come out exact.
        if (v > 2147483648LL) v = 2147483648LL;
    }
    if (neg) return static_cast<int32_t>(-v);
    // Positive values saturate one lower, so "9999999999" gives 2147483647.
    return static_cast<int32_t>(std::min<int64_t>(v, 2147483647LL));
}

// The box stays in the desk's key windows for its whole life; the destructor also drops the focus
// so the desk keeps no pointer to a destroyed box.
CJMEdit::CJMEdit() { JMDesk().AddKeyWindow(this); }

CJMEdit::~CJMEdit() {
    JMDesk().RemoveKeyWindow(this);
    if (JMDesk().m_pKeyFocus == this) JMDesk().m_pKeyFocus = nullptr;
}

void CJMEdit::Release() {
    // Closing here makes the next Show start with an empty text.
    m_Open = 0;
    CJMControl::Release();
}

int CJMEdit::Init(int rowId) {
    CJM::Init(rowId);
    SetPos(-1, -1);
    return 1;
}

void CJMEdit::Show(int shown, int mode) {
    CJM::Show(shown, mode);
    // Hiding closes the box, drops any half-typed character and gives up the key focus if it held
    // it.
    if (!m_Shown) {
        m_Open = 0;
        m_PendingLead = -1;
        if (JMDesk().m_pKeyFocus == this) JMDesk().m_pKeyFocus = nullptr;
        return;
    }
    // A box that comes up gets a new, empty edit window; one shown already
    // (a form moving its key focus) keeps its text.
    if (!m_Open) {
        m_Text.clear();
        m_SelStart = m_SelEnd = 0;
        m_PendingLead = -1;
    }
    m_Open = 1;
    JMDesk().m_pKeyFocus = this;
    SetWindowRect(m_X, m_Y, m_Width, m_Height);
}

void CJMEdit::SetWindowRect(int x, int y, int w, int h) {
    // The limit is in bytes: width 120 with an average character width of 6 allows 20; x and y are
    // not stored.
    m_Area = w * h;
    const int avg = JMFont(m_FontIndex)->AverageCharWidth();
    m_Limit = 1;
    if (avg >= 1) m_Limit = std::max(1, w / avg);
    (void)x;
    (void)y;
}

void CJMEdit::SetCaption(const char* text) {
    if (!text) return;
    m_Caption = text;
    // A closed box keeps only the caption; its edit text is untouched.
    if (!m_Open) return;
    // A text past the limit keeps its whole characters that fit.
    std::string t;
    for (size_t i = 0; i < m_Caption.size();) {
        // A lead byte with a byte after it counts as one 2-byte character: limit 5 on "ab" plus
        // two GBK characters keeps "ab" and the first one, 4 bytes.
        const size_t n = plat::IsGbkLead(static_cast<unsigned char>(m_Caption[i])) && i + 1 < m_Caption.size() ? 2 : 1;
        if (t.size() + n > static_cast<size_t>(m_Limit)) break;
        t.append(m_Caption, i, n);
        i += n;
    }
    m_Text = t;
    m_SelStart = m_SelEnd = static_cast<int32_t>(m_Text.size());
}

// Walks from the start because GBK trail bytes can share values with lead bytes, so a step back by
// one byte could land mid-character; "a" plus one GBK character plus "b" gives 1 for position 3.
int CJMEdit::PrevBoundary(int pos) const {
    int last = 0;
    for (int i = 0; i < pos;) {
        last = i;
        i += plat::IsGbkLead(static_cast<unsigned char>(m_Text[static_cast<size_t>(i)])) && i + 1 < static_cast<int>(m_Text.size()) ? 2 : 1;
    }
    return last;
}

int CJMEdit::NextBoundary(int pos) const {
    // At or past the end the position stays.
    if (pos >= static_cast<int>(m_Text.size())) return pos;
    return pos + (plat::IsGbkLead(static_cast<unsigned char>(m_Text[static_cast<size_t>(pos)])) &&
                          pos + 1 < static_cast<int>(m_Text.size())
                      ? 2
                      : 1);
}

void CJMEdit::EraseSelection() {
    // The selection may run backward, so its ends are ordered first.
    const int a = std::min(m_SelStart, m_SelEnd), b = std::max(m_SelStart, m_SelEnd);
    m_Text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
    m_SelStart = m_SelEnd = a;
}

void CJMEdit::Insert(const std::string& ch) {
    const int sel = std::abs(m_SelEnd - m_SelStart);
    // Limit 10 with 9 bytes and no selection takes a 1-byte character but refuses a 2-byte one.
    if (static_cast<int>(m_Text.size()) - sel + static_cast<int>(ch.size()) > m_Limit) return;  // refused whole
    EraseSelection();
    m_Text.insert(static_cast<size_t>(m_SelStart), ch);
    m_SelStart = m_SelEnd = m_SelStart + static_cast<int>(ch.size());
}

int CJMEdit::OnWindowMessage(uint32_t msg, uint32_t wParam, uint32_t, intptr_t*) {
    if (!m_Open) return 0;
    if (msg == kJMWmChar) {
        const int b = static_cast<int>(wParam & 0xFF);
        // A held lead byte joins the next byte only if that is a trail byte (0x40..0xFE but not
        // 0x7F); otherwise the lead is dropped and the byte handled alone.
        if (m_PendingLead >= 0) {
            const int lead = m_PendingLead;
            m_PendingLead = -1;
            if (b >= 0x40 && b <= 0xFE && b != 0x7F) {
                Insert(std::string{static_cast<char>(lead), static_cast<char>(b)});
                return 1;
            }
        }
        if (plat::IsGbkLead(static_cast<unsigned char>(b))) {
            m_PendingLead = b;
            return 1;
        }
        // Backspace removes the selection, or else the whole character before the caret.
        if (b == 8) {
            if (m_SelStart != m_SelEnd) EraseSelection();
            else if (m_SelStart > 0) {
                const int p = PrevBoundary(m_SelStart);
                m_Text.erase(static_cast<size_t>(p), static_cast<size_t>(m_SelStart - p));
                m_SelStart = m_SelEnd = p;
            }
            return 1;
        }
        // Other control bytes and high bytes that are not leads are left to the caller by
        // returning 0.
        if (b < 0x20 || b >= 0x7F) return 0;
        Insert(std::string(1, static_cast<char>(b)));
        return 1;
    }
    if (msg != kJMWmKeyDown) return 0;
    const int end = static_cast<int>(m_Text.size());
    switch (wParam) {
    case 0x2E:  // Delete
        if (m_SelStart != m_SelEnd) EraseSelection();
        else if (m_SelStart < end) m_Text.erase(static_cast<size_t>(m_SelStart), static_cast<size_t>(NextBoundary(m_SelStart) - m_SelStart));
        return 1;
    // Left and Right collapse any selection and step one character past its near or far end.
    case 0x25: m_SelStart = m_SelEnd = PrevBoundary(std::min(m_SelStart, m_SelEnd)); return 1;  // Left
    case 0x27: m_SelStart = m_SelEnd = NextBoundary(std::max(m_SelStart, m_SelEnd)); return 1;  // Right
    case 0x24: m_SelStart = m_SelEnd = 0; return 1;    // Home
    case 0x23: m_SelStart = m_SelEnd = end; return 1;  // End
    default: return 0;
    }
}

void CJMEdit::Update() {
    if (!IsShown()) return;
    if (CAnimPlayer* p = m_Pic.CurrentPlayer()) m_pCurImage = p->StepLoop();
    // While open the caption mirrors the text, which is what Draw shows.
    if (m_Open) m_Caption = m_Text;
}

int CJMEdit::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    const CGameRect r{m_X, m_Y, m_Width, m_Height};
    if (m_Dim) DrawDimBox(surface, r, 0);
    if (m_Frame) DrawDimBox(surface, CGameRect{r.x, r.y, r.width, r.height}, 1);
    DrawColorText(surface, m_X + 2, m_Y + 3, m_Caption, 0);
    // The caret's x is the width of the caption's first m_SelStart bytes, clamped since the
    // caption may be shorter than the edit text.
    const int before = std::clamp<int>(m_SelStart, 0, static_cast<int>(m_Caption.size()));
    const int cx = m_X + 2 + MeasureText(surface, std::string_view(m_Caption).substr(0, static_cast<size_t>(before))).cx;
    // Only the box that takes the keys shows where typing goes.
    if (m_pCurImage && JMDesk().m_pKeyFocus == this) m_pCurImage->Draw(surface, cx, m_Y + 1, 0, -1, nullptr);
    return 1;
}
