// The job-notes pane object through the entries the glue forwards to:
// initialize against the accepted printers, the shared model of the
// process, sync in both directions with the job-ticket file and the saved
// model, failed syncs, the summary, and the factory of the bundle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "CarbonCore/Gestalt.h"
#include "CarbonCore/Misc.h"
#include "NotavoIdentity.h"
#include "NotavoPDE.h"
#include "PDEUtils.h"
#include "PPDXControls.h"
#include "PPDXJobNote.h"
#include "UI_EditControl.h"
#include "UI_JobNotesBrowser.h"
#include "UI_Panel.h"
#include "ZKIJobNote.h"
#include "ZKIRange.h"
#include "notavo_support.h"
#include "zki_pane_cycle_test.h"
#include "zki_pane_identity_test.h"

using namespace notavo_test;

namespace {

std::string const kNotes = Note("*Notes1", "Notes", "64", "(<*Notes1>) ZKNote1") +
                           Note("*DeptPassword", "Department", "8|Numeric|Password|Member") +
                           Note("*Instruct", "Instructions", "64") +
                           Range("*ZKSetCopies", "Copies", "1;99;1;1", "<</ZKSetCopies <*ZKSetCopies>>> setpagedevice");

// The standard Base64 text of the bytes ('=' padded).
std::string Base64(std::string const& bytes) {
  static char const kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each pass packs up to three bytes into the low 24 bits of v, first byte highest, and emits
  // four digits of six bits each; reading stops short of the end, so a final group of one or two
  // bytes leaves the missing bytes as zero bits.
  for (size_t i = 0; i < bytes.size(); i += 3) {
    UInt32 v = (UInt32)(UInt8)bytes[i] << 16;
    if (i + 1 < bytes.size()) v |= (UInt32)(UInt8)bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) v |= (UInt8)bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    // The third and fourth digits become '=' when their byte is absent, e.g. the single byte 0x4D
    // gives v = 0x4D0000, digits 19 and 16, so "TQ==".
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// The bytes of a Base64 text; other characters (blanks, line ends) are
// skipped.
std::string FromBase64(std::string const& text) {
  std::string out;
  UInt32 v = 0;
  int bits = 0;
  for (char c : text) {
    // Maps a digit to its six-bit value and anything else to -1, so '=' padding is skipped along
    // with blanks and line ends.
    int d = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
          : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (d < 0) continue;
    // Bits pile up in v; bits above the pending ones may be shifted out of the 32 bits, which is
    // harmless because at most 13 pending bits are ever read.
    v = (v << 6) | (UInt32)d;
    bits += 6;
    // As soon as eight bits are pending, the oldest eight become one byte; bits left over at the
    // end, such as those of a digit before '=', never make a byte.
    if (bits >= 8) {
      bits -= 8;
      out += (char)((v >> bits) & 0xFF);
    }
  }
  return out;
}

// Two digits per byte, high nibble first, taken from the caller's table so upper and lower case
// can both be searched for.
std::string Hex(std::string const& bytes, char const* digits) {
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Where in the bytes the secret is found, in any text encoding, as
// hexadecimal or as Base64 (at any alignment); also inside every Base64
// data block of a property list. Empty when it is nowhere.
std::string FindSecret(std::string const& haystack, std::string const& secretUTF8) {
  // The secret is turned into every byte form it could be stored as, and those forms are then
  // looked for in the haystack and in its decoded data blocks.
  Owned<CFStringRef> secret(Str(secretUTF8));
  std::vector<std::pair<std::string, std::string>> forms;
  struct {
    CFStringEncoding encoding;
    char const* name;
  } const encodings[] = {{kCFStringEncodingUTF8, "UTF-8"},           {kCFStringEncodingMacRoman, "Mac Roman"},
                         {kCFStringEncodingISOLatin1, "Latin-1"},    {kCFStringEncodingWindowsLatin1, "Windows Latin-1"},
                         {kCFStringEncodingUTF16BE, "UTF-16BE"},     {kCFStringEncodingUTF16LE, "UTF-16LE"},
                         {kCFStringEncodingNonLossyASCII, "escaped ASCII"}};
  for (auto const& e : encodings) {
    // Eight bytes per UTF-16 unit plus eight leaves room for the widest of the listed encodings.
    std::vector<UInt8> buffer((size_t)CFStringGetLength(secret) * 8 + 8);
    CFIndex used = 0;
    CFIndex n = CFStringGetBytes(secret, CFRangeMake(0, CFStringGetLength(secret)), e.encoding, 0, false,
                                 buffer.data(), (CFIndex)buffer.size(), &used);
    // With a loss byte of 0, CFStringGetBytes stops at the first character the encoding cannot
    // hold, so a short count skips that encoding; an empty secret is skipped as well.
    if (n != CFStringGetLength(secret) || used == 0) continue;
    std::string bytes((char const*)buffer.data(), (size_t)used);
    forms.push_back({e.name, bytes});
    // Upper- and lower-case hex carry the same label, so a hit in either reports the same
    // encoding.
    forms.push_back({std::string(e.name) + " in hex", Hex(bytes, "0123456789ABCDEF")});
    forms.push_back({std::string(e.name) + " in hex", Hex(bytes, "0123456789abcdef")});
    // Base64 at each of the three alignments, without the partial ends.
    for (size_t shift = 0; shift < 3; ++shift) {
      // Putting 0, 1 or 2 zero bytes in front places the secret at each position within a
      // three-byte group, matching how it could fall inside a longer Base64 stream.
      std::string b64 = Base64(std::string(shift, '\0') + bytes);
      // The cut keeps only digits made purely of secret bits, minus one more at the front, and
      // drops the last four, which may hold padding or partial bits; e.g. shift 2 gives from =
      // (2*4+2)/3+1 = 4 and a nine-byte secret of 16 digits gives to = 12. Secrets too short to
      // leave any such digits add no Base64 form.
      size_t from = (shift * 4 + 2) / 3 + 1, to = b64.size() - 4;
      if (to > from) forms.push_back({std::string(e.name) + " in Base64", b64.substr(from, to - from)});
    }
  }
  std::vector<std::string> places = {haystack};
  // Each <data>...</data> body is decoded, since a saved model in a property list holds its bytes
  // as Base64; the +6 skips the opening tag.
  for (size_t at = 0; (at = haystack.find("<data>", at)) != std::string::npos;) {
    size_t end = haystack.find("</data>", at);
    // An unclosed block ends the scan, and the blocks found so far are still searched.
    if (end == std::string::npos) break;
    places.push_back(FromBase64(haystack.substr(at + 6, end - at - 6)));
    at = end;
  }
  // The raw haystack is searched with every form before any decoded block, so a secret stored as
  // Base64 text is reported as "... in Base64", as the check for the kept note expects.
  for (std::string const& place : places)
    for (auto const& form : forms)
      if (place.find(form.second) != std::string::npos) return form.first;
  return std::string();
}

class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZKIResetToolbox();
    NotavoBundle();
    // Rects are top, left, bottom, right: the user pane is 535-10 = 525 wide and 460-10 = 450
    // tall, the same size the first test expects from PaneSize.
    Rect windowBounds = {100, 100, 650, 700};
    Rect paneBounds = {10, 10, 460, 535};
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &windowBounds, &window));
    ASSERT_EQ(noErr, CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &userPane));
    ShowWindow(window);
  }
  void TearDown() override {
    // Job-ticket files found during the test are removed; panes are destroyed before the sessions
    // they were initialized with.
    for (std::string const& path : written) unlink(path.c_str());
    panes.clear();
    sessions.clear();
    ZKIResetToolbox();
  }

  // A session on a printer with the PPD text.
  PrinterSession* NewSession(std::string const& ppd, bool compiled = true) {
    // Files are numbered by creation order, so the first session's PPD is printer0.ppd, a name a
    // later test opens directly.
    std::string path = dir / ("printer" + std::to_string(sessions.size()) + ".ppd");
    WriteFile(path, ppd);
    sessions.emplace_back(new PrinterSession(path, compiled));
    return sessions.back().get();
  }
  NotavoPDE* NewPane() {
    panes.emplace_back(new NotavoPDE);
    EXPECT_TRUE(panes.back()->Valid());
    return panes.back().get();
  }
  OSStatus Initialize(NotavoPDE* pane, PrinterSession* session) {
    // Starting at 99 shows that Initialize wrote 0 into the flags rather than leaving them alone.
    unsigned long flags = 99;
    OSStatus result = pane->Initialize(&flags, 7, userPane, session->get());
    EXPECT_EQ(0u, flags);
    return result;
  }
  std::string JobTicketPath(PrinterSession* session) {
    CFTypeRef path = nullptr;
    // A missing item or one that is not a string gives an empty text, which tests read as "no
    // job-ticket file".
    PMTicketGetItem(session->Settings(), 0, 0, kNotavoIdentity.dataFileKey, &path);
    std::string text = path && CFGetTypeID(path) == CFStringGetTypeID() ? Text((CFStringRef)path) : std::string();
    // Every path seen is kept for deletion in TearDown, which is why some tests call this only for
    // that side effect.
    if (!text.empty()) written.push_back(text);
    return text;
  }
  static PPDXJobNote* Find(NotavoPDE* pane, char const* keyword) {
    // Callers must have a pane with a model; the result is used without a null check.
    return pane->Model()->GetControls()->FindJobNote(keyword, true);
  }
  static bool SharedListRegistered() {
    intptr_t value = 0;
    // Registration of the shared list shows up as a nonzero Gestalt value under the shared-PPD
    // selector.
    return Gestalt(kZKISharedPPDSelector, &value) == noErr && value != 0;
  }

  TempDir dir;
  WindowRef window = nullptr;
  ControlRef userPane = nullptr;
  // Owning panes by index lets a test destroy one pane with reset while the others stay.
  std::vector<std::unique_ptr<PrinterSession>> sessions;
  std::vector<std::unique_ptr<NotavoPDE>> panes;
  std::vector<std::string> written;
};

}  // namespace

TEST_F(PaneTest, InitializeBuildsModelListsAndPanel) {
  PrinterSession* session = NewSession(PPDText(kNotes));
  NotavoPDE* pane = NewPane();
  unsigned long width = 0, height = 0;
  NotavoPDE::PaneSize(width, height);
  EXPECT_EQ(525u, width);
  EXPECT_EQ(450u, height);
  EXPECT_EQ("Job Notes", Text(pane->GetTitle()));
  EXPECT_EQ(noErr, Initialize(pane, session));
  EXPECT_TRUE(pane->Initialized());
  ASSERT_NE(nullptr, pane->Model());
  EXPECT_EQ(pane->Model(), gZKIPPD);
  EXPECT_TRUE(pane->ModelShared());
  // kNotes holds three notes and one range, so the table below has 3 + 1 = 4 rows.
  EXPECT_EQ(3, pane->Notes()->count());
  EXPECT_EQ(1, pane->Ranges()->count());
  ASSERT_NE(nullptr, pane->Panel());
  EXPECT_TRUE(pane->Panel()->Built());
  EXPECT_EQ(4u, pane->Panel()->Table()->RowCount());
  // Initialize alone leaves the data-file key unset.
  EXPECT_EQ("", JobTicketPath(session)) << "nothing is written before the first sync";
}

TEST_F(PaneTest, InitializeRefusals) {
  struct Case {
    char const* name;
    std::string ppd;
    bool compiled;
    bool pathRemoved;
  };
  // Each case is refused: a PPD that is not compiled, a PPD that is not one of the accepted
  // printers, and a PPD with a range but no job note.
  std::vector<Case> cases = {
      {"no compiled PPD", PPDText(kNotes), false, false},
      {"printer not accepted", PPDText(kNotes, "ZKOTHER1.PPD"), true, true},
      {"no job notes", PPDText(Range("*ZKSetCopies", "Copies", "1;99;1;1", "<</C <*ZKSetCopies>>> setpagedevice")),
       true, false},
  };
  for (Case const& c : cases) {
    PrinterSession* session = NewSession(c.ppd, c.compiled);
    Owned<CFStringRef> old(Str("/tmp/Tovak.tempOLD"));
    // A stale path is stored before each attempt; only a refusal for a printer that is not
    // accepted removes it.
    PMTicketSetCFString(session->Settings(), CFSTR("c"), kNotavoIdentity.dataFileKey, old, false);
    NotavoPDE* pane = NewPane();
    // A refusal returns 1 rather than an OSStatus error and leaves the pane with no model, list or
    // panel.
    EXPECT_EQ(1, Initialize(pane, session)) << c.name;
    EXPECT_FALSE(pane->Initialized()) << c.name;
    EXPECT_EQ(nullptr, pane->Model()) << c.name;
    EXPECT_EQ(nullptr, pane->Notes()) << c.name;
    EXPECT_EQ(nullptr, pane->Panel()) << c.name;
    EXPECT_EQ(c.pathRemoved ? "" : "/tmp/Tovak.tempOLD", JobTicketPath(session)) << c.name;
    // No refusal leaves a shared list registered.
    EXPECT_FALSE(SharedListRegistered()) << c.name;
  }
  NotavoPDE* pane = NewPane();
  unsigned long flags = 0;
  // A null printer session is refused in the same way.
  EXPECT_EQ(1, pane->Initialize(&flags, 0, userPane, nullptr));
}

TEST_F(PaneTest, PanesOfOneProcessShareTheModelOfTheirPrinter) {
  PrinterSession* session = NewSession(PPDText(kNotes));
  NotavoPDE* first = NewPane();
  ASSERT_EQ(noErr, Initialize(first, session));
  EXPECT_TRUE(SharedListRegistered());
  NotavoPDE* second = NewPane();
  ASSERT_EQ(noErr, Initialize(second, session));
  EXPECT_EQ(first->Model(), second->Model());
  EXPECT_TRUE(second->ModelShared());

  // A pane of another printer does not take that model.
  PrinterSession* other = NewSession(PPDText(Note("*Notes2", "Other", "10")));
  NotavoPDE* third = NewPane();
  ASSERT_EQ(noErr, Initialize(third, other));
  EXPECT_NE(first->Model(), third->Model());
  EXPECT_FALSE(third->ModelShared());
  // The third pane's model is built from its own printer's PPD, which has *Notes2.
  ASSERT_NE(nullptr, third->Model()->GetControls()->FindJobNote("*Notes2", true));

  // The model lives while a pane uses it; the list goes with the last one.
  ZKIPPD* shared = first->Model();
  // Destroying the first pane leaves the model alive because the second still uses it.
  panes[0].reset();
  EXPECT_EQ(shared, second->Model());
  EXPECT_NE(nullptr, second->Model()->GetControls()->FindJobNote("*Notes1", true));
  EXPECT_TRUE(SharedListRegistered());
  // The shared list is unregistered once the last pane sharing it is gone.
  panes[1].reset();
  EXPECT_FALSE(SharedListRegistered());
  panes[2].reset();
  // Destroying the third pane, the last one, leaves the global model pointer null.
  EXPECT_EQ(nullptr, gZKIPPD) << "no pointer to a model that is gone";
}

TEST_F(PaneTest, SyncTowardsTheJobWritesTheJobTicket) {
  PrinterSession* session = NewSession(PPDText(kNotes));
  NotavoPDE* pane = NewPane();
  ASSERT_EQ(noErr, Initialize(pane, session));
  // Typed as a person does.
  ControlRef browser = ZKIFindControl(window, kNotavoTableSignature, 1);
  ZKIRunPendingEvents();
  // Row 1 is *Notes1, so the typed text ends up in that note.
  ASSERT_EQ(noErr, ZKIClickDataBrowserRow(browser, 1, kJobNotesValueColumn));
  ASSERT_EQ(noErr, ZKIType(ZKIFindControl(window, kNotavoEditSignature, 1), "Rush"));
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  std::string path = JobTicketPath(session);
  ASSERT_FALSE(path.empty());
  std::vector<Fragment> fragments = JobTicketFileFragments(path);
  std::vector<SInt32> sites;
  for (Fragment const& f : fragments) sites.push_back(f.site);
  // The sites and their order are fixed: a page comment at 504, the custom comment at 30, the
  // *Notes1 feature at 81 and the copies range at 20.
  EXPECT_EQ((std::vector<SInt32>{504, 30, 81, 20}), sites);
  ASSERT_EQ(4u, fragments.size());
  EXPECT_EQ("%%Orientation: Portrait\n", fragments[0].bytes);
  EXPECT_EQ("%%ZKICustom1: Rush\n", fragments[1].bytes);
  // rfind(x, 0) == 0 means the fragment starts with x; the *Notes1 template turns "Rush" into
  // "(Rush) ZKNote1".
  EXPECT_EQ(0u, fragments[2].bytes.rfind("%%BeginFeature: *Notes1 Rush\n(Rush) ZKNote1", 0));
  EXPECT_EQ(0u, fragments[3].bytes.rfind("%%BeginFeature: *ZKSetCopies 1\n", 0));
  // The model is saved under the bundle identifier.
  CFTypeRef saved = nullptr;
  EXPECT_EQ(noErr, PMTicketGetItem(session->Settings(), 0, 0, kNotavoIdentity.bundleID, &saved));

  // A new dialog on these settings restores the model with the note.
  panes.clear();
  NotavoPDE* again = NewPane();
  ASSERT_EQ(noErr, Initialize(again, session));
  EXPECT_STREQ("Rush", Find(again, "*Notes1")->GetNotes());
}

TEST_F(PaneTest, SecretsAreNotKeptInTheSavedSettings) {
  // *Notes1 has no secret attribute and serves as the control: it must be kept, while every note
  // in the secrets list must not.
  std::string const notes =
      Note("*Notes1", "Notes", "32") + Note("*DeptPassword", "Department", "16|Member") +
      Note("*Resume", "Personal", "16|Resume") + Note("*Notes3", "Locker", "16|Encrypt") +
      Note("*Remarks", "PIN", "16|Password") + Note("*ZKUserAuthName", "User", "32") +
      Note("*ZKUserAuthPwd", "Password", "32|Password") + Special("*ZKIAuthenticateWithLDAP", "True");
  struct Typed {
    UInt32 row;
    char const* keyword;
    std::string text;
  };
  // Rows follow the PPD order; row 6 is the user name, which comes back as the login name rather
  // than as the typed text.
  std::vector<Typed> const secrets = {
      {2, "*DeptPassword", "Dq7mexwinter"}, {3, "*Resume", "Kennw\u00F6rtZ9"}, {4, "*Notes3", "Lk4rbrass"},
      {5, "*Remarks", "Pn8vquill"},         {6, "*ZKUserAuthName", "Hedda Quorx"},  {7, "*ZKUserAuthPwd", "Zu5jtoffee"},
  };
  PrinterSession* session = NewSession(PPDText(notes));
  NotavoPDE* pane = NewPane();
  ASSERT_EQ(noErr, Initialize(pane, session));
  ControlRef browser = ZKIFindControl(window, kNotavoTableSignature, 1);
  ZKIRunPendingEvents();
  ASSERT_EQ(noErr, ZKIClickDataBrowserRow(browser, 1, kJobNotesValueColumn));
  ASSERT_EQ(noErr, ZKIType(ZKIFindControl(window, kNotavoEditSignature, 1), "Plainly kept"));
  for (Typed const& t : secrets) {
    ASSERT_EQ(noErr, ZKIClickDataBrowserRow(browser, t.row, kJobNotesValueColumn)) << t.keyword;
    // Fields are looked up by row number, the same number clicked in the table.
    ASSERT_EQ(noErr, ZKIType(ZKIFindControl(window, kNotavoEditSignature, (SInt32)t.row), t.text)) << t.keyword;
  }
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  JobTicketPath(session);
  // The open dialog still has them.
  for (Typed const& t : secrets) EXPECT_NE(nullptr, Find(pane, t.keyword)->GetNotes()) << t.keyword;

  // The print settings as they are written to disk.
  std::string file = dir / "settings.plist";
  // The print settings are written out through a fresh session exactly as they go to disk, so the
  // search below sees the stored bytes.
  PMPrintSession out = nullptr;
  ASSERT_EQ(noErr, PMCreateSession(&out));
  ASSERT_EQ(noErr, ZKIPMSessionSetTicket(out, kZKIPMPrintSettingsTicketKey, session->Settings()));
  ASSERT_EQ(noErr, ZKIPMSessionWriteTicketsToFile(out, file.c_str()));
  PMRelease(out);
  std::string saved = ReadFile(file);
  ASSERT_NE(std::string::npos, saved.find("<data>")) << "the model is saved";
  // This proves the search finds a note that is kept, so the empty results below mean the secrets
  // are absent and not that the search missed them.
  EXPECT_EQ("UTF-8 in Base64", FindSecret(saved, "Plainly kept")) << "the search finds a saved note";
  for (Typed const& t : secrets) EXPECT_EQ("", FindSecret(saved, t.text)) << t.keyword;

  // A second dialog on these settings sends no secret nobody typed in it;
  // the user name is the login name again.
  panes.clear();
  NotavoPDE* again = NewPane();
  ASSERT_EQ(noErr, Initialize(again, session));
  EXPECT_STREQ("Plainly kept", Find(again, "*Notes1")->GetNotes());
  Owned<CFStringRef> login(CSCopyUserName(false));
  for (Typed const& t : secrets) {
    // Row 6 is *ZKUserAuthName: the typed name is dropped and the login name takes its place.
    if (t.row == 6) {
      char const* name = Find(again, t.keyword)->GetNotes();
      ASSERT_NE(nullptr, name) << "the login name";
      EXPECT_EQ(Text(login), name);
    } else {
      EXPECT_EQ(nullptr, Find(again, t.keyword)->GetNotes()) << t.keyword;
    }
  }
  ZKIRunPendingEvents();
  ASSERT_EQ(noErr, ZKIClickDataBrowserRow(ZKIFindControl(window, kNotavoTableSignature, 1), 6, kJobNotesValueColumn));
  // The field shows the login name as well, not only the model.
  EXPECT_EQ(Text(login), ZKIControlText(ZKIFindControl(window, kNotavoEditSignature, 6)));
}

TEST_F(PaneTest, SecretsOfSettingsSavedEarlierAreNotSent) {
  std::string const notes = Note("*Notes1", "Notes", "32") + Note("*DeptPassword", "Department", "16|Member") +
                            Note("*ZKUserAuthPwd", "Password", "32|Password");
  PrinterSession* session = NewSession(PPDText(notes));
  {
    // Settings holding the printer's model with its passwords, as saved
    // before.
    Owned<CFURLRef> url(FileURL(dir / "printer0.ppd"));
    ZKIPPD* old = new ZKIPPD(url.get(), kParseAll, nullptr);
    // The extra Retain keeps the model alive while it is saved; the Release afterwards ends this
    // block's hold on it.
    old->Retain();
    old->GetControls()->FindJobNote("*Notes1", true)->SetNotes("kept");
    old->GetControls()->FindJobNote("*DeptPassword", true)->SetNotes("4711");
    old->GetControls()->FindJobNote("*ZKUserAuthPwd", true)->SetNotes("stored");
    PrintSettingsTicket settings(session->get());
    ZKIJobTicket ticket(&settings, kNotavoIdentity.dataFileKey);
    // Saving under the bundle identifier stands in for settings left by an earlier dialog, with
    // the secrets still in them.
    EXPECT_TRUE(ticket.SavePPD(old, kNotavoIdentity.bundleID, url));
    old->Release();
  }
  NotavoPDE* pane = NewPane();
  ASSERT_EQ(noErr, Initialize(pane, session));
  EXPECT_STREQ("kept", Find(pane, "*Notes1")->GetNotes()) << "the model was restored";
  EXPECT_EQ(nullptr, Find(pane, "*DeptPassword")->GetNotes());
  EXPECT_EQ(nullptr, Find(pane, "*ZKUserAuthPwd")->GetNotes());
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  // Neither old secret reaches any fragment of the job-ticket file.
  for (Fragment const& f : JobTicketFileFragments(JobTicketPath(session))) {
    EXPECT_EQ(std::string::npos, f.bytes.find("4711")) << f.bytes;
    EXPECT_EQ(std::string::npos, f.bytes.find("stored")) << f.bytes;
  }
}

TEST_F(PaneTest, SecretsTypedInTheOpenDialogOutliveASyncTowardsThePane) {
  std::string const notes = Note("*Notes1", "Notes", "32") + Note("*DeptPassword", "Department", "16|Member") +
                            Note("*ZKUserAuthName", "User", "32") + Note("*ZKUserAuthPwd", "Password", "32|Password");
  PrinterSession* session = NewSession(PPDText(notes));
  NotavoPDE* pane = NewPane();
  ASSERT_EQ(noErr, Initialize(pane, session));
  Find(pane, "*Notes1")->SetNotes("plain");
  Find(pane, "*DeptPassword")->SetNotes("4711");
  Find(pane, "*ZKUserAuthName")->SetNotes(nullptr);  // the login name cleared
  Find(pane, "*ZKUserAuthPwd")->SetNotes("typed");
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  // The dialog shows the pane again: the model is rebuilt from the saved
  // settings, which hold no secret, but the user typed them in this dialog.
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  EXPECT_STREQ("plain", Find(pane, "*Notes1")->GetNotes());
  EXPECT_STREQ("4711", Find(pane, "*DeptPassword")->GetNotes());
  EXPECT_EQ(nullptr, Find(pane, "*ZKUserAuthName")->GetNotes()) << "cleared, not the login name again";
  EXPECT_STREQ("typed", Find(pane, "*ZKUserAuthPwd")->GetNotes());
  // Another dialog on the same settings has none of them.
  panes.clear();
  // A new pane has no memory of what the earlier dialog typed.
  NotavoPDE* again = NewPane();
  ASSERT_EQ(noErr, Initialize(again, session));
  EXPECT_EQ(nullptr, Find(again, "*DeptPassword")->GetNotes());
  EXPECT_EQ(nullptr, Find(again, "*ZKUserAuthPwd")->GetNotes());
}

TEST_F(PaneTest, JobTicketThatCannotBeWrittenFailsTheSync) {
  PrinterSession* session = NewSession(PPDText(kNotes));
  NotavoPDE* pane = NewPane();
  ASSERT_EQ(noErr, Initialize(pane, session));
  Find(pane, "*Notes1")->SetNotes("Rush");
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  ASSERT_NE("", JobTicketPath(session));
  OSStatus result;
  {
    // While this object exists, writing the job-ticket file fails; the limit ends with the block.
    zki_test::FileSizeLimit full;
    result = pane->Sync(session->get(), false);
  }
  // The failed write returns 1 and leaves the pane with no model, no note list and no path to the
  // earlier file.
  EXPECT_EQ(1, result);
  EXPECT_EQ("", JobTicketPath(session)) << "no path to the earlier sync's file";
  EXPECT_EQ(nullptr, pane->Model());
  EXPECT_EQ(nullptr, pane->Notes());
  EXPECT_EQ(nullptr, gZKIPPD);
  // A sync towards the pane rebuilds the model; "Rush" coming back shows the model reached the
  // settings before the file write failed.
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_NE(nullptr, pane->Model());
  EXPECT_STREQ("Rush", Find(pane, "*Notes1")->GetNotes()) << "the model was saved before the file";
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  EXPECT_NE("", JobTicketPath(session));
}

TEST_F(PaneTest, SyncTowardsThePaneRebuildsFromTheTickets) {
  PrinterSession* session = NewSession(PPDText(kNotes));
  NotavoPDE* pane = NewPane();
  ASSERT_EQ(noErr, Initialize(pane, session));
  Find(pane, "*Instruct")->SetNotes("Room 4");
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  JobTicketPath(session);
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_NE(nullptr, pane->Model());
  // The model from Initialize goes back to the shared list, which ends its registration.
  EXPECT_FALSE(SharedListRegistered()) << "the initial model went back to the list";
  EXPECT_FALSE(pane->ModelShared()) << "a rebuilt model stays the pane's own";
  EXPECT_STREQ("Room 4", Find(pane, "*Instruct")->GetNotes());
  ZKIRunPendingEvents();
  EXPECT_EQ(4u, pane->Panel()->Table()->RowCount());
  // Row 3 is *Instruct, the third note in kNotes.
  EXPECT_EQ("Room 4", ZKIControlText(ZKIFindControl(window, kNotavoEditSignature, 3)));
  // Without a session a sync returns 1 in either direction.
  EXPECT_EQ(1, pane->Sync(nullptr, true)) << "no session";
  EXPECT_EQ(1, pane->Sync(nullptr, false));
}

TEST_F(PaneTest, FailedSyncDropsTheModelUntilTheNextSyncTowardsThePane) {
  PrinterSession* session = NewSession(PPDText(kNotes));
  NotavoPDE* pane = NewPane();
  ASSERT_EQ(noErr, Initialize(pane, session));
  Find(pane, "*Notes1")->SetNotes("one");
  ZKIRunPendingEvents();
  // A page-format ticket that cannot be read makes the note output fail.
  Owned<CFStringRef> bad(Str("not a ticket"));
  // A string under the page-format key is not a ticket, which makes the note output fail.
  PMSessionSetDataInSession(session->get(), kZKIPMPageFormatTicketKey, bad);
  OSStatus result = pane->Sync(session->get(), false);
  EXPECT_NE(noErr, result);
  // This failure returns an error of its own, neither noErr nor the refusal code 1.
  EXPECT_NE(1, result);
  EXPECT_EQ(nullptr, pane->Model());
  EXPECT_EQ(nullptr, pane->Notes());
  EXPECT_EQ(nullptr, pane->Ranges());
  EXPECT_EQ(nullptr, gZKIPPD);
  EXPECT_EQ("", JobTicketPath(session));
  EXPECT_EQ(0u, pane->Panel()->Table()->RowCount()) << "the table let go of the fields";
  CFArrayRef titles = nullptr, values = nullptr;
  // With no model the summary fails with -9530.
  EXPECT_EQ(-9530, pane->GetSummaryText(&titles, &values));
  // A click in the emptied table is harmless.
  ZKIClick(ZKIFindControl(window, kNotavoTableSignature, 1));
  // With no model a sync towards the job has nothing to write and reports success.
  EXPECT_EQ(noErr, pane->Sync(session->get(), false)) << "without a model nothing is written";

  // The next sync towards the pane builds the model and the four rows again.
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_NE(nullptr, pane->Model());
  EXPECT_EQ(3, pane->Notes()->count());
  ZKIRunPendingEvents();
  EXPECT_EQ(4u, pane->Panel()->Table()->RowCount());
}

TEST_F(PaneTest, SummaryListsTheNotesThatAreOn) {
  PrinterSession* session = NewSession(PPDText(kNotes + Note("*Notes2", "Off", "10")));
  NotavoPDE* pane = NewPane();
  ASSERT_EQ(noErr, Initialize(pane, session));
  std::string forty(40, 'n');
  Find(pane, "*Notes1")->SetNotes(forty.c_str());
  Find(pane, "*DeptPassword")->SetNotes("12");
  // *Notes2 is switched off, so the summary leaves it out: three titles, not four.
  Find(pane, "*Notes2")->SetNotesOnValue(false);
  CFArrayRef titles = nullptr, values = nullptr;
  ASSERT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  Owned<CFArrayRef> t(titles), v(values);
  ASSERT_EQ(3, CFArrayGetCount(titles));
  ASSERT_EQ(3, CFArrayGetCount(values));
  std::vector<std::string> gotTitles, gotValues;
  for (CFIndex i = 0; i < 3; ++i) {
    gotTitles.push_back(Text((CFStringRef)CFArrayGetValueAtIndex(titles, i)));
    gotValues.push_back(Text((CFStringRef)CFArrayGetValueAtIndex(values, i)));
  }
  EXPECT_EQ((std::vector<std::string>{"Notes", "Department", "Instructions"}), gotTitles);
  // The 40-character note is shown as its first 31 characters and an ellipsis.
  EXPECT_EQ(std::string(31, 'n') + "\u2026", gotValues[0]);
  // A password note is summarized as ten bullets whatever its length, here two digits.
  EXPECT_EQ("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022", gotValues[1]);
  // *Instruct has no text but is still listed, with an empty value.
  EXPECT_EQ("", gotValues[2]);
}

extern "C" void* NotavoPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID);

TEST_F(PaneTest, FactoryAndPrologueReportTheBundleIdentity) {
  ExpectPaneIdentity("Notavo", NotavoPluginFactory, kNotavoIdentity, NotavoBundle());
}

// A second initialize follows the printer; a failed one keeps nothing of the
// earlier printer. The note list is what the pane builds on its model.
TEST_F(PaneTest, InitializeFollowsThePrinter) {
  // The first accessor gives the pane's note list and the second the list its table shows, or null
  // without a panel; the helper checks both after each initialize.
  CycleContent<NotavoPDE> notes = {
      [](NotavoPDE& pane) -> const void* { return pane.Notes(); },
      [](NotavoPDE& pane) -> const void* { return pane.Panel() ? pane.Panel()->Table()->Notes() : nullptr; }};
  ExpectInitializeFollowsThePrinter<NotavoPDE>(userPane, notes);
}
