#pragma once
// A count of the changes a search round a cell can see: an object's
// position, a cell's occupant, a handle taken or freed, a role's body
// radius. A caller whose search saw nothing to act on may take the same
// answer again while the count stands (every writer of those through the
// game's own calls counts; a test writing the fields directly does not).
#include <cstdint>

extern uint64_t g_NearbyEpoch;
inline void NoteNearbyChange() { ++g_NearbyEpoch; }
