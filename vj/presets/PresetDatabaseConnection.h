#pragma once

#include <sqlite3.h>

namespace vj
{

/** The SQLite connection a preset manager holds while it is open, closed when it goes. It stands
    for its handle wherever SQLite takes one, so the manager's header names no SQLite type. */
class PresetDatabaseConnection
{
public:
    explicit PresetDatabaseConnection(sqlite3* handleToOwn) : handle(handleToOwn) {}
    ~PresetDatabaseConnection() { sqlite3_close(handle); }

    PresetDatabaseConnection(const PresetDatabaseConnection&) = delete;
    PresetDatabaseConnection& operator=(const PresetDatabaseConnection&) = delete;

    operator sqlite3*() const { return handle; }

private:
    sqlite3* const handle;
};

} // namespace vj
