// The job-note fields and their output into the job ticket: the job-header
// comments, the note comment lines byte for byte, the feature code after
// each line, encryption of protected fields, the user-authentication token
// and the failures of the output.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CarbonCore/MacMemory.h"
#include "CarbonCore/Misc.h"
#include "Crypto/AES256CBC.h"
#include "PPDXControls.h"
#include "PPDXJobNote.h"
#include "ZKIJobNote.h"
#include "ZKIJobNoteCrypt.h"
#include "notavo_support.h"

using namespace notavo_test;

namespace {

#define kTestPSKey CFSTR("ZKI.PSData.test.notavo")

// A model of a PPD, its session and the output of its notes.
class OutputTest : public ::testing::Test {
 protected:
  void Load(std::string const& body, bool fresh = true) {
    list.reset();
    model.reset(new TestModel(PPDText(body)));
    session.reset(new PrinterSession(model->path()));
    list.reset(new ZKIJobNoteList(model->get(), fresh));
    ASSERT_TRUE(list->isValid());
  }
  PPDXJobNote* Find(char const* keyword) { return model->get()->GetControls()->FindJobNote(keyword, true); }
  // Runs the output on a new job ticket; its fragments are kept.
  OSStatus Output() {
    PrintSettingsTicket settings(session->get());
    ZKIJobTicket ticket(&settings, kTestPSKey);
    OSStatus result = list->outInjectionData(&ticket, session->get());
    fragments = FragmentsOf(ticket.Fragments());
    return result;
  }
  // The feature code the note writes with its current text.
  static std::string CodeOf(PPDXJobNote* note) {
    long size = note->PostScript(nullptr);
    std::string code((size_t)size, '\0');
    note->PostScript(reinterpret_cast<unsigned char*>(&code[0]));
    return code;
  }
  std::vector<Fragment> AtSite(SInt32 site) const {
    std::vector<Fragment> out;
    for (Fragment const& f : fragments)
      if (f.site == site) out.push_back(f);
    return out;
  }

  std::unique_ptr<TestModel> model;
  std::unique_ptr<PrinterSession> session;
  std::unique_ptr<ZKIJobNoteList> list;
  std::vector<Fragment> fragments;
};

bool IsUpperHex(std::string const& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::vector<UInt8> FromHex(std::string const& hex) {
  std::vector<UInt8> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back((UInt8)std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Length of the token for a user name and password of these lengths.
size_t TokenLength(size_t user, size_t password) {
  size_t rlen = 36 + user + password;
  size_t blen = 16 * ((rlen + 24) / 16 + 1);
  size_t t = blen + 48;
  return 4 * ((t + 2) / 3);
}

std::string LoginFullName() {
  Owned<CFStringRef> name(CSCopyUserName(false));
  return Text(name);
}

}  // namespace

TEST_F(OutputTest, JobHeaderTakesNUpAndOrientation) {
  struct Case {
    SInt32 rows, columns, orientation;  // rows 0: no layout in the print settings
    std::vector<std::string> lines;
  };
  std::vector<Case> cases = {
      {0, 0, 1, {"%%Orientation: Portrait\n"}},
      {0, 0, 2, {"%%Orientation: Landscape\n"}},
      {2, 2, 2, {"%%Mac Core N-Up: 4\n", "%%Orientation: Landscape\n"}},
      {1, 2, 1, {"%%Mac Core N-Up: 2\n", "%%Orientation: Landscape\n"}},
      {1, 2, 2, {"%%Mac Core N-Up: 2\n", "%%Orientation: Portrait\n"}},
      {3, 2, 3, {"%%Mac Core N-Up: 6\n", "%%Orientation: Landscape\n"}},
      {1, 1, 3, {"%%Mac Core N-Up: 1\n", "%%Orientation: Portrait\n"}},
  };
  for (Case const& c : cases) {
    Load(Note("*Notes2", "Second", "32"));
    session->SetOrientation(c.orientation);
    if (c.rows) session->SetLayout(c.rows, c.columns);
    EXPECT_EQ(noErr, Output());
    std::vector<std::string> lines;
    for (Fragment const& f : AtSite(504)) lines.push_back(f.bytes);
    EXPECT_EQ(c.lines, lines) << c.rows << "x" << c.columns << " orientation " << c.orientation;
    EXPECT_EQ(lines.size(), fragments.size()) << "an empty note writes nothing";
  }
}

TEST_F(OutputTest, PageFormatWithoutOrientationGivesNoHeaderAndNoError) {
  Load(Note("*Notes1", "Notes", "32", "(<*Notes1>) ZKNote1"));
  Find("*Notes1")->SetNotes("Rush");
  PMTicketReleaseItem(session->Ticket(kZKIPMPageFormatTicketKey), CFSTR("com.apple.print.PageFormat.PMOrientation"));
  session->SetLayout(2, 2);
  EXPECT_EQ(noErr, Output());
  EXPECT_TRUE(AtSite(504).empty());
  EXPECT_EQ(2u, fragments.size());
}

TEST_F(OutputTest, NoteCommentLineThenItsFeatureCode) {
  Load(Note("*Notes1", "Notes", "32", "(<*Notes1>) ZKNote1") + Note("*Notes2", "Second", "32") +
       Note("*Instruct", "Instructions", "64") + Note("*Notes3", "Third", "32") +
       Note("*Remarks", "Remarks", "32", "(<*Remarks>) ZKRemarks"));
  Find("*Notes1")->SetNotes("Rush");
  Find("*Instruct")->SetNotes("Room 4");
  Find("*Notes3")->SetNotes("x");
  Find("*Remarks")->SetNotes("Only code");
  std::string code1 = CodeOf(Find("*Notes1"));
  std::string codeInstruct = CodeOf(Find("*Instruct"));
  std::string code3 = CodeOf(Find("*Notes3"));
  std::string codeRemarks = CodeOf(Find("*Remarks"));
  EXPECT_EQ(0u, code1.rfind("%%BeginFeature: *Notes1 Rush\n(Rush) ZKNote1", 0)) << code1;

  ASSERT_EQ(noErr, Output());
  std::vector<Fragment> want = {
      {504, "%%Orientation: Portrait\n"},
      {30, "%%ZKICustom1: Rush\n"},
      {81, code1},
      // The empty *Notes2 gives nothing, not even its feature code.
      {30, "%%ZKICustom3: Room 4\n"},
      {81, codeInstruct},
      {30, "%%ZKICustom4: x\n"},
      {81, code3},
      // A keyword not in the table gives only its feature code.
      {81, codeRemarks},
  };
  EXPECT_EQ(want, fragments);
}

TEST_F(OutputTest, SwitchedOffNoteGivesNothing) {
  Load(Note("*Notes1", "Notes", "32"));
  Find("*Notes1")->SetNotes("Rush");
  Find("*Notes1")->SetNotesOnValue(false);
  ASSERT_EQ(noErr, Output());
  EXPECT_EQ(1u, fragments.size());  // the orientation only
}

TEST_F(OutputTest, CommentLinesCannotBeEndedByTheText) {
  Load(Note("*Notes1", "Notes", "300") + Note("*Resume", "Personal", "32"));
  // A line end in a note would start a line of the job's own.
  Find("*Notes1")->SetNotes("a\nshowpage\r%%EOF");
  std::string longText(300, 'x');
  Find("*Resume")->SetNotes(longText.c_str());
  ASSERT_EQ(noErr, Output());
  std::vector<Fragment> lines = AtSite(30);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("%%ZKICustom1: a showpage %%EOF\n", lines[0].bytes);
  // At most 255 bytes of a text are sent.
  EXPECT_EQ("%%PersPassword: " + std::string(255, 'x') + "\n", lines[1].bytes);
  for (Fragment const& f : AtSite(81)) {
    std::string firstLine = f.bytes.substr(0, f.bytes.find('\n'));
    EXPECT_EQ(std::string::npos, firstLine.find('\r')) << f.bytes;
    EXPECT_EQ(std::string::npos, f.bytes.find("\nshowpage")) << f.bytes;
  }
  // The model keeps what the user typed.
  EXPECT_STREQ("a\nshowpage\r%%EOF", Find("*Notes1")->GetNotes());
}

TEST_F(OutputTest, EncryptedFieldIsSentAsHexInLineAndCode) {
  struct Case {
    std::string options;
    size_t hexLength;  // of "1234"
  };
  std::vector<Case> cases = {
      {"", 16},  // DES: four bytes and four of padding
      {Special("*UseSpecialAlgorithm", "2") + Special("*UseSpecialKey", "3"), 32},  // AES: one block
  };
  for (Case const& c : cases) {
    // (A template line "*%DeptPassword" would be read as a "*%De..." default line.)
    Load(c.options + Note("*DeptPassword", "Department", "8|Numeric|Password|Member|Encrypt"));
    Find("*DeptPassword")->SetNotes("1234");
    ASSERT_EQ(noErr, Output());
    std::vector<Fragment> lines = AtSite(30);
    ASSERT_EQ(1u, lines.size());
    std::string const prefix = "%%DeptPassword: ";
    ASSERT_EQ(0u, lines[0].bytes.rfind(prefix, 0));
    std::string hex = lines[0].bytes.substr(prefix.size(), lines[0].bytes.size() - prefix.size() - 1);
    EXPECT_EQ('\n', lines[0].bytes.back());
    EXPECT_EQ(c.hexLength, hex.size());
    EXPECT_TRUE(IsUpperHex(hex)) << hex;
    std::vector<Fragment> codes = AtSite(81);
    ASSERT_EQ(1u, codes.size());
    EXPECT_EQ("%%BeginFeature: *DeptPassword " + hex + "\n%%DeptPassword: " + hex + "\n%%EndFeature\n",
              codes[0].bytes);
    EXPECT_EQ(std::string::npos, codes[0].bytes.find("1234"));
    EXPECT_STREQ("1234", Find("*DeptPassword")->GetNotes());

    if (c.hexLength == 32) {
      // The receiving side gets the text back with the agreed key (offset 16).
      UInt8 table[ZKIJobNoteCrypt::kKeyTableSize], iv[ZKIJobNoteCrypt::kIVSize];
      ZKIJobNoteCrypt::AssembleKeys(table, iv);
      std::vector<UInt8> cipher = FromHex(hex);
      char plain[64];
      size_t length = sizeof plain;
      ASSERT_TRUE(AES256CBC::DoAES256Decrypt(table + 16, iv, cipher.data(), cipher.size(), plain, &length));
      EXPECT_STREQ("1234", plain);
    }
  }
}

TEST_F(OutputTest, FieldTooLongToEncryptIsNotSentAtAll) {
  Load(Note("*DeptPassword", "Department", "200|Member|Encrypt") +
       Note("*Notes1", "Notes", "32"));
  std::string text(ZKIJobNoteCrypt::kMaxDESTextLength + 1, '7');
  Find("*DeptPassword")->SetNotes(text.c_str());
  Find("*Notes1")->SetNotes("after");
  ASSERT_EQ(noErr, Output());
  for (Fragment const& f : fragments) {
    EXPECT_EQ(std::string::npos, f.bytes.find("Dept")) << f.bytes;
    EXPECT_EQ(std::string::npos, f.bytes.find(text)) << "the plain text never leaves";
  }
  // The walk goes on with the next note.
  ASSERT_EQ(1u, AtSite(30).size());
  EXPECT_EQ(1u, AtSite(81).size());
  EXPECT_EQ("%%ZKICustom1: after\n", AtSite(30)[0].bytes);
  EXPECT_STREQ(text.c_str(), Find("*DeptPassword")->GetNotes());
}

TEST_F(OutputTest, PasswordWithoutUserNameGivesNothing) {
  std::string notes = Note("*ZKUserAuthName", "User", "32", "(<*ZKUserAuthName>) ZKUser") +
                      Note("*ZKUserAuthPwd", "Password", "32|Password", "(<*ZKUserAuthPwd>) ZKPwd");
  // Without LDAP authentication the name row takes no name.
  Load(notes + Special("*CopierUserAuth", "True"));
  Find("*ZKUserAuthName")->SetNotes("ann");
  Find("*ZKUserAuthPwd")->SetNotes("secret");
  ASSERT_EQ(noErr, Output());
  // The name row still writes its feature code; the password nothing.
  ASSERT_EQ(2u, fragments.size());
  EXPECT_EQ(0u, fragments[1].bytes.rfind("%%BeginFeature: *ZKUserAuthName ann\n", 0));
  // Without a name row at all, nothing but the orientation.
  Load(Note("*ZKUserAuthPwd", "Password", "32|Password") + Special("*ZKIAuthenticateWithLDAP", "True"));
  Find("*ZKUserAuthPwd")->SetNotes("secret");
  ASSERT_EQ(noErr, Output());
  EXPECT_EQ(1u, fragments.size());
}

TEST_F(OutputTest, UserAuthenticationToken) {
  std::string notes = Note("*ZKUserAuthName", "User", "32", "(<*ZKUserAuthName>) ZKUser") +
                      Note("*ZKUserAuthPwd", "Password", "32|Password", "(<*ZKUserAuthPwd>) ZKPwd");
  std::string ldap = Special("*ZKIAuthenticateWithLDAP", "True");
  std::string const prefix = "%%ZKIUATag: ";
  auto token = [&](size_t user, size_t password) {
    std::vector<Fragment> lines = AtSite(30);
    EXPECT_EQ(1u, lines.size());
    if (lines.size() != 1) return;
    std::string const& line = lines[0].bytes;
    EXPECT_EQ(0u, line.rfind(prefix, 0)) << line;
    EXPECT_EQ('\n', line.back());
    EXPECT_EQ(TokenLength(user, password), line.size() - prefix.size() - 1) << line;
    EXPECT_EQ(std::string::npos, line.find("secret"));
  };

  // A typed name; the copier flag off: no feature code.
  Load(notes + ldap + Special("*CopierUserAuth", "False"));
  Find("*ZKUserAuthName")->SetNotes("ann");
  Find("*ZKUserAuthPwd")->SetNotes("secret");
  ASSERT_EQ(noErr, Output());
  token(3, 6);
  EXPECT_TRUE(AtSite(81).empty());

  // The copier flag on: both rows write their code.
  Load(notes + ldap + Special("*CopierUserAuth", "True"));
  Find("*ZKUserAuthName")->SetNotes("ann");
  Find("*ZKUserAuthPwd")->SetNotes("secret");
  ASSERT_EQ(noErr, Output());
  token(3, 6);
  ASSERT_EQ(2u, AtSite(81).size());
  EXPECT_EQ(0u, AtSite(81)[0].bytes.rfind("%%BeginFeature: *ZKUserAuthName ann\n", 0));
  EXPECT_EQ(0u, AtSite(81)[1].bytes.rfind("%%BeginFeature: *ZKUserAuthPwd secret\n", 0));

  // A freshly parsed model: the name is the login user's full name.
  Load(notes + ldap);
  EXPECT_STREQ(LoginFullName().c_str(), Find("*ZKUserAuthName")->GetNotes());
  Find("*ZKUserAuthPwd")->SetNotes("secret");
  ASSERT_EQ(noErr, Output());
  token(LoginFullName().size(), 6);

  // A name the user cleared sends none, at every output.
  Find("*ZKUserAuthName")->SetNotes(nullptr);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(noErr, Output());
    token(0, 0);  // an empty user packs an empty password too
  }

  // A model of other settings: the name it holds is sent, and an empty one
  // once its protected notes are reset, as on a restore, is the login name.
  Load(notes + ldap, false);
  Find("*ZKUserAuthName")->SetNotesOnValue(true);  // a parsed model's switches start off
  Find("*ZKUserAuthPwd")->SetNotesOnValue(true);
  EXPECT_EQ(nullptr, Find("*ZKUserAuthName")->GetNotes());
  list->resetProtectedNotes();
  Find("*ZKUserAuthPwd")->SetNotes("secret");
  ASSERT_EQ(noErr, Output());
  token(LoginFullName().size(), 6);
}

TEST_F(OutputTest, EncryptedUserNameGoesIntoTheTokenAndItsCodeIsEncrypted) {
  Load(Note("*ZKUserAuthName", "User", "32|Encrypt", "(<*ZKUserAuthName>) ZKUser") +
       Note("*ZKUserAuthPwd", "Password", "32|Password", "(<*ZKUserAuthPwd>) ZKPwd") +
       Special("*ZKIAuthenticateWithLDAP", "True") + Special("*CopierUserAuth", "True"));
  Find("*ZKUserAuthName")->SetNotes("ann");
  Find("*ZKUserAuthPwd")->SetNotes("secret");
  ASSERT_EQ(noErr, Output());
  // No bare cipher line at the note site: only the token.
  std::vector<Fragment> lines = AtSite(30);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0u, lines[0].bytes.rfind("%%ZKIUATag: ", 0)) << lines[0].bytes;
  EXPECT_EQ(12 + TokenLength(3, 6) + 1, lines[0].bytes.size()) << "the name is in the token";
  // The name's code carries its cipher text, like any encrypted note's.
  std::vector<Fragment> codes = AtSite(81);
  ASSERT_EQ(2u, codes.size());
  std::string const begin = "%%BeginFeature: *ZKUserAuthName ";
  ASSERT_EQ(0u, codes[0].bytes.rfind(begin, 0)) << codes[0].bytes;
  std::string hex = codes[0].bytes.substr(begin.size(), codes[0].bytes.find('\n') - begin.size());
  EXPECT_EQ(16u, hex.size());
  EXPECT_TRUE(IsUpperHex(hex)) << hex;
  EXPECT_EQ(std::string::npos, codes[0].bytes.find("ann"));
  EXPECT_STREQ("ann", Find("*ZKUserAuthName")->GetNotes());
}

TEST_F(OutputTest, NoTokenMeansNoClearPasswordLine) {
  std::string notes = Note("*ZKUserAuthName", "User", "32", "(<*ZKUserAuthName>) ZKUser") +
                      Note("*ZKUserAuthPwd", "Password", "32|Password", "(<*ZKUserAuthPwd>) ZKPwd") +
                      Special("*ZKIAuthenticateWithLDAP", "True");
  for (char const* copier : {"False", "True"}) {
    Load(notes + Special("*CopierUserAuth", copier));
    Find("*ZKUserAuthName")->SetNotes("ann");
    Find("*ZKUserAuthPwd")->SetNotes("secret");
    // The token's buffers cannot be had.
    ZKISetFailAllocationsOfSize(64);
    OSStatus result = Output();
    ZKISetFailAllocationsOfSize(0);
    EXPECT_EQ(noErr, result) << copier;
    EXPECT_TRUE(AtSite(30).empty()) << copier << ": no tag line, and no password in its place";
    std::vector<Fragment> codes = AtSite(81);
    if (std::string(copier) == "True") {
      // The printer reads the password from its code: that stays.
      ASSERT_EQ(2u, codes.size());
      EXPECT_EQ(0u, codes[1].bytes.rfind("%%BeginFeature: *ZKUserAuthPwd secret\n", 0)) << codes[1].bytes;
    } else {
      for (Fragment const& f : fragments) EXPECT_EQ(std::string::npos, f.bytes.find("secret")) << f.bytes;
    }
  }
}

TEST_F(OutputTest, SpecialOptionsComeFromTheNotesOwnModel) {
  // Another pane's model, without LDAP authentication, is the process-wide
  // one; the notes still follow their own printer's options.
  TestModel other(PPDText(Note("*Notes1", "Notes", "32")));
  Load(Note("*ZKUserAuthName", "User", "32") + Note("*ZKUserAuthPwd", "Password", "32|Password") +
       Special("*ZKIAuthenticateWithLDAP", "True"));
  Find("*ZKUserAuthName")->SetNotes("ann");
  Find("*ZKUserAuthPwd")->SetNotes("secret");
  gZKIPPD = other.get();
  ASSERT_EQ(noErr, Output());
  gZKIPPD = nullptr;
  ASSERT_EQ(1u, AtSite(30).size());
  EXPECT_EQ(0u, AtSite(30)[0].bytes.rfind("%%ZKIUATag: ", 0));
}

TEST_F(OutputTest, UserNameEscapesTheFirstSlashColon) {
  struct Case {
    char const* text;
    char const* escaped;
  };
  Case cases[] = {
      {"ann", "ann"},
      {"dom/:ann", "dom//:ann"},
      {"a/:b/:c", "a//:b/:c"},   // only the first pair
      {"a//:b", "a//:b"},        // a '//' pair is copied as it is, and ends the escaping
      {"a//b/:c", "a//b/:c"},
      {"a/b/:c", "a/b//:c"},
      {"/:", "//:"},
      {"a/", "a/"},
  };
  for (Case const& c : cases) {
    char out[64];
    EscapeUserName(c.text, out, sizeof out);
    EXPECT_STREQ(c.escaped, out) << c.text;
  }
  char small[5];
  EscapeUserName("ab/:cd", small, sizeof small);
  EXPECT_STREQ("ab//", small) << "cut to the buffer";

  // The rewritten name is what the note keeps, and escaping it again
  // changes nothing.
  Load(Note("*ZKUserAuthName", "User", "32") + Special("*ZKIAuthenticateWithLDAP", "True"));
  Find("*ZKUserAuthName")->SetNotes("dom/:ann");
  ASSERT_EQ(noErr, Output());
  EXPECT_STREQ("dom//:ann", Find("*ZKUserAuthName")->GetNotes());
  ASSERT_EQ(noErr, Output());
  EXPECT_STREQ("dom//:ann", Find("*ZKUserAuthName")->GetNotes());
}

TEST_F(OutputTest, Failures) {
  Load(Note("*Notes1", "Notes", "32") + Note("*Notes2", "Second", "32"));
  Find("*Notes1")->SetNotes("one");
  Find("*Notes2")->SetNotes("two");
  EXPECT_EQ(paramErr, list->outInjectionData(nullptr, session->get()));
  {
    ZKIJobTicket invalid(nullptr, kTestPSKey);
    EXPECT_EQ(paramErr, list->outInjectionData(&invalid, session->get()));
  }
  // A page-format ticket that cannot be read: its error is returned after
  // the first note whose feature code was added.
  Owned<CFStringRef> bad(Str("not a ticket"));
  PMSessionSetDataInSession(session->get(), kZKIPMPageFormatTicketKey, bad);
  EXPECT_NE(noErr, Output());
  std::vector<Fragment> want = {{30, "%%ZKICustom1: one\n"}};
  ASSERT_EQ(2u, fragments.size());
  EXPECT_EQ(want[0], fragments[0]);
  EXPECT_EQ(81, fragments[1].site);
}

TEST(JobNoteFields, RowsTitlesTextsAndChecks) {
  TestModel model(PPDText(Note("*Notes1", "Notes", "32") + Note("*ZKUserAuthPwd", "Pwd", "8") +
                          Note("*Remarks", "Remarks", "10|TwoCharField")));
  ZKIJobNoteList list(model.get(), true);
  ASSERT_TRUE(list.isValid());
  ASSERT_EQ(3, list.count());
  ZKIJobNote* notes1 = static_cast<ZKIJobNote*>(list.index(0));
  ZKIJobNote* pwd = static_cast<ZKIJobNote*>(list.index(1));
  ZKIJobNote* remarks = static_cast<ZKIJobNote*>(list.index(2));
  short row = 0;
  EXPECT_TRUE(notes1->specialKeyword(&row));
  EXPECT_EQ(0, row);
  EXPECT_TRUE(pwd->specialKeyword(&row));
  EXPECT_EQ(7, row);
  EXPECT_FALSE(remarks->specialKeyword(&row));
  EXPECT_EQ((short)0xFFFF, row);

  EXPECT_EQ(6u, notes1->getTitle(nullptr));
  char buffer[16];
  notes1->getTitle(buffer);
  EXPECT_STREQ("Notes", buffer);
  EXPECT_EQ(0u, notes1->getUserData(buffer));
  EXPECT_STREQ("", buffer);
  notes1->note()->SetNotes("Rush");
  EXPECT_EQ(5u, notes1->getUserData(buffer));
  EXPECT_STREQ("Rush", buffer);

  EXPECT_TRUE(notes1->checkRangeValues("12345"));
  EXPECT_TRUE(remarks->checkRangeValues("12 34 5"));
  EXPECT_FALSE(remarks->checkRangeValues("1 234"));
}

TEST(JobNoteFields, FreshFlagAndSwitch) {
  TestModel model(PPDText(Note("*Notes1", "Notes", "32")));
  PPDXJobNote* note = model->GetControls()->FindJobNote("*Notes1", true);
  note->SetNotesOnValue(false);
  {
    ZKIJobNoteList restored(model.get(), false);
    EXPECT_FALSE(note->GetNotesOnValue()) << "a restored model keeps its switch";
  }
  {
    ZKIJobNoteList parsed(model.get(), true);
    EXPECT_TRUE(note->GetNotesOnValue()) << "a parsed model turns every note on";
  }
}

TEST(JobNoteFields, ListWithoutNotesIsNotValid) {
  EXPECT_FALSE(ZKIJobNoteList(nullptr, true).isValid());
  TestModel noNotes(PPDText(Range("*ZKDensity", "Density", "0;100;5;50", "<</D <*ZKDensity>>> setpagedevice")));
  ZKIJobNoteList list(noNotes.get(), true);
  EXPECT_FALSE(list.isValid());
  EXPECT_EQ(0, list.count());
}
