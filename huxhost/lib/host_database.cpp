// The host database HUXCOMM.MDB in the current directory: one connection,
// opened on demand, and statement handles reserved one caller at a time.
#include <sqlext.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "huxhost/lib/odbc_connect.h"
#include "huxhost/lib/odbc_environment.h"
#include "huxhost/lib/object_store_tables.h"

namespace {

constexpr const char* kHostDatabaseFile = "HUXCOMM.MDB";

SQLCHAR* Text(const std::string& text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// The file is looked up at each connect, so a host that changes directory
// reopens the database of its new directory.
std::string HostDatabaseConnectionString()
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    const std::string path = (directory / kHostDatabaseFile).string();
    return "DRIVER={" + HostCurrentSettings().hostDatabaseDriver + "};Database=" + path + ";";
}

void RunDirect(SQLHDBC connection, const char* text)
{
    SQLHSTMT statement = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return;
    SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text)), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

class HostDatabase {
public:
    HostDatabase() { huxhost::OdbcEnvironment(); }

    // The mutex stays held on success; it is released by Unlock.
    SQLHSTMT Lock()
    {
        m_mutex.lock();
        SQLHSTMT statement = nullptr;
        if (!Connected() || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_connection.get(), &statement))) {
            Disconnect();
            m_mutex.unlock();
            return nullptr;
        }
        m_reservations.push_back({statement, std::this_thread::get_id(), true});
        return statement;
    }

    void Unlock(SQLHSTMT statement)
    {
        if (!statement) return;
        std::lock_guard lock(m_mutex);
        for (auto it = m_reservations.rbegin(); it != m_reservations.rend(); ++it) {
            if (it->statement != statement || it->owner != std::this_thread::get_id()) continue;
            if (it->live) SQLFreeHandle(SQL_HANDLE_STMT, statement);
            m_reservations.erase(std::next(it).base());
            m_mutex.unlock();
            return;
        }
    }

    // A caller may close while it still holds statements (its own: others'
    // reservations keep the mutex); those are freed with the connection.
    void Close()
    {
        std::lock_guard lock(m_mutex);
        Disconnect();
    }

private:
    struct Reservation {
        SQLHSTMT statement;
        std::thread::id owner;
        bool live;
    };

    void Disconnect()
    {
        for (Reservation& reservation : m_reservations) {
            if (reservation.live) SQLFreeHandle(SQL_HANDLE_STMT, reservation.statement);
            reservation.live = false;
        }
        m_connection.reset();
    }

    bool Connected()
    {
        if (m_connection) return true;
        m_connection = huxhost::ConnectOdbc(HostDatabaseConnectionString(), {}, {});
        if (!m_connection) return false;
        for (const char* text : huxhost::kCreateObjectStoreTables) RunDirect(m_connection.get(), text);
        return true;
    }

    std::recursive_mutex m_mutex;
    huxhost::UniqueConnection m_connection;
    std::vector<Reservation> m_reservations;
};

HostDatabase& TheHostDatabase()
{
    static HostDatabase database;
    return database;
}

}  // namespace

SQLHSTMT LockHSTMT()
{
    return TheHostDatabase().Lock();
}

void UnLockHSTMT(SQLHSTMT statement)
{
    TheHostDatabase().Unlock(statement);
}

void CloseDB()
{
    TheHostDatabase().Close();
}

void ExecSQLStr(const std::string& text)
{
    SQLHSTMT statement = LockHSTMT();
    if (!statement) return;
    SQLExecDirect(statement, Text(text), static_cast<SQLINTEGER>(text.size()));
    UnLockHSTMT(statement);
}
