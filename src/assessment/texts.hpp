// Room for texts that views point into: blocks that never move, handed out
// in turn and taken back all at once (a phase's texts, phase after phase).
#pragma once

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vellum::assessment {

class Texts {
public:
  // A copy of `s` that stays where it is until reset().
  std::string_view keep(std::string_view s) {
    if (s.empty())
      return {};
    if (blocks_.empty() || used_ + s.size() > size_) {
      const std::size_t want = std::max(kBlock, s.size());
      if (block_ + 1 < blocks_.size() && sizes_[block_ + 1] >= want) {
        ++block_;
      } else {
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(blocks_.empty() ? 0 : block_ + 1),
                       std::make_unique<char[]>(want));
        sizes_.insert(sizes_.begin() + static_cast<std::ptrdiff_t>(sizes_.empty() ? 0 : block_ + 1), want);
        block_ = blocks_.size() == 1 ? 0 : block_ + 1;
      }
      used_ = 0;
      size_ = sizes_[block_];
    }
    char* at = blocks_[block_].get() + used_;
    std::memcpy(at, s.data(), s.size());
    used_ += s.size();
    return {at, s.size()};
  }
  // Every text handed out is gone; the blocks stay for the next ones.
  void reset() {
    block_ = 0;
    used_ = 0;
    size_ = sizes_.empty() ? 0 : sizes_[0];
  }

private:
  static constexpr std::size_t kBlock = 1 << 16;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::size_t> sizes_;
  std::size_t block_ = 0, used_ = 0, size_ = 0;
};

} // namespace vellum::assessment
