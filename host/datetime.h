// Date-time value and span of the host's class library.
//
// A value is an OLE Automation date: days since 1899-12-30 as a double, the
// fraction being the time of day, plus a status. Host and plug-in exchange
// these values inside sample records, so the layout is fixed at 12 bytes.
#pragma once

#include <cstdint>
#include <string>

#pragma pack(push, 4)

class CDateTimeSpan {
public:
    CDateTimeSpan() = default;
    explicit CDateTimeSpan(double days) : m_span(days) {}
    CDateTimeSpan(long days, int hours, int minutes, int seconds);

    double GetTotalDays() const { return m_span; }
    double GetTotalSeconds() const { return m_span * 86400.0; }

    // Components as the class library gives them: whole days, then the hours,
    // minutes and seconds of the remainder (a span of 1 day 2 h 5 min has
    // hours component 2). Negative spans give negative components.
    long GetDays() const;
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    CDateTimeSpan operator+(const CDateTimeSpan& other) const { return CDateTimeSpan(m_span + other.m_span); }
    CDateTimeSpan operator-(const CDateTimeSpan& other) const { return CDateTimeSpan(m_span - other.m_span); }
    // Spans compare at the resolution of their components, the second, so
    // that 08:05 - 08:00 equals a span of five minutes.
    bool operator==(const CDateTimeSpan& other) const { return TotalRoundedSeconds() == other.TotalRoundedSeconds(); }
    bool operator<(const CDateTimeSpan& other) const { return TotalRoundedSeconds() < other.TotalRoundedSeconds(); }
    bool operator<=(const CDateTimeSpan& other) const { return !(other < *this); }
    bool operator>(const CDateTimeSpan& other) const { return other < *this; }
    bool operator>=(const CDateTimeSpan& other) const { return !(*this < other); }

private:
    // Whole seconds of the span, rounded to the nearest second.
    long long TotalRoundedSeconds() const;

    double m_span = 0.0;
};

class CDateTime {
public:
    enum Status : int32_t { valid = 0, invalid = 1, null = 2 };

    struct Fields {
        int year = 1899, month = 12, day = 30;
        int hour = 0, minute = 0, second = 0;
        int dayOfWeek = 7;  // 1 = Sunday ... 7 = Saturday
        int dayOfYear = 364;
    };

    CDateTime() = default;
    explicit CDateTime(double oleDate) : m_dt(oleDate) {}
    CDateTime(int year, int month, int day, int hour, int minute, int second);

    // "Now" as the host's clock gives it (settable by the host for tests).
    static CDateTime GetCurrentTime();

    // Sets the value from calendar fields; an impossible date or time leaves
    // the status invalid. Returns true when valid.
    bool SetDateTime(int year, int month, int day, int hour, int minute, int second);

    double GetOleDate() const { return m_dt; }
    Status GetStatus() const { return static_cast<Status>(m_status); }
    void SetStatus(Status status) { m_status = status; }
    bool IsValid() const { return m_status == valid; }

    // Calendar fields, rounded to the nearest second. False for a value that
    // is not valid or out of the representable range.
    bool GetFields(Fields& out) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;

    // strftime-style formatting of the rounded fields ("%Y-%m-%d %H:%M:%S").
    // An invalid value formats as an empty text.
    std::string Format(const char* format) const;

    CDateTime operator+(const CDateTimeSpan& span) const;
    CDateTime operator-(const CDateTimeSpan& span) const;
    CDateTimeSpan operator-(const CDateTime& other) const;
    CDateTime& operator+=(const CDateTimeSpan& span) { return *this = *this + span; }
    CDateTime& operator-=(const CDateTimeSpan& span) { return *this = *this - span; }

    // Values compare at the resolution of their fields, the second: a time
    // reached by adding five-minute spans equals the same time built from
    // its fields.
    bool operator==(const CDateTime& other) const { return RoundedSeconds() == other.RoundedSeconds(); }
    bool operator!=(const CDateTime& other) const { return !(*this == other); }
    bool operator<(const CDateTime& other) const { return RoundedSeconds() < other.RoundedSeconds(); }
    bool operator<=(const CDateTime& other) const { return !(other < *this); }
    bool operator>(const CDateTime& other) const { return other < *this; }
    bool operator>=(const CDateTime& other) const { return !(*this < other); }

private:
    // OLE dates before the epoch keep a positive time of day (-1.25 is
    // 1899-12-29 06:00), so arithmetic and comparison go through a linear
    // day count.
    double Linear() const;
    static double FromLinear(double linear);
    long long RoundedSeconds() const;

    double m_dt = 0.0;
    int32_t m_status = valid;
};

#pragma pack(pop)

static_assert(sizeof(CDateTime) == 12, "the date-time value is 12 bytes");
