// A connection of the plug-in's own, opened with a driver connection text
// (driver and file path); the schema statements run over it.
#pragma once

#include <sql.h>

#include <string>

class DirectConnection {
public:
    DirectConnection() = default;
    ~DirectConnection();
    DirectConnection(const DirectConnection&) = delete;
    DirectConnection& operator=(const DirectConnection&) = delete;

    bool Open(const std::string& connectionText);
    // Runs one statement on a statement handle of its own; true on success
    // (also with information).
    bool Execute(const std::string& text);
    SQLHDBC Handle() const { return m_connection; }

private:
    void Close();

    SQLHENV m_environment = nullptr;
    SQLHDBC m_connection = nullptr;
    bool m_connected = false;
};
