// Double-double arithmetic: a value held as an unevaluated sum hi + lo of two doubles with
// |lo| <= ulp(hi) / 2, about 106 bits. Only the basic operations of IEEE doubles are used
// (the exact product by Dekker's splitting, no fused multiply-add), so the results are the
// same bits wherever doubles round to nearest.
//
// two_sum and two_prod give a result and its rounding error exactly (Knuth; Dekker). The
// product of a double-double by a double errs by at most 1.5 u^2 relative, that of two
// double-doubles by at most 7 u^2 (u = 2^-53; Joldes, Muller and Popescu 2017). two_prod
// needs |a|, |b| below 2^996 and a product above 2^-969 to stay exact.
#pragma once

struct DoubleDouble {
    double hi = 0;
    double lo = 0;
};

// a + b = s + e exactly, for |a| >= |b| (or a = 0).
inline DoubleDouble fast_two_sum(double a, double b) {
    double s = a + b;
    return {s, b - (s - a)};
}

// a + b = s + e exactly.
inline DoubleDouble two_sum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a = hi + lo with hi holding the upper 26 bits of the significand.
inline DoubleDouble split(double a) {
    double t = 134217729.0 * a;  // 2^27 + 1
    double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b = p + e exactly.
inline DoubleDouble two_prod(double a, double b) {
    double p = a * b;
    DoubleDouble x = split(a), y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

inline DoubleDouble operator*(DoubleDouble x, double y) {
    DoubleDouble p = two_prod(x.hi, y);
    return fast_two_sum(p.hi, x.lo * y + p.lo);
}

inline DoubleDouble operator*(DoubleDouble x, DoubleDouble y) {
    DoubleDouble p = two_prod(x.hi, y.hi);
    return fast_two_sum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

inline DoubleDouble operator+(DoubleDouble x, DoubleDouble y) {
    DoubleDouble s = two_sum(x.hi, y.hi);
    DoubleDouble t = two_sum(x.lo, y.lo);
    s = fast_two_sum(s.hi, s.lo + t.hi);
    return fast_two_sum(s.hi, s.lo + t.lo);
}

inline DoubleDouble operator+(DoubleDouble x, double y) {
    DoubleDouble s = two_sum(x.hi, y);
    return fast_two_sum(s.hi, s.lo + x.lo);
}

inline DoubleDouble operator-(DoubleDouble x) { return {-x.hi, -x.lo}; }
inline DoubleDouble operator-(DoubleDouble x, DoubleDouble y) { return x + -y; }

// x / d: two quotient digits, the first one's remainder formed exactly.
inline DoubleDouble operator/(DoubleDouble x, double d) {
    double q1 = x.hi / d;
    DoubleDouble r = x - two_prod(q1, d);
    double q2 = r.hi / d;
    return fast_two_sum(q1, q2);
}

inline DoubleDouble operator/(DoubleDouble x, DoubleDouble y) {
    double q1 = x.hi / y.hi;
    DoubleDouble r = x - y * q1;
    double q2 = r.hi / y.hi;
    r = r - y * q2;
    double q3 = r.hi / y.hi;
    return fast_two_sum(q1, q2) + q3;
}
