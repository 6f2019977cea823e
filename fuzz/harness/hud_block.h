#pragma once
// The HUD block of a save slot file. One input: u16 P (little-endian), then
// the slot file. The file is placed in the program folder's "Save" folder
// (in the file overlay while fuzzing, on disk in the replay), opened as the
// save manager opens a slot, and the HUD block is read from byte P on (the
// bytes before it stand for the role record).
//
// A refused block must leave the HUD as it was and name its reason. An
// accepted block must re-encode to exactly the bytes read, the stream must
// stand just after it, and the HUD's state must survive a save and a load
// into a second HUD unchanged.
#include <algorithm>
#include <cstdio>
#include <string>

#include "env.h"
#include "platform/fs.h"
#include "ui/hud/hud_block.h"
#include "ui/hud/jm_hud.h"

namespace fuzzharness {

// A HUD state that no input is likely to rebuild by chance.
inline HudBlock HudBlockBefore() {
    HudBlock b;
    b.groups[1] = {7, 8, 9};
    b.left = 3;
    b.right = -2;
    b.selected = 4;
    b.prevRight = 5;
    b.hotkeys = {{7, 'Q', 1}, {8, 'W', 0}};
    return b;
}

inline std::string HudStateBytes(const CJMHud& hud) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    if (!f) fuzzenv::Fail("open_memstream");
    if (hud.SaveHudState(f) != 1) fuzzenv::Fail("a HUD block did not write");
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

inline int RunHudBlock(const uint8_t* data, size_t size) {
    fuzzenv::ResetProcessState();
    if (size < 2) return 0;
    const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t start = std::min<size_t>(static_cast<size_t>(data[0] | data[1] << 8), file.size());
    const std::string path = fuzzenv::ProgramHome().native + "Save/hud.000";
    if (!fuzzenv::PutFile(path, file)) return -1;

    int accepted = 0;
    {
        CJMHud hud;
        hud.ApplyBlock(HudBlockBefore());
        const HudBlock before = hud.GetBlock();
        FILE* f = plat::OpenFile(path, "rb");
        if (!f) fuzzenv::Fail("the slot file did not open");
        if (std::fseek(f, static_cast<long>(start), SEEK_SET) != 0) fuzzenv::Fail("seek");
        accepted = hud.LoadHudState(f);
        const long end = std::ftell(f);
        std::fclose(f);
        if (!accepted) {
            if (!(hud.GetBlock() == before)) fuzzenv::Fail("a refused HUD block changed the HUD");
            if (hud.LastError().empty()) fuzzenv::Fail("a refused HUD block gave no reason");
        } else {
            HudBlock block;
            std::string reason;
            size_t used = 0;
            if (!ReadHudBlock(file.substr(start), &block, &reason, &used)) fuzzenv::Fail("the codec refused what the HUD took");
            if (WriteHudBlock(block) != file.substr(start, used)) fuzzenv::Fail("a HUD block re-encoded to other bytes");
            if (end != static_cast<long>(start + used)) fuzzenv::Fail("the stream is not just after the HUD block");
            const std::string once = HudStateBytes(hud);
            CJMHud again;
            std::string copy = once;
            FILE* g = fmemopen(copy.data(), copy.size(), "rb");
            if (!g) fuzzenv::Fail("fmemopen");
            if (again.LoadHudState(g) != 1) fuzzenv::Fail("a saved HUD block did not load");
            std::fclose(g);
            if (HudStateBytes(again) != once) fuzzenv::Fail("a saved HUD block loaded to another state");
        }
    }
    fuzzenv::RemoveFile(path);
    return accepted;
}

} // namespace fuzzharness
