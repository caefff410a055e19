// What a call on one of the plug-in's stores came to: the external database,
// a station cache or the mapping table. Every writer, probe and cache call
// gives one, and its caller decides from it what is owed and what is said;
// nothing is counted on the side.
#pragma once

#include <utility>

#include "odbc/status.h"

class StoreResult {
public:
    enum class Kind {
        done,         // the call did what it was asked; a probe found its row
        noRow,        // a probe (or a read) that ran found no such row
        unreachable,  // the connection is gone or could not be made
        failed,       // the store refused the statement
    };

    // Done.
    StoreResult() = default;
    // Done; the toolkit's status of the statement (its code, such as
    // SQL_SUCCESS_WITH_INFO) kept for whoever reads it.
    static StoreResult Done(odbc::Status status = {});
    static StoreResult NoRow();
    // With the failed connect's diagnostics where there were any.
    static StoreResult Unreachable(odbc::Status failure = {});
    static StoreResult Failed(odbc::Status status);

    Kind kind() const { return m_kind; }
    bool done() const { return m_kind == Kind::done; }
    bool noRow() const { return m_kind == Kind::noRow; }
    bool unreachable() const { return m_kind == Kind::unreachable; }
    bool failed() const { return m_kind == Kind::failed; }
    // The store answered: done, or no such row.
    bool answered() const { return done() || noRow(); }
    // The store did not do it: unreachable or failed. What such a call was
    // to write is not written.
    bool missed() const { return !answered(); }

    // The statement's status: its code when done, its diagnostics when it
    // failed, the connect's when unreachable (possibly none).
    const odbc::Status& status() const { return m_status; }

    // This call followed by a later one, as one: the first of them that
    // missed, else done (a probe's "no such row" before its INSERT is no
    // miss).
    StoreResult& Then(const StoreResult& later);

    // "done", "no such row", "unreachable" or "failed" (tests and logs of
    // the tests).
    const char* Name() const;

private:
    StoreResult(Kind kind, odbc::Status status) : m_kind(kind), m_status(std::move(status)) {}

    Kind m_kind = Kind::done;
    odbc::Status m_status;
};

// A read of a store: what it read, with how the read went. The value is
// what the read gives when it missed or found nothing: empty, or the
// caller's default.
template <class Value>
struct StoreRead {
    StoreResult result;
    Value value{};
};
