/*
 * Feeds a parsed timeline into a window's message queue. Pump, which the headless backend calls on
 * each pump of its window, moves two cursors: one over the "at" events by the process clock, and
 * one over the "tick" events by the watched tick and the milliseconds since it. Each due event
 * goes to Apply, which turns it into the same queue helpers the backends use and remembers it as
 * the last one played. LimitReport and FirstWaiting read the two cursors to say where a run stood
 * when the limit closed the window. IdlePass and the "jump" event move the clock only when the
 * player owns a fake clock.
 */
#include "platform/timeline_player.h"

#include <filesystem>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/present.h"
#include "platform/recorder.h"
#include "platform/window.h"
#include "platform/window_backend.h"

namespace plat {

TimelinePlayer::TimelinePlayer(Timeline timeline, bool advanceClock)
    : timeline_(std::move(timeline)), advanceClock_(advanceClock) {}

void TimelinePlayer::Pump(Window* window) {
    const uint32_t now = TimeGetTime();
    // Both lists are sorted, so the loop stops at the first event not yet due. Several events due
    // at the same time play in file order within one pass.
    while (next_ < timeline_.events.size() && timeline_.events[next_].timeMs <= now) {
        Apply(window, timeline_.events[next_++]);
    }
    if (nextTick_ < timeline_.tickEvents.size()) {
        // A negative tick means there is no tick source. Tick events then keep waiting, and the
        // warning is printed only once.
        const int64_t tick = detail::WatchedTick();
        if (tick < 0 && !warnedNoTicks_) {
            warnedNoTicks_ = true;
            OutputDebugString("timeline: tick events wait for a tick source\n");
        }
        // This is read once, so every tick event in this pass is compared against the same offset.
        const uint32_t since = detail::WatchedTickSinceMs();
        while (tick >= 0 && nextTick_ < timeline_.tickEvents.size()) {
            const TimelineEvent& e = timeline_.tickEvents[nextTick_];
            const int64_t due = static_cast<int64_t>(e.tick);
            // Example: at tick 12 with 9 ms since, "tick 12+9" plays while "tick 12+10" and "tick
            // 13" wait. A tick already passed plays at once, whatever its offset.
            if (due > tick || (due == tick && e.tickOffsetMs > since)) break;
            Apply(window, e);
            ++nextTick_;
        }
    }
    // limitHit_ keeps the report and the close to one, although later pumps still see the time
    // past the limit. Events due in this same pump are applied before the limit is checked.
    if (timeline_.limitMs != 0 && !limitHit_ && now >= timeline_.limitMs) {
        limitHit_ = true;
        OutputDebugString(LimitReport(detail::WatchedTick()) + "\n");
        detail::QueueClose(window);
    }
}

const TimelineEvent* TimelinePlayer::FirstWaiting() const {
    const TimelineEvent* at = next_ < timeline_.events.size() ? &timeline_.events[next_] : nullptr;
    const TimelineEvent* tick = nextTick_ < timeline_.tickEvents.size() ? &timeline_.tickEvents[nextTick_] : nullptr;
    // When only one list still waits, this returns its next event. Otherwise it returns the one on
    // the earlier file line, so a mixed file is reported in reading order.
    if (!at || !tick) return at ? at : tick;
    return tick->line < at->line ? tick : at;
}

std::string TimelinePlayer::LimitReport(int64_t tick) const {
    std::string s = "timeline: limit " + std::to_string(timeline_.limitMs) + " ms reached";
    if (tick >= 0) s += " at tick " + std::to_string(tick);
    auto line = [](const TimelineEvent& e) {
        return std::to_string(e.line) + " (" + FormatTimelineLine(e) + ")";
    };
    s += played_ ? "; last line played: " + line(lastPlayed_) : std::string("; no line played");
    // This counts events, not lines: each stroke point is an event of its own, so a waiting stroke
    // adds one per point.
    const size_t waiting = timeline_.events.size() - next_ + timeline_.tickEvents.size() - nextTick_;
    if (const TimelineEvent* first = FirstWaiting())
        s += "; " + std::to_string(waiting) + (waiting == 1 ? " event" : " events") + " still waiting, from line " +
             line(*first);
    else
        s += "; nothing waits";
    return s;
}

void TimelinePlayer::IdlePass() {
    // On the real clock this does nothing, since that clock moves by itself.
    if (advanceClock_) SleepMs(timeline_.stepMs);
}

void TimelinePlayer::Apply(Window* window, const TimelineEvent& e) {
    using K = TimelineEvent::Kind;
    played_ = true;
    lastPlayed_ = e;
    Point p;
    // A button without coordinates presses at the current cursor, which earlier moves and buttons
    // have set.
    GetCursorPos(&p);
    if (e.hasPos) p = Point{e.a, e.b};
    // A button given a point also counts as placing the pointer, so the headless pump stops
    // centring it.
    if (e.kind == K::Move || e.hasPos) pointerPlaced_ = true;
    uint8_t keys[256];
    switch (e.kind) {
    case K::KeyDown:
        // A key that is down already repeats, as the system reports it.
        GetKeyboardState(keys);
        // The state is read before QueueKey updates it, so the repeat flag says whether the key
        // was already down. The index is masked to stay inside the 256-entry table.
        detail::QueueKey(window, e.a, true, (keys[e.a & 0xFF] & 0x80) != 0, 0);
        break;
    case K::KeyUp: detail::QueueKey(window, e.a, false, false, 0); break;
    case K::Key:
        detail::QueueKey(window, e.a, true, false, 0);
        detail::QueueKey(window, e.a, false, false, 0);
        break;
    case K::Text: detail::QueueText(window, e.text); break;
    case K::Move: detail::QueueMouseMove(window, e.a, e.b); break;
    case K::LDown: detail::QueueMouseButton(window, VK_LBUTTON, true, p.x, p.y); break;
    case K::LUp: detail::QueueMouseButton(window, VK_LBUTTON, false, p.x, p.y); break;
    case K::RDown: detail::QueueMouseButton(window, VK_RBUTTON, true, p.x, p.y); break;
    case K::RUp: detail::QueueMouseButton(window, VK_RBUTTON, false, p.x, p.y); break;
    case K::Activate: detail::QueueActivate(window, e.a != 0); break;
    case K::Command: PostMessage(window, WM_COMMAND, static_cast<uint32_t>(e.a), 0); break;
    case K::Close: detail::QueueClose(window); break;
    case K::Jump:
        // On the real clock a jump is ignored rather than slept.
        if (advanceClock_) SleepMs(static_cast<uint32_t>(e.a));
        break;
    // This captures the frame shown right now, before the game handles any message queued earlier
    // in this same pass.
    case K::Frame: CaptureShownFrame(e.text); break;
    }
}

bool CaptureShownFrame(const std::string& relativePath) {
    auto* headless = dynamic_cast<HeadlessPresenter*>(GetDisplayPresenter());
    if (!headless || !headless->HasFrame()) {
        OutputDebugString("timeline: no shown frame for " + relativePath + "\n");
        return false;
    }
    const std::string path = ProgramDirNative() + ToNativePath(relativePath);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // Missing folders are created first. A failure there is not reported separately and surfaces
    // as the PNG write failing.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!headless->WritePng(path)) {
        OutputDebugString("timeline: cannot write frame " + path + "\n");
        return false;
    }
    return true;
}

} // namespace plat
