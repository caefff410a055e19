/*
 * Converts between calendar fields and the OLE day count that a date-time value stores, with
 * arithmetic and text formatting on top. To read a value, GetFields turns the stored double into a
 * linear day count, rounds it to whole seconds and splits that integer into date and time; the
 * single-field getters and Format start from it. SetDateTime goes the other way and checks the
 * fields before it computes. Adding or subtracting a span unfolds the stored value with Linear and
 * folds the result back with FromLinear.
 */
#include "host/datetime.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "host/clock.h"

namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

// Days since 1970-01-01 of a proleptic Gregorian date. constexpr so that the
// epoch below is fixed at compile time: CDateTime values built by other
// libraries' static initializers must not see it still zero.
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Counts years from March, so that the leap day is the last day of its year and January and
    // February belong to the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // For 1899-12-30 the day of the March year is (153 * 9 + 2) / 5 + 30 - 1 = 304, and the
    // function returns -25569.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365: day 146096, the last of an era, gives 145999
    // / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

constexpr long long kOleEpochDays = DaysFromCivil(1899, 12, 30);
// The calendar range in OLE days: 0100-01-01 00:00:00 up to the end of
// 9999-12-31. A value outside it is refused before it is rounded to whole
// seconds, which for a far-off value would overflow.
constexpr double kFirstOleDay = static_cast<double>(DaysFromCivil(kMinYear, 1, 1) - kOleEpochDays);
constexpr double kEndOleDay = static_cast<double>(DaysFromCivil(kMaxYear + 1, 1, 1) - kOleEpochDays);
constexpr int kYearDigits = 4;

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; SetDateTime tests it first and relies on &&
// to stop there.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Rounds toward minus infinity where / truncates toward zero: -1 second gives day -1, not day 0,
// which leaves GetFields a second of day from 0 to 86399.
long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

CDateTimeSpan::CDateTimeSpan(long days, int hours, int minutes, int seconds)
    : m_span(days + (hours + (minutes + seconds / 60.0) / 60.0) / 24.0)
{}

long long CDateTimeSpan::TotalRoundedSeconds() const
{
    return std::llround(m_span * static_cast<double>(kSecondsPerDay));
}

long CDateTimeSpan::GetDays() const
{
    return static_cast<long>(TotalRoundedSeconds() / kSecondsPerDay);
}

int CDateTimeSpan::GetHours() const
{
    return static_cast<int>((TotalRoundedSeconds() % kSecondsPerDay) / 3600);
}

int CDateTimeSpan::GetMinutes() const
{
    return static_cast<int>((TotalRoundedSeconds() % 3600) / 60);
}

int CDateTimeSpan::GetSeconds() const
{
    return static_cast<int>(TotalRoundedSeconds() % 60);
}

CDateTime::CDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

CDateTime CDateTime::GetCurrentTime()
{
    return HuxClockNow();
}

bool CDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    const bool ok = year >= kMinYear && year <= kMaxYear && month >= 1 && month <= 12 && day >= 1 &&
                    day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
                    second >= 0 && second <= 59;
    if (!ok) {
        m_dt = 0.0;
        m_status = invalid;
        return false;
    }
    const long long days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOleEpochDays;
    const double linear =
        static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / static_cast<double>(kSecondsPerDay);
    m_dt = FromLinear(linear);
    m_status = valid;
    return true;
}

// Unfolds a stored value: -1.25 has whole part -1 and gives -1 + 0.25 = -0.75, a quarter of a day
// after the start of day -1.
double CDateTime::Linear() const
{
    if (m_dt >= 0.0) return m_dt;
    const double whole = std::trunc(m_dt);
    return whole + (whole - m_dt);
}

long long CDateTime::RoundedSeconds() const
{
    return std::llround(Linear() * static_cast<double>(kSecondsPerDay));
}

// Undoes Linear: -0.75 has floor -1 and fraction 0.25, which is stored as -1.25. A whole day has
// no fraction to fold and is kept.
double CDateTime::FromLinear(double linear)
{
    if (linear >= 0.0) return linear;
    const double day = std::floor(linear);
    const double fraction = linear - day;
    return fraction == 0.0 ? day : day - fraction;
}

bool CDateTime::GetFields(Fields& out) const
{
    if (m_status != valid) return false;
    const double linear = Linear();
    // Written as a negated test so that NaN is refused too. The one-day margin leaves values that
    // rounding may still move across a limit to the year check below.
    if (!(linear >= kFirstOleDay - 1.0 && linear <= kEndOleDay + 1.0)) return false;
    const long long seconds = RoundedSeconds();
    const long long days = FloorDiv(seconds, kSecondsPerDay);
    const long long secondOfDay = seconds - days * kSecondsPerDay;
    Fields f;
    CivilFromDays(days + kOleEpochDays, f.year, f.month, f.day);
    if (f.year < kMinYear || f.year > kMaxYear) return false;
    f.hour = static_cast<int>(secondOfDay / 3600);
    f.minute = static_cast<int>((secondOfDay % 3600) / 60);
    f.second = static_cast<int>(secondOfDay % 60);
    // 1899-12-30 was a Saturday (7).
    f.dayOfWeek = static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
    f.dayOfYear = static_cast<int>(days + kOleEpochDays - DaysFromCivil(f.year, 1, 1)) + 1;
    out = f;
    return true;
}

namespace {
int FieldOr(const CDateTime& value, int CDateTime::Fields::*field)
{
    CDateTime::Fields f;
    return value.GetFields(f) ? f.*field : -1;
}
}  // namespace

int CDateTime::GetYear() const
{
    return FieldOr(*this, &Fields::year);
}
int CDateTime::GetMonth() const
{
    return FieldOr(*this, &Fields::month);
}
int CDateTime::GetDay() const
{
    return FieldOr(*this, &Fields::day);
}
int CDateTime::GetHour() const
{
    return FieldOr(*this, &Fields::hour);
}
int CDateTime::GetMinute() const
{
    return FieldOr(*this, &Fields::minute);
}
int CDateTime::GetSecond() const
{
    return FieldOr(*this, &Fields::second);
}
int CDateTime::GetDayOfWeek() const
{
    return FieldOr(*this, &Fields::dayOfWeek);
}

namespace {

// The C library writes a year below 1000 with fewer digits ("224"), which
// then sorts after "2024" and no longer reads back as YYYY. The year of %Y
// (and of %F) goes into the format as its four digits, zero-padded.
std::string WithFourDigitYear(const char* format, int year)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", kYearDigits, year);
    std::string result;
    for (const char* c = format; *c != '\0'; ++c) {
        if (c[0] != '%' || c[1] == '\0') {
            result += *c;
            continue;
        }
        // Takes the character after % together with it, so that %% stays a pair and the Y of %%Y
        // is not mistaken for a year.
        ++c;
        if (*c == 'Y') {
            result += digits;
        } else if (*c == 'F') {
            result += std::string(digits) + "-%m-%d";
        } else {
            result += '%';
            result += *c;
        }
    }
    return result;
}

}  // namespace

std::string CDateTime::Format(const char* format) const
{
    Fields f;
    if (!GetFields(f)) return {};
    const std::string layout = WithFourDigitYear(format, f.year);
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_wday = f.dayOfWeek - 1;
    tm.tm_yday = f.dayOfYear - 1;
    tm.tm_isdst = -1;
    std::vector<char> buffer(64);
    // strftime returns 0 both for a buffer that is too small and for an empty text, so the buffer
    // grows from 64 to at most 16384 bytes and the last result stands.
    for (;;) {
        const size_t n = std::strftime(buffer.data(), buffer.size(), layout.c_str(), &tm);
        if (n > 0 || buffer.size() > 4096) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

CDateTime CDateTime::operator+(const CDateTimeSpan& span) const
{
    CDateTime result(FromLinear(Linear() + span.GetTotalDays()));
    // The constructor marks the result valid, so the status is carried over; otherwise adding a
    // span would turn an invalid value into a valid one.
    result.m_status = m_status;
    return result;
}

CDateTime CDateTime::operator-(const CDateTimeSpan& span) const
{
    CDateTime result(FromLinear(Linear() - span.GetTotalDays()));
    result.m_status = m_status;
    return result;
}

CDateTimeSpan CDateTime::operator-(const CDateTime& other) const
{
    return CDateTimeSpan(Linear() - other.Linear());
}
