#pragma once
// Message boxes: recorded for tests, written to stderr as UTF-8, and shown
// with a real dialog only when a presenter is installed (the SDL window does
// that). Never modal in tests or headless runs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum : unsigned { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_ICONERROR = 0x10 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The caption of a box whose text is the path of a file that did not open,
// so the box says what went wrong and not only where: "无法打开此文件".
constexpr const char* kCannotOpenCaption = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xB4\xCB\xCE\xC4\xBC\xFE";
// That box, the path shown as this machine spells it (ShownPath).
int CannotOpenBox(std::string_view path);

struct MessageBoxRecord {
    std::string text;     // GBK
    std::string caption;  // GBK
    unsigned flags = 0;
};

// Returns the button pressed; without a presenter the default answer (IDOK,
// or IDYES for MB_YESNO).
int MessageBox(const std::string& textGbk, const std::string& captionGbk, unsigned flags = MB_OK);

const std::vector<MessageBoxRecord>& RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

// A presenter shows a real dialog and returns the button; texts are UTF-8.
using MessageBoxPresenter = std::function<int(const std::string& textUtf8, const std::string& captionUtf8, unsigned flags)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

} // namespace plat
