#pragma once
// Keeps process-wide values for a test's lifetime: copied when the object is
// made, given back when it goes, so a test may install what it needs and
// leave the next test the values it found.
#include <tuple>
#include <type_traits>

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

} // namespace vtest
