// The object store: records of a kind read from and written to their table
// of the host database.
#include "host/huxbase.h"
#include "huxhost/lib/type_cache.h"
#include "odbc/statement.h"

namespace {

// Null for an unknown kind. OutDBObj refuses such a kind up front, which is why ReadAll can use
// each new row without a check.
std::unique_ptr<CDBObj> NewObjectOfKind(int kind)
{
    switch (kind) {
    case kKindRTUDef:
        return std::make_unique<CRTUDef>();
    case kKindRTUType:
        return std::make_unique<CRTUType>();
    case kKindDataType:
        return std::make_unique<CDataType>();
    default:
        return nullptr;
    }
}

// Keeps SaveDBObj from running the statement of one record type under the kind of another, which
// would also forget the wrong cache entry.
bool IsOfKind(const CDBObj& object, int kind)
{
    switch (kind) {
    case kKindRTUDef:
        return dynamic_cast<const CRTUDef*>(&object) != nullptr;
    case kKindRTUType:
        return dynamic_cast<const CRTUType*>(&object) != nullptr;
    case kKindDataType:
        return dynamic_cast<const CDataType*>(&object) != nullptr;
    default:
        return false;
    }
}

// LockHSTMT keeps the host database's mutex held on success, so other threads wait until the
// statement is released through UnLockHSTMT. Empty when the database cannot be opened.
odbc::Statement ReservedStatement()
{
    return odbc::Statement::Adopt(LockHSTMT(), &UnLockHSTMT);
}

// Every row of the statement, or false when it cannot run or be read.
bool ReadAll(odbc::Statement& statement, const std::string& text, int kind, CObArray& rows)
{
    if (!statement.Execute(text).successOrInfo()) return false;
    for (;;) {
        const odbc::Status fetched = statement.Fetch();
        if (fetched.code() == SQL_NO_DATA) return true;
        if (!fetched.successOrInfo()) return false;
        rows.push_back(NewObjectOfKind(kind));
        rows.back()->GetData(statement.handle());
    }
}

// An RTU definition matches neither cast, so saving one leaves the type caches alone.
void ForgetStoredType(int kind, const CDBObj& object)
{
    if (const auto* type = dynamic_cast<const CRTUType*>(&object)) huxhost::ForgetCachedType(kind, type->m_id);
    if (const auto* type = dynamic_cast<const CDataType*>(&object)) huxhost::ForgetCachedType(kind, type->m_id);
}

}  // namespace

// Appends the matching rows to what the array already holds, or leaves it untouched on failure:
// with 2 records inside, 3 rows read make 5, while an error at the third fetch still leaves 2. No
// matching row is a success.
bool OutDBObj(int kind, const std::string& clause, CObArray& array)
{
    // Serves to check the kind and to supply the select text; it never becomes a row.
    const auto prototype = NewObjectOfKind(kind);
    if (!prototype) return false;
    odbc::Statement statement = ReservedStatement();
    if (!statement) return false;
    CObArray rows;
    const bool ok = ReadAll(statement, prototype->GetOPStr(kOpSelect) + " " + clause, kind, rows);
    statement.Release();
    if (!ok) return false;
    for (auto& row : rows) array.push_back(std::move(row));
    return true;
}

bool SaveDBObj(int operation, int kind, const CDBObj& object)
{
    if (operation != kOpDelete && operation != kOpUpdate && operation != kOpInsert) return false;
    if (!IsOfKind(object, kind)) return false;
    odbc::Statement statement = ReservedStatement();
    if (!statement) return false;
    // A delete or update that meets no row gives SQL_NO_DATA: nothing was stored.
    const bool ok = statement.Execute(object.GetOPStr(operation)).successOrInfo();
    statement.Release();
    // Only a write that succeeded drops the cached type, and only after the database has been
    // given back.
    if (ok) ForgetStoredType(kind, object);
    return ok;
}

void DestroyObA(CObArray& array)
{
    array.clear();
}
