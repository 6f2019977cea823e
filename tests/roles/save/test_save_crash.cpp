// A save killed at any moment leaves the old save or the new one, whole.
// A child process saves while the platform's file layer raises SIGKILL at
// its n-th write, flush, fsync or rename, for every n; then real kill -9
// land at random moments during repeated saves. After each death the
// parent loads the save: it must load, and the slot file it names must be,
// byte for byte, one the child meant to write.
//
// The random part sleeps for real (the moments must fall inside real
// writes). VANTREL_SAVE_KILLS sets its number of kills (default 200, 50
// under the sanitizers) for a longer run by hand.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "support/child.h"
#include "support/process.h"
#include "support/test_env.h"
#include "roles/save/save_fixture.h"

namespace test_save_crash {

using namespace save_fixture;

constexpr int kChildLimitMs = vtest::kHangGuardMs;

struct Version {
    std::string record, hud, slotFile;
};

class SaveCrashTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        InstallHud("");
        for (int v = 0; v < 3; ++v) {
            datagen::SaveRecord r = SampleRecord();
            r.money = 1000 * v;
            // Enough items that the slot file takes several writes.
            for (int i = 2; i < 260; ++i) r.items.push_back({12, 1, i, 1, 5, v, 0, "ATB AP " + std::to_string(i)});
            datagen::SaveHud h;
            h.groups[v] = {v + 1, v + 2};
            h.left = v;
            m_Versions.push_back({datagen::SaveRecordLayout(r), datagen::SaveHudLayout(h), datagen::BuildSaveSlot(r, &h)});
        }
        Use(0);
        ASSERT_EQ(g_SaveMgr.Save(&m_Role1), 1);
    }
    void Use(int v) {
        m_Record.bytes = m_Versions[static_cast<size_t>(v)].record;
        HudHooks::toWrite = m_Versions[static_cast<size_t>(v)].hud;
    }
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(Dir() + "Save"))
            out[e.path().filename().string()] = ReadFile(e.path().string());
        return out;
    }
    void Restore(const std::map<std::string, std::string>& files) {
        std::filesystem::remove_all(Dir() + "Save");
        for (const auto& [leaf, bytes] : files) WriteFile(SaveFile(leaf), bytes);
    }
    // Loads the save after a death; the version found, -1 for none.
    int LoadAndIdentify(const std::string& context) {
        HudHooks::read.clear();
        const size_t before = g_Restarted.size();
        if (g_SaveMgr.Load("hero") != 1) {
            ADD_FAILURE() << context << ": " << g_SaveMgr.LastError();
            return -1;
        }
        EXPECT_EQ(g_Restarted.size(), before + 1);
        const std::string slot = ReadFile(SaveFile("hero.00" + std::to_string(g_SaveMgr.m_Slot)));
        for (size_t v = 0; v < m_Versions.size(); ++v) {
            if (slot != m_Versions[v].slotFile) continue;
            EXPECT_EQ(g_Restarted.back()->bytes, m_Versions[v].record) << context;
            EXPECT_EQ(HudHooks::read, std::vector<std::string>{m_Versions[v].hud}) << context;
            return static_cast<int>(v);
        }
        ADD_FAILURE() << context << ": the slot file is none of the versions written";
        return -1;
    }

    std::vector<Version> m_Versions;
};

TEST_F(SaveCrashTest, AKillAtEveryStepOfASaveLeavesTheOldSaveOrTheNewOne) {
    const auto old = Snapshot();
    const int32_t slot = g_SaveMgr.m_Slot;
    // A save's steps, counted in a child that completes it.
    int steps = 0;
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = vtest::ForkAlone();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Use(1);
            plat::SetFileFaultPoint(0);
            const int ok = g_SaveMgr.Save(&m_Role1);
            const int n = ok ? plat::FileStepCount() : -1;
            (void)!write(fds[1], &n, sizeof(n));
            _exit(0);
        }
        close(fds[1]);
        const bool told = vtest::ReadWithin(fds[0], &steps, sizeof(steps), kChildLimitMs);
        close(fds[0]);
        int status = 0;
        ASSERT_TRUE(vtest::WaitForChild(pid, kChildLimitMs, &status, "the counted save"));
        ASSERT_TRUE(told) << "the counted save's child told no step count";
    }
    ASSERT_GE(steps, 10) << "several writes, flushes, fsyncs and renames";
    int oldSeen = 0, newSeen = 0;
    for (int n = 1; n <= steps + 1; ++n) {
        Restore(old);
        g_SaveMgr.m_Slot = slot;
        const pid_t pid = vtest::ForkAlone();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Use(1);
            plat::SetFileFaultPoint(n, plat::FileFault::Kill);
            _exit(g_SaveMgr.Save(&m_Role1) == 1 ? 0 : 3);
        }
        int status = 0;
        ASSERT_TRUE(vtest::WaitForChild(pid, kChildLimitMs, &status, "step " + std::to_string(n)));
        if (n <= steps) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << n;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save completes past its last step";
        }
        const int v = LoadAndIdentify("step " + std::to_string(n));
        if (v == 0) ++oldSeen;
        if (v == 1) ++newSeen;
        ASSERT_TRUE(v == 0 || v == 1) << "step " << n;
        if (n > steps) {
            EXPECT_EQ(v, 1) << "a finished save is the new one";
        }
    }
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}

TEST_F(SaveCrashTest, RealKillsAtRandomMomentsDuringRepeatedSavesLeaveAWholeSave) {
    // The sanitizer pass forks a far larger process: fewer kills keep it
    // to seconds; the plain pass makes the 200.
    int kills = vtest::PlainOrSanitized(200, 25);
    if (const char* env = std::getenv("VANTREL_SAVE_KILLS")) kills = std::max(1, std::atoi(env));
    std::mt19937 rng(20261211);
    std::vector<int> seen(3, 0);
    long slowest = 0;
    for (int k = 0; k < kills; ++k) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = vtest::ForkAlone();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            // One save first, timed: the kill moments follow the child's own
            // speed (a forked sanitizer build starts far slower).
            Use(1);
            const auto t0 = std::chrono::steady_clock::now();
            g_SaveMgr.Save(&m_Role1);
            const long us = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
            (void)!write(ready[1], &us, sizeof(us));
            for (int i = 0;; ++i) {
                Use(2 - (i & 1));
                g_SaveMgr.Save(&m_Role1);
            }
        }
        close(ready[1]);
        long perSave = 0;
        const bool told = vtest::ReadWithin(ready[0], &perSave, sizeof(perSave), kChildLimitMs);
        close(ready[0]);
        if (!told) {
            kill(pid, SIGKILL);
            int status = 0;
            vtest::WaitForChild(pid, kChildLimitMs, &status, "kill " + std::to_string(k));
            FAIL() << "kill " << k << ": the child told no time of its first save";
        }
        slowest = std::max(slowest, perSave);
        // Anywhere in the next two saves.
        std::uniform_int_distribution<long> wait(0, std::max<long>(50, perSave * 2));
        usleep(static_cast<useconds_t>(wait(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_TRUE(vtest::WaitForChild(pid, kChildLimitMs, &status, "kill " + std::to_string(k)));
        // The restarted game loads the save and goes on from its slot.
        const int v = LoadAndIdentify("kill " + std::to_string(k));
        ASSERT_GE(v, 1) << "kill " << k << ": the child's first save was complete";
        ++seen[static_cast<size_t>(v)];
    }
    EXPECT_GT(seen[2], 0) << "some kills came after the loop's first save";
    std::printf("[ kills    ] %d, a save up to %ld us: first version %d, second version %d\n", kills, slowest, seen[1],
                seen[2]);
}

} // namespace test_save_crash
