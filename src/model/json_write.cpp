// The JSON writer behind to_compact and to_pretty. It is our own rather than the
// library's dump() for two reasons: doubles must come out in their shortest
// round-trip form (the library's algorithm sometimes gives a digit more), and
// text that is not valid UTF-8 must never make a write fail.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "model/json_text.h"
#include "model/record_json.h"

namespace quova {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

void append_json_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Shortest digits that read back as the same double, as d.ddde±x.
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  std::string_view text(buf, end - buf);
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  auto e = text.find('e');
  std::string digits(text.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // drop the decimal point
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = std::stoi(std::string(text.substr(e + 1)));
  int len = static_cast<int>(digits.size());
  int point = exponent + 1;  // value = 0.digits x 10^point

  if (len <= point && point <= 15) {  // integral: 240 -> 240.0
    out += digits;
    out.append(point - len, '0');
    out += ".0";
  } else if (0 < point && point <= 15) {  // 100.5
    out.append(digits, 0, point);
    out += '.';
    out.append(digits, point);
  } else if (-4 < point && point <= 0) {  // 0.001
    out += "0.";
    out.append(-point, '0');
    out += digits;
  } else {  // 1e+20, 2.5e-07
    out += digits[0];
    if (len > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  }
}

namespace {

// Length of the well-formed UTF-8 sequence starting at s[i], or the length of
// its longest ill-formed start (at least 1) negated, so that each broken piece
// becomes one U+FFFD.
int utf8_sequence(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  int need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) lo = 0x90;  // no overlong forms
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k < need; ++k) {
    if (i + k >= s.size()) return -k;
    unsigned char c = byte(i + k);
    bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
    if (!ok) return -k;
  }
  return need;
}

void write_escaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
  }
}

// Whether any of the 8 bytes of `w` needs more than a copy: a control
// character, a quote, a backslash or a byte of a longer UTF-8 sequence.
bool word_needs_care(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  auto has_zero_byte = [&](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  return (w & kHighs) != 0 || ((w - 0x20 * kOnes) & ~w & kHighs) != 0 || has_zero_byte(w ^ ('"' * kOnes)) ||
         has_zero_byte(w ^ ('\\' * kOnes));
}

// The quoted, escaped text; broken UTF-8 is replaced, or refused (false) when `refuse_broken`.
bool write_json_string(std::string& out, std::string_view s, bool refuse_broken) {
  out += '"';
  // Bytes that need nothing are copied a run at a time: most text is such runs.
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      if (!word_needs_care(word)) {
        i += 8;
        continue;
      }
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.append(s, run, i - run);
      write_escaped(out, c);
      run = ++i;
      continue;
    }
    int n = utf8_sequence(s, i);
    if (n > 0) {
      i += n;
      continue;
    }
    if (refuse_broken) return false;
    out.append(s, run, i - run);
    out += kReplacement;
    i += -n;
    run = i;
  }
  out.append(s, run, i - run);
  out += '"';
  return true;
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) { write_json_string(out, s, false); }

bool append_json_utf8(std::string& out, std::string_view s) { return write_json_string(out, s, true); }

namespace {

class Writer {
 public:
  explicit Writer(int indent) : indent_(indent) {}

  void value(const Json& v, int depth) {
    switch (v.type()) {
      case Json::value_t::null:
        out_ += "null";
        break;
      case Json::value_t::boolean:
        out_ += v.get<bool>() ? "true" : "false";
        break;
      case Json::value_t::number_integer:
        out_ += std::to_string(v.get<std::int64_t>());
        break;
      case Json::value_t::number_unsigned:
        out_ += std::to_string(v.get<std::uint64_t>());
        break;
      case Json::value_t::number_float:
        append_json_number(out_, v.get<double>());
        break;
      case Json::value_t::string:
        append_json_string(out_, v.get_ref<const std::string&>());
        break;
      case Json::value_t::array:
        array(v, depth);
        break;
      case Json::value_t::object:
        object(v, depth);
        break;
      default:
        out_ += "null";
        break;  // binary and discarded values have no JSON text
    }
  }

  std::string take() { return std::move(out_); }

 private:
  void array(const Json& v, int depth) {
    if (v.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const auto& element : v) {
      separator(first, depth + 1);
      value(element, depth + 1);
    }
    close(']', depth);
  }

  void object(const Json& v, int depth) {
    if (v.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (const auto& [key, element] : v.items()) {
      separator(first, depth + 1);
      append_json_string(out_, key);
      out_ += indent_ > 0 ? ": " : ":";
      value(element, depth + 1);
    }
    close('}', depth);
  }

  void separator(bool& first, int depth) {
    if (!first) out_ += ',';
    first = false;
    new_line(depth);
  }

  void close(char bracket, int depth) {
    new_line(depth);
    out_ += bracket;
  }

  void new_line(int depth) {
    if (indent_ <= 0) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth * indent_), ' ');
  }

  int indent_;
  std::string out_;
};

std::string write(const Json& value, int indent) {
  Writer writer(indent);
  writer.value(value, 0);
  return writer.take();
}

}  // namespace

std::string to_compact(const Json& value) { return write(value, 0); }

std::string to_pretty(const Json& value) { return write(value, 2); }

}  // namespace quova
