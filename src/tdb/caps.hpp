// The database wing's caps on what it reads, in one place, each with its
// reason. Input past one is reported, never cut or looped on.
#pragma once

#include <cstddef>

namespace vellum::tdb {

// Terms of one expression, or of a product of sums once expanded: a
// listing line holds a few, and an expansion must not grow without bound.
inline constexpr std::size_t kMaxTerms = 4096;
// The power a number is raised to exactly: its digits grow with it.
inline constexpr int kMaxNumberPower = 64;
// A factor's power once powers of powers are multiplied.
inline constexpr long long kMaxFactorPower = 1000000;
// The power a sum is raised to by expanding it.
inline constexpr int kMaxSumPower = 16;
// Digits of a whole power the one-pass form reads (more go to the full
// reading).
inline constexpr std::size_t kPowerDigits = 6;
// Characters of a parameter that a report shows (more than of a plain
// word: arrays are long).
inline constexpr std::size_t kDescribed = 160;

} // namespace vellum::tdb
