#pragma once
// Composite formatting of localised texts: "{0} gems", "{0,-6}|", "{1:D2}:{2:D2}", "{{literal}}",
// "{0:#,##0}", "{0:P0}". A placeholder is {index[,alignment][:format]}; "{{" and "}}" stand for
// single braces.
//
// Number formats are the standard and custom numeric formats translators know from .NET, always
// in the invariant culture: '.' before the decimals, ',' between thousands, "¤" as the currency
// sign, "NaN", "Infinity" and "-Infinity".
//   standard  a letter and up to two digits of precision:
//             C[n] currency "¤1,234.50" (n decimals, default 2; negative "(¤1,234.50)")
//             D[n] integers only, at least n digits         E/e[n] "1.234560E+003" (default 6)
//             F[n] fixed, default 2                          N[n] grouped, default 2
//             P[n] percent "25.00 %" (the value times 100)   X/x[n] integers only, hex
//             G[n] general: plain, or "1.5E+20" for huge and tiny values (n significant digits)
//             R    reals only, shortest round trip (as G)
//   custom    anything else: 0 and # digit placeholders, '.', ',' (grouping, or /1000 each just
//             before the point), % and ‰ (scale and show), E+0 / E-0 / E0 exponents, \x, 'text'
//             and "text" literals, and up to three sections "positive;negative;zero".
// Reals are written from their shortest round-trip digits in their own precision (a float 0.1
// is "0.1"), rounded half away from zero where a format cuts them; a value that rounds to zero
// shows no minus sign.
//
// Anything else, a malformed placeholder, or an index beyond the arguments makes the text not
// fit: TryFormat returns false and leaves `out` unspecified. Nothing is read outside the text
// or the arguments, and sizes are bounded (alignment up to 1000, precision up to 99; a custom
// format writes at most a few characters per character of its own beyond the number's digits),
// so any text from data is safe to format.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Kesto::Toolkit::Localization {

class FormatArg {
public:
  enum class Kind { Text, Signed, Unsigned, Real, Boolean };

  FormatArg(std::string value) : kind(Kind::Text), text(std::move(value)) {}
  FormatArg(std::string_view value) : kind(Kind::Text), text(value) {}
  FormatArg(const char* value) : kind(Kind::Text), text(value ? value : "") {}
  FormatArg(char value) : kind(Kind::Text), text(1, value) {}
  FormatArg(bool value) : kind(Kind::Boolean), boolean(value) {}
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                          !std::is_same_v<I, char>,
                                      int> = 0>
  FormatArg(I value) : bits(static_cast<int>(sizeof(I) * 8)) {
    if constexpr (std::is_signed_v<I>) {
      kind = Kind::Signed;
      signedValue = static_cast<int64_t>(value);
    } else {
      kind = Kind::Unsigned;
      unsignedValue = static_cast<uint64_t>(value);
    }
  }
  template <class F, std::enable_if_t<std::is_floating_point_v<F>, int> = 0>
  FormatArg(F value) : kind(Kind::Real), real(static_cast<double>(value)), single(std::is_same_v<F, float>) {}

  // The argument written with `format` (the part after ':'); false when the format does not
  // apply to this kind of value.
  bool Write(std::string_view format, std::string& out) const;

private:
  Kind kind;
  std::string text;
  int64_t signedValue = 0;
  uint64_t unsignedValue = 0;
  double real = 0;
  bool single = false;  // a float: its digits are the shortest that give back the float
  bool boolean = false;
  int bits = 64;  // width of the caller's integer type, for hex of negative numbers
};

class CompositeFormat {
public:
  static constexpr int kMaxAlignment = 1000;
  static constexpr int kMaxPrecision = 99;

  static bool TryFormat(std::string_view format, std::span<const FormatArg> args, std::string& out);
};

}  // namespace Kesto::Toolkit::Localization
