// The job-note fields of the pane: one ZKIJobNote per job-note control of
// the PPD model, collected in a ZKIJobNoteList that writes them into the job
// ticket on every sync towards the job: the n-up and orientation comments of
// the job header (site 504), one comment line per known note (site 30) and
// each note's own feature code (site 81).
#pragma once

#include <string>
#include <vector>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFString.h"
#include "PtrLinkList.h"
#include "PrintCore/PrintCore.h"

class PPDXJobNote;
class ZKIPPD;
class ZKIJobTicket;

// The pane's current model (set by the pane object); the token output reads
// it when a list has no model of its own.
extern ZKIPPD* gZKIPPD;

// Rows of the keyword table.
enum {
  kJobNoteRowNotes1 = 0,
  kJobNoteRowNotes2 = 1,
  kJobNoteRowInstruct = 2,
  kJobNoteRowNotes3 = 3,
  kJobNoteRowResume = 4,
  kJobNoteRowDeptPassword = 5,
  kJobNoteRowUserName = 6,
  kJobNoteRowUserPassword = 7,
  kJobNoteRowCount = 8,
  kJobNoteNoRow = 0xFFFF
};

// The keyword table: per row the note's keyword and its comment prefix,
// then the extra keywords read as special options and the key string handed
// to the field encryption.
struct ZKIKeywordMap {
  char keyword[kJobNoteRowCount][256];
  char prefix[kJobNoteRowCount][256];
  char const* useSpecialAlgorithm;
  char const* useSpecialKey;
  char const* copierUserAuth;
  char const* authenticateWithLDAP;
  char const* keyString;
};
extern ZKIKeywordMap const gKeywordMap;

// Limits of the output.
enum {
  kJobNoteTextLimit = 255,       // bytes of a note's text that are sent
  kJobNoteLineBufferSize = 5120,  // feature code up to this size needs no allocation
  kJobNoteEscapeBufferSize = 1024
};

class ZKIJobNote : public LinkElement_Dual {
 public:
  // fresh: the model was just parsed; the switch is turned on. Not fresh:
  // the switch keeps the model's value.
  ZKIJobNote(PPDXJobNote* note, bool fresh);
  ~ZKIJobNote() override;

  PPDXJobNote* note() const { return mNote; }
  bool isValid() const { return mValid != 0; }

  // The note's row in the keyword table and true; 0xFFFF and false for a
  // keyword not in the table.
  bool specialKeyword(short* row) const;
  // The display name: its length plus one, 0 without one. With a buffer
  // (of at least that size) the name is copied (an empty text without one).
  UInt32 getTitle(char* dst) const;
  // The note's text: its length plus one, 0 when missing or empty. With a
  // buffer (of at least that size) the text is copied.
  UInt32 getUserData(char* dst) const;
  // False for a TwoCharField note whose text holds a run of more than two
  // digits.
  bool checkRangeValues(char const* text) const;
  // Whether the note's text is a secret or names the user: passwords,
  // member and resume notes, encrypted notes, the personal and department
  // password rows and the user-authentication rows. Their text lives only
  // in the open dialog and is never saved with the model.
  bool isProtected() const;
  // The encoding the note's text leaves the pane in: the PPD's (the note's
  // send encoding), except for the user name and password when the
  // authentication token is their only way out: the token carries them in
  // UTF-8.
  CFStringEncoding jobEncoding(ZKIPPD* model) const;
  // Whether the job encoding has bytes for every character (UTF-8 has them
  // for all, either half of a surrogate pair included).
  bool canSend(UniChar const* chars, size_t count, ZKIPPD* model) const;
  // Bytes the text (as a field holds it) takes in the job encoding.
  size_t sendByteCount(CFStringRef text, ZKIPPD* model) const;
  // Encrypts the text into out (256 bytes) as upper-case hexadecimal with
  // the algorithm and key the model's special options choose. 1 when it
  // wrote a result; 0 (out empty) without model or for a text too long to
  // encrypt into the field.
  int encryptNote(ZKIPPD* model, char const* keyString, char const* text, char* out) const;

 private:
  ZKIJobNote(ZKIJobNote const&) = delete;
  ZKIJobNote& operator=(ZKIJobNote const&) = delete;

  PPDXJobNote* mNote;  // owned by the model
  UInt8 mOn;
  UInt8 mValid;
};

class ZKIJobNoteList : public PtrLinkList {
 public:
  // One note per job-note control of the model, in model order. Not valid
  // without a model, without controls or without any job note, or when a
  // note could not be allocated. On a freshly parsed model (fresh) an empty
  // user name takes the login name.
  ZKIJobNoteList(ZKIPPD* model, bool fresh);
  ~ZKIJobNoteList() override;

  ZKIPPD* model() const { return mModel; }
  bool isValid() const { return mValid != 0; }
  OSErr error() const { return mError; }

  // Sets every protected note back to its default text from the PPD (none
  // when it has none): what a restored model holds for them was never the
  // user's to keep. An empty user name then takes the login name again.
  void resetProtectedNotes();
  // An empty user-name note takes the login user's full name, in the model
  // itself: the field shows it and the job sends it, whenever the table
  // makes its fields. A name the user clears later stays empty, and the
  // job then sends none.
  void giveLoginName();

  // Adds the job-header comments, the note comments and the notes' feature
  // code to the ticket. 0, -50 without a valid ticket, -108 without memory
  // for a feature-code buffer, or the error of a page-format or
  // print-settings ticket read.
  OSStatus outInjectionData(ZKIJobTicket* ticket, PMPrintSession session);

 private:
  OSErr mError;
  ZKIPPD* mModel;  // not owned
  UInt8 mValid;
};

// While it lives, the protected notes of the list hold no text of the
// user's (their default text from the PPD stays), so that a model saved
// meanwhile carries no secret; the texts are put back when it goes.
class StProtectedNotesHidden {
 public:
  explicit StProtectedNotesHidden(ZKIJobNoteList* notes);
  ~StProtectedNotesHidden();

 private:
  StProtectedNotesHidden(StProtectedNotesHidden const&) = delete;
  StProtectedNotesHidden& operator=(StProtectedNotesHidden const&) = delete;

  struct Hidden {
    PPDXJobNote* note;
    std::string text;
  };
  std::vector<Hidden> mHidden;
};

// The texts the user typed into protected notes, kept by note keyword
// while the pane rebuilds its model and lists (a sync towards the pane): the
// saved model holds none, and the user's secrets live as long as the open
// dialog. The copies are wiped when the object goes.
class ProtectedNoteTexts {
 public:
  ProtectedNoteTexts() = default;
  ~ProtectedNoteTexts();

  // Copies the text of every protected note of the list (empty for none).
  void Take(ZKIJobNoteList* notes);
  // Gives each kept text to the protected note of the same keyword (none
  // for an empty one).
  void GiveTo(ZKIJobNoteList* notes) const;

 private:
  ProtectedNoteTexts(ProtectedNoteTexts const&) = delete;
  ProtectedNoteTexts& operator=(ProtectedNoteTexts const&) = delete;

  struct Kept {
    std::string keyword;
    std::string text;
  };
  std::vector<Kept> mKept;
};

// The user name rewritten with '/' escapes: the first '/' followed by ':'
// gets another '/' in front of it; from the first '/' followed by ':' or '/'
// on, the rest is copied unchanged. Cut to fit size bytes with the NUL.
void EscapeUserName(char const* text, char* out, size_t size);
// The text as it may stand in a comment line: line ends and other control
// characters become blanks, and it is cut at kJobNoteTextLimit bytes.
void CommentSafeText(char const* text, char* out);
