// A cache of the few entries found last: a source repeats a few words,
// names, limits and keys again and again, which are then found without a
// search of their table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vellum {

// The few entries found last, the last one first. `sought(entry)` tells the
// entry sought. The entries stay in their places; only their order, a
// byte each, changes: an entry may own texts, which then keep their room
// from entry to entry.
template <class Entry, std::size_t N> class Recent {
  static_assert(N > 0 && N <= 256);

public:
  // The entry `sought` picks, moved to the front; null when none does.
  template <class Sought> Entry* find(Sought&& sought) {
    for (std::size_t j = 0; j < size_; ++j)
      if (sought(kept_[order_[j]])) {
        front(j);
        return &kept_[order_[0]];
      }
    return nullptr;
  }
  // Puts `e` in front; the oldest goes when all are taken.
  Entry& put(const Entry& e) {
    Entry& slot = renew();
    slot = e;
    return slot;
  }
  // The oldest entry (an unused one while there is room) in front, to be
  // written over.
  Entry& renew() {
    if (size_ < N) {
      order_[size_] = static_cast<std::uint8_t>(size_);
      ++size_;
    }
    front(size_ - 1);
    return kept_[order_[0]];
  }
  // Forgets them all: what they refer to is gone.
  void clear() { size_ = 0; }

private:
  // The entry `j`th in order put first.
  void front(std::size_t j) {
    const std::uint8_t at = order_[j];
    for (; j > 0; --j)
      order_[j] = order_[j - 1];
    order_[0] = at;
  }
  std::array<Entry, N> kept_{};
  std::array<std::uint8_t, N> order_{};
  std::size_t size_ = 0;
};

} // namespace vellum
