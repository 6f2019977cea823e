#pragma once
// Writers of the talk window's files: a talk script "trigger\talk\<name>.txt"
// with every column the talk window reads, a talk text table (key, text)
// and the private dialogue table "Dialog_Private.txt" (key, one text per
// hero in columns 1-5). All have one header row; texts are GBK bytes.
#include <array>
#include <string>
#include <vector>

#include "datagen/table_writer.h"

namespace datagen {

struct TalkStep {
    int id = 0;
    std::string condition;
    int group = 0;
    int textId = 0;  // 0: the step has no line
    int kind = 0;    // 0 end, 1 scrolling text, 2 lines of a group, 3 close, 4 float a text
    int next = 0;    // kind 2: the group; kinds 1 and 4: the text id
    std::string action;
    int enabled = 0;  // column 7: 1 makes the step the role's talk id
};

struct TalkText {
    int id = 0;
    std::string text;
};

struct PrivateText {
    int id = 0;
    std::array<std::string, 5> heroes;
};

Table BuildTalkSteps(const std::vector<TalkStep>& steps);
Table BuildTalkTextTable(const std::vector<TalkText>& texts);
Table BuildPrivateDialogTable(const std::vector<PrivateText>& rows);

} // namespace datagen
