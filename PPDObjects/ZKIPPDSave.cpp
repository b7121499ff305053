// Saving the model into a settings store and rebuilding it from one.
#include <new>
#include <string>
#include <unordered_map>

#include "CString.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXProperties.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "Settings.h"
#include "ZKIPPD.h"
#include "ZKIPPDSettingsUtil.h"

ZKIPPD::ZKIPPD(Settings& settings, CFURLRef ppdURL, CFArrayRef acceptedNames)
    : PPDX(settings, ppdURL, acceptedNames) {
  ClearMembers();
  fParseOptions = kParseAll;
  // A store without the reader's version item holds no saved model: the
  // model stays without containers and not valid, so the caller parses the
  // PPD afresh instead of using a model that has no file.
  SInt32 version = 0;
  if (!ReadSettingsSInt32(settings, kPPDXSettingsTag, kPPDXSettingsVersionID, version)) return;
  if (!IsValidPrinterName() || SavedForOtherPPD()) return;
  BuildFromSettings(settings);
}

bool ZKIPPD::Save(Settings& settings) {
  if (!PPDX::Save(settings)) return false;
  if (fZKFileVersion && !fZKFileVersion->Empty() &&
      WriteSettingsText(settings, kZKIPPDSettingsTag, kZKIPPDSettingsZKFileVersionID, *fZKFileVersion) != noErr)
    return false;
  if (fZKVersion && !fZKVersion->Empty() &&
      WriteSettingsText(settings, kZKIPPDSettingsTag, kZKIPPDSettingsZKVersionID, *fZKVersion) != noErr)
    return false;

  DisplayOptionsScope scope(kDisplayAll);
  if (fProperties && fProperties->Save(settings) != noErr) return false;
  if (fGroups && fGroups->Save(settings) != noErr) return false;
  if (fControls && fControls->Save(settings) != noErr) return false;
  if (fShortcuts && fShortcuts->Save(settings) != noErr) return false;
  return true;
}

bool ZKIPPD::Restore(Settings& settings) {
  if (!fControls) return true;
  DisplayOptionsScope scope(kDisplayAll);
  return fControls->Restore(settings) == noErr;
}

void ZKIPPD::BuildFromSettings(Settings& settings) {
  DisplayOptionsScope scope(kDisplayAll);
  delete fZKFileVersion;
  fZKFileVersion = GetSettingsString(settings, kZKIPPDSettingsTag, kZKIPPDSettingsZKFileVersionID);
  delete fZKVersion;
  fZKVersion = GetSettingsString(settings, kZKIPPDSettingsTag, kZKIPPDSettingsZKVersionID);

  delete fProperties;
  fProperties = new (std::nothrow) PPDXProperties(settings);
  delete fGroups;
  fLastControlGroup = nullptr;
  fGroups = new (std::nothrow) PPDXGroups(settings);
  delete fControls;
  fControls = new (std::nothrow) PPDXControls(settings);
  delete fShortcuts;
  fShortcuts = new (std::nothrow) PPDXShortcuts(settings, fControls);
  DecodeSavedTexts();
  ResolveHeirarchy();
  // A part that could not be allocated leaves the model unusable.
  SetValidPPD(fProperties && fGroups && fControls && fShortcuts);
}

void ZKIPPD::DecodeSavedTexts() {
  if (!fControls) return;
  PointerList& all = fControls->AllControls();
  for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
    PPDXControl* control = (PPDXControl*)*it;
    if (PPDXBooleanControl* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
      boolean->DecodeSavedTexts(GetTextConverter());
    }
  }
}

void ZKIPPD::ResolveHeirarchy() {
  DisplayOptionsScope scope(kDisplayAll);
  if (fGroups) {
    PointerList& groups = fGroups->AllGroups();
    for (PointerListItr it = groups.Begin(); it != groups.End(); ++it) {
      PPDXGroup* group = (PPDXGroup*)*it;
      const char* parentName = group->PendingParentKeyword();
      if (!parentName) continue;
      if (PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(group)) {
        PPDXProperty* page = fProperties ? fProperties->Find(parentName, true) : nullptr;
        if (page) {
          pane->SetParent(page);
          page->SetScrollDown(pane);
        }
      } else if (PPDXRollDown* rollDown = dynamic_cast<PPDXRollDown*>(group)) {
        PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(fGroups->Find(parentName, true));
        if (pane) {
          rollDown->SetParent(pane);
          if (pane->RollDowns()) pane->RollDowns()->Add(rollDown);
        }
      }
      // A plain group has no parent in the layout: its saved keyword is dropped.
      group->ClearPendingParent();
    }
  }
  if (fControls) {
    // Roll-downs by keyword (the first of a name wins, as a list search would).
    std::unordered_map<std::string, PPDXRollDown*> rollDowns;
    if (fGroups) {
      PointerList& groups = fGroups->AllGroups();
      for (PointerListItr it = groups.Begin(); it != groups.End(); ++it) {
        PPDXGroup* g = (PPDXGroup*)*it;
        if (g && g->Keyword()) rollDowns.emplace(g->Keyword(), dynamic_cast<PPDXRollDown*>(g));
      }
    }
    PointerList& controls = fControls->AllControls();
    for (PointerListItr it = controls.Begin(); it != controls.End(); ++it) {
      PPDXControl* control = (PPDXControl*)*it;
      const char* parentName = control->PendingParentKeyword();
      if (!parentName) continue;
      auto found = rollDowns.find(parentName);
      PPDXRollDown* rollDown = found == rollDowns.end() ? nullptr : found->second;
      if (rollDown && rollDown->Controls()) {
        control->SetParent(rollDown);
        rollDown->Controls()->Add(control);
      }
      control->ClearPendingParent();
    }
    // The counts were taken when the controls were added, before they had
    // their parents back.
    fControls->Recount();
  }
  if (fGroups) fGroups->Recount();
}
