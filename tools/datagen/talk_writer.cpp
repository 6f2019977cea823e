/*
 * Builds three talk tables, each a header row followed by one row per input: script steps, texts
 * by id, and per-hero private lines.
 */
#include "datagen/talk_writer.h"

namespace datagen {

Table BuildTalkSteps(const std::vector<TalkStep>& steps) {
    Table t{{"Id", "Condition", "Group", "Text", "Kind", "Next", "Action", "Enabled"}};
    // Cells follow the header's order; numbers are written in decimal.
    for (const TalkStep& s : steps)
        t.push_back({std::to_string(s.id), s.condition, std::to_string(s.group), std::to_string(s.textId),
                     std::to_string(s.kind), std::to_string(s.next), s.action, std::to_string(s.enabled)});
    return t;
}

Table BuildTalkTextTable(const std::vector<TalkText>& texts) {
    Table t{{"Id", "Text"}};
    for (const TalkText& x : texts) t.push_back({std::to_string(x.id), x.text});
    return t;
}

Table BuildPrivateDialogTable(const std::vector<PrivateText>& rows) {
    Table t{{"Id", "Hero1", "Hero2", "Hero3", "Hero4", "Hero5"}};
    for (const PrivateText& r : rows) {
        // heroes is a fixed array of five, so every row has six cells to match the header.
        std::vector<std::string> row{std::to_string(r.id)};
        for (const std::string& h : r.heroes) row.push_back(h);
        t.push_back(std::move(row));
    }
    return t;
}

} // namespace datagen
