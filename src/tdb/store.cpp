#include "tdb/store.hpp"

#include <algorithm>
#include <cstdint>

namespace vellum::tdb {

void* Arena::take(std::size_t bytes, std::size_t align) {
  // The first blocks are small and each is twice the last, up to a
  // megabyte: a small database takes little memory, a large one few blocks.
  constexpr std::size_t kFirst = std::size_t{1} << 14, kBlock = std::size_t{1} << 20;
  const std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(at_) % align) % align;
  if (!at_ || pad + bytes > left_) {
    // An item larger than a block gets a block of its own.
    const std::size_t block = std::min(kBlock, kFirst << std::min<std::size_t>(blocks_.size(), 6));
    const std::size_t size = std::max(block, bytes + align);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    at_ = blocks_.back().get();
    left_ = size;
    return take(bytes, align);
  }
  std::byte* p = at_ + pad;
  at_ = p + bytes;
  left_ -= pad + bytes;
  return p;
}

} // namespace vellum::tdb
