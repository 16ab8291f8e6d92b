#include "toolkit/localization/CompositeFormat.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace Kesto::Toolkit::Localization {

namespace {

struct Spec {
  char letter = 0;                 // 0: no format given
  std::optional<int> precision;    // digits after the letter
};

std::optional<Spec> ParseSpec(std::string_view format) {
  Spec spec;
  if (format.empty()) return spec;
  char c = format[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
  spec.letter = c;
  std::string_view digits = format.substr(1);
  if (digits.empty()) return spec;
  if (digits.size() > 2) return std::nullopt;  // precision up to kMaxPrecision (99)
  int value = 0;
  for (char d : digits) {
    if (d < '0' || d > '9') return std::nullopt;
    value = value * 10 + (d - '0');
  }
  spec.precision = value;
  return spec;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "1234567.5" -> "1,234,567.5"; the sign, if any, stays in front.
std::string Grouped(const std::string& number) {
  size_t start = (!number.empty() && number[0] == '-') ? 1 : 0;
  size_t point = number.find('.');
  size_t intEnd = point == std::string::npos ? number.size() : point;
  std::string out = number.substr(0, start);
  for (size_t i = start; i < intEnd; ++i) {
    out += number[i];
    size_t left = intEnd - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  out += number.substr(intEnd);
  return out;
}

std::string Decimals(int count) { return count > 0 ? "." + std::string(static_cast<size_t>(count), '0') : ""; }

bool WriteInteger(bool negative, uint64_t magnitude, uint64_t twosComplement, const Spec& spec,
                  std::string& out) {
  std::string sign = negative ? "-" : "";
  std::string digits = std::to_string(magnitude);
  switch (Upper(spec.letter)) {
    case 0:
    case 'G':
      out = sign + digits;
      return true;
    case 'D':
      if (spec.precision && digits.size() < static_cast<size_t>(*spec.precision))
        digits.insert(0, static_cast<size_t>(*spec.precision) - digits.size(), '0');
      out = sign + digits;
      return true;
    case 'X': {
      char buffer[32];
      auto result = std::to_chars(buffer, buffer + sizeof buffer, twosComplement, 16);
      if (result.ec != std::errc()) return false;
      std::string hex(buffer, result.ptr);
      for (char& c : hex) c = spec.letter == 'X' ? Upper(c) : c;
      if (spec.precision && hex.size() < static_cast<size_t>(*spec.precision))
        hex.insert(0, static_cast<size_t>(*spec.precision) - hex.size(), '0');
      out = hex;
      return true;
    }
    case 'N':
      out = Grouped(sign + digits) + Decimals(spec.precision.value_or(2));
      return true;
    case 'F':
      out = sign + digits + Decimals(spec.precision.value_or(2));
      return true;
    default:
      return false;
  }
}

// to_chars writes exponents as e+05; the host writes E+005 for the E format.
std::string ThreeDigitExponent(std::string s, bool upper) {
  size_t e = s.find_first_of("eE");
  if (e == std::string::npos) return s;
  size_t digitsAt = e + 1;
  if (digitsAt < s.size() && (s[digitsAt] == '+' || s[digitsAt] == '-')) ++digitsAt;
  size_t count = s.size() - digitsAt;
  if (count < 3) s.insert(digitsAt, 3 - count, '0');
  s[e] = upper ? 'E' : 'e';
  return s;
}

bool WriteReal(double value, const Spec& spec, std::string& out) {
  char letter = Upper(spec.letter);
  if (letter != 0 && letter != 'G' && letter != 'R' && letter != 'F' && letter != 'N' && letter != 'E')
    return false;
  if (std::isnan(value)) {
    out = "NaN";
    return true;
  }
  if (std::isinf(value)) {
    out = value < 0 ? "-Infinity" : "Infinity";
    return true;
  }
  // Enough for the widest fixed form: 309 integer digits, the point and 99 decimals.
  char buffer[512];
  std::to_chars_result result;
  switch (letter) {
    case 'F':
    case 'N':
      result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                             spec.precision.value_or(2));
      break;
    case 'E':
      result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                             spec.precision.value_or(6));
      break;
    default:
      if (letter == 'G' && spec.precision && *spec.precision > 0)
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                               *spec.precision);
      else
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
      break;
  }
  if (result.ec != std::errc()) return false;
  std::string text(buffer, result.ptr);
  if (letter == 'N') {
    out = Grouped(text);
  } else if (letter == 'E') {
    out = ThreeDigitExponent(text, spec.letter == 'E');
  } else {
    for (char& c : text)
      if (c == 'e') c = spec.letter == 'g' ? 'e' : 'E';
    out = text;
  }
  return true;
}

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool FormatArg::Write(std::string_view format, std::string& out) const {
  if (kind == Kind::Text) {
    out = text;
    return true;
  }
  if (kind == Kind::Boolean) {
    out = boolean ? "True" : "False";
    return true;
  }
  std::optional<Spec> spec = ParseSpec(format);
  if (!spec) return false;
  switch (kind) {
    case Kind::Signed: {
      bool negative = signedValue < 0;
      // Magnitude without negating INT64_MIN.
      uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(signedValue) : static_cast<uint64_t>(signedValue);
      uint64_t twos = static_cast<uint64_t>(signedValue);
      if (bits < 64) twos &= (uint64_t(1) << bits) - 1;
      return WriteInteger(negative, magnitude, twos, *spec, out);
    }
    case Kind::Unsigned:
      return WriteInteger(false, unsignedValue, unsignedValue, *spec, out);
    case Kind::Real:
      return WriteReal(real, *spec, out);
    default:
      return false;
  }
}

bool CompositeFormat::TryFormat(std::string_view format, std::span<const FormatArg> args, std::string& out) {
  out.clear();
  const size_t n = format.size();
  size_t i = 0;
  auto skipSpaces = [&] {
    while (i < n && format[i] == ' ') ++i;
  };
  while (i < n) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      return false;  // a lone closing brace
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    ++i;  // past '{'

    // index
    if (i >= n || !IsDigit(format[i])) return false;
    size_t index = 0;
    while (i < n && IsDigit(format[i])) {
      index = index * 10 + static_cast<size_t>(format[i] - '0');
      if (index > 1000000) return false;  // no list is that long; and the number stays bounded
      ++i;
    }
    skipSpaces();

    // alignment
    int width = 0;
    bool leftAlign = false;
    if (i < n && format[i] == ',') {
      ++i;
      skipSpaces();
      if (i < n && format[i] == '-') {
        leftAlign = true;
        ++i;
      }
      if (i >= n || !IsDigit(format[i])) return false;
      while (i < n && IsDigit(format[i])) {
        width = width * 10 + (format[i] - '0');
        if (width > kMaxAlignment) return false;
        ++i;
      }
      skipSpaces();
    }

    // format
    std::string_view itemFormat;
    if (i < n && format[i] == ':') {
      ++i;
      size_t start = i;
      while (i < n && format[i] != '}') {
        if (format[i] == '{') return false;
        ++i;
      }
      itemFormat = format.substr(start, i - start);
    }
    if (i >= n || format[i] != '}') return false;
    ++i;  // past '}'

    if (index >= args.size()) return false;
    std::string value;
    if (!args[index].Write(itemFormat, value)) return false;
    size_t length = CodePoints(value);
    size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    if (!leftAlign) out.append(pad, ' ');
    out += value;
    if (leftAlign) out.append(pad, ' ');
  }
  return true;
}

}  // namespace Kesto::Toolkit::Localization
