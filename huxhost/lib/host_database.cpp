// The host database HUXCOMM.MDB in the current directory: one connection,
// opened on demand, and statement handles reserved one caller at a time.
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "base/private_file.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "huxhost/lib/connect_options.h"
#include "huxhost/lib/object_store_tables.h"
#include "odbc/connection.h"

namespace {

// The file is looked up at each connect, so a host that changes directory
// reopens the database of its new directory.
std::string HostDatabasePath()
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    return (directory / kHostDatabaseFileName).string();
}

std::string HostDatabaseConnectionString(const std::string& path)
{
    return "DRIVER={" + HostCurrentSettings().hostDatabaseDriver + "};Database=" + path + ";";
}

class HostDatabase {
public:
    // The mutex stays held on success; it is released by Unlock. A hold
    // across two calls, taken only on success, is beyond what the analysis
    // follows: these two are left out of it.
    SQLHSTMT Lock() NO_THREAD_SAFETY_ANALYSIS
    {
        m_mutex.lock();
        odbc::Statement statement = Connected() ? m_connection.Borrow() : odbc::Statement();
        if (!statement) {
            m_connection.Close();
            m_mutex.unlock();
            return nullptr;
        }
        SQLHSTMT handle = statement.handle();
        m_reservations.push_back({handle, std::this_thread::get_id(), std::move(statement)});
        return handle;
    }

    void Unlock(SQLHSTMT statement) NO_THREAD_SAFETY_ANALYSIS
    {
        if (!statement) return;
        LockGuard lock(m_mutex);
        for (auto it = m_reservations.rbegin(); it != m_reservations.rend(); ++it) {
            if (it->handle != statement || it->owner != std::this_thread::get_id()) continue;
            m_reservations.erase(std::next(it).base());
            m_mutex.unlock();
            return;
        }
    }

    SQLHDBC ConnectionOf(SQLHSTMT statement)
    {
        LockGuard lock(m_mutex);
        for (const Reservation& reservation : m_reservations) {
            if (reservation.handle == statement && reservation.owner == std::this_thread::get_id())
                return m_connection.handle();
        }
        return nullptr;
    }

    // A caller may close while it still holds statements (its own: others'
    // reservations keep the mutex); those go with the connection, and their
    // reservations give nothing back (the statements are stale).
    void Close()
    {
        LockGuard lock(m_mutex);
        m_connection.Close();
    }

private:
    struct Reservation {
        SQLHSTMT handle;
        std::thread::id owner;
        odbc::Statement statement;
    };

    bool Connected() REQUIRES(m_mutex)
    {
        if (m_connection.connected()) return true;
        // Only the owner may read the host's database: made so for the
        // driver to fill, narrowed when it exists. A connect that fails
        // leaves no file behind.
        const std::string path = HostDatabasePath();
        const bool made = CreatePrivateFile(path);
        if (!made) KeepFilePrivate(path);
        if (!m_connection.Open(HostDatabaseConnectionString(path), {}, {}, huxhost::HostConnectOptions())
                 .successOrInfo()) {
            if (made) std::remove(path.c_str());
            return false;
        }
        for (const char* text : huxhost::kCreateObjectStoreTables) m_connection.Execute(text);
        return true;
    }

    RecursiveMutex m_mutex;
    // Before the reservations, so that their statements go first.
    odbc::Connection m_connection GUARDED_BY(m_mutex);
    std::vector<Reservation> m_reservations GUARDED_BY(m_mutex);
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

SQLHDBC GetHSTMTConnection(SQLHSTMT statement)
{
    return TheHostDatabase().ConnectionOf(statement);
}

void CloseDB()
{
    TheHostDatabase().Close();
}

void ExecSQLStr(const std::string& text)
{
    odbc::Statement statement = odbc::Statement::Adopt(LockHSTMT(), &UnLockHSTMT);
    if (statement) statement.Execute(text);
}
