// ZKI_DEBUG, which asks for the system's diagnostic lines, set or cleared
// for a scope, and the value before put back at its end (a process started
// meanwhile inherits it).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ScopedDebugLines {
 public:
  explicit ScopedDebugLines(bool on) {
    if (const char* old = getenv("ZKI_DEBUG")) mOld = old;
    if (on)
      setenv("ZKI_DEBUG", "1", 1);
    else
      unsetenv("ZKI_DEBUG");
  }
  ~ScopedDebugLines() {
    if (mOld)
      setenv("ZKI_DEBUG", mOld->c_str(), 1);
    else
      unsetenv("ZKI_DEBUG");
  }
  ScopedDebugLines(const ScopedDebugLines&) = delete;
  ScopedDebugLines& operator=(const ScopedDebugLines&) = delete;

 private:
  std::optional<std::string> mOld;
};
