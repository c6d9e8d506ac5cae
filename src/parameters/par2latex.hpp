// Parameter rendering: one phase's parameter lines become its end-member
// list and, from the first interaction parameter on, its excess table.
#pragma once

#include <array>
#include <string_view>

#include "base/context.hpp"
#include "base/text.hpp"

namespace vellum {

// Parameter identifiers as listed and their LaTeX forms. L is recognised
// before this table; row 10 and rows 16 to 20 are blank.
// clang-format off
inline constexpr std::array<std::string_view, 20> tdbpid = {
    "G",       // 1
    "TC",      // 2
    "BMAGN",   // 3
    "THETA",   // 4
    "V0",      // 5
    "VA",      // 6
    "VC",      // 7
    "VK",      // 8
    "ED",      // 9
    "",        // 10
    "TE",      // 11
    "GAMTE",   // 12
    "Q",       // 13
    "A2",      // 14
    "GAMA2",   // 15
    "",        // 16
    "",        // 17
    "",        // 18
    "",        // 19
    "",        // 20
};
inline constexpr std::array<std::string_view, 20> texpid = {
    "G",             // 1
    "{T_{\\!C}}",    // 2
    "\\beta",        // 3
    "\\theta",       // 4
    "{V_0}",         // 5
    "{V_A}",         // 6
    "{V_C}",         // 7
    "{V_K}",         // 8
    "ED",            // 9
    "",              // 10
    "{T_E}",         // 11
    "GAMTE",         // 12
    "Q",             // 13
    "{A_2}",         // 14
    "{\\gamma_2}",   // 15
    "",              // 16
    "",              // 17
    "",              // 18
    "",              // 19
    "",              // 20
};
// clang-format on

// Renders the phase whose first parameter line is in `line`, from column
// `position`. Returns the line at which the phase ended (normally the blank
// line after its last parameter) and its scan position. `mode` is set to 2
// for every expression handed to fun2latex.
void par2latex(Context& ctx, Line& line, int& position, int& mode, int& nlines);

} // namespace vellum
