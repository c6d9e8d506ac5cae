// The graph of the functions' uses, by the functions' places in their
// list: for each function, the functions it uses, each once. The database's
// reach and the check walk it with these, and word a use of a function no
// one defines alike.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellum::assessment {

using Uses = std::vector<std::vector<int>>;

// Marks the functions `roots` names and every function they use, directly
// or through others; gives those newly marked in the order a walk takes
// them from its list of work (the last one found first), which is the
// order in which the database's reach reads them.
std::vector<int> closure(const Uses& uses, std::span<const int> roots, std::vector<char>& marked);

// Marks every function that uses a marked one, directly or through others.
void spread(const Uses& uses, std::vector<char>& marked);

// Each cycle once, as the functions of its path from the one the walk in
// the list's order meets first (which is its first and its head).
void cycles(const Uses& uses, const std::function<void(std::span<const int> path)>& found);

// "function TOP uses the function NOWHERE, which the database does not
// define": `user` the item as a report names it.
std::string undefineduse(std::string_view user, std::string_view name);

} // namespace vellum::assessment
