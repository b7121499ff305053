// The plug-in entry glue: the only code the print dialog calls directly.
//
// A pane bundle instantiates it once, with its factory name, pane class and
// identity (PaneIdentity.h):
//
//   ZKI_PDE_GLUE(GlidexPluginFactory, GlidexPDE, kGlidexIdentity)
//
// which defines the exported factory. The factory answers the plug-in type
// the bundle's Info.plist lists under "CFPlugInTypes" with an instance object
// (an IUnknown); every query of that instance for the print-dialog-extension
// interface hands out a new interface object with the ten-entry table, whose
// entries forward to the pane object that Prologue creates.
//
// The pane class provides:
//   Pane();                        // Valid() tells whether it could be built
//   virtual ~Pane();
//   bool Valid();
//   void PaneSize(unsigned long& width, unsigned long& height);
//   CFStringRef GetTitle();        // held by the pane object, not a copy
//   OSStatus Initialize(unsigned long* flags, long reference, ControlRef parentUserPane,
//                       PMPrintSession session);
//   OSStatus Sync(PMPrintSession session, Boolean reinitialize);
//   OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);
//   OSStatus Open();
//   OSStatus Close();
//
// The identity tells the glue which bundle, nib and creator code are the
// pane's. Everything in a bundle but the factory stays inside the bundle.
#pragma once

#include <cstdlib>
#include <new>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CoreFoundation.h"
#include "CoreFoundation/CFPlugInCOM.h"
#include "EventHack.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "PDEBundle.h"
#include "PaneIdentity.h"
#include "PrintCore/PrintCore.h"

// The plug-in nib the glue keeps open from the first Retain to the last
// Release of an interface object (CreateNibReferenceWithCFBundle and
// DisposeNibReference on the bundle's own nib).
OSStatus PDEGlueCreateNibReference(CFBundleRef bundle, CFStringRef nibName, IBNibRef* nibRef);
void PDEGlueDisposeNibReference(IBNibRef nibRef);

template <class Pane, PaneIdentity const& kIdentity>
class PDEGlue {
 public:
  // The factory: an instance object for a plug-in type the bundle's
  // Info.plist lists, or NULL.
  static void* Factory(CFAllocatorRef allocator, CFUUIDRef typeID) {
    CFBundleRef bundle = MyGetBundle(kIdentity.GetBundleID());
    if (bundle == nullptr || typeID == nullptr) return nullptr;
    // The Info.plist is read as input: a value of another type than expected
    // counts as missing.
    CFTypeRef types = CFBundleGetValueForInfoDictionaryKey(bundle, kCFPlugInTypesKey);
    if (types == nullptr || CFGetTypeID(types) != CFDictionaryGetTypeID()) return nullptr;
    CFStringRef typeString = CFUUIDCreateString(allocator, typeID);
    if (typeString == nullptr) return nullptr;
    CFTypeRef factories = CFDictionaryGetValue(static_cast<CFDictionaryRef>(types), typeString);
    CFRelease(typeString);
    if (factories == nullptr || CFGetTypeID(factories) != CFArrayGetTypeID() ||
        CFArrayGetCount(static_cast<CFArrayRef>(factories)) < 1)
      return nullptr;
    CFTypeRef first = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(factories), 0);
    if (first == nullptr || CFGetTypeID(first) != CFStringGetTypeID()) return nullptr;
    CFUUIDRef factoryID = CFUUIDCreateFromString(allocator, static_cast<CFStringRef>(first));
    if (factoryID == nullptr) return nullptr;

    Instance* instance = static_cast<Instance*>(calloc(1, sizeof(Instance)));
    if (instance == nullptr) {
      CFRelease(factoryID);
      return nullptr;
    }
    instance->table = &instance->functions;
    instance->functions._reserved = nullptr;
    instance->functions.QueryInterface = QueryInterface;
    instance->functions.AddRef = AddRef;
    instance->functions.Release = ReleaseInstance;
    instance->factoryID = factoryID;
    instance->refCount = 1;
    CFPlugInAddInstanceForFactory(factoryID);
    return instance;
  }

  // Whether the plug-in nib is open.
  static bool PluginNibOpen() { return gPluginNIB != nullptr; }

 private:
  // The instance object: its function table lives inside it.
  struct Instance {
    IUnknownVTbl* table;
    IUnknownVTbl functions;
    CFUUIDRef factoryID;
    UInt32 refCount;
  };
  // An interface object: its own table (a separate block) and count.
  struct Interface {
    PDEPlugInTable* table;
    UInt32 refCount;
  };
  static_assert(sizeof(PDEPlugInTable) == 10 * sizeof(void*), "the table has ten entries");

  static Pane* PaneOf(PMPDEContext context) { return reinterpret_cast<Pane*>(context); }

  // IUnknown of the instance object.
  static HRESULT QueryInterface(void* thisPointer, REFIID iid, LPVOID* out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (thisPointer == nullptr) return E_INVALIDARG;
    CFUUIDRef requested = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, iid);
    if (requested == nullptr) return E_OUTOFMEMORY;
    HRESULT result = E_NOINTERFACE;
    if (CFEqual(requested, IUnknownUUID)) {
      AddRef(thisPointer);
      *out = thisPointer;
      result = S_OK;
    } else if (CFEqual(requested, kPDEInterfaceID)) {
      Interface* object = NewInterface();
      if (object != nullptr) {
        *out = object;
        result = S_OK;
      } else {
        result = E_OUTOFMEMORY;
      }
    }
    CFRelease(requested);
    return result;
  }

  static ULONG AddRef(void* thisPointer) {
    Instance* instance = static_cast<Instance*>(thisPointer);
    if (instance == nullptr) return 0;
    return ++instance->refCount;
  }

  static ULONG ReleaseInstance(void* thisPointer) {
    Instance* instance = static_cast<Instance*>(thisPointer);
    if (instance == nullptr || instance->refCount == 0) return 0;
    if (--instance->refCount > 0) return instance->refCount;
    if (instance->factoryID != nullptr) {
      CFPlugInRemoveInstanceForFactory(instance->factoryID);
      CFRelease(instance->factoryID);
    }
    free(instance);
    MyFreeBundle();
    return 0;
  }

  static Interface* NewInterface() {
    Interface* object = static_cast<Interface*>(malloc(sizeof(Interface)));
    PDEPlugInTable* table = static_cast<PDEPlugInTable*>(calloc(1, sizeof(PDEPlugInTable)));
    if (object == nullptr || table == nullptr) {
      free(object);
      free(table);
      return nullptr;
    }
    table->header.Retain = Retain;
    table->header.Release = Release;
    table->header.GetAPIVersion = GetAPIVersion;
    table->Prologue = Prologue;
    table->Initialize = Initialize;
    table->Sync = Sync;
    table->GetSummaryText = GetSummaryText;
    table->Open = Open;
    table->Close = Close;
    table->Terminate = Terminate;
    object->table = table;
    object->refCount = 1;
    return object;
  }

  // The ten entries.
  static OSStatus Retain(PDEPlugInInterface* thisInterface) {
    OSStatus status = noErr;
    if (thisInterface != nullptr) ++reinterpret_cast<Interface*>(thisInterface)->refCount;
    if (gPluginNIB == nullptr) {
      CFStringRef name = kIdentity.CreateNIBFileName();
      if (name == nullptr) return memFullErr;
      status = PDEGlueCreateNibReference(MyGetBundle(kIdentity.GetBundleID()), name, &gPluginNIB);
      CFRelease(name);
    }
    return status;
  }

  static OSStatus Release(PDEPlugInInterface** thisInterfacePtr) {
    if (thisInterfacePtr == nullptr || *thisInterfacePtr == nullptr) return noErr;
    Interface* object = reinterpret_cast<Interface*>(*thisInterfacePtr);
    *thisInterfacePtr = nullptr;
    if (object->refCount == 0) return noErr;
    if (--object->refCount > 0) return noErr;
    if (gPluginNIB != nullptr) {
      PDEGlueDisposeNibReference(gPluginNIB);
      gPluginNIB = nullptr;
    }
    free(object->table);
    free(object);
    return noErr;
  }

  static OSStatus GetAPIVersion(PDEPlugInInterface*, PDEAPIVersion* version) {
    if (version == nullptr) return paramErr;
    version->buildVersionMajor = kPDEBuildVersionMajor;
    version->buildVersionMinor = kPDEBuildVersionMinor;
    version->baseVersionMajor = kPDEBaseVersionMajor;
    version->baseVersionMinor = kPDEBaseVersionMinor;
    return noErr;
  }

  static OSStatus Prologue(PMPDEContext* context, OSType* creator, CFStringRef* kind,
                           CFStringRef* title, UInt32* maxHorizontal, UInt32* maxVertical) {
    if (context == nullptr || creator == nullptr || kind == nullptr || title == nullptr ||
        maxHorizontal == nullptr || maxVertical == nullptr) {
      if (context != nullptr) *context = nullptr;
      return paramErr;
    }
    *context = nullptr;
    Pane* pane = new (std::nothrow) Pane();
    if (pane == nullptr || !pane->Valid()) {
      // A pane object that could not be built is not handed out.
      delete pane;
      return kPDEErrNoPaneObject;
    }
    *context = reinterpret_cast<PMPDEContext>(pane);
    unsigned long width = 0, height = 0;
    pane->PaneSize(width, height);
    *maxHorizontal = static_cast<UInt32>(width);
    *maxVertical = static_cast<UInt32>(height);
    *title = pane->GetTitle();
    *kind = CFStringCreateCopy(kCFAllocatorDefault, kIdentity.GetBundleID());
    unsigned long creatorCode = 0;
    kIdentity.GetCreatorID(creatorCode);
    *creator = static_cast<OSType>(creatorCode);
    return noErr;
  }

  static OSStatus Initialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef reference,
                             ControlRef parentUserPane, PMPrintSession session) {
    Pane* pane = PaneOf(context);
    if (pane == nullptr || !pane->Valid()) return kPDEErrNoPaneObject;
    if (flags == nullptr) return paramErr;
    unsigned long paneFlags = 0;
    OSStatus status = pane->Initialize(&paneFlags, static_cast<long>(reference), parentUserPane, session);
    *flags = static_cast<PMPDEFlags>(paneFlags);
    return status;
  }

  static OSStatus Sync(PMPDEContext context, PMPrintSession session, Boolean reinitialize) {
    Pane* pane = PaneOf(context);
    if (pane == nullptr) return kPDEErrNoPaneObject;
    return pane->Sync(session, reinitialize);
  }

  static OSStatus GetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
    Pane* pane = PaneOf(context);
    if (pane == nullptr) return kPDEErrNoPaneObject;
    if (titles == nullptr || values == nullptr) return paramErr;
    return pane->GetSummaryText(titles, values);
  }

  static OSStatus Open(PMPDEContext context) {
    Pane* pane = PaneOf(context);
    if (pane == nullptr) return kPDEErrNoPaneObject;
    return pane->Open();
  }

  static OSStatus Close(PMPDEContext context) {
    Pane* pane = PaneOf(context);
    if (pane == nullptr) return kPDEErrNoPaneObject;
    return pane->Close();
  }

  static OSStatus Terminate(PMPDEContext context) {
    Pane* pane = PaneOf(context);
    if (pane == nullptr) return kPDEErrNoPaneObject;
    delete pane;
    return noErr;
  }

  // The plug-in nib, shared by every interface object of the bundle.
  static inline IBNibRef gPluginNIB = nullptr;
};

// Work done once when the plug-in is loaded (the bundle's globals are
// built): the worker wake-up of the main run loop is installed, so that the
// events a pane's worker posts are handled while the dialog's loop waits.
class PDEGlueLoad {
 public:
  PDEGlueLoad() { EventHack::shared().testHack(); }
};

// Defines the bundle's exported factory for the pane class and identity, and
// the work done when the bundle is loaded.
#define ZKI_PDE_GLUE(FactoryName, PaneClass, Identity)                                         \
  static PDEGlueLoad gPDEGlueLoad_##FactoryName;                                               \
  extern "C" __attribute__((visibility("default"))) void* FactoryName(CFAllocatorRef allocator, \
                                                                      CFUUIDRef typeID);        \
  extern "C" __attribute__((visibility("default"))) void* FactoryName(CFAllocatorRef allocator, \
                                                                      CFUUIDRef typeID) {       \
    return PDEGlue<PaneClass, Identity>::Factory(allocator, typeID);                            \
  }
