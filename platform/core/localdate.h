#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Today's local date as the runtime's date function gives it: month/day/two-digit year,
// two digits each ("08/15/02"). Stored records and peers carry exactly this text.
std::string local_date();

// Replaces the date for the whole process (tests, headless runs); an empty text restores the
// system's date.
void set_local_date(const std::string& text);

// Seconds since 1970 as the runtime's time function gives them (what the random generator is
// seeded with).
int64_t time_seconds();
// Replaces them for the whole process (scripted runs, which must come out the same every time);
// a negative value restores the system's.
void set_time_seconds(int64_t seconds);

// Installs a fixed date for the lifetime of a scope.
class ScopedDate {
public:
    explicit ScopedDate(const std::string& text) { set_local_date(text); }
    ~ScopedDate() { set_local_date(std::string()); }
    ScopedDate(const ScopedDate&) = delete;
    ScopedDate& operator=(const ScopedDate&) = delete;
};

} // namespace plat
