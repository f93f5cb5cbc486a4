/*
 * Turns the current moment into decimal text: the clock reading is split into local calendar
 * fields, those are counted as days and milliseconds from the epoch, and the quotient is printed.
 */
#include "client/update/CacheStamp.h"

#include <charconv>
#include <ctime>

namespace rf {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years start in March here, so January and February count to the year before and the leap day
    // falls last.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

double CacheStamp::ToOADate(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    static const long long epoch = DaysFromCivil(1899, 12, 30);
    long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - epoch;
    long long millis = days * 86400000LL + ((hour * 60LL + minute) * 60LL + second) * 1000LL + millisecond;
    // Before the epoch the whole days count backwards while the time of day still counts forwards.
    if (millis < 0) {
        // For 1899-12-29 06:00, millis is -64800000 and so is frac; subtracting twice 21600000
        // gives -108000000, which is -1.25: day -1, plus a quarter day forwards.
        long long frac = millis % 86400000LL;
        if (frac != 0) millis -= (86400000LL + frac) * 2;
    }
    return static_cast<double>(millis) / 86400000.0;
}

double CacheStamp::ToOADate(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    int millisecond = static_cast<int>(ms % 1000);
    // Division truncates towards zero, so a moment before 1970 leaves a negative remainder: -1 ms
    // becomes second -1 with 999 ms.
    if (millisecond < 0) {
        millisecond += 1000;
        --seconds;
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    return ToOADate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec, millisecond);
}

std::string CacheStamp::Format(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string CacheStamp::Now() {
    return Format(ToOADate(std::chrono::system_clock::now()));
}

}  // namespace rf
