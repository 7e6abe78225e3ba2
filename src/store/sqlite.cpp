/*
 * Wraps the SQLite C API in owning types. Connection holds one database handle and closes it when
 * destroyed or overwritten, Statement finalizes its prepared statement, and Transaction runs its
 * BEGIN text on construction and ROLLBACK on destruction unless commit() ran. A Statement keeps a
 * pointer to the Connection that made it, so that connection must outlive it; its failed binds and
 * steps go through Connection::fail, which throws SqliteError with the connection's latest
 * message. Column reads check the value's storage kind first, and text reads also check UTF-8
 * before copying.
 */
#include "store/sqlite.h"

#include <utility>

namespace quova {

// --- Connection

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

// Without the self check the handle would be closed and then taken back from itself, already
// closed.
Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  if (db_) sqlite3_close_v2(db_);
}

// A null handle (a failed open) has no message of its own, so the generic text for the code is
// used.
void Connection::fail(int code) const {
  throw SqliteError(code, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
}

void Connection::execute_batch(std::string_view sql) {
  const char* tail = sql.data();
  const char* end = sql.data() + sql.size();
  // Each prepare compiles only the first statement left and sets next past it: "BEGIN; X; COMMIT;"
  // takes three passes. Each statement is stepped to its end before the next is compiled.
  while (tail < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* next = nullptr;
    int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &stmt, &next);
    if (rc != SQLITE_OK) fail(rc);
    tail = next;
    // SQLITE_OK with no statement means the rest held only white space or a comment, such as the
    // text after a final semicolon.
    if (!stmt) continue;  // white space or a comment
    // Owning the statement here finalizes it even when a step throws.
    Statement owned(*this, stmt);
    while (owned.step()) {
      // rows (e.g. of a pragma) are ignored
    }
  }
}

Statement Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) fail(rc);
  // Text with no statement prepares without error; it is refused here rather than returned as a
  // Statement with a null handle.
  if (!stmt) throw SqliteError(SQLITE_MISUSE, "empty statement");
  return Statement(*this, stmt);
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

std::int64_t Connection::total_changes() const { return sqlite3_total_changes64(db_); }

// --- Statement

const char* column_kind_name(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Null: return "Null";
    case ColumnKind::Integer: return "Integer";
    case ColumnKind::Real: return "Real";
    case ColumnKind::Text: return "Text";
    case ColumnKind::Blob: return "Blob";
  }
  // Reached only for a value outside the named enumerators.
  return "Null";
}

// The moved-from statement keeps its connection but loses its handle, so its destructor finalizes
// nothing.
Statement::Statement(Statement&& other) noexcept
    : conn_(other.conn_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

void Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
  int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) conn_->fail(rc);
}

void Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) conn_->fail(rc);
}

void Statement::bind(int index, double value) {
  int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK) conn_->fail(rc);
}

void Statement::bind_null(int index) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) conn_->fail(rc);
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // fail never returns, so no value follows.
  conn_->fail(rc);
}

void Statement::run() {
  while (step()) {
  }
}

ColumnKind Statement::kind(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return ColumnKind::Integer;
    case SQLITE_FLOAT: return ColumnKind::Real;
    case SQLITE_TEXT: return ColumnKind::Text;
    case SQLITE_BLOB: return ColumnKind::Blob;
    default: return ColumnKind::Null;
  }
}

std::string Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? name : "";
}

void Statement::wrong_kind(int column) const {
  throw Error("Invalid column type " + std::string(column_kind_name(kind(column))) + " at index: " +
              std::to_string(column) + ", name: " + column_name(column));
}

namespace {
// Rejects truncated sequences, overlong forms, surrogates and values above 0x10FFFF: C0 80 decodes
// to 0 in two bytes and fails the cp < 0x80 test, and ED A0 80 decodes to 0xD800.
bool valid_utf8(const unsigned char* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}
}  // namespace

std::string_view Statement::unchecked_text_view(int column) const {
  // The kind is checked before sqlite3_column_text, which would otherwise turn a number into text.
  if (kind(column) != ColumnKind::Text) wrong_kind(column);
  auto* p = sqlite3_column_text(stmt_, column);
  auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
  return {reinterpret_cast<const char*>(p), n};
}

void Statement::invalid_utf8(int column) const {
  throw Error("Invalid UTF-8 text at index: " + std::to_string(column) + ", name: " + column_name(column));
}

std::string Statement::text(int column) const {
  std::string_view text = unchecked_text_view(column);
  if (!valid_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size())) invalid_utf8(column);
  return std::string(text);
}

std::optional<std::string> Statement::optional_text(int column) const {
  // Only NULL gives nullopt; any other kind that is not text still throws inside text().
  if (kind(column) == ColumnKind::Null) return std::nullopt;
  return text(column);
}

std::int64_t Statement::integer(int column) const {
  if (kind(column) != ColumnKind::Integer) wrong_kind(column);
  return sqlite3_column_int64(stmt_, column);
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
  if (kind(column) == ColumnKind::Null) return std::nullopt;
  return integer(column);
}

double Statement::real(int column) const {
  auto k = kind(column);
  if (k == ColumnKind::Real) return sqlite3_column_double(stmt_, column);
  // Integers above 2^53 lose precision in the conversion.
  if (k == ColumnKind::Integer) return static_cast<double>(sqlite3_column_int64(stmt_, column));
  wrong_kind(column);
}

// Reads through integer(), so a REAL value such as 1.0 throws.
bool Statement::boolean(int column) const { return integer(column) != 0; }

// --- Transaction

Transaction::Transaction(Connection& conn, std::string_view begin) : conn_(conn) { conn_.execute_batch(begin); }

Transaction::~Transaction() {
  if (done_) return;
  try {
    conn_.execute_batch("ROLLBACK");
  } catch (...) {
    // A failed rollback leaves nothing better to do; the error that brought us
    // here is the one the caller reports.
  }
}

void Transaction::commit() {
  // done_ is set only after COMMIT succeeds; a failed COMMIT still leaves the rollback to the
  // destructor.
  conn_.execute_batch("COMMIT");
  done_ = true;
}

}  // namespace quova
