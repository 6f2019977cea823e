#pragma once
// Inputs that stand for several files: the parts between form-feed bytes
// ('\f', which no table of the game uses), missing parts empty.
#include <string>
#include <vector>

namespace fuzzharness {

inline std::vector<std::string> SplitInputFiles(const std::string& bytes, size_t count) {
    std::vector<std::string> parts(count);
    // Whole parts at once: a byte at a time was a tenth of a panel table's run.
    size_t at = 0;
    for (size_t part = 0; part < count && at <= bytes.size(); ++part) {
        const size_t end = bytes.find('\f', at);
        parts[part].assign(bytes, at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return parts;
}

inline std::string JoinInputFiles(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.push_back('\f');
        out += parts[i];
    }
    return out;
}

} // namespace fuzzharness
