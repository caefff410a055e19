// An integrator's folder: the example network and replay, an SL 323
// database of the test's engine, SL323.ini written as text, and the two
// programs run in the folder as a person runs them: sl323check first, then
// huxhost run with the real plug-in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/work_dir.h"

namespace firstrun {

using huxtest::Engine;
using huxtest::ProgramOptions;
using huxtest::ProgramResult;

// The exported RTUs of examples/network.txt.
inline const std::vector<std::string> kExampleStations = {"1204", "1501", "1601", "1701"};

class FirstRunTest : public huxtest::WorkDirTest {
public:
    using WorkDirTest::PathIn;
    using WorkDirTest::SourceDir;
    using WorkDirTest::WorkDir;

    // An SL 323 database of the type, registered as the data source SL323,
    // listing the example stations in ST_STBPRP_B.
    huxtest::Sl323Database& UseDatabase(Engine engine, int type);
    huxtest::Sl323Database& Db() { return *m_database; }
    bool HasDatabase() const { return m_database != nullptr; }

    // SL323.ini as the text (mode 0600 unless told).
    void WriteSettings(const std::string& text, unsigned mode = 0600);
    // SOURCENAME=SL323 and the database's owner prefix and user, the type.
    std::string SettingsText(int type, const std::string& preName) const;
    std::string SettingsText(int type) const;

    ProgramResult Check(const ProgramOptions& options = {});
    ProgramResult Run(const ProgramOptions& options = {});

    // The line of a check ("FAIL  <name>: ..."); empty when there is none.
    static std::string CheckLine(const ProgramResult& result, const std::string& name);
    // Host log lines that hold the text.
    std::vector<std::string> LogLinesWith(const std::string& text) const;
    std::string Log() const;

    std::string NetworkFile() const;
    std::string ReplayFile() const;
    // The rows that the external table holds.
    size_t ExternalRows(const std::string& table);
    // A statement run on the server of the test's database as its
    // administrator when the test ends.
    void AdministerAfterwards(const std::string& statement) { m_afterwards.push_back({Db().engine(), statement}); }

protected:
    void TearDown() override;

private:
    struct Administered {
        Engine engine;
        std::string statement;
    };
    std::vector<Administered> m_afterwards;
    std::unique_ptr<huxtest::Sl323Database> m_database;
};

}  // namespace firstrun
