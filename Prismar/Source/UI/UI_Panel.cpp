#include "UI_Panel.h"

#include <initializer_list>
#include <cstring>
#include <new>

#include "CarbonCore/Misc.h"
#include "ControlUtils.h"
#include "CoreFoundation/CoreFoundation.h"
#include "ExpertColorFeatures.h"
#include "HIToolbox/HIToolbox.h"
#include "PDEBundle.h"
#include "PPDMenuUtils.h"
#include "PPDXPopupControl.h"
#include "PrismarData.h"
#include "PrismarItemList.h"
#include "UI_ExpertColor.h"
#include "UI_IPAddressPanel.h"
#include "UI_PrismarControls.h"

namespace {

char const kCompOverprintKeyword[] = "*ZKCompOverprint";
OSType const kArrowsSignature = ZKI_FOURCC('a', 'r', 'r', 'o');
UInt32 const kPaneCommands[] = {ZKI_FOURCC('B', 'r', 'i', 't'), ZKI_FOURCC('C', 'S', 'e', 'p'),
                                ZKI_FOURCC('S', 'm', 't', 'h'), ZKI_FOURCC('S', 'u', 'b', 's'),
                                ZKI_FOURCC('S', 'u', 'b', 't'), ZKI_FOURCC('S', 'u', 'b', 'u'),
                                ZKI_FOURCC('S', 'u', 'b', 'v')};

bool IsPaneCommand(UInt32 command) {
  for (UInt32 c : kPaneCommands)
    if (c == command) return true;
  // 'chk3' to 'chk9'.
  UInt32 base = ZKI_FOURCC('c', 'h', 'k', '0');
  return command >= base + 3 && command <= base + 9;
}

}  // namespace

UI_Panel::UI_Panel(IBNibRef nib, ControlRef parent, PrismarData* data)
    : mData(data),
      mProgress(nullptr),
      mAddress(nullptr),
      mExpert(nullptr),
      mWindow(parent ? GetControlOwner(parent) : nullptr),
      mHandlerProc(nullptr),
      mWindowHandler(nullptr),
      mPaneList(nullptr),
      mPaneControls(nullptr),
      mParent(parent),
      mBox(nullptr),
      mRadioGroup(nullptr),
      mStandardRadio(nullptr),
      mGrayRadio(nullptr),
      mExpertRadio(nullptr),
      mSettingsButton(nullptr),
      mAddressArea(nullptr),
      mAddressBounds(),
      mPrinterName(nullptr),
      mServerAddress(),
      mBuilt(false),
      mLastStatus(noErr),
      mExpertEnabled(false),
      mStandardTitle(nullptr),
      mExpertTitle(nullptr),
      mGrayTitle(nullptr),
      mPrintModeTitle(nullptr),
      mReopenExpert(false),
      mShownDone(nullptr),
      mShownDoneHeld(false),
      mControlHandlers() {
  CFStringRef printer = data ? data->GetCurrentPrinterName() : nullptr;
  if (!nib || !parent || !data || !printer || !mWindow) return;
  mPrinterName = (CFStringRef)CFRetain(printer);
  mServerAddress = "";
  mHandlerProc = NewEventHandlerUPP(EventHandler);
  mBuilt = BuildUI(nib);
  mLastStatus = noErr;
}

UI_Panel::~UI_Panel() {
  // A running fetch reports to the progress handler: it is cut off from it
  // (and let go) before the handler goes.
  StopFetch();
  RemoveHandlers();
  DeleteDataParts();
  delete mProgress;
  mProgress = nullptr;
  RetractFetchEnd(mShownDone);
  if (mHandlerProc) DisposeEventHandlerUPP(mHandlerProc);
  mHandlerProc = nullptr;
  for (CFStringRef* s : {&mPrinterName, &mStandardTitle, &mExpertTitle, &mGrayTitle, &mPrintModeTitle}) {
    if (*s) CFRelease(*s);
    *s = nullptr;
  }
}

ControlRef UI_Panel::FindControl(OSType signature, SInt32 id) const {
  return FindControlInWindow(mWindow, signature, id);
}

ControlRef UI_Panel::RadioButton(int button) const {
  switch (button) {
    case 2:
      return mExpertRadio;
    case 3:
      return mGrayRadio;
    default:
      return mStandardRadio;
  }
}

CFStringRef UI_Panel::LocalizedTitle(CFStringRef key) {
  CFStringRef text = PDEBundle::GetLocalizedCFString(key);
  return text ? text : (CFStringRef)CFRetain(key);
}

bool UI_Panel::BuildUI(IBNibRef nib) {
  Rect parentBounds;
  GetControlBounds(mParent, &parentBounds);
  WindowRef nibWindow = nullptr;
  if (CreateWindowFromNib(nib, kPrismarMainWindow, &nibWindow) != noErr || !nibWindow) return false;
  bool built = false;
  do {
    mPaneList = mData->GetPrismarPaneItemList();
    if (!mPaneList) break;
    mPaneControls = new (std::nothrow) UI_PrismarControls(mPaneList);
    if (!mPaneControls) break;
    // What is placed, from nothing: the strip goes right below the last
    // option row, not below the whole pane.
    Rect rect = {0, 0, 0, 0};
    if (!MergeEmbedUI(nibWindow, mParent, rect)) break;
    if (!mAddressArea) break;
    GetControlBounds(mAddressArea, &mAddressBounds);
    mAddress = new (std::nothrow) UI_IPAddressPanel(mWindow, mParent, mAddressBounds, mServerAddress.c_str(),
                                                    mPrinterName, false, true, true);
    if (!mAddress || !mAddress->isValid()) break;
    if (!MakeExpertDialog() || !mExpert->isValid()) break;
    if (!SetupColorMode()) break;
    SetControlBounds(mParent, &parentBounds);
    built = true;
  } while (false);
  DisposeWindow(nibWindow);
  return built;
}

bool UI_Panel::MergeEmbedUI(WindowRef nibWindow, ControlRef parent, Rect& rect) {
  Rect area;
  GetControlBounds(parent, &area);
  mBox = FindControlInWindow(nibWindow, kPrismarBoxSignature, kPrismarBoxID);
  if (!mBox) return false;
  // The box spans the pane less 10 pixels on each side.
  Rect box;
  GetControlBounds(mBox, &box);
  OffsetRect(&box, static_cast<SInt16>(area.left + 10 - box.left), area.top);
  SetControlBounds(mBox, &box);
  box.right = static_cast<SInt16>(area.right - 10);
  SetControlBounds(mBox, &box);
  mLastStatus = EmbedControl(mBox, parent);
  UnionRect(&rect, &box, &rect);

  mPaneControls->MergeEmbedUI(nibWindow, parent, rect);

  mAddressArea = FindControlInWindow(nibWindow, kPrismarAddressSignature, kPrismarAddressID);
  if (mAddressArea) {
    Rect bounds;
    GetControlBounds(mAddressArea, &bounds);
    SInt16 height = static_cast<SInt16>(bounds.bottom - bounds.top);
    // Below the pane's controls, as wide as the box.
    bounds.left = box.left;
    bounds.right = box.right;
    bounds.top = static_cast<SInt16>(rect.bottom + 6);
    bounds.bottom = static_cast<SInt16>(bounds.top + height);
    SetControlBounds(mAddressArea, &bounds);
    if (mLastStatus == noErr) mLastStatus = EmbedControl(mAddressArea, parent);
    UnionRect(&rect, &bounds, &rect);
  }
  if (ControlRef arrows = FindControlInWindow(nibWindow, kArrowsSignature, 0)) {
    Rect bounds;
    GetControlBounds(arrows, &bounds);
    SInt16 width = static_cast<SInt16>(bounds.right - bounds.left);
    SInt16 left = static_cast<SInt16>(area.left + ((area.right - area.left) - width) / 2);
    OffsetRect(&bounds, static_cast<SInt16>(left - bounds.left), static_cast<SInt16>(rect.bottom + 4 - bounds.top));
    SetControlBounds(arrows, &bounds);
    if (mLastStatus == noErr) mLastStatus = EmbedControl(arrows, parent);
    UnionRect(&rect, &bounds, &rect);
  }
  return mLastStatus == noErr;
}

bool UI_Panel::SetupColorMode() {
  if (!mBox) return false;
  if (GetIndexedSubControl(mBox, 1, &mRadioGroup) != noErr) mRadioGroup = nullptr;
  if (!mPrintModeTitle) mPrintModeTitle = LocalizedTitle(CFSTR("Print Mode"));
  if (!mStandardTitle) mStandardTitle = LocalizedTitle(CFSTR("Standard Color"));
  if (!mGrayTitle) mGrayTitle = LocalizedTitle(CFSTR("Grayscale"));
  if (!mExpertTitle) mExpertTitle = LocalizedTitle(CFSTR("Expert Color"));
  ControlUtils::SetControlTitle(mBox, mPrintModeTitle);
  if (mData) mData->SetPrintModeTitle(mPrintModeTitle);
  mStandardRadio = FindControl(kPrismarRadioSignature, kPrismarStandardRadioID);
  mExpertRadio = FindControl(kPrismarRadioSignature, kPrismarExpertRadioID);
  mGrayRadio = FindControl(kPrismarRadioSignature, kPrismarGrayRadioID);
  if (!mStandardRadio || !mExpertRadio || !mGrayRadio) return false;
  ControlUtils::SetControlTitle(mStandardRadio, mStandardTitle);
  ControlUtils::SetControlTitle(mGrayRadio, mGrayTitle);
  ControlUtils::SetControlTitle(mExpertRadio, mExpertTitle);
  mSettingsButton = FindControl(kPrismarPaneControlSignature, kPrismarSettingsButtonID);
  if (mSettingsButton) {
    CFStringRef settings = LocalizedTitle(CFSTR("Settings"));
    ControlUtils::SetControlTitle(mSettingsButton, settings);
    CFRelease(settings);
    ControlUtils::SizeControl(mSettingsButton, mWindow, true);
    Rect box, button;
    GetControlBounds(mBox, &box);
    GetControlBounds(mSettingsButton, &button);
    OffsetRect(&button, static_cast<SInt16>(box.right - 20 - button.right), 0);
    SetControlBounds(mSettingsButton, &button);
  }
  SetupColorModeValue();
  return true;
}

void UI_Panel::SetupColorModeValue() {
  if (!mData) return;
  int value = mData->GetColorModeValue();
  if (value >= 1 && value <= 3) {
    // A mode kept in the print settings: as if its button were clicked, so
    // that the summary names it and the option controls follow its rules.
    DoSetColorModeEvent(value);
    return;
  }
  // Unset: the color-mode popup's chosen option decides, by its keyword.
  int button = 0;
  PPDXPopupControl* popup = mData->GetColorModeControl();
  char const* cmyk = mData->GetStandardColorKeyword();
  char const* gray = mData->GetGrayscaleColorKeyword();
  char const* expert = mData->GetExpertColorKeyword();
  if (popup) {
    if (cmyk && *cmyk && popup->IsKeywordSelected(cmyk)) button = 1;
    else if (gray && *gray && popup->IsKeywordSelected(gray)) button = 3;
    else if (expert && *expert && popup->IsKeywordSelected(expert)) button = 2;
  }
  SetColorModeButton(button);
  // The summary names the mode shown, which the job gets; nothing is kept
  // in the print settings for it.
  CFStringRef title = button == 3 ? mGrayTitle : button == 2 ? mExpertTitle : button == 1 ? mStandardTitle : nullptr;
  if (title) mData->SetColorModeValue(title, kColorModeValueUnset);
}

void UI_Panel::DoSetColorModeEvent(int button) {
  UInt32 command = kPrismarStandardCommand;
  if (button == 2) command = kPrismarExpertCommand;
  else if (button == 3) command = kPrismarGrayCommand;
  HandleColorModeRadioButtonCommand(command);
}

namespace {

// A popup of the pane bound to one of the data model's option popups:
// titled with the option's name and ": ", its menu built from the option,
// showing value; disabled and untitled without the option.
bool SetupOptionPopup(ControlRef control, PPDXPopupControl* option, long value) {
  if (!control) return false;
  if (!option) {
    ControlUtils::SetControlTitle(control, "");
    DisableControl(control);
    return false;
  }
  char title[256];
  PrepForPopup(option->UserName(), title);
  ControlUtils::SetControlTitle(control, title);
  if (MenuRef menu = GetControlPopupMenuHandle(control)) SetupMenuFromPPDControl(*option, menu);
  SetControl32BitMaximum(control, static_cast<SInt32>(option->ItemCount()));
  SetControl32BitValue(control, static_cast<SInt32>(value));
  EnableControl(control);
  return true;
}

}  // namespace

bool UI_Panel::SetupDataPopup(ControlRef control, DataPopup option, DataValue value) {
  if (!mData) return SetupOptionPopup(control, nullptr, 0);
  return SetupOptionPopup(control, (mData->*option)(), (mData->*value)());
}

bool UI_Panel::SetupColorSeparation(ControlRef control) {
  return SetupDataPopup(control, &PrismarData::GetColorSeparationPPDControl, &PrismarData::GetSeparation);
}

bool UI_Panel::SetupBrightness(ControlRef control) {
  return SetupDataPopup(control, &PrismarData::GetBrightnessPPDControl, &PrismarData::GetBrightNess);
}

bool UI_Panel::SetupImageSmoothing(ControlRef control) {
  return SetupDataPopup(control, &PrismarData::GetImageSmoothingPPDControl, &PrismarData::GetImageSmoothing);
}

bool UI_Panel::SetupSubstColor(ControlRef control) {
  return SetupDataPopup(control, &PrismarData::GetColorSubstPPDControl, &PrismarData::GetSubstColor);
}

void UI_Panel::SetColorModeButton(int button) {
  int chosen = (button == 2 || button == 3) ? button : 1;
  // Radio group order: standard, expert, grayscale.
  if (mRadioGroup) SetControl32BitValue(mRadioGroup, chosen == 1 ? 1 : (chosen == 2 ? 2 : 3));
  if (mStandardRadio) SetControl32BitValue(mStandardRadio, chosen == 1);
  if (mExpertRadio) SetControl32BitValue(mExpertRadio, chosen == 2);
  if (mGrayRadio) SetControl32BitValue(mGrayRadio, chosen == 3);
}

OSStatus UI_Panel::HandleColorModeRadioButtonCommand(UInt32 command) {
  switch (command) {
    case 0:
      // The standard button shown, the model's color mode left as it is.
      ApplyColorMode(kColorModeValueStandard, false);
      return eventNotHandledErr;
    case kPrismarStandardRadioID:
    case kPrismarStandardCommand:
      ApplyColorMode(kColorModeValueStandard, true);
      return eventNotHandledErr;
    case kPrismarExpertRadioID:
    case kPrismarExpertCommand:
      ApplyColorMode(kColorModeValueExpert, true);
      return eventNotHandledErr;
    case kPrismarGrayRadioID:
    case kPrismarGrayCommand:
      ApplyColorMode(kColorModeValueGrayscale, true);
      return eventNotHandledErr;
    default:
      return noErr;
  }
}

void UI_Panel::ApplyColorMode(int button, bool setModel) {
  bool gray = button == kColorModeValueGrayscale;
  // The expert button sets the model's standard mode: the expert options
  // make the difference.
  if (setModel && mData) mData->SetColorMode(gray ? kColorModeGrayscale : kColorModeStandard);
  SetColorModeButton(button);
  // Standard and grayscale take the expert options back to their defaults.
  bool expertReady = mExpert && mExpert->featuresSet() && mExpertEnabled;
  if (button != kColorModeValueExpert && expertReady) mExpert->setExpertColorDefaults();
  // Composite overprint does not go with grayscale.
  if (setModel && mPaneControls) {
    if (gray) mPaneControls->MarkPrismarControl(kCompOverprintKeyword, false);
    mPaneControls->DisablePrismarControl(kCompOverprintKeyword, gray);
  }
  CFStringRef title = gray ? mGrayTitle : button == kColorModeValueExpert ? mExpertTitle : mStandardTitle;
  if (mData) mData->SetColorModeValue(title, button);
}

void UI_Panel::InstallHandlers() {
  if (mWindowHandler || !mWindow || !mHandlerProc) return;
  static EventTypeSpec const events[] = {{kEventClassCommand, kEventCommandProcess},
                                         {kEventClassControl, kEventControlClick},
                                         {kEventClassControl, kEventControlHit}};
  InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerProc, GetEventTypeCount(events), events, this,
                      &mWindowHandler);
  ControlRef targets[kControlHandlerCount] = {mBox};
  int n = 1;
  for (SInt32 id = 103; id <= 107; ++id) targets[n++] = FindControl(kPrismarPaneControlSignature, id);
  for (SInt32 id = 303; id <= 307; ++id) targets[n++] = FindControl(kPrismarPaneControlSignature, id);
  targets[n++] = FindControl(kBidiCheckBoxSignature, kIPAddressPanelControlID);
  for (int i = 0; i < kControlHandlerCount; ++i) {
    if (!targets[i] || mControlHandlers[i]) continue;
    InstallEventHandler(GetControlEventTarget(targets[i]), mHandlerProc, GetEventTypeCount(events), events, this,
                        &mControlHandlers[i]);
  }
}

void UI_Panel::RemoveHandlers() {
  bool alive = mWindow && ZKIIsValidWindow(mWindow);
  if (mWindowHandler && alive) RemoveEventHandler(mWindowHandler);
  mWindowHandler = nullptr;
  for (EventHandlerRef& handler : mControlHandlers) {
    if (handler && alive) RemoveEventHandler(handler);
    handler = nullptr;
  }
}

void UI_Panel::Show() {
  if (!mBuilt) return;
  InstallHandlers();
  if (mData) {
    mData->ResetTesselPrinterList();
    bool enabled = false;
    CFStringRef address = mData->GetTesselPrinterAddress(mPrinterName, &enabled);
    if (address) {
      mServerAddress = address;
      if (mAddress) mAddress->setIPAddress(mServerAddress.c_str());
      if (mAddress && enabled && !mAddress->isBidiMode()) mAddress->setCheckBoxState(true);
    }
  }
  InitializeExpertColorList();
}

void UI_Panel::Hide() { RemoveHandlers(); }

bool UI_Panel::BIDIEnabled() const { return mAddress && mAddress->isBidiMode(); }

char const* UI_Panel::GetHostName() const { return mAddress ? mAddress->getIPAddress() : nullptr; }

void UI_Panel::EnableExpertSettings(bool enable) {
  mExpertEnabled = enable;
  if (mSettingsButton) {
    if (enable) EnableControl(mSettingsButton);
    else DisableControl(mSettingsButton);
  }
}

namespace {

bool SameServer(char const* a, char const* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

void UI_Panel::InitializeExpertColorList() {
  // A list made before the pane showed serves only when it is the one of
  // the link's state: the PPD's while two-way is off, the server's at the
  // strip's address while it is on.
  ExpertColorFeatures* features = mData ? mData->GetExpertColorFeatures() : nullptr;
  char const* wanted = BIDIEnabled() ? GetHostName() : nullptr;
  // The PPD's own list asks no server: with the link off the pane shows
  // with it ready (a fetch of it under way finished, else made now), and
  // the one end that comes is the one posted below, before anything the
  // user does next.
  if (features && !wanted) {
    if (features->fetchIsRunning()) SettleFetch();
    if (!features->servesSettings(nullptr, false)) MakePPDOptions();
  }
  if (features && mData->GetExpertColorFeaturesList() && SameServer(features->getServerName(), wanted)) {
    // A fetch the pane showed that is over (its end may wait in the queue)
    // is finished here: its end gives way to the one posted below.
    if (mProgress)
      FinishFetch();
    else
      UpdateExpertColorUI();
    // The fetch the data model made ended before the pane showed, and
    // nobody heard its end: the pane says that its options are ready as
    // the end of a fetch does, so that whoever waits for that end is not
    // left waiting (with no fetch shown, the pane itself ignores it).
    RetractFetchEnd(mShownDone);
    mShownDone = PostFetchEnd(mWindow, kEventPriorityHigh);
  } else {
    SettingsChanged();
  }
}

void UI_Panel::SettingsChanged() {
  if (!mData) return;
  // A newer fetch: the end posted for the list the pane showed with is not
  // the one to wait for any more.
  RetractFetchEnd(mShownDone);
  EnableExpertSettings(false);
  if (!mProgress) mProgress = new (std::nothrow) PrismarProgressHandler(mWindow, nullptr);
  mData->AddProgressHandler(mProgress, true);
  if (mExpert) mExpert->resetExpertColorItemsList();
  mData->UpdateSettings(nullptr, BIDIEnabled(), GetHostName(), true);
}

bool UI_Panel::FetchServesLink() {
  ExpertColorFeatures* features = mData ? mData->GetExpertColorFeatures() : nullptr;
  return features && features->servesSettings(BIDIEnabled() ? GetHostName() : nullptr, mProgress != nullptr);
}

bool UI_Panel::UpdateExpertColorUI() {
  if (!mData) return false;
  unsigned long error = mData->GetPrismarErr();
  if (error != 0) {
    bool linkWasOn = BIDIEnabled();
    if (mExpert && mExpert->handlePrismarError(error) == 1 && mAddress) mAddress->setCheckBoxState(false);
    // A fetch from the server failed and the link is off now: the PPD's own
    // options, which ask no server, are made and shown at once. The end of
    // the failed fetch is then the last one, and the pane shows the options
    // it keeps; the strip's command for the switch finds them ready.
    if (linkWasOn && !BIDIEnabled()) ShowPPDOptions();
    return false;
  }
  PrismarItemList* list = mData->GetExpertColorFeaturesList();
  if (list && list->isValid() && mExpert) {
    // The expert dialog that asked for the server's options again is still
    // open (it is built anew on the new list): it shows them, at their
    // defaults, as its Update button did.
    WindowRef dialog = mExpert->getWindow();
    bool reopen = mReopenExpert && dialog && IsWindowVisible(dialog);
    mReopenExpert = false;
    if (mExpert->setExpertColorFeatures(mData->GetExpertColorFeatures()) == 0) {
      EnableExpertSettings(true);
      if (reopen) {
        mExpert->show();
        mExpert->setExpertColorDefaults();
      }
    }
  }
  return true;
}

bool UI_Panel::IsStripControlEvent(EventRef event) {
  if (GetEventClass(event) != kEventClassControl) return false;
  ControlRef control = nullptr;
  ControlID id = {0, 0};
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control) !=
          noErr ||
      !control || GetControlID(control, &id) != noErr)
    return false;
  return id.id == kIPAddressPanelControlID &&
         (id.signature == kBidiCheckBoxSignature || id.signature == kConfigureButtonSignature);
}

void UI_Panel::HoldBackFetchEnds() {
  if (mProgress) mProgress->holdBackDone();
  mShownDoneHeld = mShownDone && RemoveEventFromQueue(GetMainEventQueue(), mShownDone) == noErr;
}

void UI_Panel::LetFetchEndsCome() {
  if (mProgress) mProgress->letDoneCome();
  // Taken back meanwhile when a newer fetch started (SettingsChanged).
  if (mShownDoneHeld && mShownDone) PostEventToQueue(GetMainEventQueue(), mShownDone, kEventPriorityHigh);
  mShownDoneHeld = false;
}

void UI_Panel::MakePPDOptions() {
  if (!mData) return;
  mData->AddProgressHandler(nullptr, false);
  mData->UpdateSettings(nullptr, false, nullptr, true);
  mData->AddProgressHandler(mProgress, true);
}

void UI_Panel::ShowPPDOptions() {
  MakePPDOptions();
  if (mData && mData->GetPrismarErr() == 0) UpdateExpertColorUI();
}

void UI_Panel::StopFetch() {
  if (mData && mData->GetExpertColorFeatures()) mData->GetExpertColorFeatures()->cancelExpertColorFeaturesAsync();
}

void UI_Panel::OnFetchDone() {
  ExpertColorFeatures* features = mData ? mData->GetExpertColorFeatures() : nullptr;
  // The end of a fetch the pane no longer shows (its end was taken care of
  // already), or of an earlier one while a newer one runs.
  if (!mProgress || (features && features->fetchIsRunning())) return;
  // Its worker may have been collected already (a job written meanwhile).
  if (features) features->collectFinishedWorker();
  FinishFetch();
}

void UI_Panel::SettleFetch() {
  ExpertColorFeatures* features = mData ? mData->GetExpertColorFeatures() : nullptr;
  if (!features || !features->fetchIsRunning()) return;
  mData->SettleBackgroundFetch();
  // Over (the PPD's list) or let go (a fetch from the server, whose end
  // never comes): the pane stops showing it. Without a list, the next
  // showing of the pane fetches again (InitializeExpertColorList).
  FinishFetch();
}

void UI_Panel::FinishFetch() {
  if (ExpertColorFeatures* features = mData ? mData->GetExpertColorFeatures() : nullptr)
    features->setProgressHandler(nullptr);
  EnableExpertSettings(true);
  delete mProgress;
  mProgress = nullptr;
  UpdateExpertColorUI();
}

void UI_Panel::OnExpertUpdate() {
  // A new fetch, also with the settings of the list at hand; the expert
  // dialog stays open without options until it ends.
  mReopenExpert = true;
  SettingsChanged();
}

bool UI_Panel::MakeExpertDialog() {
  mExpert = new (std::nothrow) UI_ExpertColor(mWindow, mPaneControls);
  if (mExpert) mExpert->setUpdateRequest([this] { OnExpertUpdate(); });
  return mExpert != nullptr;
}

void UI_Panel::DetachData() {
  // A fetch still running is let go: it ends on its own, with the model
  // reference and list it holds, and reports to this panel no more.
  StopFetch();
  if (mData && mData->GetExpertColorFeatures()) mData->GetExpertColorFeatures()->setProgressHandler(nullptr);
  delete mProgress;
  mProgress = nullptr;
  if (mExpert) mExpert->resetExpertColorItemsList();
  if (mPaneControls) mPaneControls->Detach();
  mPaneList = nullptr;
  mData = nullptr;
  EnableExpertSettings(false);
}

void UI_Panel::DeleteDataParts() {
  delete mPaneControls;
  mPaneControls = nullptr;
  delete mAddress;
  mAddress = nullptr;
  delete mExpert;
  mExpert = nullptr;
}

OSStatus UI_Panel::ResetUI(PrismarData* data) {
  if (mData != data) DetachData();
  DeleteDataParts();
  mData = data;
  if (!mBuilt || !mData) return memFullErr;
  mPaneList = mData->GetPrismarPaneItemList();
  if (!mPaneList) return memFullErr;
  mPaneControls = new (std::nothrow) UI_PrismarControls(mPaneList);
  if (!MakeExpertDialog() || !mPaneControls) return memFullErr;
  // The option controls are bound to the new items first: the color mode
  // set up below applies its rules to them.
  mPaneControls->RefreshUIControls(mWindow, mPaneList);
  SetupColorMode();
  // The printer's stored two-way flag decides, as when the panel was built
  // and shown: a rebuild does not switch the link on by itself.
  bool linkOn = false;
  mData->GetTesselPrinterAddress(mPrinterName, &linkOn);
  mAddress = new (std::nothrow) UI_IPAddressPanel(mWindow, mParent, mAddressBounds, mServerAddress.c_str(),
                                                  mPrinterName, linkOn, true, true);
  if (!mAddress) return memFullErr;
  // The control handlers of the old strip's check box went with it.
  bool shown = mWindowHandler != nullptr;
  if (shown) {
    RemoveHandlers();
    InstallHandlers();
  }
  SettingsChanged();
  return noErr;
}

void UI_Panel::OnSettingsButton() {
  PrismarItemList* list = mData ? mData->GetExpertColorFeaturesList() : nullptr;
  if (mExpertEnabled && list && list->isValid() && mExpert && mExpert->featuresSet()) {
    mExpert->show();
    SetColorModeButton(2);
    HandleColorModeRadioButtonCommand(kPrismarExpertCommand);
  } else {
    SysBeep(1);
  }
}

void UI_Panel::OnBidiSwitched(bool store) {
  if (store && mData && !mData->SetIPAddressEnabled(BIDIEnabled()))
    UI_IPAddressPanel::TellPrinterListNotSaved(mWindow);
  // The list of the link's new state: a fetch for the old one is let go
  // (ExpertColorFeatures::requestFetch), so that switching the link off
  // takes effect at once. The fetch the switch asked for may be under way
  // or over already (a user's switch starts it as it is made, a failed
  // fetch's switch shows the PPD's options): then nothing more.
  if (!FetchServesLink()) SettingsChanged();
}

void UI_Panel::OnAddressConfirmed(bool settingsChanged) {
  // A fetch under way asks the address the user has just replaced, maybe
  // one that does not answer: it is let go for one from the new address
  // (ExpertColorFeatures::requestFetch; the same address lets it serve).
  ExpertColorFeatures* features = mData ? mData->GetExpertColorFeatures() : nullptr;
  bool fetching = features && features->fetchIsRunning();
  PrismarItemList* list = !fetching && mData ? mData->GetExpertColorFeaturesList() : nullptr;
  if (settingsChanged && (fetching || (list && list->isValid()))) SettingsChanged();
  char const* address = GetHostName();
  if (address && mData && strcmp(address, mServerAddress.c_str()) != 0) {
    mServerAddress = address;
    CString text(address);
    if (!mData->SetTesselPrinterAddress(nullptr, &text, BIDIEnabled()))
      UI_IPAddressPanel::TellPrinterListNotSaved(mWindow);
  }
}

OSStatus UI_Panel::HandleCommand(UInt32 command, bool fromControlHit) {
  switch (command) {
    case kPrismarStandardCommand:
    case kPrismarExpertCommand:
    case kPrismarGrayCommand:
      return HandleColorModeRadioButtonCommand(command);
    case kPrismarSettingsCommand:
      OnSettingsButton();
      return noErr;
    case kBidiCommand:
      // The user's switch was stored when it was made (HandleEvent).
      OnBidiSwitched(fromControlHit);
      return noErr;
    case kIPAddressCommand:
      // The fetch from the address confirmed started as the user confirmed
      // it (HandleEvent); the command finds it under way.
      OnAddressConfirmed(!fromControlHit && !FetchServesLink());
      return noErr;
    case kPrismarFetchDoneCommand:
      OnFetchDone();
      return noErr;
    default:
      if (IsPaneCommand(command)) {
        if (mPaneControls) mPaneControls->ProcessPrismarCommand();
        return noErr;
      }
      return eventNotHandledErr;
  }
}

OSStatus UI_Panel::EventHandler(EventHandlerCallRef call, EventRef event, void* self) {
  UI_Panel* panel = static_cast<UI_Panel*>(self);
  if (!panel) return eventNotHandledErr;
  OSStatus result = panel->HandleEvent(call, event);
  panel->mLastStatus = result;
  return result;
}

OSStatus UI_Panel::HandleEvent(EventHandlerCallRef call, EventRef event) {
  if (mAddress) {
    bool linkWasOn = BIDIEnabled();
    mAddress->ResetState();
    // A click on the strip may bring up its dialog, whose modal loop runs
    // the events waiting: the end of the fetch at hand is held back until
    // the click is handled. An address confirmed or a switch replaces that
    // fetch, and its end never comes; else it comes after the click.
    bool stripControl = IsStripControlEvent(event);
    if (stripControl) HoldBackFetchEnds();
    OSStatus result = mAddress->HandleIPAddressPanelEvent(call, event);
    bool switched = mAddress && BIDIEnabled() != linkWasOn;
    bool confirmed = mAddress && (mAddress->ChangedState() & kIPAddressChanged) != 0;
    // The user switched the link: the printer's choice from now on, which a
    // sync towards the pane and the next dialog keep, whatever the fetch it
    // starts brings. (A link the pane switches off after a fetch error is
    // no choice of the user's: it is not stored.)
    if (switched && mData && !mData->SetIPAddressEnabled(BIDIEnabled()))
      UI_IPAddressPanel::TellPrinterListNotSaved(mWindow);
    // The fetch the user asked for starts now, not when the strip's command
    // comes: the end of a fetch under way is taken back before any other
    // event runs, so that the next end is the new fetch's.
    if (confirmed)
      OnAddressConfirmed(true);
    else if (switched)
      SettingsChanged();
    if (stripControl) LetFetchEndsCome();
    if (result != eventNotHandledErr) return result;
  }
  UInt32 eventClass = GetEventClass(event);
  UInt32 kind = GetEventKind(event);
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command = {0, 0, {nullptr, 0}};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
        noErr)
      return eventNotHandledErr;
    return HandleCommand(command.commandID, false);
  }
  if (eventClass != kEventClassControl) return eventNotHandledErr;
  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  if (kind == kEventControlClick) return HandleControlClick(control);
  if (kind == kEventControlHit && control) HandleControlHit(control);
  return eventNotHandledErr;
}

OSStatus UI_Panel::HandleControlClick(ControlRef control) {
  bool paneOption = mPaneControls && mPaneControls->ItemOfControl(control);
  if (!mExpertEnabled && paneOption) {
    // A fetch runs and changes the model: the pane's options are not to be
    // changed meanwhile. Other controls of the dialog stay usable.
    SysBeep(1);
    return noErr;
  }
  if (mPaneControls) mPaneControls->HandlePrismarControl(control);
  return eventNotHandledErr;
}

void UI_Panel::HandleControlHit(ControlRef control) {
  ControlID id = {0, 0};
  GetControlID(control, &id);
  if (id.signature == kPrismarRadioSignature && id.id >= kPrismarStandardRadioID && id.id <= kPrismarGrayRadioID) {
    HandleColorModeRadioButtonCommand(static_cast<UInt32>(id.id));
  } else if (id.signature == kPrismarPaneControlSignature && id.id == kPrismarSettingsButtonID) {
    // Its command 'EClr' follows and opens the dialog.
  } else if (id.signature == kPrismarPaneControlSignature && id.id > 106) {
    if (mPaneControls) mPaneControls->ProcessPrismarCommand();
  } else if (id.signature == kBidiCommand) {
    OnBidiSwitched(true);
  } else if (id.signature == kIPAddressCommand) {
    OnAddressConfirmed(false);
  } else if (id.signature == kPrismarFetchDoneCommand) {
    OnFetchDone();
  }
}
