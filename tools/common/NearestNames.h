// The names closest to a misspelt one, for "did you mean" messages.
#pragma once

#include <string>
#include <vector>

// Case-insensitive equality of ASCII texts.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// Up to `count` candidates in order of their edit distance from `given` (ignoring case), nearest first;
// candidates further away than a third of the length of the given name are left out.
std::vector<std::string> NearestNames(const std::string& given, const std::vector<std::string>& candidates,
                                      std::size_t count);

// "\"a\", \"b\" or \"c\"".
std::string QuotedChoices(const std::vector<std::string>& names);
