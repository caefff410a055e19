// Whether a column's type takes what the plug-in's statements write into it
// and keeps it as the standard's column does (sl323/standard_tables.h): the
// statements write STCD as quoted text, TM as {ts '...'}, the levels and
// amounts as decimal numbers, INTV as a decimal that later statements look
// for by equality, FLAG and the codes WPTN, RWPTN and WTH as whole numbers.
#pragma once

#include <string>

#include "check/found_column_type.h"
#include "sl323/standard_tables.h"

// Empty when the type serves; otherwise why it does not.
std::string WhyTypeDoesNotServe(const StandardColumn& standard, const FoundColumnType& found);
