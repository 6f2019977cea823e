#pragma once
// Keeps process-wide values for a test's lifetime: copied when the object is
// made, given back when it goes, so a test may install what it needs and
// leave the next test the values it found.
#include <stdlib.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace vtest {

template <auto&... Globals>
class Kept {
public:
    Kept() : saved_(Globals...) {}
    ~Kept() { GiveBack(); }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    // The kept values again, as when the object was made.
    void GiveBack() const {
        std::apply([](const auto&... v) { ((Globals = v), ...); }, saved_);
    }

private:
    std::tuple<std::remove_cvref_t<decltype(Globals)>...> saved_;
};

// The same for environment variables: each is set (removed when given no
// value), and given back as the test found it, whether it was set or not.
class KeptEnv {
public:
    KeptEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
    }
    ~KeptEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }
    KeptEnv(const KeptEnv&) = delete;
    KeptEnv& operator=(const KeptEnv&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace vtest
