// Allocations that fail while a model is built: the parse reports what the
// model lacks (kPPDXErrorNotAllocated), drops errors it cannot record, and never throws.
//
// This test program replaces the global operator new so that a test can make
// every non-throwing allocation of one size return null for a while. The
// model allocates with that form wherever it reports a failure; an object
// allocated with the throwing form instead is simply made, and the test sees
// the model it should not have built. (The throwing form is left alone: the
// platform's and the standard library's own allocations share the sizes.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXRangeControl.h"
#include "model_support.h"

namespace {

std::atomic<std::size_t> gFailingSize{0};
std::atomic<int> gSpared{0};  // allocations of that size still let through

bool Fails(std::size_t size) {
  std::size_t failing = gFailingSize.load(std::memory_order_relaxed);
  if (failing == 0 || failing != size) return false;
  return gSpared.fetch_sub(1, std::memory_order_relaxed) <= 0;
}

void* Allocate(std::size_t size) { return std::malloc(size ? size : 1); }

// Makes every non-throwing allocation of `size` bytes fail for the life of
// the object, but for the first `spared` of them.
class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t size, int spared = 0) {
    gSpared = spared;
    gFailingSize = size;
  }
  ~FailingAllocations() { gFailingSize = 0; }
};

}  // namespace

// The replacements pair malloc with free; GCC cannot see that they are the
// program's own operators.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  void* p = Allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) {
  void* p = Allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Fails(size) ? nullptr : Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Fails(size) ? nullptr : Allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace model_test;

namespace {

const char kHeader[] =
    "*PPD-Adobe: \"4.3\"\n*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n";

std::string Popup(const std::string& name) {
  return "*%ZKIFlags *" + name + ": \"\"\n*%ZKIGroup *" + name + ": G\n*OpenUI *" + name + "/" + name +
         ": PickOne\n*Default" + name + ": One\n*" + name + " One/One: \"1\"\n*CloseUI: *" + name + "\n";
}

std::string Boolean(const std::string& name) {
  return "*%ZKIFlags *" + name + ": \"\"\n*%ZKIGroup *" + name + ": G\n*OpenUI *" + name + "/" + name +
         ": Boolean\n*Default" + name + ": True\n*" + name + " True/On: \"t\"\n*" + name +
         " False/Off: \"f\"\n*CloseUI: *" + name + "\n";
}

std::string Range(const std::string& name) {
  return "*%ZKIFlags *" + name + ": \"\"\n*%ZKIGroup *" + name + ": G\n*%ZKIRange *" + name + "/" + name +
         ": (0;100;1;50) \"<*" + name + "> r\"\n";
}

// A page (defined twice), a group, and the controls.
std::string Text(const std::string& controls) {
  return std::string(kHeader) + "*%ZKIPropPage P/P: \"True\"\n*%ZKIPropPage P/P: \"True\"\n" +
         "*%ZKIGroupName G/G: \"True\"\n" + controls;
}

// A popup, a boolean and another popup.
std::string Text() { return Text(Popup("First") + Boolean("Switch") + Popup("Last")); }

// The same with a range in place of the first popup, or of the boolean.
std::string RangeFirst() { return Text(Range("Dial") + Boolean("Switch") + Popup("Last")); }
std::string RangeBetween() { return Text(Popup("First") + Range("Dial") + Popup("Last")); }

UInt32 ControlCount(ZKIPPD* model) {
  DisplayOptionsScope all(kDisplayAll);
  return model->GetControls() ? model->GetControls()->Size() : 0;
}

}  // namespace

TEST(AllocationFailure, ErrorsThatCannotBeMadeAreDroppedAndTheParseGoesOn) {
  TempDir dir;
  const std::string path = dir.Write("errors.ppd", Text());
  ModelPtr model;
  {
    FailingAllocations failing(sizeof(PPDXErrorObj));
    model = ParseFile(path);
  }
  EXPECT_TRUE(ErrorCodes(model.get()).empty());
  EXPECT_TRUE(model->IsValidPPD());
  EXPECT_EQ(3u, ControlCount(model.get()));
}

TEST(AllocationFailure, ControlsThatCannotBeMadeAreReportedAsNotAllocated) {
  TempDir dir;
  // Allocations are failed by their size, which a popup and a boolean may
  // share: the control that is made stands apart by its size, a range's.
  const struct {
    std::string text;
    std::size_t size;
    std::vector<int> errors;
    UInt32 controls;
    bool valid;
  } cases[] = {
      // Popups: not fatal, the parse goes on (G is not a roll-down).
      {RangeBetween(),
       sizeof(PPDXPopupControl),
       {kPPDXErrorDefinedTwice, kPPDXErrorNotAllocated, kPPDXErrorControlWithoutRollDown, kPPDXErrorNotAllocated},
       1,
       true},
      // A boolean: fatal, nothing after it is read.
      {RangeFirst(),
       sizeof(PPDXBooleanControl),
       {kPPDXErrorDefinedTwice, kPPDXErrorControlWithoutRollDown, kPPDXErrorNotAllocated},
       1,
       false},
  };
  for (const auto& c : cases) {
    ASSERT_NE(sizeof(PPDXRangeControl), c.size);
    const std::string path = dir.Write("controls.ppd", c.text);
    // The PPD file object is made first; when it has the control's size, it
    // is spared.
    ModelPtr model;
    for (int spared = 0; spared < 3 && !(model && model->GetPPDFile()); ++spared) {
      FailingAllocations failing(c.size, spared);
      model = ParseFile(path);
    }
    EXPECT_EQ(c.errors, ErrorCodes(model.get())) << c.size;
    EXPECT_EQ(c.controls, ControlCount(model.get())) << c.size;
    EXPECT_EQ(c.valid, model->IsValidPPD()) << c.size;
  }
}

TEST(AllocationFailure, MissingCollectionsLeaveAnInvalidModel) {
  TempDir dir;
  const std::string path = dir.Write("collections.ppd", Text());
  {
    // The model's control collection (and every roll-down's).
    FailingAllocations failing(sizeof(PPDXControls));
    ModelPtr model = ParseFile(path);
    EXPECT_EQ(
        (std::vector<int>{kPPDXErrorNotAllocated, kPPDXErrorNoPropertyPage, kPPDXErrorNoGroup, kPPDXErrorNoControl}),
        ErrorCodes(model.get()));
    EXPECT_FALSE(model->IsValidPPD());
  }
  ModelPtr model = ParseFile(path);
  ASSERT_TRUE(model->IsValidPPD());
  std::unique_ptr<Settings> store = SaveAndFlatten(model.get());
  FailingAllocations failing(sizeof(PPDXControls));
  ModelPtr rebuilt = Rebuild(*store, path, {});
  EXPECT_FALSE(rebuilt->IsValidPPD());
}
