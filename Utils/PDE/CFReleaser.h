// Releases a Core Foundation object (one the holder created or copied) at
// the end of a scope:
//
//   CFReleaser key(identity.CreatePostscriptDataFileKey());
//   if (!key.get()) return failed;
#pragma once

#include "CoreFoundation/CFBase.h"

template <typename Ref = CFTypeRef>
class CFReleaser {
 public:
  explicit CFReleaser(Ref ref = nullptr) : mRef(ref) {}
  ~CFReleaser() {
    if (mRef) CFRelease(mRef);
  }
  CFReleaser(CFReleaser const&) = delete;
  CFReleaser& operator=(CFReleaser const&) = delete;

  Ref get() const { return mRef; }
  explicit operator bool() const { return mRef != nullptr; }
  // Releases the object held and holds the new one.
  void reset(Ref ref = nullptr) {
    if (mRef) CFRelease(mRef);
    mRef = ref;
  }
  // Gives the object to the caller, who releases it.
  Ref release() {
    Ref ref = mRef;
    mRef = nullptr;
    return ref;
  }

 private:
  Ref mRef;
};
