// Strict, locale-independent parsing of whole tokens as numbers (no trailing junk, no NaN).
#pragma once

#include <cstdint>
#include <string>

bool ParseWholeInteger(const std::string& token, int64_t* out);
// Accepts decimal notation with optional exponent; rejects NaN, infinities and hexadecimal.
bool ParseFiniteDouble(const std::string& token, double* out);
