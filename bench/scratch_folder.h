#pragma once
// A temporary folder for a benchmark's data. It puts the working folder and
// VANTREL_HOME back and removes the folder when it goes, so later
// benchmarks see no change (a game's start moves the working folder into
// its data: without the step out every later benchmark would have no cwd).
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace benchfs {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) : oldCwd_(std::filesystem::current_path()) {
        if (const char* h = std::getenv("VANTREL_HOME")) oldHome_ = h, hadHome_ = true;
        std::string tmpl = "/tmp/" + name + "-XXXXXX";
        if (const char* d = mkdtemp(tmpl.data())) path_ = d;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::current_path(oldCwd_, ec);
        if (hadHome_) setenv("VANTREL_HOME", oldHome_.c_str(), 1);
        else unsetenv("VANTREL_HOME");
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // "" when it could not be made.
    const std::string& Path() const { return path_; }

private:
    std::filesystem::path oldCwd_;
    std::string oldHome_;
    bool hadHome_ = false;
    std::string path_;
};

} // namespace benchfs
