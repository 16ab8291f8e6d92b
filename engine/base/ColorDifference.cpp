/*
 * Converts sRGB colours to CIELAB and measures the CIEDE2000 difference between them. A colour
 * goes through Linear, a matrix to XYZ and LabF before the Lab overload of DeltaE2000 compares two
 * results; the Color overload chains these steps. The work is done in double and narrowed to float
 * at the results.
 */
#include "engine/base/ColorDifference.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180.0; }
double Deg(double rad) { return rad * 180.0 / kPi; }

// Undoes the sRGB curve, since the matrix in SrgbToLab holds only for linear light: 0.5 becomes
// about 0.214.
double Linear(float c) {
  double v = std::clamp(double(c), 0.0, 1.0);
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// A cube root with a straight line near black, where the root would be too steep. The two meet at
// `e`: k * e is 8, and (8 + 16) / 116 equals the cube root, about 0.207.
double LabF(double t) {
  constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
  return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

}  // namespace

Lab SrgbToLab(const Color& c) {
  const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  // Dividing by the D65 white point makes white come out as about L 100, a 0, b 0.
  const double fx = LabF(x / 0.95047), fy = LabF(y / 1.0), fz = LabF(z / 1.08883);
  return {float(116.0 * fy - 16.0), float(500.0 * (fx - fy)), float(200.0 * (fy - fz))};
}

float DeltaE2000(const Lab& p, const Lab& q) {
  const double L1 = p.L, a1 = p.a, b1 = p.b, L2 = q.L, a2 = q.a, b2 = q.b;
  const double C1 = std::hypot(a1, b1), C2 = std::hypot(a2, b2);
  const double Cb7 = std::pow((C1 + C2) / 2.0, 7.0), p25 = std::pow(25.0, 7.0);
  // Close to 0.5 for greyish pairs and close to 0 for vivid ones, so `a` is stretched mainly near
  // grey.
  const double G = 0.5 * (1.0 - std::sqrt(Cb7 / (Cb7 + p25)));
  const double a1p = (1.0 + G) * a1, a2p = (1.0 + G) * a2;
  const double C1p = std::hypot(a1p, b1), C2p = std::hypot(a2p, b2);
  auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    double h = Deg(std::atan2(b, a));
    return h < 0 ? h + 360.0 : h;
  };
  const double h1p = hue(b1, a1p), h2p = hue(b2, a2p);
  const double dLp = L2 - L1, dCp = C2p - C1p;
  double dhp = 0;
  // A colour without chroma has no hue, so the hue difference stays 0. Otherwise the shorter way
  // round is taken: from 350 to 10 degrees gives -340, then 20.
  if (C1p * C2p != 0) {
    dhp = h2p - h1p;
    if (dhp > 180) dhp -= 360;
    else if (dhp < -180) dhp += 360;
  }
  const double dHp = 2.0 * std::sqrt(C1p * C2p) * std::sin(Rad(dhp / 2.0));
  const double Lbp = (L1 + L2) / 2.0, Cbp = (C1p + C2p) / 2.0;
  // The plain sum is right when one colour is grey, as its hue counts as 0. For 350 and 10 the
  // last branch gives a mean of 0, not 180.
  double hbp = h1p + h2p;
  if (C1p * C2p != 0) {
    if (std::fabs(h1p - h2p) <= 180) hbp = (h1p + h2p) / 2.0;
    else if (h1p + h2p < 360) hbp = (h1p + h2p + 360.0) / 2.0;
    else hbp = (h1p + h2p - 360.0) / 2.0;
  }
  const double T = 1.0 - 0.17 * std::cos(Rad(hbp - 30)) + 0.24 * std::cos(Rad(2 * hbp)) +
                   0.32 * std::cos(Rad(3 * hbp + 6)) - 0.20 * std::cos(Rad(4 * hbp - 63));
  const double dTheta = 30.0 * std::exp(-std::pow((hbp - 275.0) / 25.0, 2.0));
  const double Cbp7 = std::pow(Cbp, 7.0);
  const double RC = 2.0 * std::sqrt(Cbp7 / (Cbp7 + p25));
  const double SL = 1.0 + 0.015 * (Lbp - 50) * (Lbp - 50) / std::sqrt(20.0 + (Lbp - 50) * (Lbp - 50));
  const double SC = 1.0 + 0.045 * Cbp, SH = 1.0 + 0.015 * Cbp * T;
  // Couples chroma and hue differences for blues: dTheta peaks at 30 when the mean hue is 275 and
  // fades quickly on both sides.
  const double RT = -std::sin(Rad(2 * dTheta)) * RC;
  const double l = dLp / SL, c = dCp / SC, h = dHp / SH;
  // The coupling term can be negative, so the max keeps rounding from passing a negative number to
  // the root.
  return float(std::sqrt(std::max(0.0, l * l + c * c + h * h + RT * c * h)));
}

float DeltaE2000(const Color& x, const Color& y) { return DeltaE2000(SrgbToLab(x), SrgbToLab(y)); }

}  // namespace Engine
