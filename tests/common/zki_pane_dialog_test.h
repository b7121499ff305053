// The print dialog the tests of a pane drive it in: a window with the user
// pane the pane embeds into, a session on a printer with the PPD, and the
// pane object or its panel built into it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HIToolbox/HIToolbox.h"
#include "HIToolbox/ZKITestDriver.h"
#include "zki_pane_test_support.h"

namespace zki_test {

// The window of a print dialog and the user pane a pane embeds into, not yet
// shown.
inline void MakeDialogWindow(Rect bounds, Rect paneBounds, WindowRef* window, ControlRef* userPane) {
  ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, window));
  ASSERT_EQ(noErr, CreateUserPaneControl(*window, &paneBounds, kControlSupportsEmbedding, userPane));
}

// A print dialog for one pane object of type PDE, driven through the entries
// the glue calls: a window with the user pane the pane embeds into (made by
// the fixture's SetUp) and a session whose printer has the PPD. The pane
// keeps the path of its job-ticket file under dataFileKey in the print
// settings.
template <typename PDE>
class PaneDialogTest : public ::testing::Test {
 protected:
  explicit PaneDialogTest(CFStringRef dataFileKey) : mDataFileKey(dataFileKey) {}

  void TearDown() override {
    pane.reset();
    session.reset();
    ZKIResetToolbox();
  }

  // A session on a printer with the PPD text; compiled: the printer-info
  // ticket holds the compiled-PPD item.
  void MakeSession(const std::string& ppdText, bool compiled = true) {
    ppdPath = dir / "printer.ppd";
    WriteFile(ppdPath, ppdText);
    session.reset(new TestSession(ppdPath));
    if (compiled)
      PMTicketSetItem(Ticket(kZKIPMPrinterInfoTicketKey), CFSTR("test"), CFSTR("com.apple.print.Statra.PMCompiledPPD"),
                      kCFBooleanTrue, false);
  }
  PMTicketRef Ticket(CFStringRef key) { return session->Ticket(key); }
  PMTicketRef Settings() { return session->Settings(); }

  // A new pane object initialized in the user pane on the session.
  OSStatus Initialize() {
    pane.reset(new PDE);
    EXPECT_TRUE(pane->Valid());
    unsigned long flags = 99;
    return pane->Initialize(&flags, 7, userPane, session->get());
  }

  CFTypeRef SettingsItem(CFStringRef key) {
    CFTypeRef item = nullptr;
    PMTicketGetItem(Settings(), 0, 0, key, &item);
    return item;
  }
  // The path of the job-ticket file the print settings name; empty for none.
  std::string JobTicketPath() {
    CFTypeRef path = SettingsItem(mDataFileKey);
    return path && CFGetTypeID(path) == CFStringGetTypeID() ? Text((CFStringRef)path) : std::string();
  }
  // The fragments of the job-ticket file at path; none when it holds no list.
  std::vector<Fragment> JobTicketFragments(const std::string& path) {
    std::string xml = ReadFile(path);
    Owned<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, (const UInt8*)xml.data(), (CFIndex)xml.size()));
    Owned<CFPropertyListRef> list(
        CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr));
    if (!list.get() || CFGetTypeID(list.get()) != CFArrayGetTypeID()) return {};
    return FragmentsOf((CFArrayRef)list.get());
  }

  // On an initialized pane: a sync whose job-ticket file cannot be written
  // (a full /tmp) fails, the print settings no longer name the earlier
  // sync's file and the pane gives up its model as after any failed sync;
  // with room again a sync towards the pane brings it back and the next sync
  // writes a file of that many fragments.
  void ExpectSyncWithoutRoomFailsAndRecovers(size_t fragments) {
    ASSERT_EQ(noErr, pane->Sync(session->get(), false));
    std::string earlier = JobTicketPath();
    ASSERT_FALSE(earlier.empty());
    unlink(earlier.c_str());
    {
      FileSizeLimit full;
      EXPECT_EQ(1, pane->Sync(session->get(), false));
    }
    EXPECT_EQ("", JobTicketPath());
    EXPECT_EQ(nullptr, pane->Model());

    EXPECT_EQ(noErr, pane->Sync(session->get(), true));
    EXPECT_EQ(noErr, pane->Sync(session->get(), false));
    std::string path = JobTicketPath();
    EXPECT_EQ(fragments, JobTicketFragments(path).size());
    unlink(path.c_str());
  }

  TempDir dir;
  std::string ppdPath;
  WindowRef window = nullptr;
  ControlRef userPane = nullptr;
  std::unique_ptr<TestSession> session;
  std::unique_ptr<PDE> pane;

 private:
  CFStringRef mDataFileKey;
};

// A print dialog in which the pane's panel (of type Panel, on a data object
// of type Data) is built from the bundle's nib into the user pane; a Print
// button stands for the dialog's own. The fixture's SetUp makes the window,
// the button and the nib, its Build the model and the data.
template <typename Data, typename Panel>
class PanelDialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    panel.reset();
    data.reset();
    model.reset();
    if (nib) DisposeNibReference(nib);
    ZKIResetToolbox();
  }

  // Builds the panel of the data into the user pane and shows it.
  void ShowPanel() {
    panel.reset(new Panel(nib, userPane, data.get(), bundle));
    ASSERT_TRUE(panel->Built());
    panel->Show();
  }

  CFBundleRef bundle = nullptr;
  WindowRef window = nullptr;
  ControlRef userPane = nullptr;
  ControlRef printButton = nullptr;
  IBNibRef nib = nullptr;
  std::unique_ptr<TestModel> model;
  std::unique_ptr<Data> data;
  std::unique_ptr<Panel> panel;
};

}  // namespace zki_test
