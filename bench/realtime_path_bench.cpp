// What single steps of the real-time path cost, each on its own (Google
// Benchmark): the SaveRTDB copy of a batch and its intake journal record,
// the statement texts, a row probe on a statement handle made for it
// against one on the connection's kept statement, and the connection steps
// that the plug-in repeats: the external reconnect after the periodic close
// at the end of every pass, and a station's reconnect with the registration
// of its data source.
//
//   realtime_path_bench [--benchmark_filter=...]
//
// PostgreSQL cases run when HUX_TEST_PG_HOST, HUX_TEST_PG_PORT and
// HUX_TEST_PG_USER name a server (scripts/pg_test_server start), MariaDB
// cases when HUX_TEST_MARIADB_HOST, HUX_TEST_MARIADB_PORT and
// HUX_TEST_MARIADB_USER do (scripts/mariadb_test_server start). The engine
// argument of a case: 0 SQLite, 1 PostgreSQL, 2 MariaDB.

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>

#include "base/journal_segment.h"
#include "bench/realtime/bench_folder.h"
#include "bench/realtime/external_database.h"
#include "bench/realtime/statement_send.h"
#include "bench/realtime/workload.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "host/owned_sample_batch.h"
#include "localcache/local_data_source.h"
#include "localcache/save_his_data.h"
#include "odbc/access_lock.h"
#include "odbc/literal.h"
#include "realtime/intake_records.h"
#include "sl323/ext_db.h"
#include "tests/support/files.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/sql_connection.h"

namespace {

using namespace rtbench;

// An INSERT form of the level writers, as the writers format it.
constexpr const char* kSampleForm = "INSERT INTO ST_RIVER_R (STCD,TM,Z,WPTN,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d,%d)";
constexpr const char* kBenchStation = "1202";

struct Setup {
    std::unique_ptr<BenchFolder> folder;
    std::unique_ptr<ExternalDatabase> sqlite;
    std::unique_ptr<ExternalDatabase> postgres;
    std::unique_ptr<ExternalDatabase> mariadb;
    std::unique_ptr<Workload> workload;
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void UseExternal(const ExternalDatabase& database)
{
    SettingsValues values = huxtest::SettingsFor(database, kBenchDatabaseType);
    values.user = database.User();
    std::lock_guard lock(ExtDBLock());
    CloseExtDB();
    ReplaceSettings(values);
}

void BM_SaveRtdbCopy(benchmark::State& state)
{
    const HuxSampleBatch& batch = TheSetup().workload->Batches().front()->batch();
    for (auto _ : state) {
        OwnedSampleBatch copy(batch);
        benchmark::DoNotOptimize(copy.batch().samples.data);
    }
}
BENCHMARK(BM_SaveRtdbCopy);

// What the intake journal adds to SaveRTDB, step by step: the batch's
// record made, its CRC-32, and the record framed into the buffer, which the
// writer takes away every 100 ms (here every 500 records, a batch every
// 200 µs as intake_journal_bench hands them over).
constexpr int kRecordsPerJournalWrite = 500;

void BM_IntakeBatchRecord(benchmark::State& state)
{
    const HuxSampleBatch& batch = TheSetup().workload->Batches().front()->batch();
    uint64_t sequence = 0;
    for (auto _ : state) {
        std::string record = BatchRecord(++sequence, batch);
        benchmark::DoNotOptimize(record.data());
    }
}
BENCHMARK(BM_IntakeBatchRecord);

void BM_IntakeRecordCrc(benchmark::State& state)
{
    const std::string record = BatchRecord(1, TheSetup().workload->Batches().front()->batch());
    for (auto _ : state) benchmark::DoNotOptimize(Crc32(record));
    state.SetLabel(std::to_string(record.size()) + " bytes");
}
BENCHMARK(BM_IntakeRecordCrc);

void BM_IntakeRecordFramed(benchmark::State& state)
{
    const std::string record = BatchRecord(1, TheSetup().workload->Batches().front()->batch());
    std::string buffer;
    int buffered = 0;
    for (auto _ : state) {
        AppendJournalRecord(buffer, record);
        if (++buffered < kRecordsPerJournalWrite) continue;
        std::string written;
        written.swap(buffer);
        buffered = 0;
    }
}
BENCHMARK(BM_IntakeRecordFramed);

void BM_FormatStatement(benchmark::State& state)
{
    const CDateTime time(2010, 6, 1, 8, 5, 0);
    for (auto _ : state) {
        std::string text =
            FormatSql(kSampleForm, odbc::SqlLiteralBody(kBenchStation).c_str(), TimeText(time).c_str(), 12.345, 5, 0);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_FormatStatement);

// The same time again (as for the statements of one sample) and a new time
// at every call.
void BM_TimeText(benchmark::State& state)
{
    const CDateTimeSpan step(0, 0, state.range(0), 0);
    CDateTime time(2010, 6, 1, 8, 5, 0);
    for (auto _ : state) {
        std::string text = TimeText(time);
        benchmark::DoNotOptimize(text.data());
        time += step;
    }
}
BENCHMARK(BM_TimeText)->Arg(0)->Arg(5);

const ExternalDatabase* DatabaseOfEngine(int64_t engine)
{
    const std::unique_ptr<ExternalDatabase>* databases[] = {&TheSetup().sqlite, &TheSetup().postgres,
                                                            &TheSetup().mariadb};
    const ExternalDatabase* database = engine >= 0 && engine < 3 ? databases[engine]->get() : nullptr;
    return database != nullptr && database->ok() ? database : nullptr;
}

// A writer's row probe (on a row that is there), sent the raw way with a
// statement handle per statement (range 1 = 0) or on the kept statement (1).
void BM_RowProbe(benchmark::State& state)
{
    const ExternalDatabase* database = DatabaseOfEngine(state.range(0));
    if (database == nullptr) {
        state.SkipWithError("no database of this engine");
        return;
    }
    huxtest::SqlConnection connection(database->ConnectionString(), true);
    const std::string table = database->Table("ST_RIVER_R");
    const std::string probe =
        "SELECT STCD,TM FROM " + table + " WHERE STCD='" + kBenchStation + "' AND TM={ts '2010-06-01 08:05:00'}";
    if (!connection.Exec("INSERT INTO " + table + " (STCD,TM,Z,WPTN) VALUES ('" + kBenchStation +
                             "',{ts '2010-06-01 08:05:00'},1.000,6)",
                         true)) {
        state.SkipWithError(connection.error().c_str());
        return;
    }
    const bool kept = state.range(1) == 1;
    std::string buffer;
    for (auto _ : state) {
        const SQLRETURN result = kept ? SendOnKeptStatement(connection.toolkitConnection(), probe)
                                      : SendOnOwnHandle(connection.handle(), probe, buffer);
        benchmark::DoNotOptimize(result);
    }
    connection.Exec("DELETE FROM " + table, true);
    state.SetLabel(std::string(EngineName(database->engine())) +
                   (kept ? ", kept statement" : ", handle per statement"));
}
BENCHMARK(BM_RowProbe)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond);

// The periodic close at the end of a pass, and the connect of the pass's
// first statement.
void BM_ExternalReconnect(benchmark::State& state)
{
    const ExternalDatabase* database = DatabaseOfEngine(state.range(0));
    if (database == nullptr) {
        state.SkipWithError("no database of this engine");
        return;
    }
    UseExternal(*database);
    std::lock_guard lock(ExtDBLock());
    for (auto _ : state) {
        CloseExtDB();
        if (!GetExtDBStatement()) {
            state.SkipWithError("cannot connect");
            break;
        }
    }
    CloseExtDB();
    state.SetLabel(EngineName(database->engine()));
}
BENCHMARK(BM_ExternalReconnect)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A statement on the open external connection, for comparison: the kept
// statement lent and given back (reset).
void BM_ExternalStatementHandle(benchmark::State& state)
{
    UseExternal(*TheSetup().sqlite);
    std::lock_guard lock(ExtDBLock());
    for (auto _ : state) GetExtDBStatement();
    CloseExtDB();
}
BENCHMARK(BM_ExternalStatementHandle)->Unit(benchmark::kMicrosecond);

void BM_RegisterLocalDataSource(benchmark::State& state)
{
    CSaveHisData station;
    station.SetStationCode(kBenchStation);
    for (auto _ : state) RegisterLocalDataSource(station.DataSourceName(), station.DatabaseFilePath());
}
BENCHMARK(BM_RegisterLocalDataSource)->Unit(benchmark::kMicrosecond);

// A station's reconnect after a failed statement: the look at odbc.ini's
// state, connect, statement.
void BM_StationReconnect(benchmark::State& state)
{
    CSaveHisData station;
    station.SetStationCode(kBenchStation);
    station.CreateLocalDB();
    for (auto _ : state) {
        station.CloseLocalDB();
        const odbc::AccessLock lock;
        if (!station.GetStatement()) {
            state.SkipWithError("cannot connect");
            break;
        }
    }
}
BENCHMARK(BM_StationReconnect)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    Setup& setup = TheSetup();
    setup.folder = std::make_unique<BenchFolder>(huxtest::TemporaryRoot(), false);
    if (!setup.folder->ok()) return 1;
    setup.folder->EnterRun("path");
    setup.workload = std::make_unique<Workload>(kSamplesPerBatch);
    setup.sqlite = std::make_unique<ExternalDatabase>(Engine::sqlite, kBenchDatabaseType, "SL323_path_sqlite",
                                                      ExternalDatabaseOptions());
    if (PostgresConfigured())
        setup.postgres = std::make_unique<ExternalDatabase>(Engine::postgresql, kBenchDatabaseType, "SL323_path_pg",
                                                            ExternalDatabaseOptions());
    if (MariadbConfigured())
        setup.mariadb = std::make_unique<ExternalDatabase>(Engine::mariadb, kBenchDatabaseType, "SL323_path_mariadb",
                                                           ExternalDatabaseOptions());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    {
        std::lock_guard lock(ExtDBLock());
        CloseExtDB();
    }
    setup.mariadb.reset();
    setup.postgres.reset();
    setup.sqlite.reset();
    return 0;
}
