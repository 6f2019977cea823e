#pragma once
// What the talk window, the scrolling text box and the input line ask of the
// running game, and of each other. The defaults reach the client's scene and the player's
// record directly; the application adds the game object's flags, which sit
// above this library. Tests swap single members for recording fakes.
#include <cstdint>
#include <string>

#include "ui/framework/jm.h"

class CGameObj;

struct CTalkHooks {
    // A step's condition in the client's current scene (default subject);
    // 0 without a scene.
    int (*evalCondition)(const char* text) = nullptr;
    // A step's or a box's action string in the client's current scene.
    int (*executeActions)(const char* text) = nullptr;
    // A role of the current world by handle; null when gone.
    CGameObj* (*findRole)(uint32_t handle) = nullptr;
    // A role's point on the screen (its feet, raised by its height above
    // the ground); 0 when the role is gone. With `top`, also the top of its
    // picture's screen rectangle (the point's y without a picture).
    int (*headPoint)(uint32_t handle, int* x, int* y, int* top) = nullptr;
    // The input line's action string in the player's scene with the
    // player's role acting: -1 without a player record, else what
    // ExecuteActions returned (0 when no role or no scene).
    int (*runPlayerActions)(const char* text) = nullptr;
    // The game object's hidden developer flags (1 and 2); setting flag 1
    // also sets its developer mode. Unset: both read 0 and stay so.
    int (*getHiddenFlag)(int which) = nullptr;
    void (*setHiddenFlag)(int which) = nullptr;
};

extern CTalkHooks g_TalkHooks;

// The defaults above (every member set); tests call it to start clean.
void ResetTalkHooks();

// Two words alike with ASCII letters compared without case; other bytes as
// they are (a table name, a typed command).
bool TalkSameNoCase(const std::string& a, const std::string& b);

// The talk window as the choice box sees it: the box hides it while it
// shows, shows it again or closes it afterwards, and follows the talker's
// head as the window does.
class CJMTalkWindow : public CJM {
public:
    virtual int TalkerPoint(uint32_t handle, int* x, int* y) const = 0;
    virtual void Close(int keepPair, int runGoodbye) = 0;
};
// The talk window made last (null when there is none).
extern CJMTalkWindow* g_pJMTalkWindow;
