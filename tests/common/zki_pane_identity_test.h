// The identity of every pane bundle, as its factory, glue entries and
// identity constant report it: one table of the six panes' values, each
// pane's test program running the row of its own pane (the programs each
// build one pane, so the table is shared here rather than run once over all
// of them).
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "PaneIdentity.h"
#include "zki_pane_entry_test.h"
#include "zki_test_support.h"

namespace zki_test {

struct PaneIdentityRow {
  const char* pane;         // the bundle's name
  const char* idTail;       // the fixed end of the bundle identifier
  const char* creator;      // four characters
  const char* nib;          // the nib the glue keeps open
  const char* title;        // the localized title Prologue reports
  UInt32 width, height;     // the pane size Prologue reports
  OSStatus emptySummary;    // what a pane without a model answers for its summary
};

inline const PaneIdentityRow kPaneIdentities[] = {
    {"Prismar", ".print.pde.C9B8F98D-8993-4EC0-BC0A-9F8B33BB8C12.PZse", "ZKI1", "Prismar", "Color", 525, 330, noErr},
    {"Notavo", ".print.pde.54D0BBDA-C323-4FE8-8D5D-83544259EE74.Ntvo", "ZKI0", "Notavo", "Job Notes", 525, 450,
     kPDEErrNoPaneObject},
    {"Quilbo", ".print.pde.4938E185-8AB5-49AD-A019-8395822241DB.PTmp", "QBed", "PDEProject", "Mixed Media", 525, 100,
     noErr},
    {"Glidex", ".print.pde.53A1B089-AE8A-422B-84AF-B149EDB30B03.Gldx", "ZKI1", "Glidex", "Image Shift", 525, 200,
     noErr},
    {"Foldana", ".print.pde.D352A55E-A740-4AB9-AB77-B5875D1EB03A.Fldn", "ZKI1", "Foldana", "Booklet", 500, 100, noErr},
    {"Statra", ".print.pde.7F6ADE1E-EBC8-45D2-91CB-4FCC61792601.Stra", "ZKI2", "PDEProject", "Printer Info", 525, 314,
     noErr},
};

inline OSType FourCC(const char* code) {
  const unsigned char* c = reinterpret_cast<const unsigned char*>(code);
  return ZKI_FOURCC(c[0], c[1], c[2], c[3]);
}

// The row of the pane: the identity constant names the laid-out bundle
// (registered with the platform) and holds the row's values; the factory serves only the
// print-dialog-extension type; Prologue reports the row's title, size and
// creator and the bundle identifier; every forwarding entry refuses a null
// context; a pane without a model summarizes as the row says and refuses a
// sync without a session.
inline void ExpectPaneIdentity(const char* pane, void* (*factory)(CFAllocatorRef, CFUUIDRef),
                               const PaneIdentity& identity, CFBundleRef bundle) {
  const PaneIdentityRow* row = nullptr;
  for (const PaneIdentityRow& r : kPaneIdentities)
    if (strcmp(r.pane, pane) == 0) row = &r;
  ASSERT_NE(nullptr, row) << pane;
  ASSERT_NE(nullptr, bundle);

  std::string id = Text(identity.GetBundleID());
  std::string tail = row->idTail;
  ASSERT_GT(id.size(), tail.size());
  EXPECT_EQ(tail, id.substr(id.size() - tail.size()));
  EXPECT_EQ(bundle, identity.GetBundleRef());
  EXPECT_EQ(id, Text(CFBundleGetIdentifier(bundle))) << "the bundle's Info.plist";
  EXPECT_EQ("ZKI.PSData." + id, Take(identity.CreatePostscriptDataFileKey()));
  EXPECT_EQ(id + ".Suffix", Take(identity.CreateClientIdentifier(CFSTR(".Suffix"))));
  EXPECT_EQ(id, Take(identity.CreateClientIdentifier(nullptr)));
  EXPECT_EQ(row->nib, Take(identity.CreateNIBFileName()));
  unsigned long creator = 0;
  identity.GetCreatorID(creator);
  EXPECT_EQ(FourCC(row->creator), creator);

  Owned<CFUUIDRef> interfaceID(CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kPDEInterfaceIDStr)));
  EXPECT_EQ(nullptr, factory(kCFAllocatorDefault, interfaceID)) << "not a listed type";
  PaneEntries entries;
  ASSERT_NO_FATAL_FAILURE(OpenPaneEntries(factory, &entries));
  PDEPlugInTable* table = entries.table;
  EXPECT_EQ(noErr, table->header.Retain(entries.pde)) << "the glue opens the nib " << row->nib;

  PMPDEContext context = nullptr;
  OSType creatorOut = 0;
  CFStringRef kind = nullptr, title = nullptr;
  UInt32 width = 0, height = 0;
  ASSERT_EQ(noErr, table->Prologue(&context, &creatorOut, &kind, &title, &width, &height));
  EXPECT_EQ(row->width, width);
  EXPECT_EQ(row->height, height);
  EXPECT_EQ(FourCC(row->creator), creatorOut);
  EXPECT_EQ(row->title, Text(title));
  EXPECT_EQ(id, Take(kind));

  PMPDEFlags flags = 0;
  EXPECT_EQ(kPDEErrNoPaneObject, table->Initialize(nullptr, &flags, 0, nullptr, nullptr));
  EXPECT_EQ(kPDEErrNoPaneObject, table->Sync(nullptr, nullptr, false));
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(kPDEErrNoPaneObject, table->GetSummaryText(nullptr, &titles, &values));
  EXPECT_EQ(kPDEErrNoPaneObject, table->Open(nullptr));
  EXPECT_EQ(kPDEErrNoPaneObject, table->Close(nullptr));
  EXPECT_EQ(kPDEErrNoPaneObject, table->Terminate(nullptr));

  EXPECT_EQ(row->emptySummary, table->GetSummaryText(context, &titles, &values));
  EXPECT_EQ(nullptr, titles);
  EXPECT_EQ(nullptr, values);
  EXPECT_EQ(1, table->Sync(context, nullptr, false));
  EXPECT_EQ(noErr, table->Terminate(context));
  ReleasePaneEntries(&entries);
}

}  // namespace zki_test
