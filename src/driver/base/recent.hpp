// A cache of the few entries found last: a source repeats a few words,
// names, limits and keys again and again, which are then found without a
// search of their table.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace vellum {

// The few entries found last, the last one first. `sought(entry)` tells the
// entry sought. Entries are moved, never copied, as they change places: an
// entry may own its texts.
template <class Entry, std::size_t N> class Recent {
public:
  // The entry `sought` picks, moved to the front; null when none does.
  template <class Sought> Entry* find(Sought&& sought) {
    if (size_ > 0 && sought(kept_[0]))
      return &kept_[0];
    for (std::size_t j = 1; j < size_; ++j)
      if (sought(kept_[j])) {
        Entry found = std::move(kept_[j]);
        for (; j > 0; --j)
          kept_[j] = std::move(kept_[j - 1]);
        kept_[0] = std::move(found);
        return &kept_[0];
      }
    return nullptr;
  }
  // Puts `e` in front; the oldest goes when all are taken.
  Entry& put(Entry e) {
    if (size_ < N)
      ++size_;
    for (std::size_t j = size_ - 1; j > 0; --j)
      kept_[j] = std::move(kept_[j - 1]);
    kept_[0] = std::move(e);
    return kept_[0];
  }
  // Forgets them all: what they refer to is gone.
  void clear() { size_ = 0; }

private:
  std::array<Entry, N> kept_{};
  std::size_t size_ = 0;
};

} // namespace vellum
