/*
 * Each box is appended, still in GBK, to a shared static record list, echoed to stderr as UTF-8,
 * then answered by the installed presenter or by a default. Records pile up until
 * ClearRecordedMessageBoxes.
 */
#include "platform/msgbox.h"

#include <cstdio>

#include "platform/fs.h"
#include "platform/text.h"

namespace plat {

namespace {
std::vector<MessageBoxRecord>& Records() {
    static std::vector<MessageBoxRecord> v;
    return v;
}
MessageBoxPresenter& BoxPresenter() {
    static MessageBoxPresenter p;
    return p;
}
} // namespace

int MessageBox(const std::string& textGbk, const std::string& captionGbk, unsigned flags) {
    Records().push_back(MessageBoxRecord{textGbk, captionGbk, flags});
    std::string text = GbkToUtf8(textGbk);
    std::string caption = GbkToUtf8(captionGbk);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // An empty std::function tests false, so with no presenter the default answer is used.
    if (BoxPresenter()) return BoxPresenter()(text, caption, flags);
    // Only the low four bits choose the buttons: MB_YESNO | MB_ICONERROR (0x14) gives IDYES, and
    // MB_OKCANCEL gives IDOK.
    return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
}

int CannotOpenBox(std::string_view path) { return MessageBox(ShownPath(path), kCannotOpenCaption, MB_OK); }

const std::vector<MessageBoxRecord>& RecordedMessageBoxes() { return Records(); }
void ClearRecordedMessageBoxes() { Records().clear(); }

void SetMessageBoxPresenter(MessageBoxPresenter presenter) { BoxPresenter() = std::move(presenter); }

} // namespace plat
