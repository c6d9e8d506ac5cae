#include "expressions/gas.hpp"

#include <gtest/gtest.h>

namespace vellum::expressions {
namespace {

// The usual R and RTLNP in every spelling a database or a listing gives
// them, and the texts that are a function of their own: another number,
// another expression, another name.
TEST(Gas, TheUsualRAndRtlnpInAnySpellingOfTheirNumbers) {
  struct Case {
    std::string_view name, expr;
    bool usual;
  };
  const Case cases[] = {
      {"R", "+8.31451", true},
      {"R", "8.31451", true},
      {"R", " +8.314510 ", true},
      {"R", "+8.31451000E+00", true},
      {"R", "0.831451D1", true},
      {"R", "831451E-5", true},
      {"R", "08.31451", true},
      {"R", "+8.3145", false},
      {"R", "-8.31451", false},
      {"R", "8.31451*T", false},
      {"R", "8.31451E", false},
      {"R", "", false},
      {"RTLNP", "+R*T*LN(1E-05*P)", true},
      {"RTLNP", "R*T*LN(1E-5*P)", true},
      {"RTLNP", "+R*T*LN(1.0E-05*P)", true},
      {"RTLNP", "+R*T*LN(1E-005*P)", true},
      {"RTLNP", "+R*T*LN(0.00001*P)", true},
      {"RTLNP", "+R#*T*LN(1E-05*P)", true},
      {"RTLNP", "+R*T*LN(\n 1E-05*P)", true},
      {"RTLNP", "+R*T*LN(1E-04*P)", false},
      {"RTLNP", "+8.31451*T*LN(1E-05*P)", false},
      {"RTLNP", "+R*T*LN(P*1E-05)", false},
      {"RTLNP", "+R*T*LN(*P)", false},
      {"RTLNP", "-R*T*LN(1E-05*P)", false},
      {"GHSERAL", "+8.31451", false},
      {"r", "+8.31451", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(usualgas(c.name, c.expr), c.usual) << c.name << " = " << c.expr;
}

} // namespace
} // namespace vellum::expressions
