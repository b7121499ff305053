// Helpers of the reader tests: a concrete reader, streams over strings,
// temporary PPD files and CF objects that release themselves.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "zki_test_support.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include "PPDStream.h"
#include "PPDX.h"

namespace reader_test {

// The base reader with a no-op parse and its protected hooks opened up.
class Reader : public PPDX {
 public:
  using PPDX::PPDX;
  void Parse() override {}
  using PPDX::AddError;
  using PPDX::SetCurrentStream;
  using PPDX::SetValidPPD;
};

// A stream over a copy of the text (the stream does not own its buffer).
class TextStream {
 public:
  explicit TextStream(const std::string& text)
      : mText(text), mStream(mText.empty() ? nullptr : mText.data(), (long)mText.size()) {}
  PPDStream& stream() { return mStream; }
  // Everything not read yet.
  std::string Rest() {
    std::string rest;
    char c;
    while (mStream.GetChar(c)) rest.push_back(c);
    return rest;
  }
  // The next line, as the parse loop reads it.
  std::string NextLine() {
    char buffer[256];
    buffer[0] = 0;
    mStream.GetLine(buffer);
    return buffer;
  }

 private:
  std::string mText;
  PPDStream mStream;
};

// Holds a CF object and releases it.
template <class T>
using CFHolder = zki_test::Owned<T>;

inline CFArrayRef MakeNames(const std::vector<std::string>& names) {
  std::vector<CFStringRef> strings;
  for (const auto& n : names)
    strings.push_back(CFStringCreateWithCString(kCFAllocatorDefault, n.c_str(), kCFStringEncodingUTF8));
  CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, (const void**)strings.data(), (CFIndex)strings.size(),
                                   &kCFTypeArrayCallBacks);
  for (CFStringRef s : strings) CFRelease(s);
  return array;
}

inline CFURLRef MakeURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                 (CFIndex)path.size(), false);
}

// A temporary directory removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/ppdx_reader_XXXXXX";
    const char* made = mkdtemp(pattern);
    mPath = made ? made : "";
  }
  ~TempDir() {
    for (const auto& f : mFiles) std::remove(f.c_str());
    if (!mPath.empty()) rmdir(mPath.c_str());
  }
  // Writes a file of exactly these bytes and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = mPath + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    mFiles.push_back(path);
    return path;
  }
  const std::string& path() const { return mPath; }

 private:
  std::string mPath;
  std::vector<std::string> mFiles;
};

inline std::string DataPath(const std::string& name) {
  return std::string(ZKI_TEST_DATA_DIR) + "/PPDObjects/data/reader/" + name;
}

}  // namespace reader_test
