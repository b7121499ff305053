// Nibs: finding the file, building windows and their control trees, and
// moving controls into another window's tree.

#include "ui_fixture.h"

TEST_F(UITest, NibErrorsAreCodesNotCrashes) {
  // The handle starts non-null so the test can see that a failed lookup writes nullptr back
  // instead of leaving the old value.
  IBNibRef missing = (IBNibRef)0x1;
  CFStringRef name = UIStr("NoSuchNib");
  EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle, name, &missing), kIBCarbonRuntimeCantFindNibFile);
  EXPECT_EQ(missing, nullptr);
  // A null bundle gives the same can't-find code as a missing name, not a parameter error.
  EXPECT_EQ(CreateNibReferenceWithCFBundle(nullptr, name, &missing), kIBCarbonRuntimeCantFindNibFile);
  CFRelease(name);

  // The same non-null start value as above, so the test can check that the unknown name clears the
  // out-parameter.
  WindowRef w = (WindowRef)0x1;
  CFStringRef unknown = UIStr("Nope"), broken = UIStr("Broken");
  EXPECT_EQ(CreateWindowFromNib(nib, unknown, &w), kIBCarbonRuntimeCantFindObject);
  EXPECT_EQ(w, nullptr);
  // The nib holds an object named "Broken", but it cannot be built as a window, so this result
  // differs from the unknown name's.
  EXPECT_EQ(CreateWindowFromNib(nib, broken, &w), kIBCarbonRuntimeObjectNotOfRequestedType);
  // A null nib is rejected as a bad parameter before any name is looked up.
  EXPECT_EQ(CreateWindowFromNib(nullptr, unknown, &w), paramErr);
  CFRelease(unknown);
  CFRelease(broken);
  EXPECT_TRUE(ZKIAllWindows().empty());  // the broken window was not left behind
}

TEST_F(UITest, NibWindowHoldsItsDescribedControls) {
  WindowRef w = nibWindow("PDEMain");
  ASSERT_NE(w, nullptr);
  // A window built from a nib stays hidden until it is shown.
  EXPECT_FALSE(IsWindowVisible(w));
  WindowClass cls = 0;
  GetWindowClass(w, &cls);
  EXPECT_EQ(cls, (WindowClass)kDocumentWindowClass);
  Rect content;
  GetWindowBounds(w, kWindowContentRgn, &content);
  // The content height of 300 comes from the nib's description, not from any resize here.
  EXPECT_EQ(content.bottom - content.top, 300);

  ControlRef pane = find(w, "UseR", 1000);
  ASSERT_NE(pane, nullptr);
  UInt16 n = 0;
  CountSubControls(pane, &n);
  // The count is of the pane's direct subcontrols only; the radio buttons inside the group are not
  // counted.
  EXPECT_EQ(n, 8);

  ControlRef group = find(w, "rgrp", 1);
  // A group value of 2 means its second radio button is on, so rad1 2 reads 1 and rad1 1 reads 0.
  EXPECT_EQ(GetControl32BitValue(group), 2);
  EXPECT_EQ(GetControl32BitMaximum(group), 3);
  EXPECT_EQ(GetControl32BitValue(find(w, "rad1", 2)), 1);
  EXPECT_EQ(GetControl32BitValue(find(w, "rad1", 1)), 0);

  ControlRef popup = find(w, "pop1", 1);
  MenuRef menu = GetControlPopupMenuHandle(popup);
  EXPECT_EQ(CountMenuItems(menu), 3);
  // The popup's maximum follows its menu's item count, 3.
  EXPECT_EQ(GetControl32BitMaximum(popup), 3);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 3));
  MenuCommand cmd = 0;
  GetMenuItemCommandID(menu, 2, &cmd);
  EXPECT_EQ(cmd, FCC("inch"));

  ControlFontStyleRec style = {};
  GetControlData(find(w, "edit", 1), 0, kControlFontStyleTag, sizeof style, &style, nullptr);
  // Only the size flag is set, so of the whole record only the size, 11, applies.
  EXPECT_EQ(style.flags, kControlUseSizeMask);
  EXPECT_EQ(style.size, 11);

  ControlRef ok = nullptr;
  GetWindowDefaultButton(w, &ok);
  EXPECT_EQ(ok, find(w, "ok  ", 0));
  UInt32 okCmd = 0;
  GetControlCommandID(ok, &okCmd);
  EXPECT_EQ(okCmd, (UInt32)kHICommandOK);
}

TEST_F(UITest, EmbeddedControlSurvivesItsNibWindowAndMovesWithItsChildren) {
  Rect r = {50, 50, 450, 700};
  WindowRef dialog = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &dialog), noErr);
  ControlRef parent = nullptr;
  Rect pr = {0, 0, 300, 520};
  ASSERT_EQ(CreateUserPaneControl(dialog, &pr, kControlSupportsEmbedding, &parent), noErr);

  WindowRef w = nibWindow("PDEMain");
  ControlRef pane = find(w, "UseR", 1000);
  ControlRef check = find(w, "chk1", 1);
  Rect before;
  GetControlBounds(check, &before);
  // The pane and its whole subtree join the dialog's tree before the nib window goes.
  ASSERT_EQ(EmbedControl(pane, parent), noErr);
  Rect moved = {40, 30, 320, 510};
  SetControlBounds(pane, &moved);  // offset (20, 30) from (10, 10)
  DisposeWindow(w);

  EXPECT_TRUE(ZKIIsValidControl(pane));
  EXPECT_TRUE(ZKIIsValidControl(check));
  EXPECT_FALSE(ZKIIsValidWindow(w));
  EXPECT_EQ(GetControlOwner(check), dialog);
  EXPECT_EQ(find(dialog, "chk1", 1), check);
  Rect after;
  GetControlBounds(check, &after);
  // The check keeps its place inside the pane: when the pane moves by (20, 30), the check moves by
  // the same amount.
  EXPECT_EQ(after.left, before.left + 20);
  EXPECT_EQ(after.top, before.top + 30);
  EXPECT_EQ(find(dialog, "ok  ", 0), nullptr);  // not moved, disposed with its window
}

TEST_F(UITest, NibMenusAndWindowNames) {
  MenuRef m = nullptr;
  CFStringRef name = UIStr("Units");
  ASSERT_EQ(CreateMenuFromNib(nib, name, &m), noErr);
  CFRelease(name);
  EXPECT_EQ(GetMenuID(m), 200);
  EXPECT_EQ(CountMenuItems(m), 2);
  DisposeMenu(m);

  WindowRef w = nibWindow("Settings");
  ShowWindow(w);
  EXPECT_EQ(ZKIFindWindow("Settings"), w);
  // The window is found both by its name and by its title.
  EXPECT_EQ(ZKIFindWindow("Server Settings"), w);
  EXPECT_EQ(ZKIWindowName(w), "Settings");

  MoveWindow(w, 10, 20, false);
  SizeWindow(w, 200, 100, false);
  std::vector<Rect> moves = ZKIWindowBoundsHistory(w);
  // Each move or size call adds one record: one here for the move, one for the size.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].left, 10);
  // The move keeps the nib's content height of 150, so bottom is 20 + 150 = 170.
  EXPECT_EQ(moves[0].bottom, 20 + 150);
  EXPECT_EQ(moves[1].right, 10 + 200);
  Rect port;
  GetWindowPortBounds(w, &port);
  // Port bounds are local to the window, so their bottom is the new height, 100.
  EXPECT_EQ(port.bottom, 100);
}
