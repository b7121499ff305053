/*
 * Turns a host name or dotted text into one IPv4 sockaddr_in. Dotted text is parsed directly, and
 * names go to a replaceable resolver that defaults to gethostbyname_r. The two Resolve helpers
 * wrap LookupHostAddress to give either text or a raw address. The resolver lives in a static
 * guarded by a mutex, so tests can swap it while lookups run.
 */
#include "HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// gethostbyname's reentrant form: the lookups run on workers and on the
// main thread at once, and gethostbyname's static result would be shared.
bool SystemResolver(char const* host, int* family, int* length, unsigned char* address,
                    int capacity) {
  std::vector<char> buffer(1024);
  hostent entry;
  hostent* result = nullptr;
  int error = 0;
  for (;;) {
    int r = gethostbyname_r(host, &entry, buffer.data(), buffer.size(), &result, &error);
    // The buffer doubles from 1024 bytes while the call reports ERANGE, up to 65536; an ERANGE at
    // that size ends in the failure below.
    if (r == ERANGE && buffer.size() < 65536) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (r != 0) return false;
    break;
  }
  if (!result || !result->h_addr_list || !result->h_addr_list[0]) return false;
  *family = result->h_addrtype;
  *length = result->h_length;
  // Only the first address is copied, cut to capacity; LookupHostAddress then checks family and
  // length itself.
  memcpy(address, result->h_addr_list[0], static_cast<size_t>(std::min(capacity, result->h_length)));
  return true;
}

std::mutex& ResolverMutex() {
  static std::mutex m;
  return m;
}

HostResolver& Resolver() {
  static HostResolver r;
  return r;
}

}  // namespace

void SetHostResolverForTesting(HostResolver resolver) {
  std::lock_guard<std::mutex> lock(ResolverMutex());
  Resolver() = std::move(resolver);
}

in_addr_t InetToAddr(char const* text) {
  return text ? inet_addr(text) : INADDR_NONE;
}

int LookupHostAddress(char const* host, sockaddr_in* out) {
  if (!host || !out) return 22;
  memset(out, 0, sizeof *out);
  in_addr_t dotted = inet_addr(host);
  if (dotted != INADDR_NONE) {
    out->sin_family = AF_INET;
    out->sin_addr.s_addr = dotted;
    return 0;
  }
  HostResolver resolver;
  {
    std::lock_guard<std::mutex> lock(ResolverMutex());
    // The resolver is copied under the lock and called outside it, so a slow lookup does not block
    // other threads or a swap.
    resolver = Resolver();
  }
  int family = 0, length = 0;
  unsigned char address[16] = {0};
  bool found = resolver ? resolver(host, &family, &length, address, sizeof address)
                        : SystemResolver(host, &family, &length, address, sizeof address);
  if (!found) return 65;
  // Only an IPv4 address fits the structure.
  if (family != AF_INET || length != static_cast<int>(sizeof out->sin_addr)) return 65;
  out->sin_family = static_cast<sa_family_t>(family);
  memcpy(&out->sin_addr, address, sizeof out->sin_addr);
  return 0;
}

bool ResolveHostToAddrString(char const* host, char* out) {
  sockaddr_in address;
  if (!out || LookupHostAddress(host, &address) != 0) return false;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
  // s_addr is in network order, so its bytes in memory print in dotted order; the longest text, 15
  // characters plus NUL, fits the 16 bytes.
  snprintf(out, 16, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return true;
}

bool ResolveHostToAddr(char const* host, unsigned long* out) {
  sockaddr_in address;
  if (!out || LookupHostAddress(host, &address) != 0) return false;
  *out = address.sin_addr.s_addr;
  return true;
}
