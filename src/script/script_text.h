#pragma once
// The lexical rules shared by the condition and the action interpreters:
// how a script text splits into clauses and words, and how a word reads as
// a number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// atoi that saturates at the int range; -1 for a missing token.
int32_t ScriptInt(const std::vector<std::string>& tok, size_t i);
// Splits at any of `seps`, runs counted as one, empty pieces skipped.
std::vector<std::string> SplitScript(const std::string& text, const char* seps);
