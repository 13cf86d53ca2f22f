// The lines the checks print under a result they replaced or could not vouch for.
#pragma once

#include <string>

#include "linalg/check/scaled.h"

// The careful result replaced the stated one, the stated elimination's pivots too small.
extern const char kWarningReplaced[];
// The matrix is exactly singular, though the stated elimination found it regular.
extern const char kWarningSingularCalledRegular[];
// The matrix is regular, though the stated elimination found it singular.
extern const char kWarningRegularCalledSingular[];
// Some entry of the result lies beyond a double's range.
extern const char kWarningBeyondRange[];
// The exact result (the numbers as typed) replaced the stated one: the stated elimination's
// pivots too small, its rounding alone, or an intermediate beyond a double's range.
extern const char kWarningExactSmallPivot[];
extern const char kWarningExactRounding[];
extern const char kWarningExactRange[];
// The matrix as typed is regular, though the stated elimination found it singular.
extern const char kWarningExactRegularCalledSingular[];
// The pivoted elimination found the matrix singular or nearly so.
extern const char kWarningNearlySingular[];

// The condition from which a result is called sensitive to the typed data: its digits move
// with the typed numbers' last digits (and with a decimal's rounding to binary).
constexpr double kSensitiveCondition = 1e6;
// No double computation vouches for the printed digits: the condition, about kappa; from
// kSensitiveCondition on the line says that the result is sensitive to the typed data.
std::string ill_conditioned(double kappa);
// A determinant beyond a double's range, with its value in decimal notation.
std::string overflowed(const Scaled& d);
