/*
 * Maps game paths (backslashes, any letter case, GBK names) onto a case-sensitive POSIX disk,
 * finding each component's real spelling through a cached folder listing. When a FileOverlay is
 * installed, the open, query, delete, rename, listing and write calls check it first. Overlay
 * files are shared byte strings opened as stdio streams through fopencookie. Overlay folders exist
 * as created entries or as parents of overlay files, and keys inside an owned folder never fall
 * through to the disk. Keys are Normal paths upper-cased by UpperGbk. Disk writes through
 * WriteFileAtomic go through a temporary file, fsync and rename, in numbered steps a test hook can
 * fail or kill at.
 */
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_set>

#include "platform/text.h"

namespace plat {

namespace {

// lstat, so a dangling symlink still counts as present.
bool Exists(const std::string& native) {
    struct stat st {};
    return lstat(native.c_str(), &st) == 0;
}

// Folder listings keyed by the folder's native path, then by the upper-cased
// name. A miss re-reads the folder once, so files created since are found.
struct DirCache {
    std::map<std::string, std::map<std::string, std::string>> dirs;

    const std::map<std::string, std::string>& Read(const std::string& dir) {
        // A re-read replaces the folder's old listing; a folder that cannot be opened caches as
        // empty.
        auto& m = dirs[dir];
        m.clear();
        if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                m.emplace(UpperGbk(name), name);  // first one wins on clashes
            }
            closedir(d);
        }
        return m;
    }

    // The on-disk spelling of `comp` inside `dir`, or "" when none.
    std::string Find(const std::string& dir, const std::string& comp) {
        std::string key = UpperGbk(comp);
        auto it = dirs.find(dir);
        // A cached hit is checked on disk because the file may be gone since the listing; a stale
        // or absent entry costs one re-read.
        if (it != dirs.end()) {
            auto f = it->second.find(key);
            if (f != it->second.end() && Exists(Join(dir, f->second))) return f->second;
        }
        const auto& m = Read(dir);
        auto f = m.find(key);
        return f == m.end() ? std::string() : f->second;
    }

    static std::string Join(const std::string& dir, const std::string& name) {
        // An empty dir means the current folder, so the name stays relative.
        if (dir.empty()) return name;
        if (dir.back() == '/') return dir + name;
        return dir + "/" + name;
    }
};

// One cache for the process, built on first use.
DirCache& Cache() {
    static DirCache c;
    return c;
}

// Drops every 't', e.g. "rt+" becomes "r+"; the overlay's mode checks see the mode without it too.
std::string ModeWithoutT(const char* mode) {
    std::string m;
    for (const char* p = mode; *p; ++p)
        if (*p != 't') m += *p;
    return m;
}

bool WildMatch(const char* pat, const char* s) {
    // Iterative '*' / '?' matcher with ASCII case folding.
    const char* star = nullptr;
    const char* resume = nullptr;
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    // On a mismatch after a '*', the star swallows one more character and matching resumes: for
    // "*.SAV" against "a.b.sav" the star takes "", then "a", "a.", "a.b" until ".SAV" matches
    // ".sav".
    while (*s) {
        if (*pat == '*') {
            star = pat++;
            resume = s;
        } else if (*pat == '?' || (*pat && up(*pat) == up(*s))) {
            ++pat;
            ++s;
        } else if (star) {
            pat = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*pat == '*') ++pat;
    // Trailing stars match an empty rest, so "A*" matches "a".
    return *pat == '\0';
}

// Set by InstallFileOverlay; null means disk only.
FileOverlay* g_Overlay = nullptr;

// A stream over an overlay file. Readers and writers share the bytes the
// file had when it was opened.
struct OverlayStream {
    // The same string the overlay's entry holds, so stream writes show in the overlay until PutKey
    // or CreateKey gives that entry a new string.
    std::shared_ptr<std::string> bytes;
    // May pass the end after a seek; reads there return 0 and the next write fills the gap with
    // zeros.
    int64_t pos = 0;
    // Set for "a" modes: every write goes to the current end.
    bool append = false;
};

ssize_t OverlayRead(void* cookie, char* buf, size_t n) {
    auto* s = static_cast<OverlayStream*>(cookie);
    const int64_t size = int64_t(s->bytes->size());
    if (s->pos >= size) return 0;
    // Copies at most what is left: asking 10 bytes at pos 8 of a 12-byte file gives 4.
    const size_t k = size_t(std::min<int64_t>(int64_t(n), size - s->pos));
    std::memcpy(buf, s->bytes->data() + s->pos, k);
    s->pos += int64_t(k);
    return ssize_t(k);
}

ssize_t OverlayWrite(void* cookie, const char* buf, size_t n) {
    auto* s = static_cast<OverlayStream*>(cookie);
    std::string& b = *s->bytes;
    if (s->append) s->pos = int64_t(b.size());
    if (size_t(s->pos) > b.size()) b.resize(size_t(s->pos), '\0');  // a seek past the end leaves a hole of zeros
    const size_t overlap = std::min(n, b.size() - size_t(s->pos));
    // Overwrites the bytes that exist from pos and inserts the rest: pos 8 of 10 bytes with n = 5
    // replaces 2, adds 3, size 13.
    b.replace(size_t(s->pos), overlap, buf, n);
    s->pos += int64_t(n);
    return ssize_t(n);
}

int OverlaySeek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<OverlayStream*>(cookie);
    int64_t base;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = s->pos; break;
        case SEEK_END: base = int64_t(s->bytes->size()); break;
        default: return -1;
    }
    const int64_t target = base + int64_t(*offset);
    // A negative target fails and leaves pos; targets past the end are allowed.
    if (target < 0) return -1;
    s->pos = target;
    *offset = off64_t(target);
    return 0;
}

int OverlayClose(void* cookie) {
    // Frees the stream only; the bytes live on while the overlay or another stream holds them.
    delete static_cast<OverlayStream*>(cookie);
    return 0;
}

FILE* OpenOverlayStream(std::shared_ptr<std::string> bytes, const std::string& mode, bool append) {
    auto* s = new OverlayStream{std::move(bytes), 0, append};
    // fopencookie keeps the stream as its cookie and OverlayClose deletes it on fclose; if the
    // open fails it is deleted here.
    FILE* f = fopencookie(s, mode.c_str(), {OverlayRead, OverlayWrite, OverlaySeek, OverlayClose});
    if (!f) delete s;
    return f;
}

// The disk file's bytes, for an update of a file the overlay does not hold.
bool ReadDiskFile(const std::string& native, std::string* out) {
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    // out keeps whatever was read; the result is false on a read error.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

FILE* OpenInOverlay(FileOverlay& ov, std::string_view path, const std::string& mode) {
    const std::string native = FileOverlay::Normal(path);
    const std::string key = UpperGbk(native);
    // Any of 'w', 'a' or '+' takes the write path, so "r+" does too.
    const bool writes = mode.find_first_of("wa+") != std::string::npos;
    std::shared_ptr<std::string> bytes = ov.FindKey(key);
    if (!writes) {
        if (bytes) return OpenOverlayStream(std::move(bytes), mode, false);
        // On an overlay folder, or inside an owned folder, a file the overlay lacks does not fall
        // back to the disk.
        if (ov.IsFolderKey(key) || ov.OwnsKey(key)) return nullptr;
        std::string native = ResolvePath(path);
        if (IsDirectory(native)) return nullptr;
        return std::fopen(native.c_str(), mode.c_str());
    }
    if (ov.IsFolderKey(key)) return nullptr;
    // 'w' truncates by storing a new empty string; streams opened earlier keep the old one.
    if (mode[0] == 'w') {
        bytes = ov.CreateKey(key, native);
    } else if (!bytes) {
        // "a" or "r+" on a file only the disk has: start from its bytes.
        std::string disk;
        // Owned keys never read the disk; a disk folder fails; "r+" of a file found nowhere fails,
        // while "a" starts empty.
        const bool owned = ov.OwnsKey(key);
        const std::string resolved = owned ? std::string() : ResolvePath(path);
        struct stat st {};
        const bool onDisk = !owned && stat(resolved.c_str(), &st) == 0;
        if (onDisk && S_ISDIR(st.st_mode)) return nullptr;
        if (onDisk && !ReadDiskFile(resolved, &disk)) return nullptr;
        if (!onDisk && mode[0] == 'r') return nullptr;
        bytes = std::make_shared<std::string>(std::move(disk));
        // Stored before the stream opens, so the file exists in the overlay even if nothing is
        // written.
        ov.PutKey(key, native, bytes);
    }
    return OpenOverlayStream(std::move(bytes), mode, mode[0] == 'a');
}

} // namespace

// ---- FileOverlay ----

std::string FileOverlay::Normal(std::string_view path) {
    std::string native = ToNativePath(path);
    // Relative paths are made absolute from the current folder; unlike ResolvePath, no disk lookup
    // happens.
    if (native.empty() || native[0] != '/') native = GetCurrentDir() + "/" + native;
    std::string out;
    out.reserve(native.size());
    size_t start = 1;
    // Components fold lexically: "/a/b/../c/./d" gives "/a/c/d", and ".." at the root stays at the
    // root.
    while (start <= native.size()) {
        size_t slash = native.find('/', start);
        if (slash == std::string::npos) slash = native.size();
        const std::string_view comp(native.data() + start, slash - start);
        if (comp == "..") {
            const size_t up = out.rfind('/');
            out.resize(up == std::string::npos ? 0 : up);
        } else if (!comp.empty() && comp != ".") {
            out += '/';
            out += comp;
        }
        start = slash + 1;
    }
    // A path that folds to nothing is the root.
    if (out.empty()) out = "/";
    return out;
}

// Upper-cased after Normal, so a key differs from its normal path only in letter case.
std::string FileOverlay::Key(std::string_view path) { return UpperGbk(Normal(path)); }

void FileOverlay::AddParents(const std::string& key, int delta) {
    // Walks each ancestor from the nearest: for "/A/B/F" it counts "/A/B", then "/A", stopping at
    // the leading slash; the root is counted after the loop. Callers hold mutex_.
    for (size_t slash = key.rfind('/'); slash != std::string::npos && slash > 0; slash = key.rfind('/', slash - 1)) {
        const std::string parent = key.substr(0, slash);
        auto it = parents_.find(parent);
        if (delta > 0) {
            ++parents_[parent];
        } else if (it != parents_.end() && --it->second <= 0) {
            parents_.erase(it);
        }
    }
    if (delta > 0) ++parents_["/"];
    else if (auto it = parents_.find("/"); it != parents_.end() && --it->second <= 0) parents_.erase(it);
}

std::shared_ptr<std::string> FileOverlay::FindKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(key);
    // Returns the shared string so callers read it after the lock is released.
    return it == files_.end() ? nullptr : it->second.bytes;
}

bool FileOverlay::IsFolderKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A folder exists while any overlay file lies under it, or once AddFolderKey created it.
    return parents_.count(key) != 0 || folders_.count(key) != 0;
}

void FileOverlay::PutKey(const std::string& key, const std::string& native, std::shared_ptr<std::string> bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(key);
    // An existing key keeps its first spelling and parent counts; only its bytes change.
    if (it != files_.end()) {
        it->second.bytes = std::move(bytes);
        return;
    }
    files_.emplace(key, File{native, std::move(bytes)});
    AddParents(key, 1);
}

std::shared_ptr<std::string> FileOverlay::CreateKey(const std::string& key, const std::string& native) {
    auto bytes = std::make_shared<std::string>();
    PutKey(key, native, bytes);
    return bytes;
}

bool FileOverlay::RemoveKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(key);
    if (it == files_.end()) return false;
    files_.erase(it);
    // A folder implied only by this file disappears with it.
    AddParents(key, -1);
    return true;
}

bool FileOverlay::AddFolderKey(const std::string& key, const std::string& normal) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Refuses a key already used as a file or folder; parent folders are not checked.
    if (files_.count(key) || parents_.count(key) || folders_.count(key)) return false;
    folders_.emplace(key, normal);
    return true;
}

bool FileOverlay::RemoveFolderKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A folder with overlay files under it cannot be removed.
    if (parents_.count(key)) return false;
    return folders_.erase(key) != 0;
}

std::vector<FindEntry> FileOverlay::List(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The root already ends in '/'.
    const std::string prefix = key == "/" ? key : key + "/";
    std::vector<FindEntry> out;
    std::unordered_set<std::string> seen;
    // Keys and normal paths differ only in letter case, so the name as
    // spelled lies at the same place in the normal path.
    auto add = [&](const std::string& k, const std::string& normal, bool isDir, int64_t size) {
        // Only descendants of the folder; the folder itself is skipped.
        if (k.size() <= prefix.size() || k.compare(0, prefix.size(), prefix) != 0) return;
        const size_t slash = k.find('/', prefix.size());
        const size_t end = slash == std::string::npos ? k.size() : slash;
        if (!seen.insert(k.substr(0, end)).second) return;
        // Each direct child appears once, and more path after its name makes it a folder: listing
        // "/A" with file "/A/B/C" yields folder "B".
        const bool dir = isDir || slash != std::string::npos;
        out.push_back({normal.substr(prefix.size(), end - prefix.size()), dir, dir ? 0 : size});
    };
    // Files are added before created folders.
    for (const auto& [k, f] : files_) add(k, f.path, false, int64_t(f.bytes->size()));
    for (const auto& [k, normal] : folders_) add(k, normal, true, 0);
    return out;
}

void FileOverlay::Put(std::string_view path, std::string bytes) {
    const std::string normal = Normal(path);
    PutKey(UpperGbk(normal), normal, std::make_shared<std::string>(std::move(bytes)));
}

bool FileOverlay::Remove(std::string_view path) { return RemoveKey(Key(path)); }

bool FileOverlay::Get(std::string_view path, std::string* bytes) const {
    std::shared_ptr<std::string> b = FindKey(Key(path));
    if (!b) return false;
    // bytes may be null to test existence only; otherwise the contents are copied out.
    if (bytes) *bytes = *b;
    return true;
}

bool FileOverlay::Contains(std::string_view path) const { return FindKey(Key(path)) != nullptr; }

void FileOverlay::OwnFolder(std::string_view folder) {
    std::string key = Key(folder);
    // Stored with a trailing '/' so "/SAVE/" does not match "/SAVEX/..." in OwnsKey.
    if (key.back() != '/') key += '/';
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(owned_.begin(), owned_.end(), key) == owned_.end()) owned_.push_back(std::move(key));
}

bool FileOverlay::OwnsKey(const std::string& key, bool orFolder) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& o : owned_) {
        // With owned "/G/SAVE/", "/G/SAVE/A.SAV" is inside; "/G/SAVE" itself counts only with
        // orFolder.
        if (key.size() > o.size() && key.compare(0, o.size(), o) == 0) return true;
        if (orFolder && key.size() + 1 == o.size() && o.compare(0, key.size(), key) == 0) return true;
    }
    return false;
}

// The owned folders stay.
void FileOverlay::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.clear();
    parents_.clear();
    folders_.clear();
}

size_t FileOverlay::FileCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.size();
}

int64_t StreamLength(FILE* f) {
    if (!f) return -1;
    // An fopencookie stream has no descriptor, so fileno gives -1 and the seek path below is
    // taken.
    const int fd = fileno(f);
    if (fd >= 0) {
        struct stat st {};
        // A directory has no length: -1.
        if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return -1;
        return int64_t(st.st_size);
    }
    // An overlay stream: its end, found without moving it.
    const off_t cur = ftello(f);
    if (cur < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(f);
    // The old position is restored, so a caller in the middle of reading loses nothing.
    fseeko(f, cur, SEEK_SET);
    return int64_t(end);
}

void InstallFileOverlay(FileOverlay* overlay) { g_Overlay = overlay; }

FileOverlay* InstalledFileOverlay() { return g_Overlay; }

std::string ToNativePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsGbkLead(c) && i + 1 < path.size()) {
            // A GBK trail byte may be 0x5C; it is not a separator.
            out += path[i];
            out += path[++i];
            continue;
        }
        char ch = (c == '\\') ? '/' : static_cast<char>(c);
        // Repeated separators collapse: "a\\b" and "a//b" both give "a/b".
        if (ch == '/' && !out.empty() && out.back() == '/') continue;
        out += ch;
    }
    return out;
}

std::string ResolvePath(std::string_view path) {
    std::string native = ToNativePath(path);
    if (native.empty()) return native;
    bool absolute = native[0] == '/';
    // A trailing '/', other than a lone root, is put back on the result.
    bool trailing = native.size() > 1 && native.back() == '/';

    std::vector<std::string> comps;
    size_t start = absolute ? 1 : 0;
    while (start <= native.size()) {
        size_t slash = native.find('/', start);
        if (slash == std::string::npos) slash = native.size();
        // Empty components from repeated slashes are dropped.
        if (slash > start) comps.push_back(native.substr(start, slash - start));
        start = slash + 1;
    }

    std::string cur = absolute ? "/" : "";
    bool missing = false;
    for (const auto& comp : comps) {
        std::string next = DirCache::Join(cur, comp);
        // Each component is tried as written first; only on a miss does the listing supply its
        // case-insensitive spelling, so "SAVE/GAME1.SAV" finds "Save/Game1.sav". After the first
        // component found nowhere, the rest stays as written, so a path to a file not yet created
        // still comes back.
        if (!missing && comp != "." && comp != ".." && !Exists(next)) {
            std::string found = Cache().Find(cur, comp);
            if (found.empty())
                missing = true;  // keep the rest as written
            else
                next = DirCache::Join(cur, found);
        }
        cur = next;
    }
    // Restores the trailing slash Join never adds.
    if (trailing && (cur.empty() || cur.back() != '/')) cur += '/';
    return cur;
}

FILE* OpenFile(std::string_view path, const char* mode) {
    if (path.empty() || !mode) return nullptr;
    // With an overlay every open goes through it, including reads of disk files outside owned
    // folders.
    if (g_Overlay) return OpenInOverlay(*g_Overlay, path, ModeWithoutT(mode));
    std::string native = ResolvePath(path);
    // Directories are refused rather than opened.
    if (IsDirectory(native)) return nullptr;
    return std::fopen(native.c_str(), ModeWithoutT(mode).c_str());
}

bool PathExists(std::string_view path) {
    if (path.empty()) return false;
    if (g_Overlay) {
        const std::string key = FileOverlay::Key(path);
        if (g_Overlay->FindKey(key) || g_Overlay->IsFolderKey(key)) return true;
        // Inside an owned folder, a path the overlay lacks does not exist even if the disk has it.
        if (g_Overlay->OwnsKey(key)) return false;
    }
    return Exists(ResolvePath(path));
}

bool IsDirectory(std::string_view path) {
    if (g_Overlay && !path.empty()) {
        const std::string key = FileOverlay::Key(path);
        if (g_Overlay->IsFolderKey(key)) return true;
        // An overlay file shadows a disk folder of the same name.
        if (g_Overlay->FindKey(key) || g_Overlay->OwnsKey(key)) return false;
    }
    struct stat st {};
    std::string native = ResolvePath(path);
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(std::string_view path) {
    if (g_Overlay && !path.empty()) {
        const std::string key = FileOverlay::Key(path);
        if (g_Overlay->RemoveKey(key)) return true;
        if (g_Overlay->OwnsKey(key)) return false;
    }
    std::string native = ResolvePath(path);
    // Disk folders are not deleted here; RemoveDirectory handles them.
    return !native.empty() && !IsDirectory(native) && std::remove(native.c_str()) == 0;
}

bool CreateDirectory(std::string_view path) {
    if (g_Overlay && !path.empty()) {
        const std::string normal = FileOverlay::Normal(path);
        const std::string key = UpperGbk(normal);
        // With an overlay, folders are only created in it, never on disk: allowed inside an owned
        // folder, or elsewhere when nothing exists at that path on disk.
        return (g_Overlay->OwnsKey(key) || !Exists(ResolvePath(path))) && g_Overlay->AddFolderKey(key, normal);
    }
    std::string native = ResolvePath(path);
    return !native.empty() && mkdir(native.c_str(), 0755) == 0;
}

bool RemoveDirectory(std::string_view path) {
    if (g_Overlay && !path.empty()) {
        const std::string key = FileOverlay::Key(path);
        if (g_Overlay->RemoveFolderKey(key)) return true;
        // An owned folder the overlay lacks is never removed from disk.
        if (g_Overlay->OwnsKey(key)) return false;
    }
    std::string native = ResolvePath(path);
    return !native.empty() && rmdir(native.c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
    if (g_Overlay && !from.empty() && !to.empty()) {
        const std::string a = FileOverlay::Key(from);
        if (std::shared_ptr<std::string> bytes = g_Overlay->FindKey(a)) {
            const std::string normal = FileOverlay::Normal(to);
            const std::string b = UpperGbk(normal);
            // A file cannot be renamed onto an overlay folder.
            if (g_Overlay->IsFolderKey(b)) return false;
            // Equal keys mean only letter case differs; the old spelling stays.
            if (a == b) return true;
            g_Overlay->RemoveKey(b);  // the new spelling replaces the old one
            // The same shared string moves under the new key without copying, so open streams
            // still write to the renamed file.
            g_Overlay->PutKey(b, normal, std::move(bytes));
            g_Overlay->RemoveKey(a);
            return true;
        }
        // A source inside an owned folder that the overlay lacks fails rather than renaming a disk
        // file.
        if (g_Overlay->OwnsKey(a)) return false;
    }
    std::string a = ResolvePath(from);
    std::string b = ResolvePath(to);
    return !a.empty() && !b.empty() && std::rename(a.c_str(), b.c_str()) == 0;
}

int64_t FileSize(std::string_view path) {
    if (g_Overlay && !path.empty()) {
        const std::string key = FileOverlay::Key(path);
        if (std::shared_ptr<std::string> bytes = g_Overlay->FindKey(key)) return int64_t(bytes->size());
        // Overlay folders report size 0.
        if (g_Overlay->IsFolderKey(key)) return 0;
        if (g_Overlay->OwnsKey(key)) return -1;
    }
    struct stat st {};
    std::string native = ResolvePath(path);
    if (native.empty() || stat(native.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::vector<FindEntry> FindFiles(std::string_view pattern) {
    std::string native = ToNativePath(pattern);
    std::string dir;
    std::string wild = native;
    // dir keeps its trailing slash; a pattern with no slash lists the current folder.
    size_t slash = native.rfind('/');
    if (slash != std::string::npos) {
        dir = native.substr(0, slash + 1);
        wild = native.substr(slash + 1);
    }
    std::vector<FindEntry> out;
    // The overlay's names come first and hide the disk's of the same name.
    std::unordered_set<std::string> hidden;
    bool owned = false;
    if (g_Overlay) {
        // An empty folder part means the current folder, which Key makes absolute.
        const std::string key = FileOverlay::Key(dir.empty() ? std::string_view(".") : dir);
        for (FindEntry& fe : g_Overlay->List(key)) {
            if (!WildMatch(wild.c_str(), fe.name.c_str())) continue;
            hidden.insert(UpperGbk(fe.name));
            out.push_back(std::move(fe));
        }
        // An owned folder, or one inside it, lists only the overlay.
        owned = g_Overlay->OwnsKey(key, true);
    }
    // An empty rdir means the current folder; Join then leaves the names relative.
    std::string rdir = dir.empty() || owned ? std::string() : ResolvePath(dir);
    DIR* d = owned ? nullptr : opendir(rdir.empty() ? "." : rdir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!WildMatch(wild.c_str(), name.c_str())) continue;
        if (!hidden.empty() && hidden.count(UpperGbk(name))) continue;
        FindEntry fe;
        fe.name = name;
        struct stat st {};
        // A failed stat keeps FindEntry's defaults for isDir and size.
        if (stat(DirCache::Join(rdir, name).c_str(), &st) == 0) {
            fe.isDir = S_ISDIR(st.st_mode);
            fe.size = static_cast<int64_t>(st.st_size);
        }
        out.push_back(std::move(fe));
    }
    if (d) closedir(d);
    // Byte-order sort by name as spelled, so upper-case letters come before lower-case.
    std::sort(out.begin(), out.end(), [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
    return out;
}

std::string ProgramDirNative() {
    std::string dir;
    // An environment variable overrides the executable's folder; realpath canonicalises it when it
    // resolves, otherwise it is used as given.
    if (const char* home = std::getenv("VANTREL_HOME"); home && *home) {
        char buf[4096];
        dir = realpath(home, buf) ? std::string(buf) : std::string(home);
    } else {
        char buf[4096];
        // One byte is kept back for the terminator readlink does not write.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n > 0) {
            buf[n] = '\0';
            dir = buf;
            size_t slash = dir.rfind('/');
            dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
        } else {
            dir = GetCurrentDir();
        }
    }
    // Always ends in '/'.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string ProgramDirWin() {
    std::string d = ProgramDirNative();
    // Every '/' becomes '\', e.g. "/opt/g/" gives "\opt\g\".
    std::replace(d.begin(), d.end(), '/', '\\');
    return d;
}

bool SetCurrentDir(std::string_view path) {
    // Resolved case-insensitively, like the other paths here.
    std::string native = ResolvePath(path);
    return !native.empty() && chdir(native.c_str()) == 0;
}

std::string ShownPath(std::string_view path) {
    std::string shown = ResolvePath(path);
    // A relative result is resolved again against the current folder, giving an absolute path.
    if (shown.empty() || shown[0] != '/') shown = ResolvePath(GetCurrentDir() + "/" + shown);
    return shown;
}

std::string GetCurrentDir() {
    char buf[4096];
    // "." when getcwd fails, e.g. a path longer than the buffer.
    return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string(".");
}

namespace {

// 0 or less: no fault.
int g_FaultPoint = 0;
FileFault g_Fault = FileFault::Kill;
int g_FileSteps = 0;

// One step of an atomic write: false when the test hook fails it here.
bool FileStep() {
    ++g_FileSteps;
    // Steps are counted even with no fault set, so FileStepCount after a clean write gives the
    // number of points a test can fail.
    if (g_FaultPoint <= 0 || g_FileSteps != g_FaultPoint) return true;
    // Kill ends the process at this step as a crash would; any other fault fails the step.
    if (g_Fault == FileFault::Kill) raise(SIGKILL);
    return false;
}

// Chunks small enough that a save game's files take several writes, so a
// crash can land between them.
constexpr size_t kAtomicChunk = 4096;

bool SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A path with no '/' syncs the current folder; "/x" syncs the root.
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

} // namespace

void SetFileFaultPoint(int n, FileFault fault) {
    g_FaultPoint = n;
    g_Fault = fault;
    // Restarts the count, so step n is counted from the next write.
    g_FileSteps = 0;
}

int FileStepCount() { return g_FileSteps; }

bool WriteFileAtomic(std::string_view path, const void* data, size_t size) {
    // A null data pointer stores an empty file.
    if (g_Overlay && !path.empty()) {
        // Memory has no half-written state: the new bytes replace the old at once.
        g_Overlay->Put(path, std::string(static_cast<const char*>(data), data ? size : 0));
        return true;
    }
    std::string target = ResolvePath(path);
    if (target.empty()) return false;
    // The bytes go to target + ".tmp" first, so the target keeps its old contents until the
    // rename.
    std::string tmp = target + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    const auto* bytes = static_cast<const char*>(data);
    // Each chunk of up to 4096 bytes is its own step: 10000 bytes take 3 chunk steps, and with the
    // flush, fsync, rename and folder sync a clean write takes 7.
    for (size_t done = 0; ok && data && done < size;) {
        const size_t n = std::min(kAtomicChunk, size - done);
        // Unbuffered in effect: each chunk reaches the file before the next
        // step, so a kill between steps leaves exactly what was written.
        ok = FileStep() && std::fwrite(bytes + done, 1, n, f) == n && std::fflush(f) == 0;
        done += n;
    }
    ok = ok && FileStep() && std::fflush(f) == 0;
    // fsync puts the bytes on disk before the rename can publish them.
    ok = ok && FileStep() && fsync(fileno(f)) == 0;
    // Closed even after a failure, so the FILE is always released.
    ok = (std::fclose(f) == 0) && ok;
    // On any failure the temporary file is removed and the target keeps its old bytes; past this
    // point a false result means the target already holds the new bytes but the folder sync
    // failed.
    if (!ok || !FileStep() || std::rename(tmp.c_str(), target.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    // The rename is durable only once the folder is.
    return FileStep() && SyncFolderOf(target);
}

} // namespace plat
