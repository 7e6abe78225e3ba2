#pragma once
// A thin RAII layer over the SQLite C API: one connection, prepared statements
// with numbered parameters, and transactions that roll back unless committed.
// Every failure throws SqliteError carrying SQLite's own message.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quova {

class SqliteError : public Error {
 public:
  SqliteError(int code, std::string message) : Error(std::move(message)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

class Statement;

class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* handle) : db_(handle) {}
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

  // Runs a batch of statements separated by semicolons; stops at the first failure.
  void execute_batch(std::string_view sql);
  Statement prepare(std::string_view sql);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  // Rows changed on this connection since it opened: what has not moved, no
  // statement has written in between.
  std::int64_t total_changes() const;

  [[noreturn]] void fail(int code) const;

 private:
  sqlite3* db_ = nullptr;
};

// Storage kind of a column value, named as the store's error texts name them.
enum class ColumnKind { Null, Integer, Real, Text, Blob };
const char* column_kind_name(ColumnKind kind);

class Statement {
 public:
  Statement(const Connection& conn, sqlite3_stmt* stmt) : conn_(&conn), stmt_(stmt) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  int parameter_count() const;
  // Parameters are numbered from 1 (?1, ?2, ...).
  void bind(int index, std::string_view text);
  void bind(int index, std::int64_t value);
  void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
  void bind(int index, double value);
  void bind(int index, bool value) { bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  void bind_null(int index);
  template <class T>
  void bind(int index, const std::optional<T>& value) {
    if (value) bind(index, *value); else bind_null(index);
  }

  // Steps once: true while a row is available.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  ColumnKind kind(int column) const;
  std::string column_name(int column) const;
  // Strict reads: a value of another storage kind throws
  // "Invalid column type {kind} at index: {i}, name: {name}".
  std::string text(int column) const;
  // As text(), without the copy (valid until the statement steps or ends) and
  // leaving the UTF-8 check to the caller, who reports a failed one with
  // invalid_utf8().
  std::string_view unchecked_text_view(int column) const;
  [[noreturn]] void invalid_utf8(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optional_integer(int column) const;
  double real(int column) const;  // REAL, or INTEGER turned into a real
  bool boolean(int column) const;  // INTEGER only; 0 false, else true

 private:
  [[noreturn]] void wrong_kind(int column) const;

  const Connection* conn_;
  sqlite3_stmt* stmt_;
};

// BEGIN on creation; ROLLBACK on destruction unless commit() ran.
class Transaction {
 public:
  explicit Transaction(Connection& conn, std::string_view begin = "BEGIN DEFERRED");
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& conn_;
  bool done_ = false;
};

}  // namespace quova
