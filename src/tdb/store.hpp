// Storage for the very many small items of a large database: texts and
// lists copied once into large blocks, and names kept once however often
// they occur. What they hand out stays where it is for the store's life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tdb/hash.hpp"

namespace vellum::tdb {

class Arena {
public:
  std::span<char> text(std::string_view s) {
    if (s.empty())
      return {};
    char* p = static_cast<char*>(take(s.size(), 1));
    std::memcpy(p, s.data(), s.size());
    return {p, s.size()};
  }

  // A copy of `items`, which must be trivially copyable.
  template <class T> std::span<T> copy(std::span<const T> items) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (items.empty())
      return {};
    T* p = static_cast<T*>(take(items.size_bytes(), alignof(T)));
    std::memcpy(static_cast<void*>(p), items.data(), items.size_bytes());
    return {p, items.size()};
  }

private:
  void* take(std::size_t bytes, std::size_t align);

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* at_ = nullptr; // the free part of the newest block
  std::size_t left_ = 0;
};

// A sequence that grows a block of 2^Bits items at a time: what it holds
// never moves, and nothing is copied as it grows (a large database holds
// very many parameters). Its items are plain data. A block's room is not
// written before its items are, so that a small database touches only the
// memory its items take.
template <class T, std::size_t Bits = 12> class Chunks {
  static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
  static constexpr std::size_t kSize = std::size_t{1} << Bits;

public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return *std::launder(reinterpret_cast<T*>(&slot(i))); }
  const T& operator[](std::size_t i) const { return *std::launder(reinterpret_cast<const T*>(&slot(i))); }
  void push_back(const T& item) {
    if ((size_ >> Bits) == blocks_.size())
      blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(kSize));
    ::new (static_cast<void*>(&slot(size_))) T(item);
    ++size_;
  }
  // Keeps the first `n` items.
  void truncate(std::size_t n) {
    if (n < size_)
      size_ = n;
  }

private:
  // Room for one item.
  struct alignas(T) Slot {
    std::byte bytes[sizeof(T)];
  };
  Slot& slot(std::size_t i) { return blocks_[i >> Bits][i & (kSize - 1)]; }
  const Slot& slot(std::size_t i) const { return blocks_[i >> Bits][i & (kSize - 1)]; }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  std::size_t size_ = 0;
};

// Each distinct text once: equal texts give the same pointer, so that they
// compare and hash as pointers.
class Interned {
public:
  Interned() = default;
  Interned(Interned&&) = default;
  Interned& operator=(Interned&&) = default;
  // What it hands out points into its own texts.
  Interned(const Interned&) = delete;
  Interned& operator=(const Interned&) = delete;

  const std::string* intern(std::string_view s) { return intern(s, TextHash{}(s)); }
  // The same, with the text's hash given.
  const std::string* intern(std::string_view s, std::size_t hash) {
    if (2 * (count_ + 1) > slots_.size())
      grow();
    // Open addressed, at most half full: most texts are there already and
    // are found at the first slot, by their hash before their characters.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.text) {
        slot = {hash, &texts_.emplace_back(s)};
        ++count_;
        return slot.text;
      }
      if (slot.hash == hash && *slot.text == s)
        return slot.text;
    }
  }

private:
  struct Slot {
    std::size_t hash = 0;
    const std::string* text = nullptr;
  };
  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& o : old)
      if (o.text) {
        std::size_t i = o.hash & mask;
        while (slots_[i].text)
          i = (i + 1) & mask;
        slots_[i] = o;
      }
  }

  std::deque<std::string> texts_; // each where it was put, for the store's life
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

} // namespace vellum::tdb
