#pragma once
// The cache-busting stamp every download-server request ends with: the local date and time as an OLE
// Automation date (days since 1899-12-30 00:00, time of day as the fraction), in the shortest decimal
// form that reads back to the same double, with "." as the separator.
#include <chrono>
#include <string>

namespace rf {

struct CacheStamp {
    // The OLE Automation date of a local calendar time, at millisecond resolution.
    static double ToOADate(int year, int month, int day, int hour, int minute, int second, int millisecond);
    // The OLE Automation date of a moment, read in the local time zone.
    static double ToOADate(std::chrono::system_clock::time_point when);
    // Shortest round-trip text of a double, invariant culture ("46023.5").
    static std::string Format(double value);
    // The stamp for now.
    static std::string Now();
};

}  // namespace rf
