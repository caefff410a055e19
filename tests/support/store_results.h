// How GoogleTest prints a store's result, so that a failed expectation on one
// names its kind ("unreachable") and its diagnostics.
#pragma once

#include <ostream>

#include "core/store_result.h"

inline void PrintTo(StoreResult::Kind kind, std::ostream* out)
{
    *out << StoreResult(kind == StoreResult::Kind::done          ? StoreResult::Done()
                        : kind == StoreResult::Kind::noRow       ? StoreResult::NoRow()
                        : kind == StoreResult::Kind::unreachable ? StoreResult::Unreachable()
                                                                 : StoreResult::Failed({}))
                .Name();
}

inline void PrintTo(const StoreResult& result, std::ostream* out)
{
    *out << result.Name();
    if (!result.status().records().empty()) *out << " (" << result.status().DescribeRecords() << ")";
}

namespace huxtest {

inline constexpr StoreResult::Kind kDone = StoreResult::Kind::done;
inline constexpr StoreResult::Kind kNoRow = StoreResult::Kind::noRow;
inline constexpr StoreResult::Kind kUnreachable = StoreResult::Kind::unreachable;
inline constexpr StoreResult::Kind kFailed = StoreResult::Kind::failed;

}  // namespace huxtest
