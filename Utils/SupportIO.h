// Output helpers of the support library's files (the job-ticket file and
// the property-list files): a whole buffer written to a file descriptor, the
// result code of a failed system call, and the library's diagnostic lines.
#pragma once

#include <cstddef>

#include "CarbonCore/MacTypes.h"

// The result code for an errno value: dupFNErr for a name that exists
// already, permErr where access is refused (a link that is not followed
// included), dirNFErr for a missing folder, memFullErr without memory, and
// ioErr for anything else.
OSStatus ErrnoToStatus(int error);

// Writes every byte, writing again after an interrupted or partial write.
// False, with errno telling why, on the first failed write.
bool WriteAll(int fd, const UInt8* bytes, size_t length);

// A diagnostic line of the support library, to standard error.
void SupportDebug(char const* message);
