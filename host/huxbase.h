// The host library HUXBASE: what the plug-in passes to the host and relies on.
//
// Connections and statements to ODBC data sources, the host's own database
// (which holds the mapping table), its object store, the real-time RTU,
// sensor and system tables with the sensor history, the log, the global
// Access lock, and two dialog helpers.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/datetime.h"

// ---- ODBC connections and the log ----------------------------------------

// Connects to a data source with the host's login timeout. Nonzero on
// success; on failure the handle stays null.
int OpenDatabase(const std::string& dataSource, const std::string& user, const std::string& password,
                 SQLHDBC* connection);
// Disconnects and frees the connection, and leaves the handle null. A null
// handle is accepted.
void CloseDatabase(SQLHDBC* connection);

// One diagnostic record of a failed call: SQLSTATE, native code, message.
struct SQLErrorRecord {
    std::string state;
    SQLINTEGER nativeError = 0;
    std::string message;
};
// The records of the calling thread's last OpenDatabase, in the order the
// driver gave them: empty when it connected (or the thread has made none).
// OpenDatabase logs nothing itself; a caller that reports its failure reads
// them here.
std::vector<SQLErrorRecord> GetOpenDatabaseErrorInfo();

int SQLAllocStmtWithErrorInfo(SQLHDBC connection, SQLHSTMT* statement);
void SQLFreeStmtWithErrorInfo(SQLHDBC connection, SQLHSTMT statement);

// Logs every diagnostic record of the statement (or of the connection when
// the statement is null): SQLSTATE, native code and message.
void WriteSQLErrorInfo(SQLHDBC connection, SQLHSTMT statement);
// Appends one timestamped line to the host log.
void WriteErrorInfo(const std::string& text);
// The plug-in gave up batches that SaveRTDB had accepted: they reached no
// store and no journal of its own. The host counts them (and tells its
// operator so when it exits).
void ReportAbandonedBatches(size_t count);

// The host program's name and version, as "huxhost 1.4.0": the plug-in
// names it in its start line, so that a log shows what ran.
std::string GetHostNameAndVersion();

// Brackets every use of a local station database, in every thread.
void GlobalLockAccess();
void GlobalUnLockAccess();

// ---- The host database ---------------------------------------------------

// A statement handle on the host database reserved for the caller until
// UnLockHSTMT, or null when the database cannot be opened. The host reopens
// a closed connection here.
SQLHSTMT LockHSTMT();
void UnLockHSTMT(SQLHSTMT statement);
// The connection of a statement that LockHSTMT reserved for the calling
// thread, for what is set on a connection (its transaction); null for any
// other handle. It stays the host's: valid until the reservation ends or
// CloseDB.
SQLHDBC GetHSTMTConnection(SQLHSTMT statement);
// Closes the host's connection; later LockHSTMT calls reopen it.
void CloseDB();
// Runs one statement on the host database; its result is not reported.
void ExecSQLStr(const std::string& text);

// ---- The object store ------------------------------------------------------

enum DBObjOperation { kOpDelete = 0, kOpUpdate = 1, kOpInsert = 2, kOpSelect = 3 };
enum DBObjKind { kKindRTUDef = 4, kKindRTUType = 9, kKindDataType = 10 };

class CDBObj {
public:
    virtual ~CDBObj() = default;
    virtual std::unique_ptr<CDBObj> Copy() const = 0;
    virtual bool Changed(const CDBObj& other) const = 0;
    // Statement text of an operation code; empty for an unknown code.
    virtual std::string GetOPStr(int operation) const = 0;
    // Fills the object from the current row of a statement.
    virtual void GetData(SQLHSTMT statement) = 0;
};

using CObArray = std::vector<std::unique_ptr<CDBObj>>;

class CRTUType : public CDBObj {
public:
    int m_id = 0;
    std::string m_name;

    std::unique_ptr<CDBObj> Copy() const override;
    bool Changed(const CDBObj& other) const override;
    std::string GetOPStr(int operation) const override;
    void GetData(SQLHSTMT statement) override;
};

class CDataType : public CDBObj {
public:
    int m_id = 0;
    std::string m_name;
    std::string m_unit;
    int m_attribute = 0;
    std::string m_groupName;

    std::unique_ptr<CDBObj> Copy() const override;
    bool Changed(const CDBObj& other) const override;
    std::string GetOPStr(int operation) const override;
    void GetData(SQLHSTMT statement) override;
};

class CRTUDef : public CDBObj {
public:
    int m_id = 0;
    std::string m_name;
    int m_type = 0;

    std::unique_ptr<CDBObj> Copy() const override;
    bool Changed(const CDBObj& other) const override;
    std::string GetOPStr(int operation) const override;
    void GetData(SQLHSTMT statement) override;
};

// Appends new objects of a kind, selected with an SQL tail such as
// "ORDER BY ID ASC". False when the store cannot be read.
bool OutDBObj(int kind, const std::string& clause, CObArray& array);
// Stores the object (operation 2 inserts); the object stays the caller's.
bool SaveDBObj(int operation, int kind, const CDBObj& object);
// Deletes every object and empties the array.
void DestroyObA(CObArray& array);

// The stored record or null; the host keeps it.
const CRTUType* GetRTUType(int id);
const CDataType* GetDataType(int id);

// ---- Real-time tables --------------------------------------------------------

class CSensorDef {
public:
    int m_id = 0;
    int m_rtuId = 0;
    int m_dataType = 0;
    std::string m_name;
};

class CRTUDefRT : public CRTUDef {
public:
    // A new copy of the RTU's definition, or null when the host has none.
    static std::unique_ptr<CRTUDefRT> GetRTUDefRT(int rtuId);
};

class CSensorDefRT : public CSensorDef {
public:
    static std::unique_ptr<CSensorDefRT> GetSensorDefRTByID(int sensorId);
};

class CSensorData {
public:
    int m_sensorId = 0;
    CDateTime m_time;
    float m_value = 0.0f;
};

// The latest stored reading of the sensor strictly before the time, or null.
std::unique_ptr<CSensorData> GetSensorDataByTime(int sensorId, const CDateTime& time, int mode);

class CSysInfo {
public:
    int m_flags = 0;
};

class CSysInfoRT : public CSysInfo {
public:
    static std::unique_ptr<CSysInfoRT> GetSysInfoRT();
};

// The host's main window, null when the host runs without one. A host with
// a window gives its QWidget, created on the GUI thread.
void* GetHostMainWindow();

// ---- Dialog utilities ----------------------------------------------------------

// The first selected row of a list view (a QTableWidget or QTreeWidget), or -1.
class QAbstractItemView;
int GetListSel(QAbstractItemView* list);
// The id of a "%s(%d)" text: the number inside the last parentheses, 0 when none.
int GetIDFromNameID(const std::string& text);

// The button of every dialog: bound to a push button of a dialog, as a
// dialog item is subclassed, it paints that button in the host's style
// (rounded face, hover and default rims) on the background of its parent.
// The binding ends with the button or with this object, whichever goes first.
class QPushButton;
class CXPButton {
public:
    CXPButton();
    ~CXPButton();
    CXPButton(const CXPButton&) = delete;
    CXPButton& operator=(const CXPButton&) = delete;

    // Takes over the painting of the button; a second call moves the binding.
    void Attach(QPushButton* button);
    // The bound button, null before Attach or once the button is gone.
    QPushButton* Button() const;

private:
    struct Binding;
    std::unique_ptr<Binding> m_binding;
};
