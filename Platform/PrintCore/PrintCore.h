// The print manager of the platform layer: sessions, printers and tickets.
#pragma once

#include "PrintCore/PMTypes.h"
#include "PrintCore/PMSession.h"
#include "PrintCore/PMTicket.h"
#include "PrintCore/PMPrintingDialogExtensions.h"
