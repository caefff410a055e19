/*
 * Compiles a locale with localedef, points LOCPATH at its folder, sets it for the whole process
 * and checks the result by printing a number. A step that fails leaves its reason in m_error and
 * m_active false; the destructor resets the locale and LOCPATH whichever step was reached.
 */
#include "tests/support/decimal_comma_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace huxtest {
namespace {

constexpr const char* kLocaleName = "de_DE.UTF-8";
constexpr const char* kLocaleSource = "de_DE";
constexpr const char* kCharmap = "UTF-8";

// 12.5 is exact in binary, so rounding cannot disturb the comparison and the separator decides it.
bool PrintsDecimalComma()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 12.5);
    return std::string(text) == "12,5";
}

}  // namespace

DecimalCommaLocale::DecimalCommaLocale(const std::string& folder)
{
    const std::string command = std::string("localedef -i ") + kLocaleSource + " -f " + kCharmap + " '" + folder + "/" +
                                kLocaleName + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        m_error = "localedef could not compile " + std::string(kLocaleName) + " (package locales)";
        return;
    }
    // glibc looks up locales in LOCPATH first, at every setlocale.
    setenv("LOCPATH", folder.c_str(), 1);
    if (std::setlocale(LC_ALL, kLocaleName) == nullptr) {
        m_error = std::string("setlocale refused ") + kLocaleName;
        return;
    }
    m_active = PrintsDecimalComma();
    if (!m_active) m_error = std::string(kLocaleName) + " does not write decimal commas";
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

}  // namespace huxtest
