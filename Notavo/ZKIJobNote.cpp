#include "ZKIJobNote.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CarbonCore/MacMemory.h"
#include "CarbonCore/Misc.h"
#include "CoreFoundation/CoreFoundation.h"
#include "CString.h"
#include "PDEUtils.h"
#include "PPDXControls.h"
#include "PPDXJobNote.h"
#include "PPDXSpecialOption.h"
#include "PPDXUserAuthLib.h"
#include "ZKIJobNoteCrypt.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

ZKIPPD* gZKIPPD = nullptr;

ZKIKeywordMap const gKeywordMap = {
    {"*Notes1", "*Notes2", "*Instruct", "*Notes3", "*Resume", "*DeptPassword", "*ZKUserAuthName",
     "*ZKUserAuthPwd"},
    {"%%ZKICustom1: ", "%%ZKICustom2: ", "%%ZKICustom3: ", "%%ZKICustom4: ", "%%PersPassword: ",
     "%%DeptPassword: ", "", "%%ZKIUATag: "},
    "*UseSpecialAlgorithm",
    "*UseSpecialKey",
    "*CopierUserAuth",
    "*ZKIAuthenticateWithLDAP",
    // Handed to the field encryption, which takes its key from its own table.
    "5A4B49304E7476"};

namespace {

#define kOrientationKey CFSTR("com.apple.print.PageFormat.PMOrientation")
#define kLayoutRowsKey CFSTR("com.apple.print.PrintSettings.PMLayoutRows")
#define kLayoutColumnsKey CFSTR("com.apple.print.PrintSettings.PMLayoutColumns")

// Orientation values of the page format.
enum { kPortrait = 1, kLandscape = 2, kReversePortrait = 3, kReverseLandscape = 4 };

// True when the model holds the special option with exactly that value.
bool SpecialOptionIs(ZKIPPD* model, char const* keyword, char const* value) {
  if (!model || !model->GetControls()) return false;
  PPDXSpecialOption* option = model->GetControls()->FindSpecialOption(keyword, true);
  if (!option || !option->GetValue()) return false;
  char const* text = *option->GetValue();
  return text && strcmp(text, value) == 0;
}

// The number under the key of the ticket. A missing item is no error: the
// result is 0 and found false.
OSStatus GetTicketNumber(PMTicketRef ticket, CFStringRef key, SInt32& value, bool& found) {
  found = false;
  CFNumberRef number = nullptr;
  OSStatus result = PMTicketGetCFNumber(ticket, 0, 0, key, &number);
  if (result == kPMKeyNotFound) return noErr;
  if (result != noErr) return result;
  if (number && CFNumberGetValue(number, kCFNumberSInt32Type, &value)) found = true;
  return noErr;
}

// The job header (site 504): the n-up line when the print settings give
// rows and columns, then the orientation line, turned for two or six pages
// on a sheet. A ticket or item that is missing is not an error: the lines
// that need it are left out. The result is that of the last ticket read.
OSStatus AddJobHeader(ZKIJobTicket* ticket, PMPrintSession session) {
  PMTicketRef format = nullptr;
  OSStatus result = MyGetTicket(session, kZKIPMPageFormatTicketKey, &format);
  if (result == kPMKeyNotFound) result = noErr;
  if (result != noErr || !format) return result;
  SInt32 orientation = 0;
  bool found = false;
  result = GetTicketNumber(format, kOrientationKey, orientation, found);
  if (result != noErr || !found) return result;

  PMTicketRef settings = nullptr;
  result = MyGetTicket(session, kZKIPMPrintSettingsTicketKey, &settings);
  if (result == kPMKeyNotFound) result = noErr;
  if (settings) {
    SInt32 rows = 0, columns = 0;
    bool haveRows = false, haveColumns = false;
    GetTicketNumber(settings, kLayoutRowsKey, rows, haveRows);
    GetTicketNumber(settings, kLayoutColumnsKey, columns, haveColumns);
    if (haveRows && haveColumns) {
      long n = (long)rows * (long)columns;
      // Two or six pages on a sheet turn the sheet.
      if (n == 2 || n == 6)
        orientation =
            (orientation == kPortrait || orientation == kReversePortrait) ? kReverseLandscape : kPortrait;
      std::string line = "%%Mac Core N-Up: " + std::to_string(n) + "\n";
      ticket->Add(kPSInjectionJobHeader, line.data(), line.size());
    }
  }
  char const* orientationLine = (orientation == kPortrait || orientation == kReversePortrait)
                                    ? "%%Orientation: Portrait\n"
                                    : "%%Orientation: Landscape\n";
  ticket->Add(kPSInjectionJobHeader, orientationLine, strlen(orientationLine));
  return result;
}

// The user name the user-name note gave for the token, kept for the
// password note that follows it.
struct TokenUser {
  std::string name;
  bool taken = false;
};

// A note's comment line (site 30; empty: none) and whether the note's own
// feature code follows it.
struct NoteComment {
  std::string line;
  bool featureCode;
};

// The user-name row: nothing is written; with LDAP authentication the name
// is taken for the token: the text with '/' escapes, which the note keeps.
// An empty text is a name the user cleared, and none is sent.
NoteComment UserNameComment(PPDXJobNote* note, char const* text, ZKIPPD* model, TokenUser& user) {
  // Without LDAP authentication the name is not sent.
  if (!SpecialOptionIs(model, gKeywordMap.authenticateWithLDAP, "True")) return NoteComment{std::string(), true};
  std::string name;
  if (*text) {
    // Cut between characters, as everything the output takes.
    std::string taken = PPDXJobNote::SendBytes(text, CFStringGetSystemEncoding(), kJobNoteTextLimit);
    char escaped[kJobNoteEscapeBufferSize];
    EscapeUserName(taken.c_str(), escaped, sizeof escaped);
    note->SetNotes(escaped);
    // The token carries the name in UTF-8, at most its 255 bytes.
    name = PPDXJobNote::SendBytes(escaped, kCFStringEncodingUTF8, kJobNoteTextLimit);
  }
  user.name = name;
  user.taken = true;
  return NoteComment{std::string(), SpecialOptionIs(model, gKeywordMap.copierUserAuth, "True")};
}

// The user-password row: the token of the name taken before it and the
// password. Without a token nothing is sent, never the password in the
// clear; without a name neither the line nor the code.
NoteComment UserPasswordComment(char const* text, ZKIPPD* model, TokenUser const& user) {
  if (!user.taken) return NoteComment{std::string(), false};
  std::string line;
  char* token = nullptr;
  // The password in UTF-8 too, as the name.
  std::string password = PPDXJobNote::SendBytes(text, kCFStringEncodingUTF8, kJobNoteTextLimit);
  AUTH_packAndEncrypt(user.name.c_str(), password.c_str(), "", kUALDomainTypeDefault, 0, &token);
  if (token) {
    line = gKeywordMap.prefix[kJobNoteRowUserPassword];
    line += token;
    line += "\n";
    free(token);
  }
  return NoteComment{line, SpecialOptionIs(model, gKeywordMap.copierUserAuth, "True")};
}

// The comment line of a note of the keyword table: its prefix, then the
// text (the cipher text of an encrypted note), a newline; the user rows
// go into the authentication token instead.
NoteComment CommentOf(ZKIJobNote* wrapper, short row, ZKIPPD* model, TokenUser& user) {
  PPDXJobNote* note = wrapper->note();
  char const* raw = note->GetNotes() ? note->GetNotes() : "";
  // The user rows go into the token (their code is still encrypted).
  if (row == kJobNoteRowUserName) return UserNameComment(note, raw, model, user);
  if (row == kJobNoteRowUserPassword) return UserPasswordComment(raw, model, user);
  // What is sent: the text in the job's encoding, within the output's limit.
  std::string text = PPDXJobNote::SendBytes(raw, wrapper->jobEncoding(model), kJobNoteTextLimit);
  // An encrypted note is written as its cipher text.
  if (!text.empty() && note->IsEncrypt()) {
    char hex[ZKIJobNoteCrypt::kFieldSize];
    // Neither an empty field nor the plain text leaves the pane.
    if (!wrapper->encryptNote(model, gKeywordMap.keyString, text.c_str(), hex))
      return NoteComment{std::string(), false};
    return NoteComment{gKeywordMap.prefix[row] + std::string(hex) + "\n", true};
  }
  char safe[kJobNoteTextLimit + 1];
  CommentSafeText(text.c_str(), safe);
  return NoteComment{gKeywordMap.prefix[row] + std::string(safe) + "\n", true};
}

// The feature code of the note, added at site 81. With encrypt, the code is
// made with the encrypted text in place of the plain one, which the note
// keeps. False ends the walk (result then set when it is an error).
bool AddFeatureCode(ZKIJobTicket* ticket, ZKIJobNote* wrapper, ZKIPPD* model, bool encrypt,
                    OSStatus& result) {
  PPDXJobNote* note = wrapper->note();
  // The plain text, kept while the code is made with the cipher text.
  std::string plain;
  bool hadText = note->GetNotes() != nullptr;
  if (encrypt) {
    plain = hadText ? note->GetNotes() : "";
    // The bytes sent are encrypted: the text in the job's encoding.
    std::string sent = PPDXJobNote::SendBytes(plain.c_str(), wrapper->jobEncoding(model), kJobNoteTextLimit);
    char hex[ZKIJobNoteCrypt::kFieldSize];
    // A text that cannot be encrypted is not sent at all: its code would
    // carry the plain text or an empty field.
    if (!wrapper->encryptNote(model, gKeywordMap.keyString, sent.c_str(), hex)) return true;
    note->SetNotes(hex);
  }
  long size = note->PostScript(nullptr);
  bool goOn = true;
  if (size > 0) {
    unsigned char line[kJobNoteLineBufferSize];
    unsigned char* buffer = line;
    if (size > kJobNoteLineBufferSize) buffer = reinterpret_cast<unsigned char*>(NewPtr(size));
    if (!buffer) {
      result = memFullErr;
      goOn = false;
    } else {
      long written = note->PostScript(buffer);
      if (written > size) written = size;
      if (!ticket->Add(kPSInjectionFeatureCode, buffer, (unsigned long)written)) goOn = false;
      if (buffer != line) DisposePtr(reinterpret_cast<Ptr>(buffer));
    }
  }
  if (encrypt) note->SetNotes(hadText ? plain.c_str() : nullptr);
  return goOn;
}

}  // namespace

// ---- ZKIJobNote ---------------------------------------------------------------

ZKIJobNote::ZKIJobNote(PPDXJobNote* note, bool fresh) : mNote(note), mOn(0), mValid(0) {
  mOn = fresh || (note && note->GetNotesOnValue()) ? 1 : 0;
  if (mNote) mNote->SetNotesOnValue(mOn != 0);
  mValid = 1;
}

ZKIJobNote::~ZKIJobNote() {}

bool ZKIJobNote::specialKeyword(short* row) const {
  char const* keyword = mNote ? mNote->Keyword() : nullptr;
  if (keyword) {
    for (short i = 0; i < kJobNoteRowCount; ++i) {
      if (strcmp(keyword, gKeywordMap.keyword[i]) == 0) {
        if (row) *row = i;
        return true;
      }
    }
  }
  if (row) *row = (short)kJobNoteNoRow;
  return false;
}

UInt32 ZKIJobNote::getTitle(char* dst) const { return copyCountedCString(mNote ? mNote->UserName() : nullptr, dst); }

UInt32 ZKIJobNote::getUserData(char* dst) const {
  char const* text = mNote ? mNote->GetNotes() : nullptr;
  // An empty text counts as none.
  return copyCountedCString(text && *text ? text : nullptr, dst);
}

bool ZKIJobNote::checkRangeValues(char const* text) const {
  if (!mNote || !mNote->IsTwoCharFields()) return true;
  return validateRangeValues(text, 2);
}

bool ZKIJobNote::isProtected() const {
  if (!mNote) return false;
  if (mNote->IsPassword() || mNote->IsMember() || mNote->Resume() || mNote->IsEncrypt()) return true;
  short row = (short)kJobNoteNoRow;
  if (!specialKeyword(&row)) return false;
  return row == kJobNoteRowResume || row == kJobNoteRowDeptPassword || row == kJobNoteRowUserName ||
         row == kJobNoteRowUserPassword;
}

CFStringEncoding ZKIJobNote::jobEncoding(ZKIPPD* model) const {
  if (!mNote) return kCFStringEncodingUTF8;
  short row = (short)kJobNoteNoRow;
  specialKeyword(&row);
  // The token is the only way out of the user rows unless the printer also
  // takes their feature code (and, for the name, only with LDAP
  // authentication: without it the name goes as its feature code).
  bool code = SpecialOptionIs(model, gKeywordMap.copierUserAuth, "True");
  if (row == kJobNoteRowUserPassword && !code) return kCFStringEncodingUTF8;
  if (row == kJobNoteRowUserName && !code && SpecialOptionIs(model, gKeywordMap.authenticateWithLDAP, "True"))
    return kCFStringEncodingUTF8;
  return mNote->SendEncoding();
}

bool ZKIJobNote::canSend(UniChar const* chars, size_t count, ZKIPPD* model) const {
  if (!chars || count == 0) return true;
  CFStringEncoding encoding = jobEncoding(model);
  if (encoding == kCFStringEncodingUTF8) return true;
  CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, chars, (CFIndex)count);
  if (!text) return false;
  bool held = CFStringGetBytes(text, CFRangeMake(0, (CFIndex)count), encoding, 0, false, nullptr, 0, nullptr) ==
              (CFIndex)count;
  CFRelease(text);
  return held;
}

size_t ZKIJobNote::sendByteCount(CFStringRef text, ZKIPPD* model) const {
  if (!text) return 0;
  CFIndex length = CFStringGetLength(text);
  CFStringEncoding encoding = jobEncoding(model);
  if (encoding == kCFStringEncodingUTF8) {
    // Counted by unit, so that the first half of a pair typed so far
    // counts as the whole character's four bytes.
    std::u16string units((size_t)length, u'\0');
    if (length > 0) CFStringGetCharacters(text, CFRangeMake(0, length), reinterpret_cast<UniChar*>(&units[0]));
    size_t bytes = 0;
    for (size_t i = 0; i < units.size(); ++i) {
      char16_t u = units[i];
      bool surrogate = CFStringIsSurrogateHighCharacter(u) || CFStringIsSurrogateLowCharacter(u);
      bool second = CFStringIsSurrogateLowCharacter(u) && i > 0 && CFStringIsSurrogateHighCharacter(units[i - 1]);
      bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : surrogate ? (second ? 0 : 4) : 3;
    }
    return bytes;
  }
  CFIndex used = 0;
  CFStringGetBytes(text, CFRangeMake(0, length), encoding, '?', false, nullptr, 0, &used);
  return (size_t)used;
}

int ZKIJobNote::encryptNote(ZKIPPD* model, char const* keyString, char const* text, char* out) const {
  return ZKIJobNoteCrypt::encryptNote(model, keyString, text, out);
}

// ---- ZKIJobNoteList -------------------------------------------------------------

ZKIJobNoteList::ZKIJobNoteList(ZKIPPD* model, bool fresh) : PtrLinkList(), mError(noErr), mModel(model), mValid(0) {
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  if (!controls) return;
  PPDXJobNote* note = controls->FirstJobNote();
  if (!note) return;
  for (; note; note = controls->NextJobNote()) {
    ZKIJobNote* wrapper = new (std::nothrow) ZKIJobNote(note, fresh);
    if (!wrapper) {
      mError = memFullErr;
      break;
    }
    add(wrapper);
  }
  mValid = mError == noErr ? 1 : 0;
  if (mValid && fresh) giveLoginName();
}

ZKIJobNoteList::~ZKIJobNoteList() {}

void ZKIJobNoteList::resetProtectedNotes() {
  for (LinkElement_Dual* e = first(); e; e = e->getNext()) {
    ZKIJobNote* wrapper = static_cast<ZKIJobNote*>(e);
    if (!wrapper->note() || !wrapper->isProtected()) continue;
    wrapper->note()->ResetToDefaultValue();
  }
  // The name was not kept, so an empty one is not one the user cleared.
  giveLoginName();
}

void ZKIJobNoteList::giveLoginName() {
  for (LinkElement_Dual* e = first(); e; e = e->getNext()) {
    ZKIJobNote* wrapper = static_cast<ZKIJobNote*>(e);
    PPDXJobNote* note = wrapper->note();
    short row = (short)kJobNoteNoRow;
    if (!note || !wrapper->specialKeyword(&row) || row != kJobNoteRowUserName) continue;
    if (note->GetNotes() && *note->GetNotes()) continue;
    CFStringRef login = CSCopyUserName(false);
    if (!login) continue;
    // In the system encoding, as the field hands a typed name to the note.
    char name[kJobNoteTextLimit + 1];
    CFIndex used = 0;
    CFStringGetBytes(login, CFRangeMake(0, CFStringGetLength(login)), CFStringGetSystemEncoding(), '?', false,
                     reinterpret_cast<UInt8*>(name), kJobNoteTextLimit, &used);
    name[used] = '\0';
    CFRelease(login);
    if (name[0]) note->SetNotes(name);
  }
}

OSStatus ZKIJobNoteList::outInjectionData(ZKIJobTicket* ticket, PMPrintSession session) {
  if (!ticket || !ticket->Valid()) return paramErr;
  // The notes' own model; the process-wide one only for a list without one.
  ZKIPPD* model = mModel ? mModel : gZKIPPD;
  OSStatus result = AddJobHeader(ticket, session);

  // A comment line and the feature code per note. An error of the header
  // ends the walk after the first note whose code is added.
  TokenUser user;
  for (LinkElement_Dual* e = first(); e; e = e->getNext()) {
    ZKIJobNote* wrapper = static_cast<ZKIJobNote*>(e);
    PPDXJobNote* note = wrapper->note();
    if (!note) continue;
    short row = (short)kJobNoteNoRow;
    bool known = wrapper->specialKeyword(&row);
    char const* text = note->GetNotes();
    bool empty = !text || !*text;
    if (!note->GetNotesOnValue()) continue;
    if (empty && row != kJobNoteRowUserName && row != kJobNoteRowUserPassword) continue;

    bool featureCode = true;
    bool encrypt = note->IsEncrypt();
    if (known) {
      NoteComment comment = CommentOf(wrapper, row, model, user);
      featureCode = comment.featureCode;
      if (!comment.line.empty() && !ticket->Add(kPSInjectionNoteComments, comment.line.data(), comment.line.size()))
        break;
    }
    if (featureCode) {
      if (!AddFeatureCode(ticket, wrapper, model, encrypt, result)) break;
      if (result != noErr) break;
    }
  }

  return result;
}

// Clears a copy of a secret before its memory goes back to the heap.
static void Wipe(std::string& text) {
  volatile char* p = text.empty() ? nullptr : &text[0];
  for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
}

// ---- Protected notes while the model is saved ------------------------------------

StProtectedNotesHidden::StProtectedNotesHidden(ZKIJobNoteList* notes) {
  if (!notes) return;
  for (LinkElement_Dual* e = notes->first(); e; e = e->getNext()) {
    ZKIJobNote* wrapper = static_cast<ZKIJobNote*>(e);
    PPDXJobNote* note = wrapper->note();
    if (!note || !wrapper->isProtected() || !note->GetNotes()) continue;
    mHidden.push_back(Hidden{note, note->GetNotes()});
    note->SetNotes(nullptr);
  }
}

StProtectedNotesHidden::~StProtectedNotesHidden() {
  for (Hidden& hidden : mHidden) {
    hidden.note->SetNotes(hidden.text.c_str());
    Wipe(hidden.text);
  }
}

// ---- Protected notes while the model is rebuilt -------------------------------

ProtectedNoteTexts::~ProtectedNoteTexts() {
  for (Kept& kept : mKept) Wipe(kept.text);
}

void ProtectedNoteTexts::Take(ZKIJobNoteList* notes) {
  if (!notes) return;
  for (LinkElement_Dual* e = notes->first(); e; e = e->getNext()) {
    ZKIJobNote* wrapper = static_cast<ZKIJobNote*>(e);
    PPDXJobNote* note = wrapper->note();
    if (!note || !wrapper->isProtected() || !note->Keyword()) continue;
    // An empty note is kept too: the user may have cleared it.
    mKept.push_back(Kept{note->Keyword(), note->GetNotes() ? note->GetNotes() : ""});
  }
}

void ProtectedNoteTexts::GiveTo(ZKIJobNoteList* notes) const {
  if (!notes) return;
  for (LinkElement_Dual* e = notes->first(); e; e = e->getNext()) {
    ZKIJobNote* wrapper = static_cast<ZKIJobNote*>(e);
    PPDXJobNote* note = wrapper->note();
    if (!note || !wrapper->isProtected() || !note->Keyword()) continue;
    for (Kept const& kept : mKept) {
      if (kept.keyword == note->Keyword()) {
        note->SetNotes(kept.text.empty() ? nullptr : kept.text.c_str());
        break;
      }
    }
  }
}

// ---- Text helpers ---------------------------------------------------------------

void EscapeUserName(char const* text, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t o = 0;
  bool escaping = true;
  for (size_t i = 0; text && text[i] && o + 1 < size; ++i) {
    char c = text[i];
    if (escaping && c == '/' && (text[i + 1] == ':' || text[i + 1] == '/')) {
      if (text[i + 1] == ':') {
        if (o + 2 >= size) break;
        out[o++] = '/';
      }
      escaping = false;  // the rest is copied as it is
    }
    out[o++] = c;
  }
  out[o] = '\0';
}

void CommentSafeText(char const* text, char* out) {
  size_t o = 0;
  for (size_t i = 0; text && text[i] && o < kJobNoteTextLimit; ++i) {
    unsigned char c = (unsigned char)text[i];
    out[o++] = (c < 0x20 || c == 0x7F) ? ' ' : (char)c;
  }
  out[o] = '\0';
}
