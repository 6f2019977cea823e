/*
 * Cuts script text into words and reads words as numbers. SplitScript cuts at separator characters
 * and drops empty pieces. ScriptInt reads a leading base-10 number, gives 0 when no digits lead,
 * and clamps the result to the int range.
 */
#include "script/script_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int32_t ScriptInt(const std::vector<std::string>& tok, size_t i) {
    if (i >= tok.size()) return -1;
    const char* s = tok[i].c_str();
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (end == s) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int32_t(v);
}

std::vector<std::string> SplitScript(const std::string& text, const char* seps) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        // strchr finds the terminator when it is asked for '\0', so without this extra test a zero
        // byte would count as a separator.
        if (std::strchr(seps, c) && c != '\0') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}
