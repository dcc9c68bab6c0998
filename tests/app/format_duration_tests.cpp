/*
 * Table tests for format_duration and format_percent, each case pairing an input with its exact
 * text and naming that text on failure.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/format_duration.hpp"

namespace hashgen {
namespace {

using namespace std::chrono_literals;

struct DurationCase {
    Clock::duration duration;
    std::string text;
};

TEST(FormatDuration, WritesEachRangeInItsFormWithTruncation) {
    // Forms: milliseconds under a second, seconds with three truncated decimals under a minute,
    // then minutes and seconds, then hours. 59,999,600,000 ns stays 59.999s rather than becoming
    // 1m 0s; negatives give 0ms.
    const DurationCase cases[] = {
        {0ns, "0ms"},
        {999'999ns, "0ms"},  // under a millisecond
        {250ms, "250ms"},
        {999'999'999ns, "999ms"},
        {1s, "1.000s"},
        {5042ms, "5.042s"},
        {59'999'600'000ns, "59.999s"},  // truncated, never rounded up to a minute
        {60s, "1m 0s"},
        {60s + 999ms, "1m 0s"},  // no milliseconds from a minute on
        {125s, "2m 5s"},
        {3599s, "59m 59s"},
        {3600s, "1h 0m 0s"},
        {3723s, "1h 2m 3s"},
        {3725s + 500ms, "1h 2m 5s"},
        {100h + 1s, "100h 0m 1s"},
        {-5s, "0ms"},
    };
    for (const DurationCase& c : cases) {
        EXPECT_EQ(format_duration(c.duration), c.text) << c.text;
    }
}

struct PercentCase {
    float percent;
    std::string text;
};

TEST(FormatPercent, OneDecimalRounded) {
    // Rounded to one decimal and never clamped: 99.96 gives 100.0 and 150.26 gives 150.3.
    const PercentCase cases[] = {
        {0.0f, "0.0"},     {100.0f, "100.0"},  {42.46f, "42.5"}, {42.44f, "42.4"}, {0.05f, "0.1"},
        {99.96f, "100.0"}, {150.26f, "150.3"}, {7.0f, "7.0"},    {12.34f, "12.3"},
    };
    for (const PercentCase& c : cases) {
        EXPECT_EQ(format_percent(c.percent), c.text) << c.text;
    }
}

}  // namespace
}  // namespace hashgen
