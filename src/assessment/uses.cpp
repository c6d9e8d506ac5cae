/*
 * Walks the graph with work lists of its own instead of recursion, so a long chain of uses takes
 * heap and not call stack. Downward and upward reach share one walk: closure() runs it on the
 * graph as given, spread() on the graph with its edges turned round. The cycle search keeps a path
 * as well, since it must know which functions are still open.
 */
#include "assessment/uses.hpp"

#include <utility>

namespace vellum::assessment {

namespace {

std::size_t at(int f) {
  return static_cast<std::size_t>(f);
}

// Marks from `roots` what `next` leads to, until nothing more is; those
// newly marked in the order they are taken from the work.
std::vector<int> walk(const Uses& next, std::span<const int> roots, std::vector<char>& marked) {
  std::vector<int> work, taken;
  for (int f : roots)
    if (!marked[at(f)]) {
      // Marked when pushed, not when popped, so a function used from several places, or named
      // twice in `roots`, enters the work once.
      marked[at(f)] = true;
      work.push_back(f);
    }
  while (!work.empty()) {
    const int f = work.back();
    work.pop_back();
    taken.push_back(f);
    for (int g : next[at(f)])
      if (!marked[at(g)]) {
        marked[at(g)] = true;
        work.push_back(g);
      }
  }
  return taken;
}

} // namespace

std::vector<int> closure(const Uses& uses, std::span<const int> roots, std::vector<char>& marked) {
  return walk(uses, roots, marked);
}

void spread(const Uses& uses, std::vector<char>& marked) {
  Uses users(uses.size());
  std::vector<int> roots;
  for (std::size_t f = 0; f < uses.size(); ++f) {
    for (int g : uses[f])
      users[at(g)].push_back(static_cast<int>(f));
    if (marked[f])
      roots.push_back(static_cast<int>(f));
  }
  // The walk skips roots already marked, so it needs fresh marks here; given `marked` itself it
  // would start from nothing.
  std::vector<char> spreadto(uses.size());
  for (int f : walk(users, roots, spreadto))
    marked[at(f)] = true;
}

void cycles(const Uses& uses, const std::function<void(std::span<const int> path)>& found) {
  enum : char { Unseen, OnPath, Done };
  std::vector<char> state(uses.size(), Unseen);
  std::vector<std::pair<int, std::size_t>> path; // a function and its next use to follow
  std::vector<int> cycle;
  for (std::size_t start = 0; start < uses.size(); ++start) {
    if (state[start] != Unseen)
      continue;
    path.push_back({static_cast<int>(start), 0});
    state[start] = OnPath;
    while (!path.empty()) {
      auto& [f, next] = path.back();
      const std::vector<int>& calls = uses[at(f)];
      if (next == calls.size()) {
        state[at(f)] = Done;
        path.pop_back();
        continue;
      }
      // Advances `next` before the push below, which may move the path's storage and leave f and
      // next dangling.
      const int g = calls[next++];
      if (state[at(g)] == Unseen) {
        state[at(g)] = OnPath;
        path.push_back({g, 0});
      } else if (state[at(g)] == OnPath) {
        // A way back to g: the path from g on is the cycle.
        std::size_t i = path.size();
        // With uses 0 to 1, 1 to 2 and 2 to 1, the path is 0, 1, 2 when 1 is met again, and the
        // cycle is 1, 2. A function that uses itself gives a cycle of one.
        while (path[i - 1].first != g)
          --i;
        // Refilled for the next cycle, so `found` must copy a path it wants to keep.
        cycle.clear();
        for (std::size_t j = i - 1; j < path.size(); ++j)
          cycle.push_back(path[j].first);
        found(cycle);
      }
    }
  }
}

std::string undefineduse(std::string_view user, std::string_view name) {
  return std::string(user) + " uses the function " + std::string(name) + ", which the database does not define";
}

} // namespace vellum::assessment
