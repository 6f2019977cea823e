#pragma once
// What the action interpreter may read and set of the trigger manager that
// runs it. Kept narrow so that the actions sit below the manager: the
// manager runs action texts, the actions never reach back into the rest of
// it.
#include <cstdint>

class CScene;

class CTriggerState {
public:
    virtual ~CTriggerState() = default;
    // The player's role handle (0xFFFFFFFF before the scene knows it).
    virtual uint32_t DefaultSubject() const = 0;
    // The scene whose script runs; null when there is none.
    virtual CScene* Scene() const = 0;
    virtual void SetTimer(int32_t seconds) = 0;
};
