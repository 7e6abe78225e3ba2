// Parsing JSON text into a value that still shows repeated keys.
//
// An ordinary parse keeps only the last of a repeated key, which would let a
// backup file or a stored desktop key with two different `x` values read as if
// nothing were wrong. This builder appends every key it meets, so the readers
// see each occurrence and can refuse a known key given twice.

#include <string>
#include <vector>

#include "model/json_read.h"

namespace quova {

namespace {

class KeepingRepeatsBuilder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    message_ = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag: callers show the text.
    if (auto end = message_.find("] ");
        message_.starts_with("[json.exception.") && end != std::string::npos) {
      message_.erase(0, end + 2);
    }
    return false;
  }

  Json take() { return std::move(root_); }
  const std::string& message() const { return message_; }

 private:
  bool put(Json v) {
    add(std::move(v));
    return true;
  }

  Json* add(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      auto& elements = parent.get_ref<Json::array_t&>();
      elements.push_back(std::move(v));
      return &elements.back();
    }
    // Appended past the map's own emplace, which would fold a repeat into the first.
    auto& members = parent.get_ref<Json::object_t&>();
    members.Container::emplace_back(std::move(key_), std::move(v));
    return &members.back().second;
  }

  // A container's address stays valid while it is open: its parent receives no
  // other element until it is closed.
  bool open(Json container) {
    open_.push_back(add(std::move(container)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> open_;
  std::string key_;
  std::string message_;
};

}  // namespace

Json parse_json_text(std::string_view text) {
  KeepingRepeatsBuilder builder;
  bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) throw Error(builder.message().empty() ? "invalid JSON" : builder.message());
  return builder.take();
}

}  // namespace quova
