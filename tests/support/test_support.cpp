/*
 * Gives a test a throw-away world: a temporary directory with ODBC ini files, SQLite or PostgreSQL
 * databases filled from fixture scripts, and plain ODBC connections to write and read them.
 * WorkDirTest::SetUp must run first, because it records the work directory in a process-wide
 * string that RegisterDataSource and Sl323Database build their paths from. Sl323Database creates a
 * database, registers it as a data source and runs its schema through SqlConnection, which splits
 * scripts, executes them and reads rows back as text. Two per-process objects outlive single
 * tests: the link that the ODBC environment variables name, and the file locks that keep a server
 * stop apart from other test processes using that server.
 */
#include "tests/support/test_support.h"

#include <odbcinst.h>
#include <sqlext.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "host/huxbase.h"
#include "huxhost/host_control.h"

namespace huxtest {

namespace {

namespace fs = std::filesystem;

// The work directory of the running test; RegisterDataSource writes there.
std::string& CurrentWorkDir() {
    // Empty outside a running WorkDirTest: SetUp fills it and TearDown clears it, which is how
    // RegisterDataSource notices a call at the wrong time.
    static std::string dir;
    return dir;
}

// A variable that is set but empty counts as unset, so callers can test the result with empty()
// when the fallback is an empty string.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// Where a driver library lives differs between distributions and
// architectures; the first existing candidate wins, the bare name (found by
// the loader's search path) is the last resort.
std::string FindDriverLibrary(const std::string& fileName) {
    std::vector<fs::path> dirs;
    std::error_code ignored;
    // With the error code, a missing /usr/lib gives an empty iteration instead of an exception.
    // The architecture folders found here are searched before the fixed list below.
    for (const auto& entry : fs::directory_iterator("/usr/lib", ignored)) {
        if (entry.path().filename().string().find("-linux-gnu") != std::string::npos)
            dirs.push_back(entry.path() / "odbc");
    }
    for (const char* dir : {"/usr/lib/odbc", "/usr/lib64/odbc", "/usr/local/lib/odbc", "/usr/lib64",
                            "/usr/lib", "/usr/local/lib"})
        dirs.emplace_back(dir);
    for (const auto& dir : dirs) {
        fs::path candidate = dir / fileName;
        if (fs::exists(candidate, ignored)) return candidate.string();
    }
    return fileName;
}

// The section names are what connection strings and data sources give as their driver, so renaming
// one here means changing CreateSqlite, CreatePostgres and PostgresAdminConnectionString as well.
std::string OdbcInstIni() {
    return "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + FindDriverLibrary("libsqlite3odbc.so") +
           "\nUsageCount=1\n\n[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode)\nDriver=" +
           FindDriverLibrary("psqlodbcw.so") + "\nUsageCount=1\n";
}

std::string MakeTempDir() {
    std::string pattern = EnvOr("TMPDIR", "/tmp") + "/huxtest-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy. An
    // empty result tells SetUp that no directory was made.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return {};
    return buffer.data();
}

// unixODBC's driver manager keeps the folder of its ini files once it has
// looked there, so a process that runs several tests names the same folder
// every time: a link of its own, pointed at the current work directory.
class OdbcIniLink {
public:
    static OdbcIniLink& Instance() {
        // Built on first use and destroyed at process exit, which removes the link. The process id
        // in its name keeps test processes that run side by side from moving each other's link.
        static OdbcIniLink link;
        return link;
    }
    const std::string& path() const { return m_path; }
    // Builds the new link under a second name and renames it over the old one. The rename replaces
    // the link itself in one step, so the path the driver manager remembers does not vanish in
    // between, as it would with unlink followed by symlink.
    bool PointAt(const std::string& dir) {
        std::string next = m_path + ".next";
        // symlink fails when its name exists, so a leftover is removed first. Usually there is
        // none, hence the ignored result.
        unlink(next.c_str());
        return symlink(dir.c_str(), next.c_str()) == 0 && rename(next.c_str(), m_path.c_str()) == 0;
    }

private:
    OdbcIniLink() : m_path(EnvOr("TMPDIR", "/tmp") + "/huxtest-odbc-" + std::to_string(getpid())) {}
    ~OdbcIniLink() { unlink(m_path.c_str()); }

    std::string m_path;
};

// Empty when the directory cannot be determined; TearDown then skips the way back.
std::string CurrentDirectory() {
    std::error_code error;
    fs::path dir = fs::current_path(error);
    return error ? std::string() : dir.string();
}

// Written through the ODBC installer, which also drops unixODBC's cache of
// ini values (kept for 20 seconds, keyed by section and key only): a data
// source written as plain text could be read with the values it had before.
bool WriteIniValue(const std::string& path, const std::string& section, const char* key, const char* value) {
    // A null key removes the whole section; SetUp and RegisterDataSource both depend on that. The
    // key is tested for null in the message below for the same reason.
    if (SQLWritePrivateProfileString(section.c_str(), key, value, path.c_str())) return true;
    ADD_FAILURE() << "cannot write [" << section << "] " << (key != nullptr ? key : "") << " to " << path;
    return false;
}

// --- ODBC -----------------------------------------------------------------

class OdbcStatement {
public:
    explicit OdbcStatement(SQLHDBC connection) {
        // On failure the handle stays null, so the destructor has nothing to free.
        if (SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_handle) != SQL_SUCCESS) m_handle = nullptr;
    }
    ~OdbcStatement() {
        if (m_handle != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    }
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;
    SQLHSTMT get() const { return m_handle; }

private:
    SQLHSTMT m_handle = nullptr;
};

// Collects the records of the last call on the handle, numbered from 1, until SQLGetDiagRec has no
// more. It must run before another call on that handle or its release, as both discard the
// records.
std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::string text;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        // This first call passes no buffer and only asks for the message length; the second one
        // fetches the text into a buffer with one more place for the terminating zero.
        if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, record, state, &nativeError, nullptr, 0, &length)))
            break;
        std::vector<SQLCHAR> message(static_cast<size_t>(length) + 1);
        SQLGetDiagRec(handleType, handle, record, state, &nativeError, message.data(),
                      static_cast<SQLSMALLINT>(message.size()), &length);
        text += "[" + std::string(reinterpret_cast<char*>(state)) + "] " +
                std::string(reinterpret_cast<char*>(message.data())) + "\n";
    }
    return text.empty() ? "(no diagnostics)\n" : text;
}

// SQL_NO_DATA is what an UPDATE or DELETE that matched no row returns, so it counts as success for
// statements without a result.
bool ExecOk(SQLRETURN rc) { return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA; }

// One column of the current row, whatever its length; nullopt for NULL.
std::optional<std::string> ReadColumn(SQLHSTMT statement, SQLUSMALLINT column) {
    std::string value;
    char chunk[512];
    for (;;) {
        SQLLEN indicator = 0;
        // Repeated calls for one column continue where the last one stopped, and the indicator
        // gives the length that was left before the call. For 1300 characters it reads 1300, 789
        // and 278, and the loop appends 511, 511 and 278.
        SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, chunk, sizeof chunk, &indicator);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            ADD_FAILURE() << "SQLGetData of column " << column << " failed:\n"
                          << Diagnostics(SQL_HANDLE_STMT, statement);
            break;
        }
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        // A part that filled the buffer leaves the rest for the next call.
        bool last = indicator != SQL_NO_TOTAL && indicator < static_cast<SQLLEN>(sizeof chunk);
        // SQLGetData ends each part with a zero, so a full buffer of 512 holds 511 characters of
        // data. A value of 511 therefore fits in one call, while one of 512 takes two.
        value.append(chunk, last ? static_cast<size_t>(indicator) : sizeof chunk - 1);
        if (last) break;
    }
    return value;
}

// --- Scripts ----------------------------------------------------------------

bool IsBlankStatement(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Splits at ';' outside quotes; "--" line comments and "/* */" block
// comments are dropped.
std::vector<std::string> SplitScript(const std::string& script) {
    std::vector<std::string> statements;
    std::string current;
    // Holds the quote character that opened the current literal, or 0 outside one. Remembering
    // which one it was lets a double quote stand inside single quotes and the reverse.
    char quote = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (quote != 0) {
            current += c;
            // A doubled quote needs no case of its own: in 'it''s; ok' the second quote closes the
            // literal and the third opens it again at once, so the semicolon still counts as
            // quoted.
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            current += c;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            i = script.find('\n', i);
            // A line comment without a newline runs to the end of the script. Leaving the loop
            // still keeps the text collected before it, which is added after the loop.
            if (i == std::string::npos) break;
            current += '\n';
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            size_t end = script.find("*/", i + 2);
            if (end == std::string::npos) break;
            // Points at the closing slash; the loop's own increment then steps past it.
            i = end + 1;
            current += ' ';
        } else if (c == ';') {
            if (!IsBlankStatement(current)) statements.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last statement may lack its semicolon. The blank test keeps the newline at the end of a
    // script from becoming a statement.
    if (!IsBlankStatement(current)) statements.push_back(current);
    return statements;
}

// --- PostgreSQL server control ---------------------------------------------

// Runs a program without a shell; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& args) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // The server's owner may not enter the test's work directory.
        if (chdir("/") != 0) _exit(127);
        // Looks the program up in PATH when its name has no slash, as with runuser, and returns
        // only on failure.
        execvp(argv[0], argv.data());
        // _exit leaves out the static destructors and stdio buffers copied from the parent. A
        // normal exit would run the copied OdbcIniLink destructor and delete the link the parent
        // is still using.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so only other errors end it.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A program killed by a signal has no exit status and counts as failed, as does 127 from a
    // child that could not start it.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// pg_ctl with the server's data folder, as the server's owner when the
// test runs as another user.
bool RunPgCtl(const std::vector<std::string>& action) {
    // Both the program folder and the data folder are needed; without them the server is not under
    // the test's control and the result is false before anything runs.
    std::string bin = EnvOr("HUX_TEST_PG_BIN", "");
    std::string data = EnvOr("HUX_TEST_PG_DATA", "");
    if (bin.empty() || data.empty()) return false;
    std::vector<std::string> args;
    std::string runAs = EnvOr("HUX_TEST_PG_RUNAS", "");
    // The "--" ends runuser's own options, so that the -s and -D that follow reach pg_ctl.
    if (!runAs.empty()) args = {"runuser", "-u", runAs, "--"};
    args.insert(args.end(), {bin + "/pg_ctl", "-s"});
    args.insert(args.end(), {"-D", data, "-l", fs::path(data).parent_path().string() + "/server.log"});
    args.insert(args.end(), action.begin(), action.end());
    return RunProgram(args);
}

// Locks a lock file, retrying when a signal interrupts the wait.
class FileLock {
public:
    // The file is opened but not created, so a missing one leaves the lock unusable and Set does
    // nothing. O_CLOEXEC matters because a flock belongs to the open file, which a forked child
    // shares: a server started by pg_ctl would otherwise inherit the descriptor and keep the lock
    // after the test has ended.
    explicit FileLock(const fs::path& path) : m_fd(open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~FileLock() {
        if (m_fd >= 0) close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool usable() const { return m_fd >= 0; }
    void Set(int operation) {
        if (m_fd < 0) return;
        while (flock(m_fd, operation) != 0 && errno == EINTR) {
        }
    }

private:
    int m_fd;
};

// The tests share one server, and a fault test stops it. So every test
// process that uses the server holds a shared lock on the server's lock file
// until it ends; StopPostgres takes the lock exclusively, which waits for the
// other users to finish and holds new ones back until StartPostgres goes
// back to shared. A gate in front of the lock lets a waiting stop go first,
// so that a steady stream of new users cannot starve it.
class ServerLock {
public:
    static ServerLock& Instance() {
        static ServerLock lock;
        return lock;
    }
    void Share() {
        // Calling this again while already shared does nothing, so PostgresAvailable and
        // CreatePostgres can both ask for the lock.
        if (m_held == LOCK_SH || !m_lock.usable()) return;
        if (m_held == LOCK_EX) {
            // The lock becomes shared while the gate is still held exclusively. flock may drop the
            // old lock before it grants the new one, and the closed gate keeps another stop from
            // slipping into that moment.
            m_lock.Set(LOCK_SH);
            m_gate.Set(LOCK_UN);
        } else {
            // New users pass the gate before they queue at the lock. While a stop holds the gate
            // they wait here, so the number of shared holders can only fall until the stop gets
            // its turn.
            m_gate.Set(LOCK_SH);
            m_lock.Set(LOCK_SH);
            // The gate is needed only on the way in. Kept for longer, it would hold a coming stop
            // at the gate, where it could not yet keep new users back.
            m_gate.Set(LOCK_UN);
        }
        m_held = LOCK_SH;
    }
    // Gives up a shared hold first: holding it while waiting at the gate
    // could deadlock with another stop that waits for it.
    void TakeExclusive() {
        if (m_held == LOCK_EX || !m_lock.usable()) return;
        if (m_held == LOCK_SH) m_lock.Set(LOCK_UN);
        // The gate comes before the lock, in the same order as in Share, and stays closed until
        // Share opens it again after the restart.
        m_gate.Set(LOCK_EX);
        m_lock.Set(LOCK_EX);
        m_held = LOCK_EX;
    }
    bool exclusive() const { return m_held == LOCK_EX; }

private:
    ServerLock() : m_gate(ServerFolder() / "server.gate"), m_lock(ServerFolder() / "server.lock") {}
    // The lock files lie beside the data folder: /srv/pg/data gives /srv/pg. With a slash at the
    // end, parent_path would give /srv/pg/data itself, so the variable must come without one.
    static fs::path ServerFolder() { return fs::path(EnvOr("HUX_TEST_PG_DATA", "/nonexistent/data")).parent_path(); }

    FileLock m_gate;
    FileLock m_lock;
    // The operation last taken, LOCK_SH or LOCK_EX, or 0 before the first.
    int m_held = 0;
};

std::string NextPostgresDatabaseName() {
    // The process id separates test processes that share the server, and the counter separates
    // databases within one process: hux_4711_1, then hux_4711_2.
    static std::atomic<int> counter{0};
    return "hux_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// For SQLite and type 1 this ends in tests/fixtures/sl323_sqlite_type1.sql.
std::string FixturePath(Engine engine, int type) {
    return std::string(HUX_SOURCE_DIR) + "/tests/fixtures/sl323_" + EngineName(engine) + "_type" +
           std::to_string(type) + ".sql";
}

}  // namespace

// --- WorkDirTest --------------------------------------------------------------

void WorkDirTest::SetUp() {
    // Taken before the chdir below, as TearDown needs the directory the process came from.
    m_previousDir = CurrentDirectory();
    m_workDir = MakeTempDir();
    ASSERT_FALSE(m_workDir.empty()) << "mkdtemp failed: " << std::strerror(errno);
    ASSERT_EQ(chdir(m_workDir.c_str()), 0) << "chdir " << m_workDir << ": " << std::strerror(errno);
    CurrentWorkDir() = m_workDir;
    // Both ini files are written before the link points here, so the driver manager does not meet
    // a folder without them.
    WriteFile(PathIn("odbcinst.ini"), OdbcInstIni());
    WriteFile(PathIn("odbc.ini"), "");
    OdbcIniLink& link = OdbcIniLink::Instance();
    ASSERT_TRUE(link.PointAt(m_workDir)) << "cannot link " << link.path() << ": " << std::strerror(errno);
    setenv("ODBCSYSINI", link.path().c_str(), 1);
    setenv("ODBCINI", (link.path() + "/odbc.ini").c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    // Drops the installer library's memory of the previous test's values;
    // the drivers read their attributes through it.
    WriteIniValue(PathIn("odbc.ini"), "ODBC Data Sources", nullptr, nullptr);
    // POSIX counts the offset westwards, so CST-8 means eight hours ahead of UTC, without daylight
    // saving time. tzset makes the running process take it over.
    setenv("TZ", "CST-8", 1);
    tzset();
    HostReset();
    HostSettings settings;
    settings.logFile = PathIn("huxhost.log");
    HostConfigure(settings);
}

void WorkDirTest::TearDown() {
    // The reset comes before the directory is removed, because the host's log file lies in it.
    HostReset();
    // Other test processes may be waiting for the server, so a test that ended between stop and
    // start brings it back here.
    if (PostgresStoppedByThisTest()) StartPostgres();
    // Leaves the work directory before it is deleted; otherwise the process would be left in a
    // directory that no longer exists.
    if (!m_previousDir.empty() && chdir(m_previousDir.c_str()) != 0)
        ADD_FAILURE() << "chdir back to " << m_previousDir << " failed";
    CurrentWorkDir().clear();
    // GoogleTest calls TearDown even after a failed assertion in SetUp, so there may be no
    // directory to remove.
    if (m_workDir.empty()) return;
    // The variable counts as soon as it is set, even to an empty value, since it is not read
    // through EnvOr.
    if (HasFailure() || std::getenv("HUX_KEEP_WORKDIR") != nullptr) {
        std::printf("work directory kept: %s\n", m_workDir.c_str());
        return;
    }
    std::error_code ignored;
    fs::remove_all(m_workDir, ignored);
}

std::string WorkDirTest::SourceDir() const { return HUX_SOURCE_DIR; }

// --- Files ------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

void RegisterDataSource(const std::string& name, const std::string& driver,
                        const std::vector<std::pair<std::string, std::string>>& attributes) {
    if (CurrentWorkDir().empty()) {
        ADD_FAILURE() << "RegisterDataSource outside a WorkDirTest";
        return;
    }
    std::string path = CurrentWorkDir() + "/odbc.ini";
    // Removes the old section first, so that attributes missing from the new list do not survive
    // from an earlier registration.
    if (!WriteIniValue(path, name, nullptr, nullptr)) return;
    WriteIniValue(path, name, "Driver", driver.c_str());
    for (const auto& [key, value] : attributes) WriteIniValue(path, name, key.c_str(), value.c_str());
}

// --- SqlConnection --------------------------------------------------------------

// Drivers are loaded and unloaded under the global Access lock, as the host
// library does, so that a test's own connection never overlaps a data source
// registration of the plug-in's threads inside libltdl.
SqlConnection::SqlConnection(const std::string& connectionString, bool allowFailure) {
    GlobalLockAccess();
    Connect(connectionString, allowFailure);
    GlobalUnLockAccess();
}

void SqlConnection::Connect(const std::string& connectionString, bool allowFailure) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
    // The ODBC version has to be set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC connection = nullptr;
    SQLAllocHandle(SQL_HANDLE_DBC, m_env, &connection);
    // Limits the wait for a login to 10 seconds; it takes effect only when set before connecting.
    SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    std::string text = connectionString;
    SQLRETURN rc = SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
        // Stored only after a successful connect, so a handle that is not null means connected,
        // and ok(), Exec and Query rely on that. After a failure the environment handle stays for
        // the destructor to free.
        m_connection = connection;
        return;
    }
    if (!allowFailure)
        ADD_FAILURE() << "cannot connect with \"" << connectionString << "\":\n"
                      << Diagnostics(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
}

SqlConnection::~SqlConnection() {
    GlobalLockAccess();
    Disconnect();
    GlobalUnLockAccess();
}

// The order follows the handles' dependence: disconnect, free the connection, then the
// environment. Statements are gone by then, because Exec and Query free theirs before they return.
void SqlConnection::Disconnect() {
    if (m_connection != nullptr) {
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    }
    if (m_env != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

bool SqlConnection::Exec(const std::string& sql, bool allowFailure) {
    if (m_connection == nullptr) {
        if (!allowFailure) ADD_FAILURE() << "not connected; cannot run: " << sql;
        return false;
    }
    OdbcStatement statement(m_connection);
    // SQLExecDirect takes a pointer to non-const text, so it is handed a copy of its own.
    std::string text = sql;
    SQLRETURN rc = SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    if (ExecOk(rc)) return true;
    if (!allowFailure)
        ADD_FAILURE() << "statement failed: " << sql << "\n" << Diagnostics(SQL_HANDLE_STMT, statement.get());
    return false;
}

std::vector<Row> SqlConnection::Query(const std::string& sql) {
    std::vector<Row> rows;
    if (m_connection == nullptr) {
        ADD_FAILURE() << "not connected; cannot query: " << sql;
        return rows;
    }
    OdbcStatement statement(m_connection);
    std::string text = sql;
    SQLRETURN rc = SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        // A statement that affected no rows is not an error here and gives an empty list.
        if (rc != SQL_NO_DATA)
            ADD_FAILURE() << "query failed: " << sql << "\n" << Diagnostics(SQL_HANDLE_STMT, statement.get());
        return rows;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.get(), &columns);
    while (SQL_SUCCEEDED(SQLFetch(statement.get()))) {
        Row row;
        // ODBC numbers columns from 1, and many drivers let SQLGetData read them only in rising
        // order. NULL becomes kNull, which keeps it apart from an empty string.
        for (SQLUSMALLINT column = 1; column <= columns; ++column)
            row.push_back(ReadColumn(statement.get(), column).value_or(kNull));
        rows.push_back(std::move(row));
    }
    return rows;
}

void SqlConnection::ExecScript(const std::string& script) {
    // Goes on after a failed statement, so a broken script reports each of its failing statements
    // and not just the first.
    for (const auto& statement : SplitScript(script)) Exec(statement);
}

// --- Sl323Database ----------------------------------------------------------------

const char* EngineName(Engine engine) { return engine == Engine::sqlite ? "sqlite" : "postgresql"; }

Sl323Database::Sl323Database(Engine engine, int type, const std::string& dataSource) : m_engine(engine) {
    std::string schema = ReadFile(FixturePath(engine, type));
    if (schema.empty()) ADD_FAILURE() << "no schema " << FixturePath(engine, type);
    if (engine == Engine::sqlite)
        CreateSqlite(dataSource);
    else
        CreatePostgres(dataSource);
    // Both branches above leave m_sql set, which this line needs. The data source is registered by
    // now, but the tables exist only after the script has run.
    m_sql->ExecScript(schema);
}

void Sl323Database::CreateSqlite(const std::string& dataSource) {
    // The file lies in the work directory and is removed with it, so the destructor drops nothing
    // for SQLite.
    std::string file = CurrentWorkDir() + "/" + dataSource + ".db";
    m_connectionString = "Driver=SQLite3;Database=" + file + ";";
    m_sql = std::make_unique<SqlConnection>(m_connectionString);
    RegisterDataSource(dataSource, "SQLite3", {{"Database", file}});
}

void Sl323Database::CreatePostgres(const std::string& dataSource) {
    if (EnvOr("HUX_TEST_PG_HOST", "").empty()) {
        ADD_FAILURE() << "no PostgreSQL test server: the test must begin with HUX_REQUIRE_POSTGRES()";
        // The constructor goes on to run the schema through m_sql, so there has to be an object
        // even without a server.
        m_sql = std::make_unique<SqlConnection>("", true);
        return;
    }
    // Taken before the first connection, so that another process cannot stop the server while this
    // database is in use. The lock is kept until the process ends.
    ServerLock::Instance().Share();
    m_postgresDatabase = NextPostgresDatabaseName();
    // The temporary connection goes to the default database, since the new one does not exist yet,
    // and closes at the end of this line.
    SqlConnection(PostgresAdminConnectionString()).Exec("CREATE DATABASE " + m_postgresDatabase);
    // psqlODBC runs ConnSettings right after connecting: bare table names
    // then reach the schema WDS as well.
    const std::string searchPath = "SET search_path TO wds,public";
    // The connection string already ends with a semicolon, so the setting can be appended. Its
    // value must not hold a semicolon, which would end the attribute early.
    m_connectionString = PostgresAdminConnectionString(m_postgresDatabase) + "ConnSettings=" + searchPath + ";";
    m_sql = std::make_unique<SqlConnection>(m_connectionString);
    RegisterDataSource(dataSource, "PostgreSQL Unicode",
                       {{"Servername", EnvOr("HUX_TEST_PG_HOST", "127.0.0.1")},
                        {"Port", EnvOr("HUX_TEST_PG_PORT", "5432")},
                        {"Database", m_postgresDatabase},
                        {"Username", EnvOr("HUX_TEST_PG_USER", "hux")},
                        {"ConnSettings", searchPath}});
}

Sl323Database::~Sl323Database() {
    // The own connection closes first, as PostgreSQL refuses to drop a database with sessions in
    // it. FORCE below ends those that others still hold.
    m_sql.reset();
    if (m_postgresDatabase.empty()) return;
    // The object may be destroyed in the test body, before TearDown restarts a stopped server, and
    // the drop needs a running one.
    if (PostgresStoppedByThisTest()) StartPostgres();
    SqlConnection admin(PostgresAdminConnectionString());
    admin.Exec("DROP DATABASE IF EXISTS " + m_postgresDatabase + " WITH (FORCE)");
}

// PostgreSQL folds unquoted names to lower case, so WDS here and wds in the search path mean the
// same schema.
std::string Sl323Database::OwnerPrefix() const { return m_engine == Engine::postgresql ? "WDS" : ""; }

std::string Sl323Database::Table(const std::string& name) const {
    std::string prefix = OwnerPrefix();
    return prefix.empty() ? name : prefix + "." + name;
}

void Sl323Database::AddStation(const std::string& code, const std::string& name) {
    auto literal = [](const std::string& text) {
        std::string quoted = "'";
        // Doubles each single quote, so O'Hara becomes 'O''Hara' and does not end the literal
        // early.
        for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    };
    m_sql->Exec("INSERT INTO " + Table("ST_STBPRP_B") + " (STCD,STNM) VALUES (" + literal(code) + "," +
                literal(name) + ")");
}

// --- PostgreSQL server ----------------------------------------------------------------

std::string PostgresAdminConnectionString(const std::string& database) {
    // Ends with a semicolon so that callers can add attributes, as CreatePostgres does.
    return "Driver=PostgreSQL Unicode;Servername=" + EnvOr("HUX_TEST_PG_HOST", "127.0.0.1") +
           ";Port=" + EnvOr("HUX_TEST_PG_PORT", "5432") + ";Database=" + database +
           ";Username=" + EnvOr("HUX_TEST_PG_USER", "hux") + ";";
}

bool PostgresAvailable() {
    if (EnvOr("HUX_TEST_PG_HOST", "").empty() || EnvOr("HUX_TEST_PG_PORT", "").empty() ||
        EnvOr("HUX_TEST_PG_USER", "").empty())
        return false;
    // The lock comes before the trial connection. Otherwise a server that another test has just
    // stopped would look absent, and this test would be skipped or fail.
    ServerLock::Instance().Share();
    return SqlConnection(PostgresAdminConnectionString(), true).ok();
}

bool RunningInCI() { return EnvOr("CI", "") == "true"; }

bool StopPostgres() {
    // Blocks until the other processes that use the server have ended. The lock stays exclusive
    // even when pg_ctl fails, so StartPostgres must follow in either case.
    ServerLock::Instance().TakeExclusive();
    return RunPgCtl({"stop", "-m", "fast", "-w", "-t", "60"});
}

bool StartPostgres() {
    // The server is started before the lock goes back to shared, so waiting tests find it running.
    // The lock is given back after a failed start too, which keeps them from waiting without end.
    bool started = RunPgCtl({"start", "-w", "-t", "60"});
    ServerLock::Instance().Share();
    return started;
}

bool PostgresStoppedByThisTest() { return ServerLock::Instance().exclusive(); }

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
    // The steady clock keeps the limit right when the system time is changed during the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Tested before the deadline, so the condition runs at least once even for 0 seconds, and
        // once more after the last sleep. The limit bounds the polling but does not interrupt a
        // condition that takes long itself.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace huxtest
