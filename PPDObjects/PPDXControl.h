// Base of every job option of the PPD model. A control adds to the element
// its kind, the flag words of its *%ZKIFlags line, the PostScript code of the
// PPD and an order-dependency value, and writes its choice as a PostScript
// feature block.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PPDXElement.h"
#include "PointerList.h"

// Kind of a control.
enum CNTL_TYPE : SInt32 {
  kUnknownControl = 0,
  kJobNoteControl = 1,
  kRangeControl = 2,  // integer and float ranges
  kBooleanControl = 3,
  kPopupControl = 4,
  kSpecialOptionControl = 5
};

// Settings tags written by every control.
enum : UInt32 {
  kControlOrderTag = ZKI_FOURCC('O', 'r', 'd', 'r'),
  kControlPostScriptTag = ZKI_FOURCC('P', 'S', 'D', 't'),
  kControlFlagsTag = ZKI_FOURCC('C', 'F', 'l', 'g')
};

class PPDXControl : public PPDXElement {
 public:
  PPDXControl();
  // Takes the flag words of the list (the strings then belong to the
  // control, and the list is left empty) and adopts the PostScript data
  // (malloc'd; freed by the control).
  PPDXControl(char const* keyword, CFStringRef name, PointerList& flags, unsigned char* postScript,
              long const& length, bool const& visible);
  PPDXControl(Settings& settings, long const& id);
  virtual ~PPDXControl() = 0;

  CNTL_TYPE Type() const;
  SInt16 OrderDependency() const;

  // The PostScript data of the PPD (for ranges and job notes the template
  // with its placeholder) and its length.
  unsigned char const* PostScriptData() const;
  long PostScriptLength() const;

  // Flag words of the *%ZKIFlags line.
  UInt32 ControlFlagCount() const;
  char const* FirstControlFlag();
  char const* NextControlFlag();
  bool FindControlFlag(char const* word);
  bool IsCommand();
  bool IsSpooler();
  bool IsSetup();
  bool IsMacNTV();
  bool IsMacGlidx();

  // False for null and for the keywords that may not be shortcut targets.
  static bool ValidKeyword(char const* keyword);
  enum { kReservedKeywordCount = 30 };
  static char const* const kReservedKeywords[kReservedKeywordCount];

  OSStatus Save(Settings& settings, long const& id) override;
  virtual void ResetToDefaultValue() = 0;
  // With a null buffer returns the size of what it writes; with a buffer of
  // that size writes it. The base writes the raw PostScript data.
  virtual long PostScript(unsigned char* buffer);
  virtual OSStatus Restore(Settings& settings, long const& id) = 0;
  // A new CFString (the caller releases it) with the current value.
  virtual CFStringRef GetCurrentControlValueString() = 0;
  virtual void SetCurrentControlWithCFString(CFStringRef text) = 0;

  // Size of, and with a buffer writes, the feature block
  //   "%%BeginFeature: " keyword " " option LF data-or-LF "%%EndFeature\n"
  // (with wrap false, only the data part). 0 without keyword or option.
  long GeneratePSOutputData(unsigned char* buffer, unsigned char const* data, long const& length,
                            char const* option, bool const& wrap);

  // Replaces every "<placeholder>" (ASCII letter case ignored) in the
  // template by the value, whose backslashes and parentheses are escaped
  // with a backslash. The new text (malloc'd, NUL-terminated) is handed back
  // in out; returns its length without the NUL (0 and null out on failure).
  static long Inject(char const* placeholder, unsigned char const* data, long length,
                     char const* value, unsigned char*& out);

 protected:
  // GeneratePSOutputData of the value, wrapped, with the data of the
  // template once the value replaces its placeholder (the keyword). That
  // data is made when code is null and kept in code (malloc'd) and
  // codeLength for later calls; without a template there is none.
  long InjectedPSOutputData(unsigned char* buffer, char const* value, unsigned char*& code, SInt32& codeLength);

  CNTL_TYPE fType = kUnknownControl;
  SInt16 fOrderDependency = 0;
  // The flag words, each ended by a NUL and the last followed by one more,
  // in one malloc'd block (null without words), their count and the walk's
  // position in them.
  char* fFlags = nullptr;
  UInt32 fFlagCount = 0;
  char const* fFlagCursor = nullptr;
  unsigned char* fPostScript = nullptr;
  SInt32 fPostScriptLength = 0;

 private:
  // Keeps `count` words laid out as fFlags describes.
  void KeepFlags(char* words, UInt32 count);
};

// Flat accessors; a null control gives null, 0 or false, and
// ResetControlToDefault does nothing.
UInt32 GetControlFlagCount(PPDXControl* control);
char const* GetFirstControlFlag(PPDXControl* control);
char const* GetNextControlFlag(PPDXControl* control);
bool IsCommandControl(PPDXControl* control);
bool IsSpoolerControl(PPDXControl* control);
bool IsSetupControl(PPDXControl* control);
bool IsMacNTVControl(PPDXControl* control);
bool IsMacGlidxControl(PPDXControl* control);
long GetPostScript(PPDXControl* control, unsigned char* buffer);
void ResetControlToDefault(PPDXControl* control);
bool IsValidControlKeyword(PPDXControl* control, char const* keyword);
