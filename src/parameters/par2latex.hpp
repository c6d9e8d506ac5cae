// Parameter rendering: one phase's parameter lines become its end-member
// list and, from the first interaction parameter on, its excess table.
#pragma once

#include <array>
#include <string_view>

#include "driver/context.hpp"
#include "driver/text.hpp"

namespace vellum {

// Parameter identifiers as listed and their LaTeX forms. L is recognised
// before this table; row 10 and rows 16 to 20 are blank.
inline constexpr std::array<std::string_view, 20> tdbpid = {
    "G",  "TC", "BMAGN", "THETA", "V0",    "VA", "VC", "VK", "ED", "",
    "TE", "GAMTE", "Q", "A2", "GAMA2", "",   "",   "",   "",   ""};
inline constexpr std::array<std::string_view, 20> texpid = {
    "G",     "{T_{\\!C}}", "\\beta", "\\theta", "{V_0}",       "{V_A}", "{V_C}", "{V_K}", "ED", "",
    "{T_E}", "GAMTE",      "Q",      "{A_2}",   "{\\gamma_2}", "",      "",      "",      "",   ""};

// Renders the phase whose first parameter line is in `line`, from column
// `position`. Returns the line at which the phase ended (normally the blank
// line after its last parameter) and its scan position. `mode` is set to 2
// for every expression handed to fun2latex.
void par2latex(Context& ctx, Line& line, int& position, int& mode, int& nlines);

} // namespace vellum
