// A pane bundle's glue entries as the printing system reaches them, for the
// tests of the panes: the instance its plug-in factory makes, the plug-in
// interface that instance answers the query with and the table behind it.
#pragma once

#include <gtest/gtest.h>

#include "PrintCore/PMPrintingDialogExtensions.h"
#include "zki_test_support.h"

namespace zki_test {

struct PaneEntries {
  IUnknownVTbl** instance = nullptr;
  PDEPlugInInterface* pde = nullptr;
  PDEPlugInTable* table = nullptr;
};

// Makes the factory's instance for the plug-in type and queries it for the
// plug-in interface (one reference).
inline void OpenPaneEntries(void* (*factory)(CFAllocatorRef, CFUUIDRef), PaneEntries* entries) {
  Owned<CFUUIDRef> type(CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kPDEPlugInTypeIDStr)));
  entries->instance = (IUnknownVTbl**)factory(kCFAllocatorDefault, type);
  ASSERT_NE(nullptr, entries->instance);
  Owned<CFUUIDRef> iid(CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kPDEInterfaceIDStr)));
  ASSERT_EQ(S_OK, (*entries->instance)
                      ->QueryInterface(entries->instance, CFUUIDGetUUIDBytes(iid), (LPVOID*)&entries->pde));
  ASSERT_NE(nullptr, entries->pde);
  entries->table = *(PDEPlugInTable**)entries->pde;
}

// Gives up the query's reference and one Retain's (two releases free the
// interface object, and the first one already clears the caller's
// pointer), then the factory's instance.
inline void ReleasePaneEntries(PaneEntries* entries) {
  PDEPlugInInterface* second = entries->pde;
  entries->table->header.Release(&entries->pde);
  EXPECT_EQ(nullptr, entries->pde);
  entries->table->header.Release(&second);
  (*entries->instance)->Release(entries->instance);
}

}  // namespace zki_test
