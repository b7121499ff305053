/*
 * Maps errno values to Toolbox result codes, writes a whole buffer through repeated write calls,
 * and sends diagnostics to standard error.
 */
#include "SupportIO.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

OSStatus ErrnoToStatus(int error) {
  switch (error) {
    case EEXIST:
      return dupFNErr;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
      return permErr;
    case ENOENT:
    case ENOTDIR:
      return dirNFErr;
    case ENOMEM:
      return memFullErr;
    default:
      return ioErr;
  }
}

bool WriteAll(int fd, const UInt8* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0) {
      // An interrupted write is retried with the same bytes; a partial one advances the pointer,
      // so 100 bytes written as 60 and then 40 finish after two calls.
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

void SupportDebug(char const* message) { fputs(message, stderr); }
