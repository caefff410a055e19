// The object store's records: RTU types, data types and RTU definitions,
// each one row of its table in the host database.
#include <string>

#include "host/huxbase.h"
#include "odbc/column_text.h"
#include "odbc/literal.h"

namespace {

using odbc::ColumnInt;
using odbc::SqlLiteral;

// A text column, NULL read as empty.
std::string TextColumn(SQLHSTMT statement, SQLUSMALLINT column)
{
    return odbc::ColumnText(statement, column).value_or(std::string());
}

// Serves the plain integer columns ATTR and TYPE as well; they go into the SQL as bare digits.
std::string Id(int id)
{
    return std::to_string(id);
}

}  // namespace

// ---- CRTUType: table RTUTYPE (ID, NAME) ------------------------------------

std::unique_ptr<CDBObj> CRTUType::Copy() const
{
    // Goes through the copy constructor, so the copy has the same dynamic type and Changed can
    // compare it with its source.
    return std::make_unique<CRTUType>(*this);
}

// A record of another type counts as changed: the cast gives null and the test ends before any
// member is read through it.
bool CRTUType::Changed(const CDBObj& other) const
{
    const auto* same = dynamic_cast<const CRTUType*>(&other);
    return !same || same->m_id != m_id || same->m_name != m_name;
}

// Builds the complete SQL text from the current members, texts through SqlLiteral and numbers as
// digits. With m_id 3 a delete reads "DELETE FROM RTUTYPE WHERE ID=3". An unknown operation gives
// an empty string.
std::string CRTUType::GetOPStr(int operation) const
{
    switch (operation) {
    case kOpDelete:
        return "DELETE FROM RTUTYPE WHERE ID=" + Id(m_id);
    case kOpUpdate:
        return "UPDATE RTUTYPE SET NAME=" + SqlLiteral(m_name) + " WHERE ID=" + Id(m_id);
    case kOpInsert:
        return "INSERT INTO RTUTYPE (ID,NAME) VALUES (" + Id(m_id) + "," + SqlLiteral(m_name) + ")";
    // Has no WHERE of its own, because OutDBObj appends a blank and the caller's clause.
    case kOpSelect:
        return "SELECT ID,NAME FROM RTUTYPE";
    default:
        return {};
    }
}

// Reads by position, so the column numbers must follow the order of the kOpSelect text above: ID
// is 1, NAME is 2.
void CRTUType::GetData(SQLHSTMT statement)
{
    m_id = ColumnInt(statement, 1);
    m_name = TextColumn(statement, 2);
}

// ---- CDataType: table DATATYPE (ID, NAME, UNIT, ATTR, GRPNAME) -------------

std::unique_ptr<CDBObj> CDataType::Copy() const
{
    return std::make_unique<CDataType>(*this);
}

// Compares all five stored fields. A field added to the record needs a line here too, or an edit
// to that field alone would pass as no change.
bool CDataType::Changed(const CDBObj& other) const
{
    const auto* same = dynamic_cast<const CDataType*>(&other);
    return !same || same->m_id != m_id || same->m_name != m_name || same->m_unit != m_unit ||
           same->m_attribute != m_attribute || same->m_groupName != m_groupName;
}

std::string CDataType::GetOPStr(int operation) const
{
    switch (operation) {
    case kOpDelete:
        return "DELETE FROM DATATYPE WHERE ID=" + Id(m_id);
    // The id stands only in the WHERE clause, so an update cannot renumber a row: after a change
    // of m_id it addresses the row with the new id.
    case kOpUpdate:
        return "UPDATE DATATYPE SET NAME=" + SqlLiteral(m_name) + ",UNIT=" + SqlLiteral(m_unit) +
               ",ATTR=" + Id(m_attribute) + ",GRPNAME=" + SqlLiteral(m_groupName) + " WHERE ID=" + Id(m_id);
    case kOpInsert:
        return "INSERT INTO DATATYPE (ID,NAME,UNIT,ATTR,GRPNAME) VALUES (" + Id(m_id) + "," + SqlLiteral(m_name) + "," +
               SqlLiteral(m_unit) + "," + Id(m_attribute) + "," + SqlLiteral(m_groupName) + ")";
    case kOpSelect:
        return "SELECT ID,NAME,UNIT,ATTR,GRPNAME FROM DATATYPE";
    default:
        return {};
    }
}

// Columns 1 to 5 match the SELECT list in GetOPStr; a column put in the middle there shifts the
// numbers after it here.
void CDataType::GetData(SQLHSTMT statement)
{
    m_id = ColumnInt(statement, 1);
    m_name = TextColumn(statement, 2);
    m_unit = TextColumn(statement, 3);
    m_attribute = ColumnInt(statement, 4);
    m_groupName = TextColumn(statement, 5);
}

// ---- CRTUDef: table RTUDEF (ID, NAME, TYPE) ---------------------------------

std::unique_ptr<CDBObj> CRTUDef::Copy() const
{
    return std::make_unique<CRTUDef>(*this);
}

bool CRTUDef::Changed(const CDBObj& other) const
{
    const auto* same = dynamic_cast<const CRTUDef*>(&other);
    return !same || same->m_id != m_id || same->m_name != m_name || same->m_type != m_type;
}

// With m_id 7 and m_type 2 the update ends in ",TYPE=2 WHERE ID=7". The delete needs m_id alone,
// which HostRemoveRTU relies on.
std::string CRTUDef::GetOPStr(int operation) const
{
    switch (operation) {
    case kOpDelete:
        return "DELETE FROM RTUDEF WHERE ID=" + Id(m_id);
    case kOpUpdate:
        return "UPDATE RTUDEF SET NAME=" + SqlLiteral(m_name) + ",TYPE=" + Id(m_type) + " WHERE ID=" + Id(m_id);
    case kOpInsert:
        return "INSERT INTO RTUDEF (ID,NAME,TYPE) VALUES (" + Id(m_id) + "," + SqlLiteral(m_name) + "," + Id(m_type) +
               ")";
    case kOpSelect:
        return "SELECT ID,NAME,TYPE FROM RTUDEF";
    default:
        return {};
    }
}

void CRTUDef::GetData(SQLHSTMT statement)
{
    m_id = ColumnInt(statement, 1);
    m_name = TextColumn(statement, 2);
    m_type = ColumnInt(statement, 3);
}
