// Parse-error objects, their list and the flat accessors.
#include <gtest/gtest.h>

#include <string>

#include "CarbonCore/Resources.h"

#include "PPDXErrors.h"

namespace {

std::string ErrorStringsPath() {
  return std::string(ZKI_TEST_DATA_DIR) + "/PPDObjects/data/reader/parse_errors.rsrc";
}

// Opens the fixture's string list for the duration of a test and puts the
// previous current file back afterwards.
class ErrorStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = CurResFile();
    mFile = ZKIOpenResFileAtPath(ErrorStringsPath().c_str());
    ASSERT_GT(mFile, 0) << "ResError " << ResError();
  }
  void TearDown() override {
    if (mFile > 0) CloseResFile(mFile);
    UseResFile(mPrevious);
  }
  SInt16 mFile = -1;
  SInt16 mPrevious = 0;
};

TEST_F(ErrorStrings, CodedErrorsTakeTheirTextFromTheStringList) {
  PPDXErrorObj withKeyword(28, CString("*PPD-Adobe"), true);
  EXPECT_TRUE(withKeyword == 28);
  EXPECT_EQ(28, withKeyword.Code());
  EXPECT_TRUE(withKeyword.IsFatal());
  EXPECT_STREQ("*PPD-Adobe", withKeyword.Keyword());
  EXPECT_STREQ("The file is not a PPD file of version 4.3.", withKeyword.Description());

  PPDXErrorObj plain(25, false);
  EXPECT_FALSE(plain.IsFatal());
  EXPECT_EQ(nullptr, plain.Keyword());
  EXPECT_STREQ("The PPD defines no property page.", plain.Description());

  // The list's first string belongs to code 1, its last to code 36.
  EXPECT_STREQ("A part of the PPD model could not be created.", PPDXErrorObj(1, true).Description());
  EXPECT_STREQ("A constraint line has no second keyword.", PPDXErrorObj(36, false).Description());
}

TEST_F(ErrorStrings, LookupLeavesTheCurrentResourceFileAsItWas) {
  // Make "no file" current: the lookup must not leave the fixture current.
  UseResFile(0);
  PPDXErrorObj error(18, true);
  EXPECT_EQ(0, CurResFile());
  UseResFile(mFile);
  PPDXErrorObj again(18, true);
  EXPECT_EQ(mFile, CurResFile());
  EXPECT_STREQ("The PPD file cannot be read.", again.Description());
}

TEST_F(ErrorStrings, CodesWithoutTextHaveNoDescription) {
  // Codes that never occur have empty entries; codes past the list and
  // codes below 1 have none.
  for (short code : {2, 3, 13, 37, 0, -1}) {
    PPDXErrorObj error(code, false);
    EXPECT_EQ(nullptr, error.Description()) << "code " << code;
    EXPECT_EQ(code, error.Code());
  }
}

TEST(ParseErrors, WithoutStringListTheDescriptionIsEmpty) {
  SInt16 previous = CurResFile();
  UseResFile(0);
  PPDXErrorObj error(16, CString("*Duplex"), false);
  EXPECT_EQ(nullptr, error.Description());
  EXPECT_EQ(16, error.Code());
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
  PPDXErrorObj unnamed(12, CString(""), false);
  EXPECT_EQ(nullptr, unnamed.Keyword());

  PPDXErrorObj original(23, CString("Finishing"), false);
  original.Description("defined twice");
  PPDXErrorObj copy(original);
  PPDXErrorObj assigned;
  assigned = original;
  for (const PPDXErrorObj* e : {&copy, &assigned}) {
    EXPECT_EQ(23, e->Code());
    EXPECT_STREQ("Finishing", e->Keyword());
    EXPECT_STREQ("defined twice", e->Description());
    EXPECT_FALSE(e->IsFatal());
  }
  // The copies own their texts.
  EXPECT_NE(original.Keyword(), copy.Keyword());
  assigned = assigned;
  EXPECT_STREQ("Finishing", assigned.Keyword());
}

TEST(ParseErrors, ListKeepsOrderAndDoesNotOwnItsErrors) {
  PPDXErrorObj a(4, false), b(18, true), c(27, false);
  {
    PPDXErrors list;
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(0u, list.Count());
    EXPECT_EQ(nullptr, list.First());
    EXPECT_EQ(nullptr, list.Next());
    EXPECT_FALSE(list.AnyFatal());

    list.Add(&a);
    list.Add(nullptr);  // not recorded
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(3u, list.Count());
    EXPECT_FALSE(list.Empty());
    EXPECT_TRUE(list.AnyFatal());

    EXPECT_EQ(&a, list.First());
    EXPECT_EQ(&b, list.Next());
    EXPECT_EQ(&c, list.Next());
    EXPECT_EQ(nullptr, list.Next());
    EXPECT_EQ(nullptr, list.Next());  // stays at the end
    EXPECT_EQ(&a, list.First());      // and starts again
  }
  // The list is gone; the errors it held are not.
  EXPECT_EQ(27, c.Code());
}

TEST(ParseErrors, FlatAccessors) {
  EXPECT_EQ(nullptr, FirstError(nullptr));
  EXPECT_EQ(nullptr, NextError(nullptr));
  EXPECT_TRUE(ErrorListIsEmpty(nullptr));
  EXPECT_EQ(0u, ErrorCount(nullptr));
  EXPECT_EQ(nullptr, GetErrorKeyword(nullptr));
  EXPECT_EQ(nullptr, GetErrorDescription(nullptr));
  EXPECT_FALSE(IsErrorFatal(nullptr));

  PPDXErrorObj first(19, CString("*PageSize"), false);
  PPDXErrorObj second(11, CString("*InputSlot"), true);
  second.Description("block not closed");
  PPDXErrors list;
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
  e = NextError(untyped);
  ASSERT_EQ(&second, e);
  EXPECT_STREQ("*InputSlot", GetErrorKeyword(e));
  EXPECT_STREQ("block not closed", GetErrorDescription(e));
  EXPECT_TRUE(IsErrorFatal(e));
  EXPECT_EQ(nullptr, NextError(untyped));
}

}  // namespace
