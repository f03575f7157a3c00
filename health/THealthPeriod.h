#pragma once

#include <cstdint>

// An examination period: the spring (Season 0) or the autumn (Season 1) of a year.
// Procedures take it as (year, Season + 1).
struct THealthPeriod {
    std::uint8_t Season = 0;
    int Year = 0;
};

// An item of the period lists that the assessment windows keep.
struct THealthPeriodObject {
    explicit THealthPeriodObject(const THealthPeriod& p) : Period(p) {}
    THealthPeriod Period;
};
