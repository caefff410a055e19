/*
 * Builds the outcomes of store calls, each pairing a kind with its status, and folds successive
 * outcomes into one.
 */
#include "core/store_result.h"

StoreResult StoreResult::Done(odbc::Status status)
{
    return {Kind::done, std::move(status)};
}

StoreResult StoreResult::NoRow()
{
    return {Kind::noRow, {}};
}

StoreResult StoreResult::Unreachable(odbc::Status failure)
{
    return {Kind::unreachable, std::move(failure)};
}

StoreResult StoreResult::Failed(odbc::Status status)
{
    return {Kind::failed, std::move(status)};
}

// Once missed, later results change nothing. Otherwise the later status replaces this one, and a
// later "no such row" also becomes done.
StoreResult& StoreResult::Then(const StoreResult& later)
{
    if (missed()) return *this;
    *this = later.missed() ? later : Done(later.status());
    return *this;
}

const char* StoreResult::Name() const
{
    switch (m_kind) {
    case Kind::done:
        return "done";
    case Kind::noRow:
        return "no such row";
    case Kind::unreachable:
        return "unreachable";
    case Kind::failed:
        return "failed";
    }
    return "?";
}
