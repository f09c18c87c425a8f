// Days since 30 December 1899 from and to calendar dates (proleptic Gregorian calendar).
#include "LoadDate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zul {

namespace {

// Days from 1 January 1970 to the date (month 1..12).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Counting the year from 1 March puts the leap day last, so January and February belong to the
    // year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run 0 to 11 from March, and (153 * month + 2) / 5 is the number of days before that
    // month: for April, month 1, 155 / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct CivilDate {
    long long year;
    unsigned month, day;
};

CivilDate civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the leap days leaves 365 per year. The last day of an era, 146096, gives 146096 -
    // 100 + 4 - 1 = 145999, hence year 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d};
}

// This is -25569. LoadDateOf subtracts it and LoadDateText adds it back, so both must use the same
// constant.
const long long kDay1899 = daysFromCivil(1899, 12, 30);

}  // namespace

double LoadDateOf(std::time_t modified) {
    std::tm local{};
    localtime_r(&modified, &local);
    const long long days = daysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                         static_cast<unsigned>(local.tm_mday)) -
                           kDay1899;
    return static_cast<double>(days) + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

std::string LoadDateText(double days) {
    // Must come before the conversions below: casting NaN or a huge double to an integer is
    // undefined.
    if (!std::isfinite(days) || days < -693593 || days > 2958466) return "???";
    // Floor, not truncation, keeps the time of day positive before the base date: -1.25 is day -2
    // at 18:00.
    const double whole = std::floor(days);
    // Minutes of the day, rounded the way a clock shows them: never up into the next day.
    const long long minutes = std::min(1439LL, static_cast<long long>(std::floor((days - whole) * 1440 + 1e-6)));
    const CivilDate date = civilFromDays(static_cast<long long>(whole) + kDay1899);
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    std::snprintf(text, sizeof text, "%02u-%s-%02lld  %02lld:%02lld", date.day, kMonths[date.month - 1],
                  ((date.year % 100) + 100) % 100, minutes / 60, minutes % 60);
    return text;
}

}  // namespace zul
