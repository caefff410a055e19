/*
 * Judges whether a column type found in the database takes what the statements write.
 * WhyTypeDoesNotServe picks a rule by the kind of the standard's column, and the rule looks at the
 * kind found and, for decimals, its digits. Each rule returns an empty string when the type serves
 * and otherwise a clause that the caller puts after the column's name and type. Nothing here asks
 * the database.
 */
#include "check/column_type_rule.h"

#include <algorithm>
#include <cstring>

namespace {

// Text in the standard, but the statements write their codes as bare
// numbers (%d), which a text column and an integer one take alike.
const char* const kCodeColumns[] = {"WPTN", "RWPTN", "WTH"};
// Found again by equality (INTV=0.05): a single-precision float holds no
// such value exactly, so no row would match.
const char* const kComparedColumns[] = {"INTV"};

template <size_t N>
bool Named(const StandardColumn& column, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return std::strcmp(name, column.name) == 0; });
}

// A decimal without digits after the point counts as whole: NUMERIC(5,0) passes, NUMERIC(5,1) does
// not. A scale that is not known is taken as 0.
bool WholeNumber(const FoundColumnType& found)
{
    return found.kind == FoundKind::integer || (found.kind == FoundKind::decimal && found.scale.value_or(0) == 0);
}

std::string DateTimeRule(const FoundColumnType& found)
{
    if (found.kind == FoundKind::dateTime) return {};
    if (found.kind == FoundKind::date) return "a date keeps no time of day, so the rows of one day would fall together";
    return "the statements write a date and time ({ts '...'}), which it does not keep as one";
}

std::string TextRule(const StandardColumn& standard, const FoundColumnType& found)
{
    if (found.kind == FoundKind::text) return {};
    // A text type has passed by now; the code columns alone may be whole numbers as well.
    if (Named(standard, kCodeColumns)) {
        if (WholeNumber(found)) return {};
        return "the statements write a code of digits (%d), which it does not keep as text or a whole number";
    }
    return "the statements write it as quoted text";
}

std::string IntegerRule(const FoundColumnType& found)
{
    if (WholeNumber(found)) return {};
    if (found.kind == FoundKind::decimal)
        return "the statements write a whole number, and it keeps digits after the point";
    return "the statements write a whole number (%d), which it does not keep as one";
}

std::string DigitsRule(const StandardColumn& standard, const FoundColumnType& found)
{
    // Without both figures there is nothing to compare, and the type passes.
    if (!found.precision || !found.scale) return {};
    // With a standard of 7 digits, 3 of them after the point, 4 must fit before it. A found (6,3)
    // leaves 3 and fails here; a found (8,2) leaves 6, passes here and fails the next test for its
    // 2 digits after the point. A type short on both sides is reported for the first only.
    const int before = standard.size - standard.scale;
    if (*found.precision - *found.scale < before)
        return "it has " + std::to_string(*found.precision - *found.scale) +
               " digits before the point where values have up to " + std::to_string(before);
    if (*found.scale < standard.scale)
        return "it keeps " + std::to_string(*found.scale) + " digits after the point where values have " +
               std::to_string(standard.scale) + ", so they would be rounded";
    return {};
}

std::string DecimalRule(const StandardColumn& standard, const FoundColumnType& found)
{
    switch (found.kind) {
    case FoundKind::decimal:
        return DigitsRule(standard, found);
    case FoundKind::doubleFloat:
        return {};
    case FoundKind::singleFloat:
        // Single precision is refused just for columns that are looked up by equality; for the
        // other decimals its rounding is accepted.
        if (Named(standard, kComparedColumns))
            return "the statements look for rows by its value (" + std::string(standard.name) +
                   "=0.05), which a single-precision number does not hold exactly";
        return {};
    case FoundKind::integer:
        return "a whole number drops the digits after the point";
    default:
        return "the statements write a decimal number, which it does not keep as one";
    }
}

}  // namespace

std::string WhyTypeDoesNotServe(const StandardColumn& standard, const FoundColumnType& found)
{
    switch (standard.kind) {
    case ColumnKind::dateTime:
        return DateTimeRule(found);
    case ColumnKind::fixedText:
    case ColumnKind::variableText:
        return TextRule(standard, found);
    case ColumnKind::integer:
        return IntegerRule(found);
    case ColumnKind::decimal:
        return DecimalRule(standard, found);
    }
    // A kind outside the cases above counts as serving.
    return {};
}
