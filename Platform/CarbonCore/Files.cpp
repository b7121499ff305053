// File Manager over POSIX paths: directory ids, FSSpec, FSRef and open
// files, each kept in a process-wide table guarded by one lock.
#include "CarbonCore/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CoreFoundation/ZKIEncodings.h"

namespace {

// Hashed directory ids are lifted to at least this value, which keeps them clear of the small
// fixed ids used for the root and its parent.
constexpr SInt32 kFirstHashedDirID = 100;
// Stored in the first four bytes of every FSRef made here. refPath rejects any ref without it, so
// a zeroed or foreign FSRef fails instead of indexing the path table.
constexpr UInt32 kRefMagic = 0x5A4B4652;  // 'ZKFR'
// Extended attribute that holds the ten bytes of Finder info written by writeFInfo.
constexpr const char* kFInfoAttr = "user.zki.finfo";
constexpr UInt32 kMacEpochOffset = 2082844800u;  // 1904-01-01 to 1970-01-01

// One entry per reference number handed out by openPath. The table owns fd until FSClose erases
// the entry and closes it. writable decides whether FSWrite and SetEOF go ahead, and it is false
// when fsCurPerm fell back to read-only.
struct OpenFile {
  int fd;
  SInt8 permission;
  bool writable;
  std::string path;
};

// dirPaths and dirIDs mirror each other and are kept in step by dirIDForLocked. refPaths is
// indexed by the number stored inside an FSRef, and refIndex maps back so one path keeps one
// index. Nothing here removes directory or ref entries, so ids and refs stay valid for the whole
// process.
struct FileTables {
  std::mutex lock;
  std::map<SInt32, std::string> dirPaths;
  std::map<std::string, SInt32> dirIDs;
  std::vector<std::string> refPaths;
  std::map<std::string, UInt64> refIndex;
  std::map<SInt16, OpenFile> open;
  std::map<std::string, FInfo> finderInfo;  // used where the file system has no xattrs
};

// Allocated once and never deleted, so the tables outlive other static objects that may still call
// in during exit.
FileTables& tables() {
  static FileTables* t = new FileTables();
  return *t;
}

// Falls back to "/" when getcwd fails, for example on a path longer than PATH_MAX, so relative
// names then resolve against the root.
std::string currentDirectory() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return "/";
  return buf;
}

// Absolute, lexically normalised path ("." and ".." resolved, no double or
// trailing slashes).
std::string normalise(const std::string& in) {
  // A relative or empty input is first joined to the current directory, so "" normalises to the
  // current directory itself.
  std::string path = in;
  if (path.empty() || path[0] != '/') path = currentDirectory() + "/" + path;
  std::vector<std::string> parts;
  size_t i = 0;
  // Using <= lets the last component, after the final slash, be split out too; j is clamped to the
  // size, so the loop ends with i equal to size + 1.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    // Empty parts come from leading, doubled or trailing slashes and are dropped, as "." is.
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // A ".." at the root stays at the root: "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  // Example: "/usr//lib/./x/../y/" gives "/usr/lib/y".
  return out.empty() ? "/" : out;
}

// Expects a normalised path. "/a/b" gives "/a"; both a child of the root ("/a") and a bare name
// with no slash give "/".
std::string dirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return path.substr(0, slash);
}

// "/a/b" gives "b". For a bare name rfind yields npos, and npos + 1 wraps to 0, giving the whole
// string.
std::string baseName(const std::string& path) {
  if (path == "/") return "/";
  return path.substr(path.rfind('/') + 1);
}

// Maps POSIX errno values onto the nearest File Manager error; anything not listed, such as EIO or
// EINTR, becomes ioErr.
OSErr errnoToOSErr(int e) {
  switch (e) {
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EACCES:
    case EPERM:
    case EROFS: return permErr;
    case EISDIR: return notAFileErr;
    case EEXIST: return dupFNErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case ENOSPC: return dskFulErr;
    case ENAMETOOLONG: return bdNamErr;
    // A directory that rmdir refuses because it still has entries is reported as busy.
    case ENOTEMPTY: return fBsyErr;
    default: return ioErr;
  }
}

// Follows symbolic links; false for a missing path or one that cannot be stat'ed.
bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Caller holds the lock.
SInt32 dirIDForLocked(FileTables& t, const std::string& path) {
  // The root always has its fixed id and is never entered in the maps.
  if (path == "/") return fsRtDirID;
  auto found = t.dirIDs.find(path);
  if (found != t.dirIDs.end()) return found->second;
  // A path seen for the first time gets an id hashed from its text, so the same path tends to get
  // the same id across runs; the maps then keep that first id for the rest of the process.
  UInt32 h = 2166136261u;  // FNV-1a
  for (unsigned char ch : path) {
    h ^= ch;
    h *= 16777619u;
  }
  // The sign bit is cleared so the id is positive, and values below kFirstHashedDirID are shifted
  // up by it: a masked hash of 42 becomes 142.
  SInt32 id = (SInt32)(h & 0x7FFFFFFF);
  if (id < kFirstHashedDirID) id += kFirstHashedDirID;
  while (t.dirPaths.count(id) != 0) id = id == INT32_MAX ? kFirstHashedDirID : id + 1;
  t.dirPaths[id] = path;
  t.dirIDs[path] = id;
  return id;
}

// Takes the table lock itself, so callers must not already hold it; std::mutex is not recursive.
SInt32 dirIDFor(const std::string& path) {
  FileTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  return dirIDForLocked(t, path);
}

// There is only one volume: 0 (the default) and kZKIVolumeRefNum both name it, and any other
// number is nsvErr.
OSErr checkVolume(SInt16 vRefNum) {
  return (vRefNum == 0 || vRefNum == kZKIVolumeRefNum) ? noErr : nsvErr;
}

// The path of (vRefNum, dirID, name); the item need not exist.
OSErr resolve(SInt16 vRefNum, SInt32 dirID, const std::string& name, std::string& path) {
  OSErr err = checkVolume(vRefNum);
  if (err != noErr) return err;
  // An absolute name is taken as a full path and dirID is ignored.
  if (!name.empty() && name[0] == '/') {
    path = normalise(name);
    return noErr;
  }
  std::string dir;
  // dirID 0 means the current working directory.
  if (dirID == 0) {
    dir = currentDirectory();
  } else if (dirID == fsRtParID) {
    // The parent of the root holds only the root, named "/".
    if (name == "/") {
      path = "/";
      return noErr;
    }
    // Any other name there does not exist. An empty name asks for that parent directory itself,
    // which has no path.
    return name.empty() ? dirNFErr : fnfErr;
  } else if (dirID == fsRtDirID) {
    dir = "/";
  } else {
    // Any other id must have been issued earlier by dirIDFor in this process; an unknown id is
    // dirNFErr.
    FileTables& t = tables();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.dirPaths.find(dirID);
    if (it == t.dirPaths.end()) return dirNFErr;
    dir = it->second;
  }
  // An empty name gives the directory itself. The joined path is normalised, so a name containing
  // ".." can leave the directory.
  path = normalise(name.empty() ? dir : dir + "/" + name);
  return noErr;
}

// A length byte followed by that many bytes; a null pointer reads as the empty name.
std::string pascalToString(ConstStr255Param p) {
  if (p == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The spec of an absolute normalised path: noErr when the item exists,
// fnfErr when only its directory does.
OSErr specFromPath(const std::string& path, FSSpec* spec) {
  // Zeroed first, so the name bytes past the leaf length are zero.
  FSSpec s;
  std::memset(&s, 0, sizeof s);
  s.vRefNum = kZKIVolumeRefNum;
  std::string leaf = baseName(path);
  // A spec name holds at most 63 bytes; a longer leaf fails before anything is written to *spec.
  if (leaf.size() > 63) return bdNamErr;
  // The root's spec is named "/" inside the root's parent, which is the one name resolve accepts
  // for fsRtParID.
  if (path == "/") {
    s.parID = fsRtParID;
  } else {
    std::string parent = dirName(path);
    // A missing or non-directory parent gives dirNFErr with *spec untouched.
    if (!isDirectory(parent)) return dirNFErr;
    // Registers the parent path, giving it an id if it had none.
    s.parID = dirIDFor(parent);
  }
  s.name[0] = (unsigned char)leaf.size();
  std::memcpy(s.name + 1, leaf.data(), leaf.size());
  *spec = s;
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? noErr : fnfErr;
}

OSErr specPath(const FSSpec* spec, std::string& path) {
  if (spec == nullptr) return paramErr;
  // A length byte above 63 is clamped to 63 rather than rejected.
  unsigned len = spec->name[0] > 63 ? 63 : spec->name[0];
  std::string name(reinterpret_cast<const char*>(spec->name + 1), len);
  return resolve(spec->vRefNum, spec->parID, name, path);
}

// The same path always yields the same index, so two refs made for one path are equal byte for
// byte and in FSCompareFSRefs.
void makeRef(const std::string& path, FSRef* ref) {
  FileTables& t = tables();
  UInt64 index;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.refIndex.find(path);
    if (it != t.refIndex.end()) {
      index = it->second;
    } else {
      index = t.refPaths.size();
      t.refPaths.push_back(path);
      t.refIndex[path] = index;
    }
  }
  // The rest of the ref is zeroed: the magic goes in bytes 0 to 3 and the index in bytes 8 to 15,
  // both in host byte order.
  std::memset(ref, 0, sizeof *ref);
  std::memcpy(ref->hidden, &kRefMagic, 4);
  std::memcpy(ref->hidden + 8, &index, 8);
}

// Recovers the path stored by makeRef. It returns false for null, for a ref without the magic, or
// for an index never issued. The item at that path may since have gone.
bool refPath(const FSRef* ref, std::string& path) {
  if (ref == nullptr) return false;
  UInt32 magic;
  UInt64 index;
  std::memcpy(&magic, ref->hidden, 4);
  std::memcpy(&index, ref->hidden + 8, 8);
  if (magic != kRefMagic) return false;
  FileTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  if (index >= t.refPaths.size()) return false;
  path = t.refPaths[index];
  return true;
}

// Finder info: big-endian type, creator and flags in an extended attribute,
// or the in-process table when the file system refuses attributes.
FInfo readFInfo(const std::string& path) {
  FInfo info;
  std::memset(&info, 0, sizeof info);
  UInt8 b[10];
  // Only an attribute of exactly ten bytes is used; a missing, shorter or unreadable one falls
  // through to the in-process table.
  ssize_t n = getxattr(path.c_str(), kFInfoAttr, b, sizeof b);
  if (n == (ssize_t)sizeof b) {
    // Big-endian: bytes 12 34 56 78 give an fdType of 0x12345678.
    info.fdType = ((UInt32)b[0] << 24) | ((UInt32)b[1] << 16) | ((UInt32)b[2] << 8) | b[3];
    info.fdCreator = ((UInt32)b[4] << 24) | ((UInt32)b[5] << 16) | ((UInt32)b[6] << 8) | b[7];
    info.fdFlags = (UInt16)((b[8] << 8) | b[9]);
    return info;
  }
  FileTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.finderInfo.find(path);
  if (it != t.finderInfo.end()) info = it->second;
  // With neither source the info comes back all zeros.
  return info;
}

void writeFInfo(const std::string& path, const FInfo& info) {
  // Serialised big-endian in the order readFInfo decodes it: type, creator, then flags.
  UInt8 b[10] = {(UInt8)(info.fdType >> 24),    (UInt8)(info.fdType >> 16),    (UInt8)(info.fdType >> 8),
                 (UInt8)info.fdType,            (UInt8)(info.fdCreator >> 24), (UInt8)(info.fdCreator >> 16),
                 (UInt8)(info.fdCreator >> 8),  (UInt8)info.fdCreator,         (UInt8)(info.fdFlags >> 8),
                 (UInt8)info.fdFlags};
  FileTables& t = tables();
  // On success any table entry for the path is dropped, so the table holds no stale copy alongside
  // the attribute.
  if (setxattr(path.c_str(), kFInfoAttr, b, sizeof b, 0) == 0) {
    std::lock_guard<std::mutex> guard(t.lock);
    t.finderInfo.erase(path);
    return;
  }
  // When the attribute cannot be set, for instance on a file system without xattr support, the
  // info lives only in this process and is gone at exit.
  std::lock_guard<std::mutex> guard(t.lock);
  t.finderInfo[path] = info;
}

// Opens only existing non-directories. *refNum is zeroed first, so it is 0 after every failure
// past the null check.
OSErr openPath(const std::string& path, SInt8 permission, SInt16* refNum) {
  if (refNum == nullptr) return paramErr;
  *refNum = 0;
  struct stat st;
  // stat follows links, so a link to a file opens that file.
  if (stat(path.c_str(), &st) != 0) return errnoToOSErr(errno);
  if (S_ISDIR(st.st_mode)) return notAFileErr;
  int flags;
  bool writable;
  switch (permission) {
    case fsRdPerm: flags = O_RDONLY; writable = false; break;
    case fsWrPerm: flags = O_WRONLY; writable = true; break;
    case fsRdWrPerm:
    case fsRdWrShPerm: flags = O_RDWR; writable = true; break;
    // fsCurPerm asks for read-write but settles for read-only below.
    case fsCurPerm: flags = O_RDWR; writable = true; break;
    default: return paramErr;
  }
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  // Only a permission failure triggers the read-only retry; other errors such as ENOENT are
  // returned as they are.
  if (fd < 0 && permission == fsCurPerm && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    writable = false;
  }
  if (fd < 0) return errnoToOSErr(errno);
  FileTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  // Hands out the lowest free reference number from 1 upward; 0 is never used, matching the
  // failure value.
  for (SInt16 n = 1; n < SHRT_MAX; ++n) {
    if (t.open.count(n) == 0) {
      t.open[n] = OpenFile{fd, permission, writable, path};
      *refNum = n;
      return noErr;
    }
  }
  // Every number below SHRT_MAX is taken, so the descriptor just opened is closed rather than
  // kept.
  close(fd);
  return tmfoErr;
}

// The descriptor of an open reference number, or -1.
int fdOf(SInt16 refNum, bool* writable = nullptr) {
  FileTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.open.find(refNum);
  if (it == t.open.end()) return -1;
  if (writable != nullptr) *writable = it->second.writable;
  return it->second.fd;
}

// O_EXCL makes an existing item fail with dupFNErr, and the umask reduces mode 0666. The file is
// left empty and closed; only its Finder info is recorded, through writeFInfo.
OSErr createFile(const std::string& path, OSType creator, OSType fileType) {
  std::string parent = dirName(path);
  if (!isDirectory(parent)) return dirNFErr;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errnoToOSErr(errno);
  close(fd);
  FInfo info;
  std::memset(&info, 0, sizeof info);
  info.fdType = fileType;
  info.fdCreator = creator;
  writeFInfo(path, info);
  return noErr;
}

}  // namespace

extern "C" {

// When the item is missing but its directory exists, the spec is still filled and fnfErr is
// returned.
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec) {
  if (spec == nullptr) return paramErr;
  std::string path;
  OSErr err = resolve(vRefNum, dirID, pascalToString(fileName), path);
  if (err != noErr) return err;
  // An empty name names a directory by its id, so it must resolve to an existing directory.
  if ((fileName == nullptr || fileName[0] == 0) && !isDirectory(path)) return dirNFErr;
  return specFromPath(path, spec);
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
  std::string path;
  OSErr err = specPath(spec, path);
  if (err != noErr) return err;
  return openPath(path, permission, refNum);
}

// Works like FSpOpenDF but from a directory id and a name, without building a spec, so the 63-byte
// name limit does not apply.
OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16* refNum) {
  std::string path;
  OSErr err = resolve(vRefNum, dirID, pascalToString(fileName), path);
  if (err != noErr) return err;
  return openPath(path, permission, refNum);
}

// The ScriptCode argument is ignored.
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode) {
  std::string path;
  OSErr err = specPath(spec, path);
  if (err != noErr) return err;
  return createFile(path, creator, fileType);
}

OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator, OSType fileType) {
  // An empty name would resolve to the directory itself, so it is refused up front.
  if (fileName == nullptr || fileName[0] == 0) return bdNamErr;
  std::string path;
  OSErr err = resolve(vRefNum, dirID, pascalToString(fileName), path);
  if (err != noErr) return err;
  return createFile(path, creator, fileType);
}

OSErr FSpDelete(const FSSpec* spec) {
  std::string path;
  OSErr err = specPath(spec, path);
  if (err != noErr) return err;
  // A directory is removed with rmdir, which fails while it has entries (ENOTEMPTY becomes
  // fBsyErr); anything else is unlinked.
  int rc = isDirectory(path) ? rmdir(path.c_str()) : unlink(path.c_str());
  if (rc != 0) return errnoToOSErr(errno);
  // Only the in-process Finder info needs dropping; an extended attribute goes with the file.
  FileTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  t.finderInfo.erase(path);
  return noErr;
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo) {
  if (fndrInfo == nullptr) return paramErr;
  std::string path;
  OSErr err = specPath(spec, path);
  if (err != noErr) return err;
  struct stat st;
  // Directories carry no FInfo here and are refused with notAFileErr.
  if (stat(path.c_str(), &st) != 0) return errnoToOSErr(errno);
  if (S_ISDIR(st.st_mode)) return notAFileErr;
  *fndrInfo = readFInfo(path);
  return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo) {
  if (fndrInfo == nullptr) return paramErr;
  std::string path;
  OSErr err = specPath(spec, path);
  if (err != noErr) return err;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errnoToOSErr(errno);
  if (S_ISDIR(st.st_mode)) return notAFileErr;
  writeFInfo(path, *fndrInfo);
  return noErr;
}

// Reports through both the return value and pb.ioResult; the other fields of pb are filled only on
// success.
OSErr PBHGetFInfoSync(HParmBlkPtr paramBlock) {
  if (paramBlock == nullptr) return paramErr;
  HFileParam& pb = paramBlock->fileParam;
  std::string path;
  // A resolve failure is kept in err rather than returned, so ioResult is still set.
  OSErr err = resolve(pb.ioVRefNum, pb.ioDirID, pascalToString(pb.ioNamePtr), path);
  struct stat st;
  if (err == noErr && stat(path.c_str(), &st) != 0) err = errnoToOSErr(errno);
  if (err == noErr && S_ISDIR(st.st_mode)) err = notAFileErr;
  if (err == noErr) {
    pb.ioFlFndrInfo = readFInfo(path);
    // Sizes above INT32_MAX are clamped to fit the 32-bit fields. The physical size counts
    // 512-byte st_blocks.
    pb.ioFlLgLen = st.st_size > INT32_MAX ? INT32_MAX : (SInt32)st.st_size;
    SInt64 phys = (SInt64)st.st_blocks * 512;
    pb.ioFlPyLen = phys > INT32_MAX ? INT32_MAX : (SInt32)phys;
    // Resource fork lengths, start blocks and attributes are always reported as zero.
    pb.ioFlRLgLen = 0;
    pb.ioFlRPyLen = 0;
    pb.ioFlStBlk = 0;
    pb.ioFlRStBlk = 0;
    pb.ioFlAttrib = 0;
    // The status-change time st_ctime is reported as the creation date. Seconds since 1970 become
    // seconds since 1904 by adding the offset, with 32-bit unsigned wraparound.
    pb.ioFlCrDat = (UInt32)st.st_ctime + kMacEpochOffset;
    pb.ioFlMdDat = (UInt32)st.st_mtime + kMacEpochOffset;
  }
  pb.ioResult = err;
  return err;
}

// Reads from the current mark, which advances. A count of zero is valid with a null buffer.
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr) {
  if (count == nullptr || *count < 0 || (*count > 0 && buffPtr == nullptr)) return paramErr;
  int fd = fdOf(refNum);
  if (fd < 0) return rfNumErr;
  SInt32 wanted = *count;
  SInt32 done = 0;
  char* out = static_cast<char*>(buffPtr);
  // Short reads are continued and EINTR is retried. On any other error *count holds the bytes
  // already read.
  while (done < wanted) {
    ssize_t n = read(fd, out + done, (size_t)(wanted - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      *count = done;
      return errnoToOSErr(errno);
    }
    if (n == 0) break;
    done += (SInt32)n;
  }
  *count = done;
  // Hitting the end first gives eofErr with the partial count: asking for 100 bytes with 40 left
  // gives 40 and eofErr.
  return done < wanted ? eofErr : noErr;
}

// Same contract as FSRead, except that a handle opened read-only (fsCurPerm fallback included)
// gives wrPermErr with *count set to 0.
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr) {
  if (count == nullptr || *count < 0 || (*count > 0 && buffPtr == nullptr)) return paramErr;
  bool writable = false;
  int fd = fdOf(refNum, &writable);
  if (fd < 0) return rfNumErr;
  if (!writable) {
    *count = 0;
    return wrPermErr;
  }
  SInt32 wanted = *count;
  SInt32 done = 0;
  const char* in = static_cast<const char*>(buffPtr);
  // Short writes are continued until every byte is out or an error other than EINTR occurs.
  while (done < wanted) {
    ssize_t n = write(fd, in + done, (size_t)(wanted - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      *count = done;
      return errnoToOSErr(errno);
    }
    done += (SInt32)n;
  }
  *count = done;
  return noErr;
}

// The entry is erased under the lock before close, so the number can be reused at once. A failed
// close still returns ioErr, though the number is already gone.
OSErr FSClose(SInt16 refNum) {
  FileTables& t = tables();
  int fd;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.open.find(refNum);
    if (it == t.open.end()) return rfNumErr;
    fd = it->second.fd;
    t.open.erase(it);
  }
  return close(fd) == 0 ? noErr : ioErr;
}

// The size comes from fstat on the open descriptor, in 64 bits, so it reflects writes made through
// it.
OSErr FSGetForkSize(SInt16 refNum, SInt64* forkSize) {
  if (forkSize == nullptr) return paramErr;
  int fd = fdOf(refNum);
  if (fd < 0) return rfNumErr;
  struct stat st;
  if (fstat(fd, &st) != 0) return errnoToOSErr(errno);
  *forkSize = st.st_size;
  return noErr;
}

// Sizes beyond INT32_MAX are clamped.
OSErr GetEOF(SInt16 refNum, SInt32* logEOF) {
  if (logEOF == nullptr) return paramErr;
  SInt64 size = 0;
  OSErr err = FSGetForkSize(refNum, &size);
  if (err != noErr) return err;
  *logEOF = size > INT32_MAX ? INT32_MAX : (SInt32)size;
  return noErr;
}

// Same as GetEOF.
OSErr FSGetEOF(SInt16 refNum, SInt32* logEOF) { return GetEOF(refNum, logEOF); }

// Growing the file through ftruncate fills the new space with zeros. The handle must be writable.
OSErr SetEOF(SInt16 refNum, SInt32 logEOF) {
  if (logEOF < 0) return paramErr;
  bool writable = false;
  int fd = fdOf(refNum, &writable);
  if (fd < 0) return rfNumErr;
  if (!writable) return wrPermErr;
  if (ftruncate(fd, logEOF) != 0) return errnoToOSErr(errno);
  // The mark never stays past the end.
  off_t pos = lseek(fd, 0, SEEK_CUR);
  if (pos > logEOF) lseek(fd, logEOF, SEEK_SET);
  return noErr;
}

// Same as SetEOF.
OSErr FSSetEOF(SInt16 refNum, SInt32 logEOF) { return SetEOF(refNum, logEOF); }

// The size is read first, so fsFromLEOF and the end-of-file clamp use the current length.
OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff) {
  int fd = fdOf(refNum);
  if (fd < 0) return rfNumErr;
  struct stat st;
  if (fstat(fd, &st) != 0) return errnoToOSErr(errno);
  off_t mark = lseek(fd, 0, SEEK_CUR);
  SInt64 target;
  // Only the low two bits of posMode choose the base, and higher bits are ignored. fsAtMark
  // returns without moving, and the default case measures from the mark.
  switch (posMode & 3) {
    case fsAtMark: return noErr;
    case fsFromStart: target = posOff; break;
    case fsFromLEOF: target = (SInt64)st.st_size + posOff; break;
    default: target = (SInt64)mark + posOff; break;
  }
  // A negative target is posErr, and the mark stays where it was.
  if (target < 0) return posErr;
  OSErr result = noErr;
  // A target past the end moves the mark to the end and returns eofErr: in a 10-byte file,
  // fsFromStart 15 lands at 10 with eofErr.
  if (target > st.st_size) {
    target = st.st_size;
    result = eofErr;
  }
  if (lseek(fd, (off_t)target, SEEK_SET) < 0) return errnoToOSErr(errno);
  return result;
}

// Clamped to INT32_MAX for marks past that offset.
OSErr GetFPos(SInt16 refNum, SInt32* filePos) {
  if (filePos == nullptr) return paramErr;
  int fd = fdOf(refNum);
  if (fd < 0) return rfNumErr;
  off_t pos = lseek(fd, 0, SEEK_CUR);
  if (pos < 0) return errnoToOSErr(errno);
  *filePos = pos > INT32_MAX ? INT32_MAX : (SInt32)pos;
  return noErr;
}

// The item must exist; the ref stores its normalised path.
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
  if (newRef == nullptr) return paramErr;
  std::string path;
  OSErr err = specPath(source, path);
  if (err != noErr) return err;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errnoToOSErr(errno);
  makeRef(path, newRef);
  return noErr;
}

// Copies the path with its terminating NUL, and maxPathSize must cover both: "/a/b" needs 5. A
// buffer that is too small gives paramErr, not a truncated path.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  std::string p;
  if (path == nullptr || !refPath(ref, p)) return paramErr;
  if (p.size() + 1 > maxPathSize) return paramErr;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return noErr;
}

// A relative path is taken against the current directory. stat follows links only for the
// existence and directory checks; the ref keeps the normalised path as given.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectoryOut) {
  if (path == nullptr || ref == nullptr || path[0] == 0) return paramErr;
  std::string p = normalise(reinterpret_cast<const char*>(path));
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return errnoToOSErr(errno);
  makeRef(p, ref);
  if (isDirectoryOut != nullptr) *isDirectoryOut = S_ISDIR(st.st_mode) ? 1 : 0;
  return noErr;
}

// Refs are equal when they hold the same normalised path text, so two paths reaching one file
// through links compare as different.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2) {
  std::string a, b;
  if (!refPath(ref1, a) || !refPath(ref2, b)) return paramErr;
  return a == b ? (OSErr)noErr : (OSErr)errFSRefsDifferent;
}

// The fork name arguments are ignored, and the data fork is what gets opened.
OSErr FSOpenFork(const FSRef* ref, UniCharCount, const UniChar*, SInt8 permissions, SInt16* forkRefNum) {
  std::string path;
  if (!refPath(ref, path)) return paramErr;
  return openPath(path, permissions, forkRefNum);
}

// Every output pointer is optional. whichInfo only gates the valence count and the Finder info;
// every other supported field is always filled.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
  std::string path;
  if (!refPath(ref, path)) return paramErr;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errnoToOSErr(errno);
  bool dir = S_ISDIR(st.st_mode);
  if (catalogInfo != nullptr) {
    FSCatalogInfo info;
    std::memset(&info, 0, sizeof info);
    // The locked flag is set when access, using the process's real ids, says the item cannot be
    // written.
    info.nodeFlags = (UInt16)((dir ? kFSNodeIsDirectoryMask : 0) |
                              (access(path.c_str(), W_OK) != 0 ? kFSNodeLockedMask : 0));
    info.volume = kZKIVolumeRefNum;
    // Filling these ids registers the directories, giving them ids if needed; a file gets nodeID
    // 0.
    info.parentDirID = path == "/" ? (UInt32)fsRtParID : (UInt32)dirIDFor(dirName(path));
    info.nodeID = dir ? (UInt32)dirIDFor(path) : 0;
    info.dataLogicalSize = (UInt64)st.st_size;
    info.dataPhysicalSize = (UInt64)st.st_blocks * 512;
    // Dates stay in POSIX seconds since 1970 here, unlike PBHGetFInfoSync.
    info.createDate = (SInt64)st.st_ctime;
    info.contentModDate = (SInt64)st.st_mtime;
    // The permission words carry the raw uid, gid and mode.
    info.permissions[0] = st.st_uid;
    info.permissions[1] = st.st_gid;
    info.permissions[2] = st.st_mode;
    // Valence is counted only on request because it reads the whole directory; a directory that
    // cannot be opened leaves it at 0.
    if (dir && (whichInfo & kFSCatInfoValence)) {
      if (DIR* d = opendir(path.c_str())) {
        while (struct dirent* e = readdir(d)) {
          if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++info.valence;
        }
        closedir(d);
      }
    }
    if (!dir && (whichInfo & kFSCatInfoFinderInfo)) {
      FInfo f = readFInfo(path);
      // The FInfo bytes are copied in host layout into the start of finderInfo.
      static_assert(sizeof(FInfo) <= sizeof(info.finderInfo), "FInfo fits the Finder info bytes");
      std::memcpy(info.finderInfo, &f, sizeof f);
    }
    *catalogInfo = info;
  }
  if (outName != nullptr) {
    std::string leaf = baseName(path);
    std::u16string name;
    // The leaf bytes go through ZKIDecodeBytes with the encoding shown; if that fails, each byte
    // becomes one UTF-16 unit.
    if (!ZKIDecodeBytes(0x08000100, reinterpret_cast<const UInt8*>(leaf.data()), leaf.size(), name)) {
      name.clear();
      for (unsigned char ch : leaf) name.push_back(ch);
    }
    // Cut to the 255 units an HFSUniStr255 holds.
    if (name.size() > 255) name.resize(255);
    outName->length = (UInt16)name.size();
    std::memcpy(outName->unicode, name.data(), name.size() * sizeof(UniChar));
  }
  if (fsSpec != nullptr) {
    // An fsSpec failure, such as a leaf over 63 bytes, returns an error after catalogInfo and
    // outName are already filled.
    OSErr err = specFromPath(path, fsSpec);
    if (err != noErr) return err;
  }
  if (parentRef != nullptr) {
    // The root has no parent, so its parentRef is all zeros, which refPath rejects.
    if (path == "/") {
      std::memset(parentRef, 0, sizeof *parentRef);
    } else {
      makeRef(dirName(path), parentRef);
    }
  }
  return noErr;
}

// Writes the NUL-terminated path of the spec. It returns 0 for a null buffer, a bad spec or a
// buffer that is too small, and leaves the buffer untouched in those cases.
Boolean ZKIFSSpecGetPath(const FSSpec* spec, char* buffer, UInt32 bufferSize) {
  std::string path;
  if (buffer == nullptr || specPath(spec, path) != noErr) return 0;
  if (path.size() + 1 > bufferSize) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 1;
}

// The path is normalised first, so a relative one uses the current directory; a missing leaf gives
// fnfErr with the spec filled.
OSErr ZKIFSSpecFromPath(const char* posixPath, FSSpec* spec) {
  if (posixPath == nullptr || posixPath[0] == 0 || spec == nullptr) return paramErr;
  return specFromPath(normalise(posixPath), spec);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Copies for saving a file whole

namespace {

// Identity by device and inode, not by name.
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether name is base followed by a dot and six letters or digits, as
// mkstemp makes them.
bool isSaveTempName(const std::string& name, const std::string& base) {
  // Length check: base, a dot and six characters make base.size() + 7, as in "notes.txt.a1B2c3"
  // for the base "notes.txt".
  if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
    return false;
  for (size_t i = base.size() + 1; i < name.size(); ++i) {
    unsigned char c = (unsigned char)name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace

// Removes leftover copies named base.XXXXXX beside path and returns how many went. errno is
// restored, so callers see no change in it.
int ZKIRemoveStaleSaveTemps(const char* path) {
  if (path == nullptr || *path == 0) return 0;
  std::string full(path);
  size_t slash = full.find_last_of('/');
  // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
  std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
  if (base.empty()) return 0;
  int saved = errno;
  int removed = 0;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    errno = saved;
    return 0;
  }
  // Names are collected and the directory closed before any removal, so unlinking does not disturb
  // readdir.
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir))
    if (isSaveTempName(entry->d_name, base)) names.push_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : names) {
    std::string copy = (folder == "/" ? "" : folder) + "/" + name;
    // O_NOFOLLOW skips symlinks, and O_NONBLOCK keeps the open from hanging on a FIFO.
    int fd = open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    // Only a file of this user's that no writer holds locked; and only
    // while the name is still that file.
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(copy.c_str(), &named) == 0 && sameFile(held, named) &&
        unlink(copy.c_str()) == 0)
      ++removed;
    // Closing also drops any lock taken above.
    close(fd);
  }
  errno = saved;
  return removed;
}

// Creates the file path plus ".XXXXXX" in temp and returns its descriptor, held under an exclusive
// lock; the caller renames or unlinks it. On failure it returns -1 with errno set.
int ZKIOpenSaveTemp(const char* path, char* temp, size_t size) {
  if (path == nullptr || *path == 0 || temp == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // Needs room for path, the seven characters ".XXXXXX" and the NUL, which is strlen(path) + 8.
  if (strlen(path) + 8 > size) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // Copies left by earlier saves are swept first; this save's own copy is locked right after it is
  // made.
  ZKIRemoveStaleSaveTemps(path);
  // Up to 16 tries while copies keep vanishing between creation and lock, then EAGAIN.
  for (int attempt = 0; attempt < 16; ++attempt) {
    snprintf(temp, size, "%s.XXXXXX", path);
    int fd = mkostemp(temp, O_CLOEXEC);
    // A mkostemp failure ends the call at once, keeping its errno.
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX) != 0) {
      int error = errno;
      close(fd);
      unlink(temp);
      errno = error;
      return -1;
    }
    // Another save may have taken the copy for a stale one between its
    // making and the lock: then the name is gone, and a new copy is made.
    struct stat held, named;
    if (fstat(fd, &held) == 0 && lstat(temp, &named) == 0 && sameFile(held, named)) return fd;
    // The name no longer points at this file, so there is nothing to unlink: the descriptor is
    // closed and another name is tried.
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

namespace {

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path) {
  // Follows the same rules as in ZKIRemoveStaleSaveTemps.
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names once its symbolic links are followed: each link's
// text, taken against the link's folder when relative, up to the first name
// that is no link (or names nothing yet). Only the last part of each name
// matters: the folders on the way are followed by every call on the path.
int followLinks(const char* path, std::string& target) {
  // Returns 0 or an errno value, with target holding the last path reached. Up to 40 links are
  // followed before ELOOP.
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    // A missing name ends the walk with success, so saving through a dangling link creates the
    // link's target.
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (hops == 40) return ELOOP;
    // One byte more than the link length (or PATH_MAX + 1 when lstat reports 0), so a read that
    // fills the buffer shows the link changed.
    std::vector<char> text((size_t)(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = readlink(target.c_str(), text.data(), text.size());
    if (n < 0) return errno;
    if ((size_t)n >= text.size()) return ENAMETOOLONG;  // the link grew meanwhile
    std::string next(text.data(), (size_t)n);
    if (next.empty()) return ENOENT;
    // A relative link is taken against the link's own folder; the path is not normalised, so ".."
    // parts stay in it.
    if (next[0] != '/') next = folderOf(target) + "/" + next;
    target = next;
  }
}

// Continues partial writes and retries EINTR; returns false with errno set on any other failure.
bool writeAll(int fd, const void* bytes, size_t length) {
  const char* p = static_cast<const char*>(bytes);
  while (length > 0) {
    ssize_t n = write(fd, p, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    length -= (size_t)n;
  }
  return true;
}

// Gives the copy the owner and group of the file it replaces. A saver that
// may not (not root, another's file) keeps at least the group when it is
// one of its own, and otherwise owns the copy, as any file it makes.
bool takeOwners(int fd, const struct stat& old) {
  // The full change is tried first. Only EPERM leads to trying the group alone, and an EPERM there
  // too is accepted, leaving the saver's own ids. Any other error fails the save.
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return true;
  if (errno != EPERM) return false;
  return fchown(fd, (uid_t)-1, old.st_gid) == 0 || errno == EPERM;
}

}  // namespace

// Replaces the file at path by writing a locked copy in the same folder and renaming it over the
// file; returns 0 or an errno value. Links are followed, so a link survives and its target is what
// gets replaced.
int ZKISaveFileWhole(const char* path, const void* bytes, size_t length, UInt32 newMode) {
  if (path == nullptr || *path == 0 || (bytes == nullptr && length > 0)) return EINVAL;
  std::string target;
  if (int error = followLinks(path, target)) return error;
  // Room for the target, ".XXXXXX" and the NUL, as ZKIOpenSaveTemp requires.
  std::vector<char> temp(target.size() + 8);
  int fd = ZKIOpenSaveTemp(target.c_str(), temp.data(), temp.size());
  if (fd < 0) return errno;
  struct stat old;
  // An existing file passes on its permission bits, set-id and sticky included. A new one takes
  // newMode masked to 07777, set by fchmod and so not reduced by the umask.
  bool exists = stat(target.c_str(), &old) == 0;
  mode_t mode = exists ? (old.st_mode & 07777) : (mode_t)(newMode & 07777);
  // The owners first: a change of owner clears the set-id bits of a mode.
  bool ok = (!exists || takeOwners(fd, old)) && fchmod(fd, mode) == 0 && writeAll(fd, bytes, length) &&
            fsync(fd) == 0;
  // errno is captured right after a failure, before later calls can change it.
  int error = ok ? 0 : errno;
  // A dup is closed to learn whether the writes went through; the copy
  // itself stays open, and locked, until it is renamed.
  int check = ok ? dup(fd) : -1;
  if (ok && (check < 0 || close(check) != 0)) {
    ok = false;
    error = errno;
  }
  // rename swaps the name in one step, so readers see either the old whole file or the new one.
  if (ok && rename(temp.data(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  // On any failure the copy is removed and the original is left as it was.
  if (!ok) unlink(temp.data());
  // Closing after the rename also releases the lock that kept the stale sweep away from the copy.
  close(fd);
  if (!ok) return error;
  // The rename is on the disk once the folder is. (A folder the saver may
  // write but not read, and a file system that cannot sync a folder
  // (EINVAL), leave nothing more to be done.)
  int folder = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Being refused the folder with EACCES counts as success.
  if (folder < 0) return errno == EACCES ? 0 : errno;
  error = fsync(folder) == 0 || errno == EINVAL ? 0 : errno;
  close(folder);
  return error;
}

namespace {

// One noted save failure: the path it concerned and its status.
struct FailedSave {
  std::string path;
  OSStatus status;
};

// A function static, so the lock exists on first use whatever the order of static initialisation.
std::mutex& failedSavesLock() {
  static std::mutex lock;
  return lock;
}

std::vector<FailedSave>& failedSaves() {
  static std::vector<FailedSave> saves;
  return saves;
}

}  // namespace

// A null path is recorded as empty. Entries accumulate until ZKIClearFailedSaves.
void ZKINoteFailedSave(const char* path, OSStatus status) {
  std::lock_guard<std::mutex> hold(failedSavesLock());
  failedSaves().push_back(FailedSave{path ? path : "", status});
}

// index counts from 0 in the order failures were noted. snprintf cuts the path to size - 1 bytes
// and always ends it with a NUL. An index past the end returns false with the outputs untouched.
Boolean ZKIGetFailedSave(UInt32 index, char* path, size_t size, OSStatus* status) {
  std::lock_guard<std::mutex> hold(failedSavesLock());
  if (index >= failedSaves().size()) return false;
  const FailedSave& save = failedSaves()[index];
  if (path && size > 0) snprintf(path, size, "%s", save.path.c_str());
  if (status) *status = save.status;
  return true;
}

// Empties the list, so indexes start from 0 again.
void ZKIClearFailedSaves(void) {
  std::lock_guard<std::mutex> hold(failedSavesLock());
  failedSaves().clear();
}
