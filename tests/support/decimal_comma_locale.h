// The process locale of a host that takes the user's settings (every Qt
// application does at start-up), here one that writes decimal commas: a
// German locale compiled into the work directory, so that no system locale
// needs to be generated.
#pragma once

#include <string>

namespace huxtest {

class DecimalCommaLocale {
public:
    // Compiles the locale into the folder and makes it the process locale.
    explicit DecimalCommaLocale(const std::string& folder);
    // Back to the "C" locale of a program that never chose one.
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // The locale is in force: printf writes 12,5 for 12.5.
    bool active() const { return m_active; }
    const std::string& error() const { return m_error; }

private:
    bool m_active = false;
    std::string m_error;
};

}  // namespace huxtest
