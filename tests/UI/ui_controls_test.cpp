// Controls: null safety, inherited visibility, values, data tags, menus.

#include <cstring>

#include "ui_fixture.h"

// For a null control and for a disposed one, every call must return without crashing. Reads must
// give zero or null, and status calls must give errInvalidControl.
TEST_F(UITest, EveryControlCallIsSafeWithANullOrDisposedControl) {
  WindowRef w = nibWindow("PDEMain");
  ControlRef gone = find(w, "chk1", 1);
  DisposeControl(gone);
  for (ControlRef c : {(ControlRef) nullptr, gone}) {
    // r starts non-zero, so a right edge of 0 shows GetControlBounds cleared it rather than
    // leaving it untouched.
    Rect r = {1, 2, 3, 4};
    SetControlBounds(c, &r);
    GetControlBounds(c, &r);
    EXPECT_EQ(r.right, 0);
    SetControl32BitValue(c, 3);
    EXPECT_EQ(GetControl32BitValue(c), 0);
    ShowControl(c);
    HideControl(c);
    EXPECT_FALSE(IsControlVisible(c));
    EXPECT_EQ(EnableControl(c), errInvalidControl);
    EXPECT_EQ(SetControlTitleWithCFString(c, nullptr), errInvalidControl);
    // t starts as a non-null sentinel so the test can see that the failing copy writes null.
    CFStringRef t = (CFStringRef)1;
    EXPECT_EQ(CopyControlTitleAsCFString(c, &t), errInvalidControl);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(SetControlData(c, 0, kControlFontStyleTag, 0, nullptr), errInvalidControl);
    EXPECT_EQ(GetControlPopupMenuHandle(c), nullptr);
    EXPECT_EQ(GetControlReference(c), nullptr);
    Draw1Control(c);
    // Disposing again, including the already disposed control, must be harmless.
    DisposeControl(c);
    EXPECT_EQ(ZKIClick(c), kZKIDriverNoControlErr);
  }
}

TEST_F(UITest, VisibilityEnablingAndValuesFollowTheTree) {
  WindowRef w = nibWindow("PDEMain");
  ControlRef pane = find(w, "UseR", 1000), check = find(w, "chk1", 1);
  HideControl(pane);
  // Hiding the parent pane makes the child invisible, while the latent check shows the child's own
  // visible flag is still set.
  EXPECT_FALSE(IsControlVisible(check));
  EXPECT_TRUE(HIViewIsLatentlyVisible(check));
  ShowControl(pane);
  EXPECT_TRUE(IsControlVisible(check));
  DisableControl(pane);
  EXPECT_FALSE(IsControlEnabled(check));
  EnableControl(pane);

  ControlRef arrows = find(w, "larr", 1);
  // The value is clamped to the range: 99 falls to the maximum of 10, lowering the maximum to 4
  // pulls the value down to 4, and -7 rises to 0.
  SetControl32BitValue(arrows, 99);
  EXPECT_EQ(GetControl32BitValue(arrows), 10);
  SetControl32BitMaximum(arrows, 4);
  EXPECT_EQ(GetControl32BitValue(arrows), 4);
  SetControl32BitValue(arrows, -7);
  EXPECT_EQ(GetControl32BitValue(arrows), 0);

  // A radio button set inside its group checks only itself.
  SetControl32BitValue(find(w, "rad1", 3), 1);
  // The group's value becomes 3, the number of the button that was set, and its sibling number 2
  // is cleared.
  EXPECT_EQ(GetControl32BitValue(find(w, "rgrp", 1)), 3);
  EXPECT_EQ(GetControl32BitValue(find(w, "rad1", 2)), 0);

  // References hold pointers whole.
  void* p = (void*)(uintptr_t)0x123456789abcULL;
  SetControlReference(check, p);
  EXPECT_EQ(GetControlReference(check), p);
}

TEST_F(UITest, EditTextDataTags) {
  WindowRef w = nibWindow("PDEMain");
  ControlRef edit = find(w, "edit", 1);
  const char bytes[] = "caf\xC3\xA9";  // e-acute in the system encoding, UTF-8
  // The five bytes are c, a, f and the two bytes of é. Read back as a CFString they must be four
  // characters.
  ASSERT_EQ(SetControlData(edit, 0, kControlEditTextTextTag, 5, bytes), noErr);
  CFStringRef s = nullptr;
  ASSERT_EQ(GetControlData(edit, 0, kControlEditTextCFStringTag, sizeof s, &s, nullptr), noErr);
  EXPECT_EQ(CFStringGetLength(s), 4);
  EXPECT_EQ(CFStringGetCharacterAtIndex(s, 3), 0xE9);
  CFRelease(s);

  char buf[16] = {};
  Size actual = 0;
  // With a 2-byte buffer only "ca" is copied, while actual reports the full 5. buf is zero-filled,
  // so the std::string stops after two characters.
  ASSERT_EQ(GetControlData(edit, 0, kControlEditTextTextTag, 2, buf, &actual), noErr);
  EXPECT_EQ(actual, 5);  // the whole size, only two bytes copied
  EXPECT_EQ(std::string(buf), "ca");

  ControlEditTextSelectionRec sel = {1, 3};
  SetControlData(edit, 0, kControlEditTextSelectionTag, sizeof sel, &sel);
  ControlEditTextSelectionRec got = {};
  GetControlData(edit, 0, kControlEditTextSelectionTag, sizeof got, &got, nullptr);
  EXPECT_EQ(got.selStart, 1);
  EXPECT_EQ(got.selEnd, 3);
  // A size that differs from the selection record's size is refused.
  EXPECT_EQ(GetControlData(edit, 0, kControlEditTextSelectionTag, 2, &got, nullptr),
            errDataSizeMismatch);
  // A push button does not support the edit-text selection tag.
  EXPECT_EQ(GetControlData(find(w, "push", 1), 0, kControlEditTextSelectionTag, sizeof got, &got,
                           nullptr),
            errDataNotSupported);
}

TEST_F(UITest, MenusCountTitleAndWidth) {
  MenuRef m = nullptr;
  ASSERT_EQ(CreateNewMenu(5, 0, &m), noErr);
  CFStringRef a = UIStr("Alpha"), longer = UIStr("A longer item");
  AppendMenuItemTextWithCFString(m, a, 0, 0, nullptr);
  AppendMenuItemTextWithCFString(m, longer, 0, FCC("long"), nullptr);
  EXPECT_EQ(CountMenuItems(m), 2);
  // 13 * 8 + 38 = 142, taken from the longest item.
  EXPECT_EQ(GetMenuWidth(m), 13 * 8 + 38);  // 13 characters of the 13-point system font
  // An explicit width replaces the computed one.
  SetMenuWidth(m, 300);
  EXPECT_EQ(GetMenuWidth(m), 300);
  SetMenuItemTextWithCFString(m, 1, longer);
  CFStringRef t = nullptr;
  CopyMenuItemTextAsCFString(m, 1, &t);
  EXPECT_TRUE(CFEqual(t, longer));
  CFRelease(t);
  EXPECT_EQ(CopyMenuItemTextAsCFString(m, 9, &t), menuItemNotFoundErr);
  // Index 0 addresses the whole menu, so item 1 reads as disabled too.
  DisableMenuItem(m, 0);
  EXPECT_FALSE(IsMenuItemEnabled(m, 1));
  EnableMenuItem(m, 0);
  DeleteMenuItem(m, 1);
  EXPECT_EQ(CountMenuItems(m), 1);
  // A range reaching past the last item still succeeds and removes what exists.
  EXPECT_EQ(DeleteMenuItems(m, 1, 5), noErr);
  EXPECT_EQ(CountMenuItems(m), 0);
  CFRelease(a);
  CFRelease(longer);
  DisposeMenu(m);
  EXPECT_FALSE(ZKIIsValidMenu(m));
  // Calls on a disposed menu return 0 instead of failing.
  EXPECT_EQ(CountMenuItems(m), 0);
}
