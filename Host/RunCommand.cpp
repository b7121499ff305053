// `pdehost run`: plays the print dialog for pane bundles.
//
// For each bundle in turn, in one process and on one print session whose
// current printer has the given PPD: register and load the bundle, call its
// factory for the print-dialog-extension plug-in type, query the instance for
// the print-dialog-extension interface, then call the table as the dialog
// does (Retain, GetAPIVersion, Prologue, Initialize with a dialog window and
// its user pane, Open, Sync towards the job, GetSummaryText, Close,
// Terminate, Release) and report what came back, with the job-ticket file
// the sync wrote. A UI script acts in the pane between Open and the sync,
// and may have the dialog sync the pane from the print settings.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "CFReleaser.h"
#include "Commands.h"
#include "CoreFoundation/CoreFoundation.h"
#include "CoreFoundation/CFPlugInCOM.h"
#include "CoreFoundation/CFRuntime.h"
#include "PrintCore/PrintCore.h"
#include "CarbonCore/Files.h"
#include "HIToolbox/HIToolbox.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PPDX.h"
#include "TesselSDK/TesselSimulator.h"

using nlohmann::json;

namespace {

const char kRunUsage[] =
    "usage: pdehost run --ppd FILE BUNDLE... [--printer NAME] [--settings FILE]\n"
    "                   [--home DIR] [--no-compiled-ppd] [--json] [--ui SCRIPT]\n"
    "                   [--keep-job-tickets]\n";

// Printer-info item the panes require before they build a model, and the
// page-format item of the orientation.
#define kCompiledPPDKey CFSTR("com.apple.print.Statra.PMCompiledPPD")
#define kOrientationKey CFSTR("com.apple.print.PageFormat.PMOrientation")
#define kHostClient CFSTR("pdehost")

struct SessionReleaser {
  void operator()(OpaquePMPrintSession* session) const {
    if (session) PMRelease(session);
  }
};
using SessionHolder = std::unique_ptr<OpaquePMPrintSession, SessionReleaser>;

std::string Utf8(CFStringRef s) { return s ? ZKICFStringToUTF8(s) : std::string(); }

CFStringRef NewString(const std::string& text) { return ZKICFStringCreateWithUTF8(text); }

std::string FourCC(UInt32 code) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned char c = (unsigned char)((code >> shift) & 0xFF);
    out += (c >= 0x20 && c < 0x7F) ? (char)c : '?';
  }
  return out;
}

std::string AbsolutePath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

// One entry of the table as called: its name and result, or not called;
// for a sync, its direction ("job" or "pane").
struct Entry {
  const char* name;
  std::optional<OSStatus> status;
  const char* towards = nullptr;
};

struct Fragment {
  SInt32 site;
  std::string data;
};

// What playing one bundle gave.
struct BundleRun {
  std::string path;
  std::string identifier;
  std::string error;  // empty when the bundle could be played
  std::vector<Entry> entries;
  PDEAPIVersion version = {0, 0, 0, 0};
  OSStatus prologue = 0;
  std::string title, kind, creator;
  UInt32 width = 0, height = 0;
  PMPDEFlags flags = 0;
  std::optional<OSStatus> initialize, sync;
  std::string refusal;  // why the pane refused the printer, when the host can tell
  std::vector<std::pair<std::string, std::string>> summary;
  bool summaryCalled = false;
  std::string jobTicketPath;  // empty when the sync wrote none
  std::string jobTicketError;
  // Every job-ticket file the pane's syncs towards the job made in this run
  // (the script's `sync job` steps and the dialog's sync), in order.
  std::vector<std::string> madeJobTickets;
  bool jobTicketsRemoved = false;  // removed as the run ended
  std::vector<Fragment> fragments;
  std::string uiError;  // the UI script's failure, empty when it ran through
  std::vector<ZKIUIListing> listings;  // what its `list` steps saw
  std::vector<ZKIUserEvent> events;    // what the user met, in order
  std::vector<std::pair<std::string, OSStatus>> failedSaves;  // files the pane could not save

  void Record(const char* name, std::optional<OSStatus> status, const char* towards = nullptr) {
    entries.push_back({name, status, towards});
  }
};

struct Options {
  std::string ppd;
  std::vector<std::string> bundles;
  std::string printer;
  std::string settings;
  std::optional<std::string> home;
  bool compiledPPD = true;
  bool json = false;
  std::string ui;  // a UI script applied to each pane after Open
  bool keepJobTickets = false;  // leave the job-ticket files the run made
  bool help = false;
};

// 0 when parsed, else the exit status of a usage error (the message written).
int ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& err) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* option, std::string& into) {
      if (i + 1 >= args.size()) {
        err << "pdehost run: " << option << " needs a value\n" << kRunUsage;
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == "--ppd") {
      if (!value("--ppd", o.ppd)) return 2;
    } else if (a == "--printer") {
      if (!value("--printer", o.printer)) return 2;
    } else if (a == "--settings") {
      if (!value("--settings", o.settings)) return 2;
    } else if (a == "--home") {
      std::string home;
      if (!value("--home", home)) return 2;
      o.home = home;
    } else if (a == "--no-compiled-ppd") {
      o.compiledPPD = false;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--keep-job-tickets") {
      o.keepJobTickets = true;
    } else if (a == "--ui") {
      if (!value("--ui", o.ui)) return 2;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      err << "pdehost run: unknown option '" << a << "'\n" << kRunUsage;
      return 2;
    } else {
      o.bundles.push_back(a);
    }
  }
  if (o.ppd.empty()) {
    err << "pdehost run: no PPD given (--ppd FILE)\n" << kRunUsage;
    return 2;
  }
  if (o.bundles.empty()) {
    err << "pdehost run: no bundle given\n" << kRunUsage;
    return 2;
  }
  return 0;
}

// The print-settings ticket of the session, not retained.
PMTicketRef PrintSettings(PMPrintSession session) {
  PMTicketRef ticket = nullptr;
  if (ZKIPMSessionGetTicket(session, kZKIPMPrintSettingsTicketKey, &ticket) != noErr) return nullptr;
  return ticket;
}

// The path stored under the pane's PostScript-data key ("ZKI.PSData."
// followed by the bundle identifier), or empty.
std::string StoredJobTicketPath(PMPrintSession session, const std::string& identifier) {
  PMTicketRef settings = PrintSettings(session);
  if (settings == nullptr || identifier.empty()) return std::string();
  CFReleaser<CFStringRef> key(NewString("ZKI.PSData." + identifier));
  CFStringRef path = nullptr;
  if (!key || PMTicketGetCFString(settings, kPMTopLevel, kPMTopLevel, key.get(), &path) != noErr) return std::string();
  return Utf8(path);
}

std::string FileBytes(std::ifstream& in) {
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The property list a file holds (the caller releases it), or null when it
// cannot be read or holds none.
CFPropertyListRef CreatePropertyList(std::ifstream&& in) {
  std::string bytes = FileBytes(in);
  CFReleaser<CFDataRef> data(
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), (CFIndex)bytes.size()));
  return data ? CFPropertyListCreateFromXMLData(nullptr, data.get(), kCFPropertyListImmutable, nullptr) : nullptr;
}
CFPropertyListRef CreatePropertyList(const std::string& path) {
  return CreatePropertyList(std::ifstream(path, std::ios::binary));
}

// The value of a key of a property-list file whose root is a dictionary,
// if it is of the type; null otherwise.
CFTypeRef ValueInFile(const CFReleaser<CFPropertyListRef>& plist, CFStringRef key, CFTypeID type) {
  if (!plist || CFGetTypeID(plist.get()) != CFDictionaryGetTypeID()) return nullptr;
  CFTypeRef value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist.get()), key);
  return value && CFGetTypeID(value) == type ? value : nullptr;
}

// Reads a job-ticket file: an array alternating the site (integer) and the
// fragment (data). False with a reason when it is not one.
bool ReadJobTicket(const std::string& path, std::vector<Fragment>& fragments, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::string("cannot read it: ") + strerror(errno);
    return false;
  }
  CFReleaser<CFPropertyListRef> plist(CreatePropertyList(std::move(in)));
  if (!plist || CFGetTypeID(plist.get()) != CFArrayGetTypeID()) {
    why = "not a property list with an array at its root";
    return false;
  }
  CFArrayRef array = static_cast<CFArrayRef>(plist.get());
  CFIndex count = CFArrayGetCount(array);
  if (count % 2 != 0) {
    why = "the array does not hold site and fragment pairs";
    return false;
  }
  for (CFIndex i = 0; i < count; i += 2) {
    CFTypeRef site = CFArrayGetValueAtIndex(array, i);
    CFTypeRef bytesOf = CFArrayGetValueAtIndex(array, i + 1);
    SInt32 value = 0;
    if (site == nullptr || CFGetTypeID(site) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(site), kCFNumberSInt32Type, &value) || bytesOf == nullptr ||
        CFGetTypeID(bytesOf) != CFDataGetTypeID()) {
      why = "entry " + std::to_string(i / 2) + " is not a site and fragment pair";
      return false;
    }
    CFDataRef d = static_cast<CFDataRef>(bytesOf);
    fragments.push_back({value, std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)),
                                            (size_t)CFDataGetLength(d))});
  }
  return true;
}

// The session the dialog runs on: the printer with the PPD, the three
// tickets, the compiled-PPD item unless left out, portrait orientation.
OSStatus MakeSession(const Options& o, const std::string& ppdPath, SessionHolder& holder, std::ostream& err) {
  PMPrintSession session = nullptr;
  OSStatus status = PMCreateSession(&session);
  if (status != noErr) {
    err << "pdehost run: cannot create a print session (" << status << ")\n";
    return status;
  }
  holder.reset(session);
  CFReleaser<CFStringRef> printer(NewString(o.printer));
  status = ZKIPMSessionSetCurrentPrinter(session, printer.get(), ppdPath.c_str(), nullptr);
  if (status == noErr) status = ZKIPMSessionCreateTickets(session);
  if (status != noErr) {
    err << "pdehost run: cannot set up the printer '" << o.printer << "' (" << status << ")\n";
    return status;
  }
  PMTicketRef info = nullptr, format = nullptr;
  if (o.compiledPPD && ZKIPMSessionGetTicket(session, kZKIPMPrinterInfoTicketKey, &info) == noErr) {
    CFReleaser<CFStringRef> path(NewString(ppdPath));
    PMTicketSetCFString(info, kHostClient, kCompiledPPDKey, path.get(), false);
  }
  if (ZKIPMSessionGetTicket(session, kZKIPMPageFormatTicketKey, &format) == noErr)
    PMTicketSetSInt32(format, kHostClient, kOrientationKey, 1, false);
  return noErr;
}

// What is wrong with a settings file that could not be read or written, in
// words, with the code after them.
std::string SettingsFileProblem(const std::string& path, OSStatus status, bool reading) {
  struct stat st;
  std::string words;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    words = "it is a folder";
  } else if (status == kPMInvalidValue && reading) {
    CFReleaser<CFPropertyListRef> plist(CreatePropertyList(path));
    words = plist ? "it is a property list, but not of print settings as --settings writes them"
                  : "it is not an XML property list";
  } else {
    switch (status) {
      case fnfErr: words = "its folder does not exist"; break;
      case dirNFErr: words = "a part of its path is not a folder"; break;
      case permErr: words = "permission denied"; break;
      case dskFulErr: words = "the disk is full"; break;
      case ioErr:
        words = reading ? "it cannot be read" : "it cannot be written whole (disk full or file-size limit)";
        break;
      default: words = "an unexpected error"; break;
    }
  }
  return words + " (" + std::to_string(status) + ")";
}

// Loads the print settings kept in the file into the session. A file that
// does not exist yet leaves them empty.
bool LoadSettings(PMPrintSession session, const std::string& path, std::ostream& err) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
  PMPrintSession loaded = nullptr;
  if (PMCreateSession(&loaded) != noErr) return false;
  SessionHolder holder(loaded);
  OSStatus status = ZKIPMSessionReadTicketsFromFile(loaded, path.c_str());
  if (status != noErr) {
    err << "pdehost run: cannot read the settings file '" << path << "': " << SettingsFileProblem(path, status, true)
        << "\n";
    return false;
  }
  PMTicketRef from = PrintSettings(loaded), to = PrintSettings(session);
  if (from == nullptr) return true;
  if (to == nullptr || ZKIPMTicketReplaceContents(to, from) != noErr) {
    err << "pdehost run: cannot take the print settings of '" << path << "'\n";
    return false;
  }
  return true;
}

// Writes the session's print settings (only those) to the file.
bool SaveSettings(PMPrintSession session, const std::string& path, std::ostream& err) {
  PMTicketRef settings = PrintSettings(session);
  PMPrintSession out = nullptr;
  if (settings == nullptr || PMCreateSession(&out) != noErr) {
    err << "pdehost run: no print settings to write\n";
    return false;
  }
  SessionHolder holder(out);
  OSStatus status = ZKIPMSessionSetTicket(out, kZKIPMPrintSettingsTicketKey, settings);
  if (status == noErr) status = ZKIPMSessionWriteTicketsToFile(out, path.c_str());
  if (status != noErr) {
    err << "pdehost run: cannot write the settings file '" << path << "': " << SettingsFileProblem(path, status, false)
        << "\n";
    return false;
  }
  return true;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  return s;
}

// The name without a ".plugin" at its end (in any case).
std::string WithoutPluginSuffix(const std::string& name) {
  const std::string suffix = ".plugin";
  if (name.size() > suffix.size() && Lower(name.substr(name.size() - suffix.size())) == suffix)
    return name.substr(0, name.size() - suffix.size());
  return name;
}

// The bundle's folder name without ".plugin".
std::string BundleName(const std::string& path) {
  std::string base = path;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return WithoutPluginSuffix(base.substr(base.find_last_of('/') + 1));
}

// Whether a script's `pane NAME` names the bundle: its folder name in any
// case, with or without ".plugin", or its identifier.
bool NamesBundle(const std::string& pane, const std::string& path, const std::string& identifier) {
  return Lower(WithoutPluginSuffix(pane)) == Lower(BundleName(path)) || (!identifier.empty() && pane == identifier);
}

// The bundle's identifier, read from its Info.plist (nothing of the bundle
// is loaded or registered); empty when there is none.
std::string BundleIdentifier(const std::string& path) {
  CFReleaser<CFPropertyListRef> info(CreatePropertyList(path + "/Contents/Info.plist"));
  return Utf8(static_cast<CFStringRef>(ValueInFile(info, CFSTR("CFBundleIdentifier"), CFStringGetTypeID())));
}

// The bundles a script's `pane` line may name: those of the run, and those
// in their folders (a script with steps for panes the run leaves out, such
// as the demo's script played for one pane, still plays).
std::vector<std::string> NameableBundles(const std::vector<std::string>& bundles) {
  std::vector<std::string> nameable = bundles;
  for (const std::string& bundle : bundles) {
    std::string folder = bundle;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) continue;
    while (struct dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      if (name.size() > 1 && WithoutPluginSuffix(name) != name) nameable.push_back(folder + "/" + name);
    }
    closedir(d);
  }
  return nameable;
}

// A script's `pane` line that names no bundle would play nothing: the first
// such line, as a message naming the file and the line, or empty.
std::string UnknownPane(const ZKIUIScript& script, const std::string& source, const std::vector<std::string>& bundles) {
  std::vector<std::string> nameable = NameableBundles(bundles), identifiers;
  for (const std::string& bundle : nameable) identifiers.push_back(BundleIdentifier(bundle));
  for (const ZKIUIPaneLine& pane : script.paneLines()) {
    bool known = false;
    for (size_t i = 0; i < nameable.size() && !known; ++i) known = NamesBundle(pane.name, nameable[i], identifiers[i]);
    if (known) continue;
    std::set<std::string> names;
    for (const std::string& bundle : nameable) names.insert(BundleName(bundle));
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return source + ":" + std::to_string(pane.line) + ": no bundle of the run, or beside one, is named " + pane.name +
           " (bundles: " + list + ")";
  }
  return std::string();
}

// Why the pane refused the printer (Initialize answered `status`): the
// printer info the host gave, the bundle's list of accepted printers, a PPD
// without the maker's keywords; else what the host knows, the pane's answer
// and the causes it rules out.
std::string RefusalReason(const std::string& bundlePath, const std::string& ppdPath, const PPDCheck& ppd,
                          bool compiledPPD, OSStatus status) {
  if (!compiledPPD) return "the printer info has no compiled PPD (--no-compiled-ppd)";
  CFReleaser<CFPropertyListRef> list(CreatePropertyList(bundlePath + "/Contents/PrinterList.plist"));
  CFTypeRef names = ValueInFile(list, CFSTR("PCFILENAME"), CFArrayGetTypeID());
  if (names == nullptr)
    return "the bundle has no list of accepted printers (a PCFILENAME array in Contents/PrinterList.plist)";
  CFReleaser<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(ppdPath.data()), (CFIndex)ppdPath.size(), false));
  if (!PPDX::ValidateFileName(url.get(), static_cast<CFArrayRef>(names)))
    return ppd.pcFileName.empty()
               ? "the PPD has no *PCFileName, and the bundle accepts only the printers its list names "
                 "(Contents/PrinterList.plist)"
               : "the PPD's *PCFileName \"" + ppd.pcFileName +
                     "\" is not in the bundle's list of accepted printers (Contents/PrinterList.plist)";
  if (!ppd.makerKeywords) return "the PPD has none of the maker's keywords (*%ZKI..., *OpenUIZKI) the panes build on";
  return "the pane answered " + std::to_string(status) +
         " without a reason the host can tell: the bundle accepts the printer and the PPD has the maker's "
         "keywords, so the pane misses something else (an option or a choice of the PPD it needs, or a part of "
         "its bundle)";
}

// The dialog in which the color and printer-information panes ask for their
// print server's address (its nib window's name, which events show).
const char kServerAddressDialog[] = "Two Way Communcations";

// What a pane that asks for a print server lacks in this run, for a script
// that failed there: the simulated servers (ZKI_TESSEL_SERVERS) when the
// pane connected to a server or asked for its address, and the address
// itself (the user's printer list in --home) when the pane asked for it and
// the script did not answer. Empty when it lacks neither.
std::string ServerHint(const std::vector<ZKIUserEvent>& events, UInt32 connects) {
  bool askedAddress = false, answered = false;
  for (const ZKIUserEvent& e : events)
    if (e.kind == "dialog" && e.window == kServerAddressDialog) {
      askedAddress = true;
      answered = answered || e.answered;
    }
  std::string hint;
  const char* why = nullptr;
  if ((connects > 0 || askedAddress) && !TesselSimCheckServerList(&why))
    hint = std::string("the pane asks for a print server, and none can answer: ") + (why ? why : "") +
           " (ZKI_TESSEL_SERVERS names the list of simulated servers, such as samples/tovak-servers.plist)";
  if (askedAddress && !answered)
    hint += std::string(hint.empty() ? "" : "; ") +
            "the pane asked for its server's address, which the user's printer list does not hold, and the "
            "script did not answer (--home names a home whose list holds it, such as a copy of samples/home)";
  return hint;
}

// Plays the print dialog for one bundle. False (with run.error set) when the
// bundle could not be played at all.
bool PlayBundle(const std::string& path, PMPrintSession session, const ZKIUIScript* uiScript,
                const std::string& scriptPath, BundleRun& run, const std::string& ppdPath, const PPDCheck& ppd,
                bool compiledPPD) {
  run.path = path;
  ZKIClearUserEventLog();
  TesselSimResetCallCounts();
  ZKIClearFailedSaves();
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    run.error = "no such bundle";
    return false;
  }
  std::string absolute = AbsolutePath(path);
  CFReleaser<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(absolute.data()), (CFIndex)absolute.size(), true));
  CFPlugInRef plugIn = url ? CFPlugInCreate(nullptr, url.get()) : nullptr;  // lives as long as the process
  if (plugIn == nullptr) {
    run.error = "not a bundle";
    return false;
  }
  run.identifier = Utf8(CFBundleGetIdentifier(plugIn));
  CFReleaser<CFArrayRef> factories(CFPlugInFindFactoriesForPlugInTypeInPlugIn(kPDEPlugInTypeID, plugIn));
  if (!factories || CFArrayGetCount(factories.get()) == 0) {
    run.error = "no factory for the print-dialog-extension plug-in type (" kPDEPlugInTypeIDStr ") in its Info.plist";
    return false;
  }
  CFUUIDRef factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories.get(), 0));
  void* made = CFPlugInInstanceCreate(nullptr, factory, kPDEPlugInTypeID);
  if (made == nullptr) {
    run.error = "its factory made no instance (executable not loadable, factory function missing, or the type refused)";
    return false;
  }
  IUnknownVTbl** instance = static_cast<IUnknownVTbl**>(made);
  PDEPlugInInterface* pde = nullptr;
  HRESULT answer = (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kPDEInterfaceID),
                                               reinterpret_cast<LPVOID*>(&pde));
  if (answer != S_OK || pde == nullptr) {
    (*instance)->Release(instance);
    char code[16];
    snprintf(code, sizeof code, "0x%08X", (unsigned)answer);
    run.error = std::string("the instance does not answer the print-dialog-extension interface (") + code + ")";
    return false;
  }
  PDEPlugInTable* table = pde->table;

  run.Record("Retain", table->header.Retain(pde));
  run.Record("GetAPIVersion", table->header.GetAPIVersion(pde, &run.version));

  PMPDEContext context = nullptr;
  OSType creator = 0;
  CFStringRef kind = nullptr, title = nullptr;
  run.prologue = table->Prologue(&context, &creator, &kind, &title, &run.width, &run.height);
  run.Record("Prologue", run.prologue);
  if (run.prologue == noErr) {
    run.title = Utf8(title);  // held by the pane object
    run.kind = Utf8(kind);
    run.creator = FourCC(creator);
  }
  if (kind) CFRelease(kind);

  if (run.prologue == noErr && context != nullptr) {
    // The pane gets what the print dialog gives it: a dialog window with a
    // user pane of the pane's size to embed into. A UI script acts on it
    // after Open.
    ControlRef parent = nullptr;
    WindowRef dialog = nullptr;
    Rect bounds = {50, 50, (SInt16)(50 + run.height + 60), (SInt16)(50 + run.width + 40)};
    Rect paneBounds = {20, 20, (SInt16)(20 + run.height), (SInt16)(20 + run.width)};
    if (CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &dialog) == noErr) {
      CFReleaser<CFStringRef> name(NewString("Print"));
      SetWindowTitleWithCFString(dialog, name.get());
      CreateUserPaneControl(dialog, &paneBounds, kControlSupportsEmbedding, &parent);
      ShowWindow(dialog);
    }
    // waitcmd counts the commands handled from here on: a worker the pane
    // starts when it opens may be done before the script starts.
    size_t opened = ZKICommandLog().size();
    run.initialize = table->Initialize(context, &run.flags, 0, parent, session);
    run.Record("Initialize", run.initialize);
    if (*run.initialize != noErr) run.refusal = RefusalReason(path, ppdPath, ppd, compiledPPD, *run.initialize);
    // The dialog makes room for the pane as Initialize left it: a pane that
    // grew its user pane to hold what it placed is shown whole.
    if (dialog && parent) {
      Rect grown, content;
      GetControlBounds(parent, &grown);
      GetWindowPortBounds(dialog, &content);
      SInt16 width = std::max<SInt16>(content.right, (SInt16)(grown.right + 20));
      SInt16 height = std::max<SInt16>(content.bottom, (SInt16)(grown.bottom + 40));
      if (width != content.right || height != content.bottom) SizeWindow(dialog, width, height, true);
    }
    run.Record("Open", table->Open(context));
    if (uiScript != nullptr && *run.initialize != noErr) {
      // A pane that refused the printer has nothing to act on: its first
      // step fails at once, saying so, instead of waiting for what will
      // never come.
      for (const ZKIUIStep& s : uiScript->steps())
        if (s.pane.empty() || NamesBundle(s.pane, path, run.identifier)) {
          run.uiError = scriptPath + ":" + std::to_string(s.line) + ": the pane refused the printer (Initialize "
                        "answered " + std::to_string(*run.initialize) + "), so its steps cannot play";
          break;
        }
    } else if (uiScript != nullptr) {
      std::string error;
      ZKIUIScript script = *uiScript;
      // The dialog's syncs of the pane: from the print settings, as when
      // it shows the pane again, or towards them, as when the pane is left;
      // what the pane answers is reported, not a failure of the script.
      script.setSyncHandler([&](bool towardsPane) -> OSStatus {
        std::string before = StoredJobTicketPath(session, run.identifier);
        run.Record("Sync", table->Sync(context, session, towardsPane), towardsPane ? "pane" : "job");
        std::string after = StoredJobTicketPath(session, run.identifier);
        if (!after.empty() && after != before) run.madeJobTickets.push_back(after);
        return noErr;
      });
      script.setListHandler([&](const ZKIUIListing& listing) { run.listings.push_back(listing); });
      script.countCommandsFrom(opened);
      script.runWaitingEventsAfterLeadingAnswers();
      // Steps after a line "pane NAME" are for the bundle of that name.
      if (script.run(dialog, &error,
                     [&](const std::string& pane) { return NamesBundle(pane, path, run.identifier); }) != noErr)
        run.uiError = error.empty() ? "failed" : error;
      ZKIRunPendingEvents();
    }
    std::string before = StoredJobTicketPath(session, run.identifier);
    run.sync = table->Sync(context, session, false);
    run.Record("Sync", run.sync, "job");
    std::string after = StoredJobTicketPath(session, run.identifier);
    if (!after.empty() && after != before) {
      run.madeJobTickets.push_back(after);
      run.jobTicketPath = after;
      if (!ReadJobTicket(after, run.fragments, run.jobTicketError)) run.fragments.clear();
    }
    CFArrayRef titles = nullptr, values = nullptr;
    OSStatus summary = table->GetSummaryText(context, &titles, &values);
    run.Record("GetSummaryText", summary);
    run.summaryCalled = true;
    if (summary == noErr && titles != nullptr && values != nullptr) {
      CFIndex n = CFArrayGetCount(titles), m = CFArrayGetCount(values);
      for (CFIndex i = 0; i < n; ++i) {
        CFTypeRef t = CFArrayGetValueAtIndex(titles, i);
        CFTypeRef v = i < m ? CFArrayGetValueAtIndex(values, i) : nullptr;
        std::string ts = t && CFGetTypeID(t) == CFStringGetTypeID() ? Utf8(static_cast<CFStringRef>(t)) : "";
        std::string vs = v && CFGetTypeID(v) == CFStringGetTypeID() ? Utf8(static_cast<CFStringRef>(v)) : "";
        run.summary.emplace_back(ts, vs);
      }
    }
    if (titles) CFRelease(titles);
    if (values) CFRelease(values);
    run.Record("Close", table->Close(context));
    run.Record("Terminate", table->Terminate(context));
    if (dialog) DisposeWindow(dialog);
  }
  // Two references to give back: the one Retain took and the query's.
  PDEPlugInInterface* reference = pde;
  run.Record("Release", table->header.Release(&reference));
  run.Record("Release", table->header.Release(&pde));
  (*instance)->Release(instance);
  run.events = ZKIUserEventLog();
  if (!run.uiError.empty()) {
    std::string hint = ServerHint(run.events, TesselSimCallCount("INIT_connect"));
    if (!hint.empty()) run.uiError += "; " + hint;
  }
  char saved[PATH_MAX];
  OSStatus saveStatus = noErr;
  for (UInt32 i = 0; ZKIGetFailedSave(i, saved, sizeof saved, &saveStatus); ++i)
    run.failedSaves.emplace_back(saved, saveStatus);
  // Answers the pane's modal loops did not take are not left for the next
  // bundle's.
  ZKIClearModalAnswers();
  return true;
}

// Fragment text for the terminal: bytes that are not printable are shown as
// \xNN, line ends kept.
std::string Printable(const std::string& data) {
  std::string out;
  for (unsigned char c : data) {
    if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) {
      out += (char)c;
    } else if (c == '\r') {
      out += "\\r";
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A text as a UI script writes it: in double quotes, with \" \\ \n \t
// escapes (other control bytes as \xNN).
std::string Literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

// A control as a UI script names it ('Gldx' 4203), and its signature alone
// for JSON (Gldx, or the number when it is not four printable characters).
std::string ControlName(const ControlID& id) { return ZKISpellCode(id.signature) + " " + std::to_string(id.id); }
std::string Signature(OSType signature) {
  std::string spelled = ZKISpellCode(signature);
  return spelled[0] == '\'' ? spelled.substr(1, spelled.size() - 2) : spelled;
}
json ControlJson(const ControlID& id) { return {{"signature", Signature(id.signature)}, {"id", id.id}}; }

void PrintListing(const ZKIUIListing& listing, std::ostream& out) {
  out << "  list " << Literal(listing.window) << " (line " << listing.line << "):\n";
  for (const ZKIControlInfo& c : listing.controls) {
    out << "    " << std::string(2 * (size_t)c.depth, ' ') << ControlName(c.id) << " " << FourCC(c.kind) << " title "
        << Literal(c.title);
    if (!c.text.empty()) out << " text " << Literal(c.text);
    if (!c.items.empty()) {
      out << " items [";
      for (size_t i = 0; i < c.items.size(); ++i)
        out << (i ? ", " : "") << Literal(c.items[i].text) << (c.items[i].enabled ? "" : " (disabled)");
      out << "]";
    }
    out << " value " << c.value << (c.visible ? " visible" : " hidden") << (c.enabled ? " enabled" : " disabled")
        << " bounds " << c.bounds.top << " " << c.bounds.left << " " << c.bounds.bottom << " " << c.bounds.right
        << (c.outside ? " outside" : "") << (c.cut ? " cut" : "");
    if (!c.overlaps.empty()) {
      out << " overlaps [";
      for (size_t i = 0; i < c.overlaps.size(); ++i)
        out << (i ? ", " : "") << ControlName(listing.controls[c.overlaps[i]].id);
      out << "]";
    }
    out << "\n";
  }
}

std::string EventLine(const ZKIUserEvent& e) {
  std::string line = e.kind;
  if (e.kind != "beep") line += " " + Literal(e.text);
  if (!e.window.empty() || e.hasControl) {
    line += " (";
    if (!e.window.empty()) line += "window " + Literal(e.window) + (e.hasControl ? ", " : "");
    if (e.hasControl) line += "control " + ControlName(e.control);
    line += ")";
  }
  if (e.kind == "alert" || e.kind == "dialog") {
    line += ": ";
    line += !e.button.empty() ? "button " + Literal(e.button)
            : e.command      ? "command " + ZKISpellCode(e.command)
                             : std::string("no button");
    line += e.answered ? ", answered by the script" : ", not answered by the script";
  }
  return line;
}

void PrintText(const BundleRun& run, std::ostream& out) {
  out << "bundle " << run.path << "\n";
  if (!run.identifier.empty()) out << "  identifier: " << run.identifier << "\n";
  if (!run.error.empty()) {
    out << "  error: " << run.error << "\n";
    return;
  }
  for (const Entry& e : run.entries) {
    out << "  " << e.name << ": " << *e.status;
    if (!strcmp(e.name, "GetAPIVersion") && *e.status == noErr)
      out << " (build " << run.version.buildVersionMajor << "." << run.version.buildVersionMinor << ", base "
          << run.version.baseVersionMajor << "." << run.version.baseVersionMinor << ")";
    if (!strcmp(e.name, "Initialize")) out << " (flags " << run.flags << ")";
    if (e.towards) out << " (towards the " << e.towards << ")";
    out << "\n";
    if (!strcmp(e.name, "Initialize") && !run.refusal.empty()) out << "    refused: " << run.refusal << "\n";
    if (!strcmp(e.name, "Prologue") && run.prologue == noErr) {
      out << "    title: " << Quoted(run.title) << "\n";
      out << "    kind: " << run.kind << "\n";
      out << "    creator: '" << run.creator << "'\n";
      out << "    size: " << run.width << " x " << run.height << "\n";
    }
    if (!strcmp(e.name, "GetSummaryText")) {
      if (run.summary.empty()) out << "    (no summary)\n";
      for (const auto& line : run.summary) {
        // Titles that bring their own colon get no second one.
        bool colon = !line.first.empty() && line.first.back() == ':';
        out << "    " << line.first << (colon ? " " : ": ") << line.second << "\n";
      }
    }
  }
  for (const ZKIUIListing& listing : run.listings) PrintListing(listing, out);
  if (!run.events.empty()) out << "  events:\n";
  // A run of the same event (a held arrow beeping at its limit) is one line.
  for (size_t i = 0, n; i < run.events.size(); i += n) {
    std::string line = EventLine(run.events[i]);
    n = 1;
    while (i + n < run.events.size() && EventLine(run.events[i + n]) == line) ++n;
    out << "    " << line << (n > 1 ? " (" + std::to_string(n) + " times)" : std::string()) << "\n";
  }
  if (!run.uiError.empty()) out << "  ui script: " << run.uiError << "\n";
  if (run.jobTicketPath.empty()) {
    out << "  job ticket: none written by the sync\n";
    return;
  }
  out << "  job ticket: " << run.jobTicketPath << " (" << run.fragments.size() << " fragments"
      << (run.jobTicketsRemoved ? ", removed as the run ended" : "") << ")\n";
  if (!run.jobTicketError.empty()) out << "    unreadable: " << run.jobTicketError << "\n";
  for (const Fragment& f : run.fragments) {
    out << "    site " << f.site << ":";
    std::string text = Printable(f.data);
    if (text.find('\n') == std::string::npos) {
      out << " " << text << "\n";
      continue;
    }
    out << "\n";
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) out << "      " << line << "\n";
  }
}

json OrNull(const std::optional<OSStatus>& status) { return status ? json(*status) : json(nullptr); }

json ToJson(const BundleRun& run) {
  json j;
  j["bundle"] = run.path;
  j["identifier"] = run.identifier;
  if (!run.error.empty()) {
    j["error"] = run.error;
    return j;
  }
  json prologue;
  prologue["status"] = run.prologue;
  prologue["title"] = run.prologue == noErr ? json(run.title) : json(nullptr);
  prologue["kind"] = run.prologue == noErr ? json(run.kind) : json(nullptr);
  prologue["creator"] = run.prologue == noErr ? json(run.creator) : json(nullptr);
  prologue["width"] = run.width;
  prologue["height"] = run.height;
  j["prologue"] = prologue;
  j["initialize"] = OrNull(run.initialize);
  if (!run.refusal.empty()) j["refusal"] = run.refusal;
  j["sync"] = OrNull(run.sync);
  j["summary"] = json::array();
  for (const auto& line : run.summary) j["summary"].push_back({{"title", line.first}, {"value", line.second}});
  json ticket;
  ticket["path"] = run.jobTicketPath.empty() ? json(nullptr) : json(run.jobTicketPath);
  ticket["fragments"] = json::array();
  for (const Fragment& f : run.fragments) ticket["fragments"].push_back({{"site", f.site}, {"data", f.data}});
  ticket["removed"] = run.jobTicketsRemoved && !run.jobTicketPath.empty();
  j["jobTicket"] = ticket;
  if (!run.uiError.empty()) j["uiError"] = run.uiError;
  j["listings"] = json::array();
  for (const ZKIUIListing& listing : run.listings) {
    json controls = json::array();
    for (const ZKIControlInfo& c : listing.controls) {
      json items = json::array();
      for (const ZKIMenuItemInfo& item : c.items) items.push_back({{"text", item.text}, {"enabled", item.enabled}});
      // Each by its name and its position in `controls` (names may repeat).
      json overlaps = json::array();
      for (size_t at : c.overlaps) {
        json other = ControlJson(listing.controls[at].id);
        other["index"] = at;
        overlaps.push_back(other);
      }
      controls.push_back({{"signature", Signature(c.id.signature)},
                          {"id", c.id.id},
                          {"kind", FourCC(c.kind)},
                          {"title", c.title},
                          {"text", c.text},
                          {"items", items},
                          {"value", c.value},
                          {"visible", c.visible},
                          {"enabled", c.enabled},
                          {"depth", c.depth},
                          {"bounds",
                           {{"top", c.bounds.top},
                            {"left", c.bounds.left},
                            {"bottom", c.bounds.bottom},
                            {"right", c.bounds.right}}},
                          {"outside", c.outside},
                          {"cut", c.cut},
                          {"overlaps", overlaps}});
    }
    j["listings"].push_back({{"line", listing.line}, {"window", listing.window}, {"controls", controls}});
  }
  j["events"] = json::array();
  for (const ZKIUserEvent& e : run.events) {
    json event = {{"kind", e.kind},
                  {"window", e.window.empty() ? json(nullptr) : json(e.window)},
                  {"control", e.hasControl ? ControlJson(e.control) : json(nullptr)},
                  {"text", e.text}};
    if (e.kind == "alert" || e.kind == "dialog") {
      event["button"] = e.button.empty() ? json(nullptr) : json(e.button);
      event["command"] = e.command ? json(Signature(e.command)) : json(nullptr);
      event["answered"] = e.answered;
    }
    j["events"].push_back(event);
  }
  json entries = json::array();
  for (const Entry& e : run.entries) {
    json entry = {{"entry", e.name}, {"status", OrNull(e.status)}};
    if (e.towards) entry["towards"] = e.towards;
    entries.push_back(entry);
  }
  j["entries"] = entries;
  return j;
}

// Sets HOME for the run and puts the old value back afterwards.
class HomeOverride {
 public:
  explicit HomeOverride(const std::optional<std::string>& home) : mActive(home.has_value()) {
    if (!mActive) return;
    const char* old = getenv("HOME");
    if (old) mOld = old;
    setenv("HOME", home->c_str(), 1);
  }
  ~HomeOverride() {
    if (!mActive) return;
    if (mOld)
      setenv("HOME", mOld->c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  bool mActive;
  std::optional<std::string> mOld;
};

}  // namespace

int RunDialogCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  if (int usage = ParseOptions(args, o, err)) return usage;
  if (o.help) {
    out << DialogCommandUsage();
    return 0;
  }

  std::string problem = PPDFileProblem(o.ppd);
  if (!problem.empty()) {
    err << "pdehost run: " << problem << "\n";
    return 1;
  }
  // A file that is no PPD would have every pane answer as for a printer it
  // refuses, and nothing would say why.
  PPDCheck ppd = CheckPPDFile(o.ppd);
  if (!ppd.unusable.empty()) {
    err << "pdehost run: " << o.ppd << ": " << ppd.unusable << "\n";
    return 1;
  }
  std::string ppdPath = AbsolutePath(o.ppd);
  if (o.printer.empty()) {
    std::string base = ppdPath.substr(ppdPath.find_last_of('/') + 1);
    size_t dot = base.rfind('.');
    o.printer = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  }

  // The whole UI script is read and checked before anything plays.
  ZKIUIScript script;
  std::string scriptError;
  if (!o.ui.empty() && !script.load(o.ui, &scriptError)) {
    err << "pdehost run: " << scriptError << "\n";
    return 1;
  }
  std::string unknownPane = o.ui.empty() ? std::string() : UnknownPane(script, o.ui, o.bundles);
  if (!unknownPane.empty()) {
    err << "pdehost run: " << unknownPane << "\n";
    return 1;
  }

  HomeOverride home(o.home);
  SessionHolder session;
  if (MakeSession(o, ppdPath, session, err) != noErr) return 1;
  if (!o.settings.empty() && !LoadSettings(session.get(), o.settings, err)) return 1;

  int status = 0;
  std::vector<BundleRun> runs;
  for (const std::string& bundle : o.bundles) {
    BundleRun run;
    if (!PlayBundle(bundle, session.get(), o.ui.empty() ? nullptr : &script, o.ui, run, ppdPath, ppd,
                    o.compiledPPD)) {
      err << "pdehost run: " << bundle << ": " << run.error << "\n";
      status = 1;
    } else if (!run.uiError.empty()) {
      err << "pdehost run: " << bundle << ": ui script: " << run.uiError << "\n";
      status = 1;
    }
    // The user's printer list the pane could not save (its alert said so).
    for (const auto& save : run.failedSaves) {
      err << "pdehost run: " << bundle << ": the pane could not save '" << save.first
          << "': " << SettingsFileProblem(save.first, save.second, false) << "\n";
      status = 1;
    }
    runs.push_back(std::move(run));
  }

  if (!o.settings.empty() && !SaveSettings(session.get(), o.settings, err)) status = 1;

  // The job-ticket files are for the print filter, which a run does not
  // have: once shown, those the run made go (and only those: each is a new
  // file whose path a sync of this run stored).
  if (!o.keepJobTickets)
    for (BundleRun& run : runs) {
      bool removed = !run.madeJobTickets.empty();
      for (const std::string& path : run.madeJobTickets)
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
          err << "pdehost run: cannot remove the job-ticket file '" << path << "': " << strerror(errno) << "\n";
          removed = false;
        }
      run.jobTicketsRemoved = removed;
    }

  if (o.json) {
    json doc = json::array();
    for (const BundleRun& run : runs) doc.push_back(ToJson(run));
    out << doc.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  } else {
    out << "printer " << o.printer << " with PPD " << ppdPath << "\n";
    for (const BundleRun& run : runs) PrintText(run, out);
  }
  return status;
}
