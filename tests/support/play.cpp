/*
 * Prepares demo folders and runs the game executable against them. One master copy of the demo
 * data is written per process on first use and copied into each test folder. RunGame writes the
 * timeline script, starts the executable through ChildProcess with a headless debug environment,
 * waits for it, then gathers the log, stderr and the PNG list from the folder.
 */
#include "play.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datagen/demo_data.h"
#include "process.h"

namespace fs = std::filesystem;

namespace vtest {

namespace {

// The demo data set, written once a process into a folder of its own
// (removed at exit) and copied from there: the files do not depend on the
// folder they are written to, and under the sanitizers writing them costs
// about ten seconds of CPU, a copy a few milliseconds.
struct DemoMaster {
    // dir ends with a slash once the folder exists; error is non-empty whenever dir must not be
    // used.
    std::string dir, error;
    DemoMaster() {
        std::string tmpl = (fs::temp_directory_path() / "vantrel-demo-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            error = "cannot make a temporary folder";
            return;
        }
        dir = tmpl + "/";
        // A failed write gets a message even when the writer reports none.
        if (!datagen::WriteDemoDataSet(dir, datagen::DemoOptions{}, &error) && error.empty()) error = "demo data not written";
    }
    ~DemoMaster() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

} // namespace

bool WriteDemoFolder(const std::string& folder, std::string* error) {
    // A function-local static: it is built on the first call, once per process, and its destructor
    // removes the master folder at exit.
    static const DemoMaster master;
    if (!master.error.empty()) {
        if (error) *error = master.error;
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::copy(master.dir, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        if (error) *error = "cannot copy the demo data to " + folder + ": " + ec.message();
        return false;
    }
    return true;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // A missing file leaves the stream unopened, so the result is empty.
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> GameRun::ErrLines(const std::string& prefix) const {
    std::vector<std::string> out;
    std::istringstream in(err);
    std::string line;
    // rfind at position 0 is a prefix test.
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

GameRun RunGame(const std::string& exe, const std::string& folder, const std::string& timeline,
                const GameRunOptions& options) {
    GameRun run;
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string script = dir + "play-script.txt";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << timeline;
    }
    // options.env follows these four entries; ChildEnvironment then drops the caller's own
    // VANTREL_ variables and adds the silent sound defaults.
    std::vector<std::string> env = {"VANTREL_HOME=" + dir, "VANTREL_SCRIPT=" + script, "VANTREL_HEADLESS=1",
                                    "VANTREL_DEBUG=1"};
    env.insert(env.end(), options.env.begin(), options.env.end());
    const std::string errPath = dir + "play-stderr.txt";
    ChildProcess child;
    if (child.Start({exe}, ChildEnvironment(env), "/dev/null", errPath)) {
        run.exitCode = child.Wait(options.timeoutMs);
        // A timed-out run gets one second's grace before it is killed; exitCode keeps the time-out
        // value.
        if (run.exitCode == ChildProcess::kTimedOut) child.Stop(1000);
    }
    // These are read even when the start failed, so a failed run still reports what the folder
    // holds.
    run.log = ReadWholeFile(dir + "BugLog.ini");
    run.err = ReadWholeFile(errPath);
    std::error_code ec;
    // An iteration error ends the listing quietly with what was found so far.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".png")
            run.pngs.push_back(fs::relative(it->path(), dir).string());
    }
    std::sort(run.pngs.begin(), run.pngs.end());
    return run;
}

} // namespace vtest
