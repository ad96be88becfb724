// Edit distances between names.
#include "tools/common/NearestNames.h"

#include <algorithm>
#include <cctype>

namespace {
// The cast to unsigned char matters because std::tolower is undefined for negative values other
// than EOF, which a plain char above 127 may be.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Levenshtein distance, ignoring case.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // One row stands in for the full table: row[j] is the cost of turning the part of a read so
    // far into the first j characters of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, since the next column needs it as its diagonal.
            const std::size_t above = row[j];
            const std::size_t replace = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, replace});
            diagonal = above;
        }
    }
    return row[b.size()];
}
}  // namespace

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    // Sizes are compared first because this form of std::equal reads as many characters from b as
    // a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(x) == Lower(y);
           });
}

std::vector<std::string> NearestNames(const std::string& given, const std::vector<std::string>& candidates,
                                      std::size_t count) {
    std::vector<std::pair<std::size_t, std::string>> ranked;
    // Short names still get a limit of 2; a name of 12 characters gets 4.
    const std::size_t farthest = std::max<std::size_t>(2, given.size() / 3);
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(given, candidate);
        if (distance <= farthest) ranked.emplace_back(distance, candidate);
    }
    // Stable, so candidates at equal distance keep the order they were given in.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> nearest;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i) nearest.push_back(ranked[i].second);
    return nearest;
}

std::string QuotedChoices(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += "\"" + names[i] + "\"";
    }
    return text;
}
