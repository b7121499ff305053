// Constraint lines, the intern table, the keyword index and the queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PPDXBooleanControl.h"
#include "PPDXConstraints.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PPDXRangeControl.h"
#include "model_support.h"

using namespace model_test;

namespace {

const char kHeader[] =
    "*PPD-Adobe: \"4.3\"\n*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n";

struct Rec {
  std::string keyword;
  int item;
  bool operator==(const Rec& o) const { return keyword == o.keyword && item == o.item; }
};

std::ostream& operator<<(std::ostream& os, const Rec& r) { return os << r.keyword << "#" << r.item; }

std::vector<Rec> Query(ZKIPPD* model, PPDXControl* control, long value, bool requires) {
  SharedConstraintRec* records = nullptr;
  long n = requires ? model->GetRequiresList(control, &records) : model->GetConstraintList(control, value, &records);
  std::vector<Rec> out;
  for (long i = 0; i < n; ++i)
    out.push_back({records[i].control && records[i].control->Keyword() ? records[i].control->Keyword() : "<null>",
                   records[i].item});
  if (requires)
    ZKIPPD::ReleaseRequiresList(records);
  else
    ZKIPPD::ReleaseConstraintList(records);
  EXPECT_EQ(nullptr, records);
  return out;
}

}  // namespace

TEST(Constraints, LinesAreInternedAndStored) {
  InlinePPD model(std::string(kHeader) +
                  "*UIConstraints: *A *B\n"
                  "*%ZKIUIConstraints:\t*A  X   *C Y\n"
                  "*%ZKIUIRequires: *B *A\n"
                  "*UIConstraints: *Lonely\n");
  CStringSoup* strings = model->GetConstraintStrings();
  ASSERT_NE(nullptr, strings);
  // *A, "", *B, X, *C, Y: the empty string is interned once.
  EXPECT_EQ(6, strings->size());
  long a = strings->Find("*A"), empty = strings->Find(""), b = strings->Find("*B");
  ASSERT_GE(a, 0);
  ASSERT_GE(empty, 0);
  std::unique_ptr<ItemConstraintList> any(model->GetConstraints()->GetConstraintList(a, empty));
  ASSERT_TRUE(any);
  ASSERT_EQ(1, any->size());
  EXPECT_EQ(ConstraintPair((SInt32)b, (SInt32)empty), (*any)[0]);
  std::unique_ptr<ItemConstraintList> all(model->GetConstraints()->GetConstraintList(a, -1));
  EXPECT_EQ(2, all->size());
  EXPECT_EQ(nullptr, model->GetConstraints()->GetConstraintList(b, -1));
  std::unique_ptr<ItemConstraintList> requires(model->GetRequires()->GetConstraintList(b, -1));
  ASSERT_TRUE(requires);
  EXPECT_EQ(1, requires->size());
  // A line with a keyword only is ignored without an error.
  EXPECT_EQ("<none>", ErrorKeyword(model.get(), kPPDXErrorConstraintWithoutSecondKeyword));
}

TEST(Constraints, MissingSecondKeywordIsError36) {
  InlinePPD model(std::string(kHeader) + "*UIConstraints: *A X\n");
  EXPECT_EQ("*A", ErrorKeyword(model.get(), kPPDXErrorConstraintWithoutSecondKeyword));
  EXPECT_EQ(0, model->GetConstraintStrings()->size());
}

TEST(Constraints, QueriesTurnPairsIntoControlsAndItems) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  DisplayOptionsScope all(kDisplayAll);
  PPDXControls* controls = model->GetControls();
  PPDXPopupControl* size = controls->FindPopup("*PageSize", true);
  PPDXBooleanControl* collate = controls->FindBoolean("*ZKCollate", true);
  PPDXPopupControl* staple = controls->FindPopup("*ZKStaple", true);
  PPDXRangeControl* density = controls->FindRangeControl("*ZKDensity", true);
  ASSERT_TRUE(size && collate && staple && density);

  // Legal (item 3) is constrained twice (the line is repeated). Every other
  // query of *PageSize gets the pairs of all its options, Legal's included.
  const std::vector<Rec> legal{{"*ZKCollate", 65535}, {"*ZKCollate", 65535}};
  EXPECT_EQ(legal, Query(model.get(), size, 3, false));
  EXPECT_EQ(legal, Query(model.get(), size, 1, false));
  EXPECT_EQ(legal, Query(model.get(), size, 4, false));  // beyond the items
  // *ZKCollate rules out *PageSize whatever its value.
  EXPECT_EQ((std::vector<Rec>{{"*PageSize", 65535}}), Query(model.get(), collate, 1, false));
  EXPECT_EQ((std::vector<Rec>{{"*PageSize", 65535}}), Query(model.get(), collate, 0, false));
  // Corner (item 2) rules out Letter, the second item of *PageSize.
  EXPECT_EQ((std::vector<Rec>{{"*PageSize", 2}}), Query(model.get(), staple, 2, false));
  EXPECT_EQ((std::vector<Rec>{{"*PageSize", 1}}), Query(model.get(), density, 0, true));
  EXPECT_TRUE(Query(model.get(), nullptr, 0, false).empty());

  SharedConstraintRec* records = reinterpret_cast<SharedConstraintRec*>(1);
  EXPECT_EQ(0, model->GetConstraintList(density, 0, &records));
  EXPECT_EQ(nullptr, records);
  EXPECT_EQ(2, model->GetConstraintList(size, 3, nullptr));
}

// The specific option's pairs come first, then every other pair of the
// keyword; a requires query (no option) gets them all, option-specific
// lines included.
TEST(Constraints, GeneralListHoldsEveryOtherOptionsPairs) {
  InlinePPD model(std::string(kHeader) +
                  "*%ZKIGroupName G/G: \"True\"\n"
                  "*%ZKIFlags *Duplex: \"\"\n*%ZKIGroup *Duplex: G\n"
                  "*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n"
                  "*Duplex None/None: \"\"\n*Duplex Long/Long: \"\"\n*Duplex Short/Short: \"\"\n*CloseUI: *Duplex\n"
                  "*%ZKIFlags *Media: \"\"\n*%ZKIGroup *Media: G\n"
                  "*OpenUI *Media/Media: PickOne\n*DefaultMedia: A4\n"
                  "*Media A4/A4: \"\"\n*Media A3/A3: \"\"\n*CloseUI: *Media\n"
                  "*%ZKIUIRequires: *Duplex Long *Media A3\n"
                  "*%ZKIUIRequires: *Duplex *Media\n"
                  "*%ZKIUIRequires: *Duplex Short *Media A4\n"
                  "*UIConstraints: *Duplex Long *Media A4\n"
                  "*UIConstraints: *Duplex Short *Media A3\n");
  CNTL_TYPE kind;
  DisplayOptionsScope all(kDisplayAll);
  PPDXControl* duplex = model->GetControls()->Find("*Duplex", kind, true);
  ASSERT_NE(nullptr, duplex);
  // Options in the order they were interned: Long, "", Short.
  EXPECT_EQ((std::vector<Rec>{{"*Media", 2}, {"*Media", 65535}, {"*Media", 1}}),
            Query(model.get(), duplex, 0, true));
  const struct {
    long value;
    std::vector<Rec> expected;
  } cases[] = {
      {2, {{"*Media", 1}, {"*Media", 2}}},  // Long: its own pair first
      {3, {{"*Media", 2}, {"*Media", 1}}},  // Short
      {1, {{"*Media", 1}, {"*Media", 2}}},  // None has no pair of its own
      {9, {{"*Media", 1}, {"*Media", 2}}},  // beyond the items
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Query(model.get(), duplex, c.value, false)) << c.value;
}

TEST(Constraints, UnknownTargetsGiveNullControlAndNoItem) {
  InlinePPD model(std::string(kHeader) +
                  "*%ZKIGroupName G/G: \"True\"\n"
                  "*%ZKIFlags *Alpha: \"\"\n*%ZKIGroup *Alpha: G\n"
                  "*OpenUI *Alpha/Alpha: PickOne\n*DefaultAlpha: One\n*Alpha One/One: \"\"\n*CloseUI: *Alpha\n"
                  "*%ZKIFlags *Gamma: \"\"\n*%ZKIGroup *Gamma: G\n"
                  "*OpenUI *Gamma/Gamma: PickOne\n*DefaultGamma: One\n*Gamma One/One: \"\"\n*CloseUI: *Gamma\n"
                  "*UIConstraints: *Alpha One *Beta One\n"
                  "*UIConstraints: *Alpha One *Gamma Missing\n");
  CNTL_TYPE kind;
  DisplayOptionsScope all(kDisplayAll);
  PPDXControl* alpha = model->GetControls()->Find("*Alpha", kind, true);
  ASSERT_NE(nullptr, alpha);
  // *Beta has no control (the index does not hand out its neighbour *Gamma),
  // and *Gamma has no option "Missing".
  EXPECT_EQ((std::vector<Rec>{{"<null>", 65535}, {"*Gamma", 65535}}), Query(model.get(), alpha, 1, false));
}

TEST(Constraints, KeywordIndexLookupIsExact) {
  KeywordTo_PPDControl index;
  PPDXControl* b = reinterpret_cast<PPDXControl*>(0x20);
  PPDXControl* d = reinterpret_cast<PPDXControl*>(0x40);
  index.insert("*D", d);
  index.insert("*B", b);
  EXPECT_FALSE(index.Sorted());
  index.EndInsertion();
  EXPECT_STREQ("*B", index[0ul]->keyword);
  EXPECT_EQ(b, index.Lookup("*B"));
  EXPECT_EQ(d, index["*D"]);
  EXPECT_EQ(nullptr, index.Lookup("*C"));
  EXPECT_EQ(nullptr, index.Lookup("*E"));
  EXPECT_EQ(nullptr, index.Lookup("*A"));
  EXPECT_EQ(nullptr, index.Lookup(static_cast<const char*>(nullptr)));
  EXPECT_STREQ("*D", index.Lookup(d));
  EXPECT_EQ(nullptr, index[5ul]);
}

TEST(Constraints, InternTableKeepsEveryTextWhereItIs) {
  // Enough texts, some longer than a block, for the index to grow and the
  // texts to fill several blocks: every index stays its text's, every
  // pointer handed out stays valid and unchanged.
  CStringSoup soup;
  std::vector<std::string> texts;
  std::vector<const char*> handed;
  for (int i = 0; i < 3000; ++i) {
    std::string text = "*Key" + std::to_string(i) + std::string((size_t)(i % 7 == 0 ? 5000 : i % 40), 'x');
    ASSERT_EQ(i, soup.Insert(text.c_str()));
    ASSERT_EQ(i, soup.Insert(text.c_str()));  // equal texts share the index
    texts.push_back(text);
    handed.push_back(soup.Find((long)i));
  }
  EXPECT_EQ(3000, soup.size());
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(i, soup.Find(texts[(size_t)i].c_str()));
    ASSERT_EQ(handed[(size_t)i], soup.Find((long)i));
    ASSERT_EQ(texts[(size_t)i], handed[(size_t)i]);
  }
  EXPECT_EQ(-1, soup.Find("*Key"));
  EXPECT_EQ(-1, soup.Find((const char*)nullptr));
  EXPECT_EQ(nullptr, soup.Find(-1L));
  EXPECT_EQ(nullptr, soup.Find(3000L));
  EXPECT_EQ(3000, soup.Insert(nullptr));  // as the empty text
  EXPECT_EQ(3000, soup.Insert(""));
  soup.Clear();
  EXPECT_EQ(0, soup.size());
  EXPECT_EQ(-1, soup.Find(texts[0].c_str()));
  EXPECT_EQ(0, soup.Insert(texts[1].c_str()));
}

TEST(Constraints, InternTableIsPerModel) {
  ModelPtr first = ParseFile(ModelData("rich.ppd"));
  ModelPtr second = ParseFile(ModelData("rich.ppd"));
  ASSERT_NE(first->GetConstraintStrings(), second->GetConstraintStrings());
  first.reset();  // destroying one model leaves the other's table alone
  DisplayOptionsScope all(kDisplayAll);
  PPDXPopupControl* size = second->GetControls()->FindPopup("*PageSize", true);
  EXPECT_EQ(2u, Query(second.get(), size, 3, false).size());
  EXPECT_GE(second->GetConstraintStrings()->Find("*ZKCollate"), 0);
}

TEST(Constraints, DumpWritesEveryPair) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  DumpConstraintMap(out, model->GetRequires(), "requires", model->GetConstraintStrings());
  std::fclose(out);
  std::string dump(text, size);
  free(text);
  EXPECT_EQ(0u, dump.find("--- requires ---\n"));
  EXPECT_NE(std::string::npos, dump.find("*UIConstraints: *ZKDensity  *PageSize A4\n"));
}

TEST(Constraints, ForestAnswersByKeywordThenOptionThenInsertion) {
  ConstraintForest forest;
  // (keyword, option, other keyword, other option), in no order.
  const SInt32 inserted[][4] = {{5, 2, 50, 1}, {3, 1, 30, 1}, {5, 1, 51, 1}, {5, 2, 52, 2},
                                {3, 1, 31, 1}, {5, 0, 53, 3}, {5, 2, 54, 4}};
  for (const auto& line : inserted) forest.insert(line[0], line[1], line[2], line[3]);

  auto pairs = [](ItemConstraintList* list) {
    std::unique_ptr<ItemConstraintList> owned(list);
    std::vector<SInt32> out;
    if (!owned) return std::vector<SInt32>{-99};
    for (long i = 0; i < owned->size(); ++i) out.push_back((*owned)[i].first);
    return out;
  };
  // Asked before the insertion ended, as after it.
  for (bool ended : {false, true}) {
    SCOPED_TRACE(ended);
    if (ended) forest.EndInsertion();
    EXPECT_EQ((std::vector<SInt32>{50, 52, 54}), pairs(forest.GetConstraintList(5, 2)));
    EXPECT_EQ((std::vector<SInt32>{53, 51, 50, 52, 54}), pairs(forest.GetConstraintList(5, -1)));
    EXPECT_EQ((std::vector<SInt32>{53, 50, 52, 54}), pairs(forest.GetConstraintListExcept(5, 1)));
    EXPECT_EQ((std::vector<SInt32>{53, 51, 50, 52, 54}), pairs(forest.GetConstraintListExcept(5, -1)));
    EXPECT_EQ((std::vector<SInt32>{30, 31}), pairs(forest.GetConstraintList(3, 1)));
    // A keyword with pairs answers an empty list for an option without; one
    // without pairs answers none.
    EXPECT_EQ(std::vector<SInt32>{}, pairs(forest.GetConstraintList(3, 7)));
    EXPECT_EQ(std::vector<SInt32>{-99}, pairs(forest.GetConstraintList(4, -1)));
    EXPECT_EQ(std::vector<SInt32>{-99}, pairs(forest.GetConstraintListExcept(6, -1)));
  }
  std::vector<SInt32> order;
  for (const ConstraintEntry& entry : forest.Entries()) order.push_back(entry.pair.first);
  EXPECT_EQ((std::vector<SInt32>{30, 31, 53, 51, 50, 52, 54}), order);

  // The dump heads each keyword and option once.
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  DumpConstraintMap(out, &forest, "t");
  std::fclose(out);
  std::string dump(text, size);
  free(text);
  size_t headings = 0;
  for (size_t at = dump.find("GetConstraintList:"); at != std::string::npos;
       at = dump.find("GetConstraintList:", at + 1))
    ++headings;
  EXPECT_EQ(4u, headings);
}

TEST(Constraints, KeywordIndexKeepsEveryCopyAcrossBlocks) {
  // Enough keywords to fill several blocks of copies, and one longer than a
  // block; the callers' texts are gone before the lookups.
  KeywordTo_PPDControl index;
  std::vector<std::string> keywords;
  for (int i = 0; i < 1500; ++i) keywords.push_back("*Keyword" + std::to_string(i));
  keywords.push_back("*" + std::string(5000, 'L'));
  for (size_t i = 0; i < keywords.size(); ++i) {
    std::string copy = keywords[i];
    index.insert(copy.c_str(), reinterpret_cast<PPDXControl*>(0x10 * (i + 1)));
  }
  index.EndInsertion();
  ASSERT_EQ(keywords.size(), index.size());
  for (size_t i = 0; i < keywords.size(); ++i) {
    PPDXControl* control = reinterpret_cast<PPDXControl*>(0x10 * (i + 1));
    EXPECT_EQ(control, index.Lookup(keywords[i].c_str())) << i;
    EXPECT_STREQ(keywords[i].c_str(), index.Lookup(control)) << i;
  }
}
