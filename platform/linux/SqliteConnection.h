#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tally {

// A failed SQLite call: its primary result code and message.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }
    // The file is no database, or a damaged one.
    bool corrupt() const;
    // Another connection holds the lock.
    bool busy() const;

private:
    int code_;
};

// One prepared statement; bind by position from 1, read columns from 0.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindNull(int index);
    template <typename T> SqliteStatement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, static_cast<std::int64_t>(*value)) : bindNull(index);
    }
    // True while there is a row to read.
    bool step();
    // Runs a statement that returns no rows, then resets it for the next use.
    void run();
    void reset();

    std::int64_t integer(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::string text(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// An open database file.
class SqliteConnection {
public:
    enum class Mode { ReadWrite, ReadOnly };
    SqliteConnection(const std::string& path, Mode mode, int busyTimeoutMs);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void execute(std::string_view sql);
    // Copies what the write-ahead log holds into the file as far as no
    // reader needs it, without waiting for anyone.
    void checkpointPassively();
    // Pages in the write-ahead log after the last commit on this connection.
    int logPages() const { return logPages_; }
    // Leaves checkpoints to checkpointPassively() on another connection.
    void keepCheckpointsOff();
    sqlite3* handle() const { return db_; }
    // Throws the error of the last call on this connection.
    [[noreturn]] static void fail(sqlite3* db, int code);

private:
    sqlite3* db_ = nullptr;
    int logPages_ = 0;
};

} // namespace tally
