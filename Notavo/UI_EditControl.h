// The in-cell text field of one row of the job-notes table: a platform
// edit-text control over the row's value cell, editing a job note or a
// range field. Password fields show a mask while they are not being edited.
#pragma once

#include <cstddef>

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/HIToolbox.h"
#include "PtrLinkList.h"

class UI_JobNotesBrowser;
class ZKIJobNote;
class ZKIRange;

// Control ids of the table's fields: signature 'NtEd', id the row (from 1).
enum { kNotavoEditSignature = ZKI_FOURCC('N', 't', 'E', 'd') };

// Bytes of a password field's text that are kept.
enum { kEditPasswordBufferSize = 256, kEditMaskLength = 10 };

class UI_EditControl : public LinkElement_Dual {
 public:
  // element: the ZKIJobNote or ZKIRange the field edits (not owned).
  UI_EditControl(WindowRef window, ControlRef parent, LinkElement_Dual* element);
  ~UI_EditControl() override;

  // Creates the platform field over the rectangle with the text. False
  // when the field could not be made.
  bool Initialize(Rect const* bounds, CFStringRef text, bool visible, bool enabled, bool password);
  bool created() const { return mCreated; }

  // Active: being edited (focus, clear text). A password field that holds
  // text shows the mask while inactive.
  void Activate(bool active);
  bool isActive() const { return mActive; }
  void Enable(bool enabled);
  bool isEnabled() const { return mEnabled; }

  // Bytes of the text (in the system encoding) and its characters.
  UInt32 getTextLen() const;
  UInt32 getGlyphCount() const;
  // The text in the system encoding, NUL-terminated in at most size bytes;
  // returns its length.
  UInt32 getText(char* buffer, size_t size) const;
  // A new CF string of the text (the caller releases it).
  CFStringRef copyText() const;
  void setText(char const* text);
  void setText(CFStringRef text);
  void getEditSelection(SInt16& start, SInt16& end) const;
  // A negative value leaves that part as it is.
  void setFontInfo(SInt16 font, SInt16 size, SInt16 style);
  void getFontInfo(SInt16& font, SInt16& size, SInt16& style) const;
  // Ascent + descent + leading of the field's font, rounded up to even.
  SInt16 calculateHeight() const;
  // The key and command handler of the table, installed once per field.
  OSStatus InstallEditControlEventHandler(UI_JobNotesBrowser* table);

  // The field's place; moving keeps the size.
  void setBounds(Rect const& bounds);
  Rect bounds() const { return mBounds; }
  void show(bool visible);

  LinkElement_Dual* element() const { return mElement; }
  ZKIJobNote* note() const;
  ZKIRange* range() const;
  ControlRef control() const { return mControl; }
  bool isPassword() const { return mPassword; }
  UI_JobNotesBrowser* table() const { return mTable; }

 private:
  UI_EditControl(UI_EditControl const&) = delete;
  UI_EditControl& operator=(UI_EditControl const&) = delete;

  // Keeps the field's text as the password buffer (cut to fit).
  void keepPassword();

  bool mCreated;
  EventHandlerUPP mHandlerUPP;
  EventHandlerRef mHandler;
  ControlRef mControl;
  ControlRef mParent;
  WindowRef mWindow;
  Rect mBounds;
  SInt16 mHeight;
  LinkElement_Dual* mElement;
  bool mPassword;
  bool mActive;
  bool mEnabled;
  SInt16 mFont;
  SInt16 mSize;
  SInt16 mStyle;
  char mPlain[kEditPasswordBufferSize];
  char mMask[kEditMaskLength * 3 + 1];  // three bytes a bullet
  CFStringRef mPlainString;
  UI_JobNotesBrowser* mTable;
};
