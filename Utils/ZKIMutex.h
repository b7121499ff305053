// A mutex with lock, try-lock and unlock that remembers whether it was locked.
#pragma once

#include <pthread.h>

#include <atomic>
#include <thread>

class ZKIMutex {
 public:
  ZKIMutex();
  virtual ~ZKIMutex();

  ZKIMutex(const ZKIMutex&) = delete;
  ZKIMutex& operator=(const ZKIMutex&) = delete;

  // The POSIX result (0 on success); a successful lock sets the locked flag.
  virtual int lock();
  // The POSIX result; the locked flag is left as it is.
  virtual int trylock();
  // The POSIX result; a successful unlock clears the locked flag. EPERM for
  // a thread that does not hold the mutex.
  virtual int unlock();
  virtual bool islocked();

 private:
  // Error-checking, so that a second lock by its holder answers EDEADLK
  // instead of blocking for ever.
  pthread_mutex_t mMutex;
  bool mInitialized;
  // Set and cleared by whichever thread locks or unlocks, read by others.
  std::atomic<bool> mLocked;
  // The thread that holds the mutex, so that the flag is only ever changed
  // by the holder.
  std::atomic<std::thread::id> mOwner;
};
