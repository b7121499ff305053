// ZKI_DEBUG, which asks for the system's diagnostic lines, set or cleared
// for a scope, and the value before put back at its end (a process started
// meanwhile inherits it).
#pragma once

#include <optional>
#include <string>

#include "zki_test_support.h"

class ScopedDebugLines : zki_test::ScopedEnv {
 public:
  explicit ScopedDebugLines(bool on)
      : ScopedEnv("ZKI_DEBUG", on ? std::optional<std::string>("1") : std::nullopt) {}
};
