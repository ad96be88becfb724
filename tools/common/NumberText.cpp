// Whole-token number parsing shared by scripts and command-line options.
#include "tools/common/NumberText.h"

#include <charconv>
#include <cmath>

namespace {
// from_chars knows '-' but not '+'; a lone '+' in front is allowed, "+-1" is not.
const char* SkipPlusSign(const char* first, const char* last) {
    if (first != last && *first == '+') {
        ++first;
        // Without this, from_chars would see "-1" after the plus and accept it.
        if (first != last && *first == '-') return nullptr;
    }
    return first;
}
}  // namespace

bool ParseWholeInteger(const std::string& token, int64_t* out) {
    const char* last = token.data() + token.size();
    const char* first = SkipPlusSign(token.data(), last);
    if (first == nullptr || first == last) return false;
    int64_t value = 0;
    const auto result = std::from_chars(first, last, value);
    // The end pointer must reach the end of the token, so "12x" fails; the error code covers
    // missing digits and overflow. On failure *out keeps its old value.
    if (result.ec != std::errc() || result.ptr != last) return false;
    *out = value;
    return true;
}

bool ParseFiniteDouble(const std::string& token, double* out) {
    const char* last = token.data() + token.size();
    const char* first = SkipPlusSign(token.data(), last);
    if (first == nullptr || first == last) return false;
    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", so finiteness needs its own test.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) return false;
    *out = value;
    return true;
}
