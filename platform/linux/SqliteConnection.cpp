/*
 * Wraps the SQLite C interface: a connection opens a file, runs SQL text and checkpoints its
 * write-ahead log, and statements are prepared once on that connection's handle, then bound,
 * stepped and read. Extended result codes are turned on at open, and every failure becomes a
 * SqliteError carrying the primary code, the low byte of the extended one. Callers can therefore
 * test corrupt() or busy() without knowing the extended variants. A statement keeps the raw handle
 * only to read error messages from it.
 */
#include "platform/linux/SqliteConnection.h"

#include <sqlite3.h>

namespace tally {

// Compared with primary codes, which is why every thrower masks the code to its low byte first.
bool SqliteError::corrupt() const {
    return code_ == SQLITE_CORRUPT || code_ == SQLITE_NOTADB;
}

bool SqliteError::busy() const {
    return code_ == SQLITE_BUSY || code_ == SQLITE_LOCKED;
}

// The mask turns an extended code into its primary one: SQLITE_BUSY_SNAPSHOT (517) becomes 517 &
// 0xff = 5, SQLITE_BUSY. With a handle the message is the connection's last error; without one it
// is the generic text for the code.
void SqliteConnection::fail(sqlite3* db, int code) {
    const int primary = code & 0xff;
    throw SqliteError(primary, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

SqliteConnection::SqliteConnection(const std::string& path, Mode mode, int busyTimeoutMs) {
    // Read-only never creates a file; read-write creates a missing one. NOMUTEX drops the
    // connection's own locking, so one connection must not be used by two threads at once.
    // NOFOLLOW refuses a path that is a symbolic link.
    const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    // SQLite can hand back a handle even when opening fails. Its message is taken before the
    // handle is closed, and db_ is cleared so the destructor does not close it again.
    if (code != SQLITE_OK) {
        const SqliteError error(code & 0xff,
                                db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        sqlite3_close(db_);
        db_ = nullptr;
        throw error;
    }
    // From here on calls return extended codes, hence the masking in every error path.
    sqlite3_extended_result_codes(db_, 1);
    // On a locked database, calls retry for up to busyTimeoutMs before failing with SQLITE_BUSY;
    // zero or less removes the wait, so they fail at once.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close_v2 keeps the handle alive until every statement still prepared on it has been
    // finalized, so statement destruction order does not matter.
    sqlite3_close_v2(db_);
}

// Copied into a std::string because sqlite3_exec needs NUL-terminated text. It runs every
// statement in the text and stops at the first failure; the message it allocates is freed with
// sqlite3_free.
void SqliteConnection::execute(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        const std::string reason = message != nullptr ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw SqliteError(code & 0xff, reason);
    }
}

// A null database name checkpoints every attached database. Passive mode copies only frames no
// reader still needs and never waits on a lock.
void SqliteConnection::checkpointPassively() {
    const int code =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (code != SQLITE_OK)
        fail(db_, code);
}

void SqliteConnection::keepCheckpointsOff() {
    // The hook replaces the automatic checkpoint; it only counts.
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int pages) {
            // pages is the number of frames in the log after the commit that called the hook.
            // Returning SQLITE_OK keeps the commit from being reported as failed. The raw this
            // stays valid because the connection can be neither copied nor moved.
            static_cast<SqliteConnection*>(self)->logPages_ = pages;
            return SQLITE_OK;
        },
        this);
}

// The PERSISTENT flag tells SQLite the statement will be reused many times. The explicit length
// lets a string_view that is not NUL-terminated be prepared.
SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (code != SQLITE_OK)
        SqliteConnection::fail(db, code);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    const int code = sqlite3_bind_int64(statement_, index, value);
    if (code != SQLITE_OK)
        SqliteConnection::fail(db_, code);
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after binding.
SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    const int code = sqlite3_bind_text(statement_, index, text.data(),
                                       static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        SqliteConnection::fail(db_, code);
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    const int code = sqlite3_bind_null(statement_, index);
    if (code != SQLITE_OK)
        SqliteConnection::fail(db_, code);
    return *this;
}

// The message is read before the reset, and the reset leaves the statement ready to run again
// after the throw.
bool SqliteStatement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    const SqliteError error(code & 0xff, sqlite3_errmsg(db_));
    sqlite3_reset(statement_);
    throw error;
}

// Steps past any rows without reading them. reset() then also clears the bindings, so a reused
// statement starts from NULL parameters.
void SqliteStatement::run() {
    while (step()) {
    }
    reset();
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

// A NULL column reads as 0 here; optionalInteger tells the two apart.
std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> SqliteStatement::optionalInteger(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(statement_, column);
}

// A NULL column gives an empty string. The byte count is read after the text pointer, so embedded
// NUL bytes are kept.
std::string SqliteStatement::text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (bytes == nullptr)
        return {};
    return {reinterpret_cast<const char*>(bytes),
            static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

} // namespace tally
