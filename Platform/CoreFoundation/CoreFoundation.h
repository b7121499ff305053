// Everything of the platform layer's CoreFoundation stand-in.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFUUID.h"
#include "CoreFoundation/CFURL.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFPlugIn.h"
