#include "ZKIMutex.h"

#include <cerrno>

ZKIMutex::ZKIMutex() : mInitialized(false), mLocked(false), mOwner() {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return;
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
  mInitialized = pthread_mutex_init(&mMutex, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
}

ZKIMutex::~ZKIMutex() {
  if (mInitialized) pthread_mutex_destroy(&mMutex);
}

int ZKIMutex::lock() {
  if (!mInitialized) return EINVAL;
  int result = pthread_mutex_lock(&mMutex);
  if (result == 0) {
    mOwner.store(std::this_thread::get_id());
    mLocked.store(true);
  }
  return result;
}

int ZKIMutex::trylock() {
  if (!mInitialized) return EINVAL;
  int result = pthread_mutex_trylock(&mMutex);
  if (result == 0) mOwner.store(std::this_thread::get_id());
  return result;
}

int ZKIMutex::unlock() {
  if (!mInitialized) return EINVAL;
  // Only the holder may unlock: anyone else (or an unlock of a mutex that
  // nobody holds) is refused before it reaches the mutex.
  if (mOwner.load() != std::this_thread::get_id()) return EPERM;
  // The flag is cleared while the mutex is still held, so that a thread
  // that locks it next cannot have its flag overwritten.
  bool wasLocked = mLocked.exchange(false);
  mOwner.store(std::thread::id());
  int result = pthread_mutex_unlock(&mMutex);
  if (result != 0) {
    mOwner.store(std::this_thread::get_id());
    mLocked.store(wasLocked);
  }
  return result;
}

bool ZKIMutex::islocked() { return mLocked.load(); }
