#pragma once
// Composite formatting of localised texts: "{0} gems", "{0,-6}|", "{1:D2}:{2:D2}", "{{literal}}".
// A placeholder is {index[,alignment][:format]}; "{{" and "}}" stand for single braces.
// Formats understood, as designers know them from the host:
//   integers  D[n] (at least n digits), X/x[n] (hex), N[n] (grouped, n decimals, default 2),
//             F[n] (n decimals, default 2), G (plain)
//   reals     G/R (shortest exact form), F[n], N[n], E/e[n] (default 6)
//   texts and booleans ignore the format.
// Anything else, a malformed placeholder, or an index beyond the arguments makes the text not
// fit: TryFormat returns false and leaves `out` unspecified. Nothing is read outside the text
// or the arguments, and sizes are bounded (alignment up to 1000, precision up to 99), so any
// text from data is safe to format.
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
  FormatArg(F value) : kind(Kind::Real), real(static_cast<double>(value)) {}

  // The argument written with `format` (the part after ':'); false when the format does not
  // apply to this kind of value.
  bool Write(std::string_view format, std::string& out) const;

private:
  Kind kind;
  std::string text;
  int64_t signedValue = 0;
  uint64_t unsignedValue = 0;
  double real = 0;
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
