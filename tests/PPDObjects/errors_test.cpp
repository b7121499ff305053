// Parse-error objects, their list and the flat accessors.
#include <gtest/gtest.h>

#include <string>

#include "CarbonCore/Resources.h"

#include "PPDXErrors.h"

namespace {

// Builds the fixture path from the ZKI_TEST_DATA_DIR macro; the string list in that file holds
// every description text the fixture tests compare against.
std::string ErrorStringsPath() {
  return std::string(ZKI_TEST_DATA_DIR) + "/PPDObjects/data/reader/parse_errors.rsrc";
}

// Opens the fixture's string list for the duration of a test and puts the
// previous current file back afterwards.
class ErrorStrings : public ::testing::Test {
 protected:
  // Records which resource file is current before the open, so TearDown can put back exactly this
  // value whatever the open changed.
  void SetUp() override {
    mPrevious = CurResFile();
    mFile = ZKIOpenResFileAtPath(ErrorStringsPath().c_str());
    // A failed ASSERT here ends the test, with mFile left at the non-positive value returned;
    // TearDown then skips CloseResFile but still restores the previous file.
    ASSERT_GT(mFile, 0) << "ResError " << ResError();
  }
  void TearDown() override {
    if (mFile > 0) CloseResFile(mFile);
    UseResFile(mPrevious);
  }
  // -1 means "not opened" and matches the > 0 check in TearDown, so a test that never opens the
  // file closes nothing.
  SInt16 mFile = -1;
  SInt16 mPrevious = 0;
};

// A coded error reports its code through both == and Code(), keeps its fatal flag and keyword, and
// takes its description from the open string list by code; an error built without a keyword gives
// a null Keyword().
TEST_F(ErrorStrings, CodedErrorsTakeTheirTextFromTheStringList) {
  PPDXErrorObj withKeyword(kPPDXErrorNotAdobe43, CString("*PPD-Adobe"), true);
  EXPECT_TRUE(withKeyword == kPPDXErrorNotAdobe43);
  EXPECT_EQ(kPPDXErrorNotAdobe43, withKeyword.Code());
  EXPECT_TRUE(withKeyword.IsFatal());
  EXPECT_STREQ("*PPD-Adobe", withKeyword.Keyword());
  EXPECT_STREQ("The file is not a PPD file of version 4.3.", withKeyword.Description());

  PPDXErrorObj plain(kPPDXErrorNoPropertyPage, false);
  EXPECT_FALSE(plain.IsFatal());
  EXPECT_EQ(nullptr, plain.Keyword());
}

// Each named code stands for the number whose text says what it names.
TEST_F(ErrorStrings, EveryNamedCodeHasItsText) {
  // Each row pairs a named code with the number it must equal and the text stored under that
  // number, so a changed enum value fails here rather than quietly showing another code's text.
  const struct {
    PPDXErrorCode code;
    short number;
    const char* text;
  } cases[] = {
      {kPPDXErrorNotAllocated, 1, "A part of the PPD model could not be created."},
      {kPPDXErrorPageWithoutName, 4, "A property page has no name."},
      {kPPDXErrorBadGroupLine, 5,
       "A group line has no keyword or is not followed by a job note, range or option block."},
      {kPPDXErrorBadJobNoteName, 6, "A job note has no name, or its name differs from its flags keyword."},
      {kPPDXErrorBadRangeLine, 7, "A range line is malformed."},
      {kPPDXErrorOpenUIWithoutKeyword, 8, "An option block has no keyword."},
      {kPPDXErrorBadBooleanOption, 9, "A boolean option is neither True nor False."},
      {kPPDXErrorReserved10, 10, "Reserved error."},
      {kPPDXErrorBadPopupBlock, 11, "An option block is not closed, or has a second default."},
      {kPPDXErrorGroupNameWithoutName, 12, "A group name line has no name."},
      {kPPDXErrorWrongParentKind, 14, "A parent is not of the required kind."},
      {kPPDXErrorParentWithoutName, 15, "A parent line has no group or parent name."},
      {kPPDXErrorBadFlagsLine, 16, "A flags line has no keyword or is not followed by a group or option block."},
      {kPPDXErrorUnreadableFile, 18, "The PPD file cannot be read."},
      {kPPDXErrorBadShortcutTarget, 19, "A shortcut names a reserved keyword or an option that does not exist."},
      {kPPDXErrorControlWithoutGroup, 21, "An option has no group."},
      {kPPDXErrorDefinedTwice, 23, "A property page, group or option is defined twice."},
      {kPPDXErrorNoPropertyPage, 25, "The PPD defines no property page."},
      {kPPDXErrorNoGroup, 26, "The PPD defines no group."},
      {kPPDXErrorNoControl, 27, "The PPD defines no option."},
      {kPPDXErrorNotAdobe43, 28, "The file is not a PPD file of version 4.3."},
      {kPPDXErrorControlWithoutRollDown, 29, "An option is placed outside a roll-down."},
      {kPPDXErrorBadUIType, 31, "The UI type is missing or unknown."},
      {kPPDXErrorJobNoteAttributeTooNew, 32, "A job-note attribute is beyond the supported extension level."},
      {kPPDXErrorNoDefault, 33, "An option block has no default."},
      {kPPDXErrorReserved34, 34, "Reserved error."},
      {kPPDXErrorRangeWithoutTemplate, 35, "A range line has no PostScript template."},
      {kPPDXErrorConstraintWithoutSecondKeyword, 36, "A constraint line has no second keyword."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.number, c.code) << c.text;
    // Each description comes from a fresh non-fatal object, so the text depends only on the code:
    // code 28, for example, must give the version-4.3 text.
    EXPECT_STREQ(c.text, PPDXErrorObj(c.code, false).Description()) << c.number;
  }
}

// The lookup runs when the object is built; the two checks show that the file current beforehand,
// first 0 and then the fixture, is still current afterwards, and that with the fixture current
// code 18 still finds its text.
TEST_F(ErrorStrings, LookupLeavesTheCurrentResourceFileAsItWas) {
  // Make "no file" current: the lookup must not leave the fixture current.
  UseResFile(0);
  PPDXErrorObj error(kPPDXErrorUnreadableFile, true);
  EXPECT_EQ(0, CurResFile());
  UseResFile(mFile);
  PPDXErrorObj again(kPPDXErrorUnreadableFile, true);
  EXPECT_EQ(mFile, CurResFile());
  EXPECT_STREQ("The PPD file cannot be read.", again.Description());
}

TEST_F(ErrorStrings, CodesWithoutTextHaveNoDescription) {
  // Codes that never occur have empty entries; codes past the list and
  // codes below 1 have none.
  for (short code : {2, 3, 13, 37, 0, -1}) {
    // Codes 2, 3 and 13 fall in gaps of the table above, 37 is one past the highest named code 36,
    // and 0 and -1 are below the list; every one gives a null description but keeps its code.
    PPDXErrorObj error(code, false);
    EXPECT_EQ(nullptr, error.Description()) << "code " << code;
    EXPECT_EQ(code, error.Code());
  }
}

// With no fixture and file 0 current there is no string list to search, so only the description is
// missing while code, keyword and fatal flag are kept; the previous file is restored by hand
// because this test has no fixture.
TEST(ParseErrors, WithoutStringListTheDescriptionIsEmpty) {
  SInt16 previous = CurResFile();
  UseResFile(0);
  PPDXErrorObj error(kPPDXErrorBadFlagsLine, CString("*Duplex"), false);
  EXPECT_EQ(nullptr, error.Description());
  EXPECT_EQ(kPPDXErrorBadFlagsLine, error.Code());
  EXPECT_STREQ("*Duplex", error.Keyword());
  EXPECT_FALSE(error.IsFatal());
  UseResFile(previous);
}

TEST(ParseErrors, DefaultCopyAndAssignment) {
  PPDXErrorObj empty;
  EXPECT_EQ(0, empty.Code());
  EXPECT_FALSE(empty.IsFatal());
  EXPECT_EQ(nullptr, empty.Keyword());
  EXPECT_EQ(nullptr, empty.Description());

  // An empty keyword counts as none.
  PPDXErrorObj unnamed(kPPDXErrorGroupNameWithoutName, CString(""), false);
  EXPECT_EQ(nullptr, unnamed.Keyword());

  PPDXErrorObj original(kPPDXErrorDefinedTwice, CString("Finishing"), false);
  // A description set by text is carried by the copy and by the assigned object below, just as a
  // looked-up one would be.
  original.Description("defined twice");
  PPDXErrorObj copy(original);
  PPDXErrorObj assigned;
  assigned = original;
  for (const PPDXErrorObj* e : {&copy, &assigned}) {
    EXPECT_EQ(kPPDXErrorDefinedTwice, e->Code());
    EXPECT_STREQ("Finishing", e->Keyword());
    EXPECT_STREQ("defined twice", e->Description());
    EXPECT_FALSE(e->IsFatal());
  }
  // The copies own their texts.
  EXPECT_NE(original.Keyword(), copy.Keyword());
  // Self-assignment has to leave the keyword readable; releasing the old text before copying it
  // would leave the object pointing at freed memory.
  assigned = assigned;
  EXPECT_STREQ("Finishing", assigned.Keyword());
}

TEST(ParseErrors, ListKeepsOrderAndDoesNotOwnItsErrors) {
  PPDXErrorObj a(kPPDXErrorPageWithoutName, false), b(kPPDXErrorUnreadableFile, true), c(kPPDXErrorNoControl, false);
  {
    // The list lives in an inner scope, so it is destroyed before the last check, which then shows
    // the error objects outlive it.
    PPDXErrors list;
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(0u, list.Count());
    EXPECT_EQ(nullptr, list.First());
    EXPECT_EQ(nullptr, list.Next());
    EXPECT_FALSE(list.AnyFatal());

    list.Add(&a);
    // A null pointer is skipped, so three Adds give a count of 3, not 4.
    list.Add(nullptr);  // not recorded
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(3u, list.Count());
    EXPECT_FALSE(list.Empty());
    // AnyFatal is true because b alone was built fatal.
    EXPECT_TRUE(list.AnyFatal());

    EXPECT_EQ(&a, list.First());
    EXPECT_EQ(&b, list.Next());
    EXPECT_EQ(&c, list.Next());
    EXPECT_EQ(nullptr, list.Next());
    // Once past the end, Next keeps returning null until First rewinds the cursor.
    EXPECT_EQ(nullptr, list.Next());  // stays at the end
    EXPECT_EQ(&a, list.First());      // and starts again
  }
  // The list is gone; the errors it held are not.
  EXPECT_EQ(kPPDXErrorNoControl, c.Code());
}

// The flat accessors take void* so callers can walk a list without the class types; given null,
// each returns null, true, 0 or false rather than failing.
TEST(ParseErrors, FlatAccessors) {
  EXPECT_EQ(nullptr, FirstError(nullptr));
  EXPECT_EQ(nullptr, NextError(nullptr));
  EXPECT_TRUE(ErrorListIsEmpty(nullptr));
  EXPECT_EQ(0u, ErrorCount(nullptr));
  EXPECT_EQ(nullptr, GetErrorKeyword(nullptr));
  EXPECT_EQ(nullptr, GetErrorDescription(nullptr));
  EXPECT_FALSE(IsErrorFatal(nullptr));

  PPDXErrorObj first(kPPDXErrorBadShortcutTarget, CString("*PageSize"), false);
  PPDXErrorObj second(kPPDXErrorBadPopupBlock, CString("*InputSlot"), true);
  second.Description("block not closed");
  PPDXErrors list;
  // The list is passed only as an untyped pointer here, the same way callers of the flat API hold
  // it.
  void* untyped = &list;
  EXPECT_TRUE(ErrorListIsEmpty(untyped));
  list.Add(&first);
  list.Add(&second);
  EXPECT_FALSE(ErrorListIsEmpty(untyped));
  EXPECT_EQ(2u, ErrorCount(untyped));

  void* e = FirstError(untyped);
  ASSERT_EQ(&first, e);
  EXPECT_STREQ("*PageSize", GetErrorKeyword(e));
  EXPECT_FALSE(IsErrorFatal(e));
  // NextError continues from where FirstError left off, so the flat calls share the list's own
  // First/Next cursor.
  e = NextError(untyped);
  ASSERT_EQ(&second, e);
  EXPECT_STREQ("*InputSlot", GetErrorKeyword(e));
  EXPECT_STREQ("block not closed", GetErrorDescription(e));
  EXPECT_TRUE(IsErrorFatal(e));
  EXPECT_EQ(nullptr, NextError(untyped));
}

}  // namespace
