// The blocks of 64 KiB and more the program allocates (the toolbox's and
// the panes' among them) while an object of this class lives: a test that a
// step costs no copy of a large text counts them.
#pragma once

#include <cstddef>

namespace zki_test {

class LargeBlocksCounted {
 public:
  static constexpr size_t kLarge = 64 * 1024;
  LargeBlocksCounted();
  ~LargeBlocksCounted();
  LargeBlocksCounted(const LargeBlocksCounted&) = delete;
  LargeBlocksCounted& operator=(const LargeBlocksCounted&) = delete;
  size_t Count() const;
};

}  // namespace zki_test
