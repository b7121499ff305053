// The text of a job note as a user meets it in the host: what the field
// holds is what the summary shows and what the job gets, in the PPD's
// *LanguageEncoding. A key the job's encoding cannot carry is refused with
// its reason in the message area; the summary cuts a long note between
// characters; encrypted notes encrypt the bytes sent; notes saved in the
// print settings read back as they were typed, those saved by earlier
// versions included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Crypto/AES256CBC.h"
#include "ZKIJobNoteCrypt.h"
#include "notavo_support.h"
#include "token_decode.h"
#include "zki_pane_host_test.h"

using namespace notavo_test;

namespace {

// The job-ticket file is read byte for byte after the run, so the run keeps
// it (the test program's own cleanup removes it).
HostRun Play(std::string const& ppd, std::vector<std::string> args) {
  args.push_back("--keep-job-tickets");
  return PlayPaneDialog(NOTAVO_BUNDLE_DIR, args, ppd);
}

// The PPD text with its *LanguageEncoding line naming the encoding.
std::string WithEncoding(std::string text, std::string const& encoding) {
  std::string const line = "*LanguageEncoding: ISOLatin1\n";
  size_t at = text.find(line);
  if (at != std::string::npos) text.replace(at, line.size(), "*LanguageEncoding: " + encoding + "\n");
  return text;
}

// The sample printer's PPD (all ASCII) declaring another encoding, in dir.
std::string SampleIn(TempDir const& dir, std::string const& encoding) {
  if (encoding == "ISOLatin1") return SamplePPDPath();
  std::string path = dir / ("Tovak-" + encoding + ".ppd");
  WriteFile(path, WithEncoding(ReadFile(SamplePPDPath()), encoding));
  return path;
}

// The fragments of the job-ticket file the run wrote, byte for byte.
std::vector<Fragment> Sent(HostRun const& run) {
  if (!run.pane["jobTicket"]["path"].is_string()) return {};
  return JobTicketFileFragments(run.pane["jobTicket"]["path"]);
}

// The fragments at a site whose bytes start with the prefix.
std::vector<std::string> SentWith(HostRun const& run, SInt32 site, std::string const& prefix) {
  std::vector<std::string> out;
  for (Fragment const& f : Sent(run))
    if (f.site == site && f.bytes.rfind(prefix, 0) == 0) out.push_back(f.bytes);
  return out;
}

std::string SummaryOf(HostRun const& run, std::string const& title) {
  for (auto const& line : run.pane["summary"])
    if (line["title"] == title) return line["value"];
  return "(no summary line)";
}

size_t RefusedKeys(HostRun const& run) {
  size_t n = 0;
  for (auto const& e : run.pane["events"])
    if (e["kind"] == "refused key") ++n;
  return n;
}

std::string Repeat(std::string const& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string const kRefusedInLatin1 =
    "Instructions: this character cannot be sent to the printer, whose text encoding is ISOLatin1.";

}  // namespace

// The Instructions row of the sample printer takes a key only when the
// PPD's encoding can carry it; the job gets the field's text in that
// encoding, in its comment line and in its feature code.
TEST(NotavoHostText, TheFieldTakesWhatThePrinterCanReceiveAndTheJobGetsIt) {
  struct Case {
    char const* encoding;
    std::string typed, field;
    size_t refused;
    std::string message;  // in the message area after the typing
    std::string sent;     // the field's text as the job gets it
  };
  std::vector<Case> const cases = {
      {"ISOLatin1", "x日本語y", "xy", 3, "", "xy"},
      {"ISOLatin1", "x日本語", "x", 3, kRefusedInLatin1, "x"},
      {"ISOLatin1", "Ωмשb", "b", 3, "", "b"},
      {"ISOLatin1", "a😀", "a", 2, kRefusedInLatin1, "a"},
      {"ISOLatin1", "café", "café", 0, "", "caf\xE9"},
      {"UTF-8", "x日本語y", "x日本語y", 0, "", "x日本語y"},
      {"UTF-8", "café Ωм ש😀", "café Ωм ש😀", 0, "", "café Ωм ש😀"},
      {"ISOLatin2", "Łódź", "Łódź", 0, "", "\xA3\xF3" "d\xBC"},
      {"ISOLatin2", "éЖ", "é", 1, "Instructions: this character cannot be sent to the printer, whose text encoding is ISOLatin2.",
       "\xE9"},
      {"JIS83-RKSJ", "日本", "日本", 0, "", "\x93\xFA\x96{"},
  };
  TempDir dir;
  std::string script = dir / "type.ui";
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + c.typed);
    WriteFile(script, "row NtTb 1 3\ntype NtEd 3 \"" + c.typed + "\"\nexpect NtEd 3 text \"" + c.field +
                          "\"\nexpect NtMs 1 text \"" + c.message + "\"\n");
    HostRun run = Play(SampleIn(dir, c.encoding), {"--ui", script});
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
    EXPECT_EQ(c.refused, RefusedKeys(run));
    EXPECT_EQ(c.field, SummaryOf(run, "Instructions"));
    EXPECT_EQ(std::vector<std::string>{"%%ZKICustom3: " + c.sent + "\n"}, SentWith(run, 30, "%%ZKICustom3: "));
    EXPECT_EQ(std::vector<std::string>{"%%BeginFeature: *Instruct " + c.sent + "\n(" + c.sent +
                                       ") ZKInstruct\n%%EndFeature\n"},
              SentWith(run, 81, "%%BeginFeature: *Instruct"));
  }
}

// A note of more than 31 characters shows its first 31 and an ellipsis in
// the summary, whatever the bytes of its characters; a password shows ten
// bullets there, and in its field while it is not edited.
TEST(NotavoHostText, TheSummaryCutsBetweenCharacters) {
  struct Case {
    char const* encoding;
    std::string typed, summary;
  };
  std::vector<Case> const cases = {
      {"ISOLatin1", Repeat("é", 40), Repeat("é", 31) + "…"},
      {"ISOLatin1", Repeat("é", 31), Repeat("é", 31)},
      {"UTF-8", Repeat("日", 40), Repeat("日", 31) + "…"},
      {"UTF-8", "a" + Repeat("😀", 40), "a" + Repeat("😀", 30) + "…"},
  };
  std::string const bullets = Repeat("•", 10);
  TempDir dir;
  std::string script = dir / "summary.ui";
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + c.typed);
    std::string ppd = dir / "notes.ppd";
    WriteFile(ppd, WithEncoding(PPDText(Note("*Instruct", "Instructions", "255") +
                                        Note("*DeptPassword", "Department", "8|Numeric|Password|Member")),
                                c.encoding));
    WriteFile(script, "row NtTb 1 2\ntype NtEd 2 \"1234\"\nrow NtTb 1 1\ntype NtEd 1 \"" + c.typed +
                          "\"\nexpect NtEd 2 text \"" + bullets + "\"\n");
    HostRun run = Play(ppd, {"--ui", script});
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
    EXPECT_EQ(c.summary, SummaryOf(run, "Instructions"));
    EXPECT_EQ(bullets, SummaryOf(run, "Department"));
  }
}

// An encrypted note encrypts the bytes the job would get: the receiving
// side decrypts the text in the PPD's encoding.
TEST(NotavoHostText, AnEncryptedNoteEncryptsTheBytesSent) {
  struct Case {
    char const* encoding;
    std::string sent;
  };
  std::vector<Case> const cases = {{"ISOLatin1", "caf\xE9"}, {"UTF-8", "café"}};
  TempDir dir;
  std::string script = dir / "secret.ui";
  WriteFile(script, "row NtTb 1 1\ntype NtEd 1 \"café\"\n");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.encoding);
    std::string ppd = dir / "secret.ppd";
    WriteFile(ppd, WithEncoding(PPDText(Note("*DeptPassword", "Department", "32|Member|Encrypt") +
                                        Special("*UseSpecialAlgorithm", "2") + Special("*UseSpecialKey", "3")),
                                c.encoding));
    HostRun run = Play(ppd, {"--ui", script});
    ASSERT_EQ(0, run.status) << run.errors;
    std::vector<std::string> lines = SentWith(run, 30, "%%DeptPassword: ");
    ASSERT_EQ(1u, lines.size());
    std::string hex = lines[0].substr(16, lines[0].size() - 17);
    std::vector<UInt8> cipher;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) cipher.push_back((UInt8)std::stoi(hex.substr(i, 2), nullptr, 16));
    UInt8 table[ZKIJobNoteCrypt::kKeyTableSize], iv[ZKIJobNoteCrypt::kIVSize];
    ZKIJobNoteCrypt::AssembleKeys(table, iv);
    char plain[64] = {};
    size_t length = sizeof plain;
    ASSERT_TRUE(AES256CBC::DoAES256Decrypt(table + 16, iv, cipher.data(), cipher.size(), plain, &length));
    EXPECT_EQ(c.sent, std::string(plain));
    EXPECT_EQ(std::vector<std::string>{"%%BeginFeature: *DeptPassword " + hex + "\n%%DeptPassword: " + hex +
                                       "\n%%EndFeature\n"},
              SentWith(run, 81, "%%BeginFeature: *DeptPassword"));
  }
}

// A default text of the PPD is in the PPD's encoding: the field shows its
// characters and the job gets them back in that encoding.
TEST(NotavoHostText, ANoteStartsWithThePPDsDefaultText) {
  struct Case {
    char const* encoding;
    std::string bytes;  // of the default text in the PPD
  };
  std::vector<Case> const cases = {{"ISOLatin1", "Caf\xE9"}, {"UTF-8", "Café"}, {"MacStandard", "Caf\x8E"}};
  TempDir dir;
  std::string script = dir / "default.ui";
  WriteFile(script, "row NtTb 1 1\nexpect NtEd 1 text \"Café\"\n");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.encoding);
    std::string ppd = dir / "default.ppd";
    WriteFile(ppd, WithEncoding(PPDText(Note("*Notes3", "Remarks", "32") + "*%DefaultNotes3: " + c.bytes + "\n"),
                                c.encoding));
    HostRun run = Play(ppd, {"--ui", script});
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
    EXPECT_EQ("Café", SummaryOf(run, "Remarks"));
    EXPECT_EQ(std::vector<std::string>{"%%ZKICustom4: " + c.bytes + "\n"}, SentWith(run, 30, "%%ZKICustom4: "));
  }
}

// Notes saved in the print settings read back as typed, in any script; and
// so does Latin text in settings saved by earlier versions (the fixture was
// saved by one, with "Café crème, señor" typed into the Instructions row of
// the sample printer).
TEST(NotavoHostText, SavedNotesReadBackAsTheyWereTyped) {
  std::string const latin = "Café crème, señor";
  struct Case {
    char const* encoding;
    std::string typed;  // empty: the settings of the fixture
    std::string field, sent;
  };
  std::vector<Case> const cases = {
      {"ISOLatin1", "", latin, "Caf\xE9 cr\xE8me, se\xF1or"},
      {"ISOLatin1", latin, latin, "Caf\xE9 cr\xE8me, se\xF1or"},
      {"UTF-8", "日本語 Ωм café", "日本語 Ωм café", "日本語 Ωм café"},
  };
  TempDir dir;
  std::string script = dir / "saved.ui";
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + c.typed);
    std::string ppd = SampleIn(dir, c.encoding);
    std::string settings = dir / "settings.plist";
    if (c.typed.empty()) {
      WriteFile(settings, ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/Notavo/data/latin-note-settings.plist"));
    } else {
      remove(settings.c_str());
      WriteFile(script, "row NtTb 1 3\ntype NtEd 3 \"" + c.typed + "\"\n");
      HostRun first = Play(ppd, {"--settings", settings, "--ui", script});
      ASSERT_EQ(0, first.status) << first.errors;
    }
    WriteFile(script, "row NtTb 1 3\nexpect NtEd 3 text \"" + c.field + "\"\n");
    HostRun run = Play(ppd, {"--settings", settings, "--ui", script});
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
    EXPECT_EQ(c.field, SummaryOf(run, "Instructions"));
    EXPECT_EQ(std::vector<std::string>{"%%ZKICustom3: " + c.sent + "\n"}, SentWith(run, 30, "%%ZKICustom3: "));
  }
}

// A note's length limit counts the bytes the job gets: a key after which
// the text would take more is refused with the reason, and leaving a field
// checks the same bytes (a Latin text whose characters take two bytes in
// the system encoding leaves its field).
TEST(NotavoHostText, ANoteTakesNoMoreBytesThanThePrinterDoes) {
  struct Case {
    char const* encoding;
    std::string typed, field, message, sent;
  };
  std::string const tooLong = "First: the text is too long for the printer (at most 4 bytes).";
  std::vector<Case> const cases = {
      {"ISOLatin1", "café", "café", "", "caf\xE9"},
      {"UTF-8", "café", "caf", tooLong, "caf"},
      {"UTF-8", "日本", "日", tooLong, "日"},
      {"UTF-8", "a😀", "a", tooLong, "a"},
      {"UTF-8", "😀", "😀", "", "😀"},
  };
  TempDir dir;
  std::string script = dir / "length.ui";
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + c.typed);
    std::string ppd = dir / "length.ppd";
    WriteFile(ppd, WithEncoding(PPDText(Note("*Notes1", "First", "4") + Note("*Notes3", "Remarks", "8")), c.encoding));
    WriteFile(script, "row NtTb 1 1\ntype NtEd 1 \"" + c.typed + "\"\nexpect NtEd 1 text \"" + c.field +
                          "\"\nexpect NtMs 1 text \"" + c.message + "\"\nrow NtTb 1 2\n");
    HostRun run = Play(ppd, {"--ui", script});
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
    EXPECT_EQ(std::vector<std::string>{"%%ZKICustom1: " + c.sent + "\n"}, SentWith(run, 30, "%%ZKICustom1: "));
  }

  // The sample printer in Japanese (UTF-8): its instructions (64) take 21
  // of these characters, three bytes each.
  WriteFile(script, "row NtTb 1 3\ntype NtEd 3 \"" + Repeat("日", 22) + "\"\nexpect NtEd 3 text \"" +
                        Repeat("日", 21) +
                        "\"\nexpect NtMs 1 text \"指示: the text is too long for the printer (at most 64 bytes).\"\n");
  HostRun run = Play(SharedTestData("Tovak-Japanese.ppd"), {"--ui", script});
  ASSERT_EQ(0, run.status) << run.errors;
  EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
  EXPECT_EQ(Repeat("日", 21), SummaryOf(run, "指示"));
  EXPECT_EQ(std::vector<std::string>{"%%ZKICustom3: " + Repeat("日", 21) + "\n"}, SentWith(run, 30, "%%ZKICustom3: "));
}
