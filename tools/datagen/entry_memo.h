#pragma once
// The fixtures of many tests write the same demo pictures again and again,
// and drawing and encoding them costs seconds a test under the sanitizers.
// A builder that appends library entries runs once a process for a given key
// and starting place; later calls append the same bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

template <class Key>
class EntryMemo {
public:
    using Build = std::function<uint32_t(std::vector<std::string>*)>;

    // What `build` appends to `entries`, and its result. The starting size is
    // part of the key: builders number their entries from it.
    uint32_t Append(const Key& key, std::vector<std::string>* entries, const Build& build) {
        const std::pair<Key, size_t> k{key, entries->size()};
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            const auto it = m_Done.find(k);
            if (it != m_Done.end()) {
                entries->insert(entries->end(), it->second.entries.begin(), it->second.entries.end());
                return it->second.result;
            }
        }
        const size_t from = entries->size();
        const uint32_t result = build(entries);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Done.emplace(k, Batch{{entries->begin() + static_cast<std::ptrdiff_t>(from), entries->end()}, result});
        return result;
    }

private:
    struct Batch {
        std::vector<std::string> entries;
        uint32_t result = 0;
    };
    std::mutex m_Mutex;
    std::map<std::pair<Key, size_t>, Batch> m_Done;
};

} // namespace datagen
