// Turning a host name or dotted text into an IPv4 address.
#pragma once

#include <netinet/in.h>

#include <functional>

// inet_addr(text): INADDR_NONE for anything that is not a dotted IPv4
// address (and for null).
in_addr_t InetToAddr(char const* text);
// 22 when an argument is null; 0 with the address (family AF_INET) for a
// dotted address, without asking the resolver; else the resolver's first
// IPv4 address, or 65 when it has none. The structure is zeroed first.
int LookupHostAddress(char const* host, sockaddr_in* out);
// The address as "a.b.c.d" into out (at least 16 bytes); false, out
// untouched, when the host cannot be resolved.
bool ResolveHostToAddrString(char const* host, char* out);
// The address in network byte order; false when it cannot be resolved.
bool ResolveHostToAddr(char const* host, unsigned long* out);

// The resolver LookupHostAddress asks for names: fills the family, the
// address length and up to `capacity` bytes of the first address, or answers
// false when the name has no entry. The default asks the system's host
// database (gethostbyname_r); tests put their own in its place.
typedef std::function<bool(char const* host, int* family, int* length, unsigned char* address,
                           int capacity)>
    HostResolver;
void SetHostResolverForTesting(HostResolver resolver);  // empty: the system's again
