// The object store: records of a kind read from and written to their table
// of the host database.
#include <sqlext.h>

#include "host/huxbase.h"
#include "huxhost/lib/type_cache.h"

namespace {

std::unique_ptr<CDBObj> NewObjectOfKind(int kind)
{
    switch (kind) {
    case kKindRTUDef: return std::make_unique<CRTUDef>();
    case kKindRTUType: return std::make_unique<CRTUType>();
    case kKindDataType: return std::make_unique<CDataType>();
    default: return nullptr;
    }
}

bool IsOfKind(const CDBObj& object, int kind)
{
    switch (kind) {
    case kKindRTUDef: return dynamic_cast<const CRTUDef*>(&object) != nullptr;
    case kKindRTUType: return dynamic_cast<const CRTUType*>(&object) != nullptr;
    case kKindDataType: return dynamic_cast<const CDataType*>(&object) != nullptr;
    default: return false;
    }
}

SQLRETURN Execute(SQLHSTMT statement, const std::string& text)
{
    return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                         static_cast<SQLINTEGER>(text.size()));
}

// Every row of the statement, or false when it cannot run or be read.
bool ReadAll(SQLHSTMT statement, const std::string& text, int kind, CObArray& rows)
{
    if (!SQL_SUCCEEDED(Execute(statement, text))) return false;
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(rc)) return false;
        rows.push_back(NewObjectOfKind(kind));
        rows.back()->GetData(statement);
    }
}

void ForgetStoredType(int kind, const CDBObj& object)
{
    if (const auto* type = dynamic_cast<const CRTUType*>(&object)) huxhost::ForgetCachedType(kind, type->m_id);
    if (const auto* type = dynamic_cast<const CDataType*>(&object)) huxhost::ForgetCachedType(kind, type->m_id);
}

}  // namespace

bool OutDBObj(int kind, const std::string& clause, CObArray& array)
{
    const auto prototype = NewObjectOfKind(kind);
    if (!prototype) return false;
    SQLHSTMT statement = LockHSTMT();
    if (!statement) return false;
    CObArray rows;
    const bool ok = ReadAll(statement, prototype->GetOPStr(kOpSelect) + " " + clause, kind, rows);
    UnLockHSTMT(statement);
    if (!ok) return false;
    for (auto& row : rows) array.push_back(std::move(row));
    return true;
}

bool SaveDBObj(int operation, int kind, const CDBObj& object)
{
    if (operation != kOpDelete && operation != kOpUpdate && operation != kOpInsert) return false;
    if (!IsOfKind(object, kind)) return false;
    SQLHSTMT statement = LockHSTMT();
    if (!statement) return false;
    // A delete or update that meets no row gives SQL_NO_DATA: nothing was stored.
    const bool ok = SQL_SUCCEEDED(Execute(statement, object.GetOPStr(operation)));
    UnLockHSTMT(statement);
    if (ok) ForgetStoredType(kind, object);
    return ok;
}

void DestroyObA(CObArray& array)
{
    array.clear();
}
