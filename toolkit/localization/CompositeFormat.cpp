#include "toolkit/localization/CompositeFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Kesto::Toolkit::Localization {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr std::string_view kPerMille = "\xE2\x80\xB0";  // ‰ in UTF-8
constexpr std::string_view kCurrency = "\xC2\xA4";      // ¤, the invariant culture's sign

// A number in decimal: its value is 0.digits × 10^point, digits without leading or trailing
// zeros (empty for zero). Every format works on this, so integers and reals round alike.
struct Decimal {
  std::string digits;
  int point = 0;
  bool negative = false;

  bool IsZero() const { return digits.empty(); }

  void Trim() {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) point = 0;
  }

  // Keeps the first `keep` digits, rounding half away from zero on the next one.
  void RoundTo(int keep) {
    if (keep >= static_cast<int>(digits.size())) return;
    if (keep < 0) {
      digits.clear();
      point = 0;
      return;
    }
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++digits[static_cast<size_t>(i)];
      } else {
        digits.insert(digits.begin(), '1');  // 0.999 -> 1.000: one more integer digit
        ++point;
      }
    }
    Trim();
  }
  void RoundDecimals(int decimals) { RoundTo(point + decimals); }

  // The digits before the point ("" below 1) and exactly `count` digits after it.
  std::string IntegerDigits() const {
    if (point <= 0) return "";
    std::string s = digits.substr(0, std::min(digits.size(), static_cast<size_t>(point)));
    s.append(static_cast<size_t>(point) - s.size(), '0');
    return s;
  }
  std::string FractionDigits(int count) const {
    std::string s;
    s.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      const int at = point + i;
      s += (at >= 0 && at < static_cast<int>(digits.size())) ? digits[static_cast<size_t>(at)] : '0';
    }
    return s;
  }
};

Decimal FromInteger(bool negative, uint64_t magnitude) {
  Decimal d;
  d.negative = negative;
  d.digits = std::to_string(magnitude);
  d.point = static_cast<int>(d.digits.size());
  if (magnitude == 0) d.digits.clear();
  d.Trim();
  return d;
}

// The shortest digits that read back as the same value of the value's own type.
Decimal FromReal(double value, bool single) {
  char buffer[64];
  const std::to_chars_result r =
      single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value), std::chars_format::scientific)
             : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  Decimal d;
  const char* p = buffer;
  if (r.ec != std::errc()) return d;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < r.ptr && *p != 'e'; ++p)
    if (IsDigit(*p)) d.digits += *p;
  int exponent = 0;
  if (p < r.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exponent);
  // "d.ddd e x": the first digit stands for 10^x, so the point is one further.
  d.point = exponent + 1;
  size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;  // only zero has a leading 0
  d.digits.erase(0, lead);
  d.Trim();
  return d;
}

std::string Grouped(const std::string& integerDigits) {
  std::string out;
  const size_t n = integerDigits.size();
  for (size_t i = 0; i < n; ++i) {
    out += integerDigits[i];
    const size_t left = n - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out;
}

std::string Sign(const Decimal& d) { return d.negative && !d.IsZero() ? "-" : ""; }

// "1234.50" or "1,234.50": rounded to `decimals` places, at least one integer digit.
std::string FixedDigits(Decimal& d, int decimals, bool grouped) {
  d.RoundDecimals(decimals);
  std::string integer = d.IntegerDigits();
  if (integer.empty()) integer = "0";
  if (grouped) integer = Grouped(integer);
  return decimals > 0 ? integer + "." + d.FractionDigits(decimals) : integer;
}

std::string Exponent(int exponent, char letter, size_t minDigits, bool alwaysSign) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  std::string sign = exponent < 0 ? "-" : (alwaysSign ? "+" : "");
  return std::string(1, letter) + sign + digits;
}

// "1.234560E+003": one digit, `decimals` more, the exponent with its sign and three digits.
std::string Scientific(Decimal d, int decimals, char letter) {
  d.RoundTo(decimals + 1);
  const int exponent = d.IsZero() ? 0 : d.point - 1;
  std::string mantissa(1, d.IsZero() ? '0' : d.digits[0]);
  if (decimals > 0) {
    mantissa += '.';
    for (int i = 1; i <= decimals; ++i)
      mantissa += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
  }
  return Sign(d) + mantissa + Exponent(exponent, letter, 3, true);
}

// Plain digits, or scientific ("1.5E+20", "1E-05") when the point is beyond `limit` digits or
// more than three zeros follow it.
std::string General(Decimal d, int precision, int limit, char letter) {
  if (precision > 0) d.RoundTo(precision);
  if (d.IsZero()) return "0";
  if (d.point > limit || d.point < -3) {
    std::string mantissa(1, d.digits[0]);
    if (d.digits.size() > 1) mantissa += "." + d.digits.substr(1);
    return Sign(d) + mantissa + Exponent(d.point - 1, letter, 2, true);
  }
  std::string integer = d.IntegerDigits();
  if (integer.empty()) integer = "0";
  const int decimals = static_cast<int>(d.digits.size()) - d.point;
  return Sign(d) + integer + (decimals > 0 ? "." + d.FractionDigits(decimals) : "");
}

// Standard formats that every number takes; D, X, G and R are handled by the caller.
bool WriteCommon(Decimal d, char letter, std::optional<int> precision, std::string& out) {
  switch (Upper(letter)) {
    case 'C': {
      const std::string digits = FixedDigits(d, precision.value_or(2), true);
      const bool negative = d.negative && !d.IsZero();
      out = negative ? "(" + std::string(kCurrency) + digits + ")" : std::string(kCurrency) + digits;
      return true;
    }
    case 'E':
      out = Scientific(d, precision.value_or(6), letter);
      return true;
    case 'F': {
      const std::string digits = FixedDigits(d, precision.value_or(2), false);
      out = Sign(d) + digits;
      return true;
    }
    case 'N': {
      const std::string digits = FixedDigits(d, precision.value_or(2), true);
      out = Sign(d) + digits;
      return true;
    }
    case 'P': {
      d.point += 2;
      if (d.IsZero()) d.point = 0;
      const std::string digits = FixedDigits(d, precision.value_or(2), true);
      out = Sign(d) + digits + " %";
      return true;
    }
    default:
      return false;
  }
}

// ---- custom formats ----

// One section of a custom format ("#,##0.00", "0.0E+0", "'x'0%"), read once for its shape.
struct Section {
  std::string_view text;
  int integerPlaceholders = 0;
  int integerMinimum = 0;  // integer placeholders from the first '0' to the point
  int fractionPlaceholders = 0;
  int fractionMinimum = 0;  // fraction placeholders up to the last '0'
  bool grouped = false;
  int scale = 0;  // powers of ten: +2 per %, +3 per ‰, -3 per scaling comma
  bool scientific = false;
};

// Where an escape or a quoted literal that starts at `i` ends (one past it).
size_t SkipLiteral(std::string_view f, size_t i) {
  const char c = f[i];
  if (c == '\\') return std::min(f.size(), i + 2);
  if (c == '\'' || c == '"') {
    const size_t close = f.find(c, i + 1);
    return close == std::string_view::npos ? f.size() : close + 1;
  }
  return i + 1;
}

// The length of an exponent part ("E+00") at `i`, or 0 when the E there is a plain letter.
size_t ExponentAt(std::string_view f, size_t i) {
  size_t j = i + 1;
  if (j < f.size() && (f[j] == '+' || f[j] == '-')) ++j;
  if (j >= f.size() || f[j] != '0') return 0;
  while (j < f.size() && f[j] == '0') ++j;
  return j - i;
}

std::vector<std::string_view> SplitSections(std::string_view f) {
  std::vector<std::string_view> sections;
  size_t start = 0, i = 0;
  while (i < f.size()) {
    if (f[i] == ';') {
      sections.push_back(f.substr(start, i - start));
      start = ++i;
      if (sections.size() == 3) return sections;  // a fourth section is never used
      continue;
    }
    i = SkipLiteral(f, i);
  }
  sections.push_back(f.substr(start));
  return sections;
}

Section Analyse(std::string_view f) {
  Section s;
  s.text = f;
  bool pointSeen = false;
  int firstZero = -1;
  int commaAt = -1, commaRun = 0;  // the last run of commas, by integer placeholders before it
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    if (c == '0' || c == '#') {
      if (pointSeen) {
        ++s.fractionPlaceholders;
        if (c == '0') s.fractionMinimum = s.fractionPlaceholders;
      } else {
        if (c == '0' && firstZero < 0) firstZero = s.integerPlaceholders;
        ++s.integerPlaceholders;
      }
    } else if (c == '.') {
      pointSeen = true;
    } else if (c == ',') {
      if (s.integerPlaceholders > 0 && !pointSeen) {
        if (commaAt == s.integerPlaceholders) {
          ++commaRun;
        } else {
          if (commaAt >= 0) s.grouped = true;  // a comma between placeholders
          commaAt = s.integerPlaceholders;
          commaRun = 1;
        }
      }
    } else if (c == '%') {
      s.scale += 2;
    } else if (f.substr(i, kPerMille.size()) == kPerMille) {
      s.scale += 3;
      i += kPerMille.size();
      continue;
    } else if (c == 'E' || c == 'e') {
      // Only the first exponent is written as one (the others are copied), but the zeros of
      // every one belong to it, not to the digits.
      if (const size_t length = ExponentAt(f, i)) {
        s.scientific = true;
        i += length;
        continue;
      }
    } else if (c == '\\' || c == '\'' || c == '"') {
      i = SkipLiteral(f, i);
      continue;
    }
    ++i;
  }
  if (commaAt >= 0) {
    // Commas right before the point divide by a thousand each; any other one groups.
    if (commaAt == s.integerPlaceholders)
      s.scale -= 3 * commaRun;
    else
      s.grouped = true;
  }
  s.integerMinimum = firstZero < 0 ? 0 : s.integerPlaceholders - firstZero;
  return s;
}

// Writes `d` (already scaled and rounded for the section) through the section's text.
std::string Render(const Section& s, const Decimal& d, int exponent, bool minus) {
  std::string integer = d.IntegerDigits();
  if (static_cast<int>(integer.size()) < s.integerMinimum)
    integer.insert(0, static_cast<size_t>(s.integerMinimum) - integer.size(), '0');
  std::string fraction = d.FractionDigits(s.fractionPlaceholders);
  while (static_cast<int>(fraction.size()) > s.fractionMinimum && fraction.back() == '0') fraction.pop_back();

  const int length = static_cast<int>(integer.size());
  std::string out = minus ? "-" : "";
  // Writes the integer digit at `position` (1 = units) and the group comma after it.
  auto digitAt = [&](int position) {
    out += integer[static_cast<size_t>(length - position)];
    if (s.grouped && position > 1 && (position - 1) % 3 == 0) out += ',';
  };
  int placeholder = 0;  // integer placeholders written so far
  int fractionIndex = 0;
  bool pointSeen = false, integerWritten = false, exponentWritten = false;
  // The integer digits beyond the placeholders go at the first one (or at the point).
  auto leadingDigits = [&] {
    if (integerWritten) return;
    integerWritten = true;
    for (int p = length; p > s.integerPlaceholders; --p) digitAt(p);
  };
  const std::string_view f = s.text;
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    if ((c == '0' || c == '#') && !pointSeen) {
      leadingDigits();
      const int position = s.integerPlaceholders - placeholder++;
      if (position <= length) digitAt(position);
    } else if ((c == '0' || c == '#') && pointSeen) {
      if (fractionIndex < static_cast<int>(fraction.size())) out += fraction[static_cast<size_t>(fractionIndex)];
      ++fractionIndex;
    } else if (c == '.') {
      if (!pointSeen) {
        leadingDigits();
        pointSeen = true;
        if (!fraction.empty()) out += '.';
      }
    } else if (c == ',') {
      // grouping or scaling, already applied
    } else if ((c == 'E' || c == 'e') && ExponentAt(f, i)) {
      const size_t part = ExponentAt(f, i);
      if (exponentWritten) {
        out.append(f.substr(i, part));
      } else {
        const char sign = f[i + 1];
        const size_t zeros = part - 1 - ((sign == '+' || sign == '-') ? 1 : 0);
        out += Exponent(exponent, c, std::min<size_t>(zeros, 10), sign == '+');
        exponentWritten = true;
      }
      i += part;
      continue;
    } else if (c == '\\') {
      if (i + 1 < f.size()) out += f[i + 1];
      i += 2;
      continue;
    } else if (c == '\'' || c == '"') {
      const size_t end = SkipLiteral(f, i);
      const size_t close = (end > i + 1 && f[end - 1] == c) ? end - 1 : end;
      out.append(f.substr(i + 1, close - i - 1));
      i = end;
      continue;
    } else {
      out += c;  // %, ‰ and every other character stand for themselves
    }
    ++i;
  }
  return out;
}

std::string WriteCustom(std::string_view format, const Decimal& value) {
  const std::vector<std::string_view> sections = SplitSections(format);
  auto has = [&](size_t i) { return i < sections.size() && !sections[i].empty(); };
  size_t chosen = 0;
  if (value.IsZero())
    chosen = has(2) ? 2 : 0;
  else if (value.negative)
    chosen = has(1) ? 1 : 0;

  bool asZero = false;
  for (;;) {
    const Section s = Analyse(sections[chosen]);
    Decimal d = asZero ? Decimal{} : value;
    int exponent = 0;
    if (!d.IsZero()) {
      d.point += s.scale;
      if (s.scientific) {
        d.RoundTo(s.integerPlaceholders + s.fractionPlaceholders);
        if (!d.IsZero()) {
          exponent = d.point - s.integerPlaceholders;
          d.point = s.integerPlaceholders;
        }
      } else {
        d.RoundDecimals(s.fractionPlaceholders);
      }
    }
    // A value that this section rounds to nothing is written as zero: by the zero section
    // when there is one, else by the first.
    if (!asZero && !value.IsZero() && d.IsZero() && (has(2) || chosen == 1)) {
      chosen = has(2) ? 2 : 0;
      asZero = true;
      continue;
    }
    // Only the first section writes the minus sign itself; the negative one has its own.
    return Render(s, d, exponent, chosen == 0 && value.negative && !d.IsZero());
  }
}

// "N2" and the like: a letter and up to two digits. nullopt means a custom format.
struct Standard {
  char letter = 'G';
  std::optional<int> precision;
  bool valid = true;  // false: a letter with more digits than the precision allows
};

std::optional<Standard> ParseStandard(std::string_view format) {
  Standard spec;
  if (format.empty()) return spec;
  if (!IsLetter(format[0])) return std::nullopt;
  const std::string_view digits = format.substr(1);
  for (char d : digits)
    if (!IsDigit(d)) return std::nullopt;
  spec.letter = format[0];
  if (digits.empty()) return spec;
  if (digits.size() > 2) {  // precision up to kMaxPrecision (99)
    spec.valid = false;
    return spec;
  }
  int value = 0;
  for (char d : digits) value = value * 10 + (d - '0');
  spec.precision = value;
  return spec;
}

bool WriteInteger(bool negative, uint64_t magnitude, uint64_t twosComplement, std::string_view format,
                  std::string& out) {
  const Decimal value = FromInteger(negative, magnitude);
  const std::optional<Standard> spec = ParseStandard(format);
  if (!spec) {
    out = WriteCustom(format, value);
    return true;
  }
  if (!spec->valid) return false;
  const std::string sign = negative ? "-" : "";
  switch (Upper(spec->letter)) {
    case 'G':
      if (spec->precision.value_or(0) > 0) {
        out = General(value, *spec->precision, *spec->precision, spec->letter == 'g' ? 'e' : 'E');
        return true;
      }
      out = sign + std::to_string(magnitude);
      return true;
    case 'D': {
      std::string digits = std::to_string(magnitude);
      if (spec->precision && digits.size() < static_cast<size_t>(*spec->precision))
        digits.insert(0, static_cast<size_t>(*spec->precision) - digits.size(), '0');
      out = sign + digits;
      return true;
    }
    case 'X': {
      char buffer[32];
      auto result = std::to_chars(buffer, buffer + sizeof buffer, twosComplement, 16);
      if (result.ec != std::errc()) return false;
      std::string hex(buffer, result.ptr);
      for (char& c : hex) c = spec->letter == 'X' ? Upper(c) : c;
      if (spec->precision && hex.size() < static_cast<size_t>(*spec->precision))
        hex.insert(0, static_cast<size_t>(*spec->precision) - hex.size(), '0');
      out = hex;
      return true;
    }
    default:
      return WriteCommon(value, spec->letter, spec->precision, out);
  }
}

bool WriteReal(double real, bool single, std::string_view format, std::string& out) {
  const std::optional<Standard> spec = ParseStandard(format);
  if (spec) {
    if (!spec->valid) return false;
    const char letter = Upper(spec->letter);
    if (letter == 'D' || letter == 'X') return false;  // integers only
    if (letter != 'G' && letter != 'R' && letter != 'C' && letter != 'E' && letter != 'F' && letter != 'N' &&
        letter != 'P')
      return false;
  }
  if (std::isnan(real)) {
    out = "NaN";
    return true;
  }
  if (std::isinf(real)) {
    out = real < 0 ? "-Infinity" : "Infinity";
    return true;
  }
  const Decimal value = FromReal(real, single);
  if (!spec) {
    out = WriteCustom(format, value);
    return true;
  }
  const char letter = Upper(spec->letter);
  if (letter == 'G' || letter == 'R') {
    // Shortest digits: fixed up to fifteen integer digits, as players read them.
    const int precision = letter == 'G' ? spec->precision.value_or(0) : 0;
    out = General(value, precision, precision > 0 ? precision : 15, spec->letter == 'g' ? 'e' : 'E');
    return true;
  }
  return WriteCommon(value, spec->letter, spec->precision, out);
}

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

bool FormatArg::Write(std::string_view format, std::string& out) const {
  switch (kind) {
    case Kind::Text:
      out = text;
      return true;
    case Kind::Boolean:
      out = boolean ? "True" : "False";
      return true;
    case Kind::Signed: {
      const bool negative = signedValue < 0;
      // Magnitude without negating INT64_MIN.
      const uint64_t magnitude =
          negative ? 0 - static_cast<uint64_t>(signedValue) : static_cast<uint64_t>(signedValue);
      uint64_t twos = static_cast<uint64_t>(signedValue);
      if (bits < 64) twos &= (uint64_t(1) << bits) - 1;
      return WriteInteger(negative, magnitude, twos, format, out);
    }
    case Kind::Unsigned:
      return WriteInteger(false, unsignedValue, unsignedValue, format, out);
    case Kind::Real:
      return WriteReal(real, single, format, out);
  }
  return false;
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
