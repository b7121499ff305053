// Helpers of the model tests: parsing fixtures and inline PPD texts, and an
// in-memory byte stream for flattening settings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include "MemoryStream.h"
#include "PPDXErrors.h"
#include "Settings.h"
#include "ZKIPPD.h"
#include "reader_support.h"

namespace model_test {

using reader_test::CFHolder;
using reader_test::MakeNames;
using reader_test::MakeURL;
using reader_test::TempDir;

inline std::string ModelData(const std::string& name) {
  return std::string(ZKI_TEST_DATA_DIR) + "/PPDObjects/data/model/" + name;
}

struct ModelDeleter {
  void operator()(ZKIPPD* model) const { delete model; }
};
typedef std::unique_ptr<ZKIPPD, ModelDeleter> ModelPtr;

// Parses the file at `path` with the given parse options (no accepted names).
inline ModelPtr ParseFile(const std::string& path, _PARSE_OPTIONS_ options = kParseAll) {
  CFHolder<CFURLRef> url(MakeURL(path));
  return ModelPtr(new ZKIPPD(url.get(), options, nullptr));
}

// Writes the text as a PPD file and parses it.
class InlinePPD {
 public:
  explicit InlinePPD(const std::string& text, _PARSE_OPTIONS_ options = kParseAll) {
    mPath = mDir.Write("inline.ppd", text);
    mModel = ParseFile(mPath, options);
  }
  ZKIPPD* operator->() const { return mModel.get(); }
  ZKIPPD* get() const { return mModel.get(); }
  const std::string& path() const { return mPath; }

 private:
  TempDir mDir;
  std::string mPath;
  ModelPtr mModel;
};

// The codes of the recorded parse errors, in order.
inline std::vector<int> ErrorCodes(ZKIPPD* model) {
  std::vector<int> codes;
  PPDXErrors* errors = model ? model->GetErrors() : nullptr;
  if (!errors) return codes;
  for (PPDXErrorObj* e = errors->First(); e; e = errors->Next()) codes.push_back(e->Code());
  return codes;
}

// The keyword of the first error with that code, "" when it has none, and
// "<none>" when no such error was recorded.
inline std::string ErrorKeyword(ZKIPPD* model, int code) {
  PPDXErrors* errors = model ? model->GetErrors() : nullptr;
  if (!errors) return "<none>";
  for (PPDXErrorObj* e = errors->First(); e; e = errors->Next())
    if (e->Code() == code) return e->Keyword() ? e->Keyword() : "";
  return "<none>";
}


// Saves the model, flattens the store, reads it back into a new store.
inline std::unique_ptr<Settings> SaveAndFlatten(ZKIPPD* model, bool* saved = nullptr) {
  Settings store;
  bool ok = model->Save(store);
  if (saved) *saved = ok;
  MemoryStream stream;
  store.Save(&stream);
  std::unique_ptr<Settings> back(new Settings());
  back->Read(&stream, 0);
  return back;
}

// Rebuilds a model from a store, accepting the given *PCFileName values.
inline ModelPtr Rebuild(Settings& store, const std::string& ppdPath,
                        const std::vector<std::string>& accepted) {
  CFHolder<CFURLRef> url(MakeURL(ppdPath));
  CFHolder<CFArrayRef> names(MakeNames(accepted));
  return ModelPtr(new ZKIPPD(store, url.get(), names.get()));
}

}  // namespace model_test
