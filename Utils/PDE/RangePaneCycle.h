// The pane cycle of the panes whose data object reads range options of the
// PPD (image shift, booklet): the shared cycle (PaneCycle.h) on a data
// object and a panel of the pane's classes.
//
// A pane object derives from RangePaneCycle<Data, Panel, &Data::Ready> and
// adds its size, and Open and Close where it does more than show and hide
// the panel. The data class provides
//   explicit Data(ZKIPPD& model);         // keeps a reference to the model
//   bool Ready() const;                    // the options it needs were found
//   OSStatus RestoreNonPSSettings(PrintSettingsTicket*);
//   OSStatus SaveNonPSSettings(PrintSettingsTicket*, CFStringRef client);
//   OSStatus OutPostscriptData(ZKIJobTicket&);
//   bool GetSummaryLine(CFMutableStringRef, CFMutableStringRef, bool& more);
//                                         // more: set with every line
// and the panel class
//   Panel(IBNibRef, ControlRef parentUserPane, Data*, CFBundleRef);
//   OSStatus ResetUI(Data*);    // rebinds to a new data object
//   void DetachData();          // lets go of every option
//   void Show();
//   void Hide();
//   void CommitUserChanges();
//
// The data object holds its own reference of the model, so a model that a
// failed sync gives up stays valid for the data object and the panel bound
// to it; the panel is always pointed away from a data object before that
// goes. The panel is made once, by the first initialize that gets that far.
#pragma once

#include <new>

#include "JobTicket.h"
#include "PDEUtils.h"
#include "PaneCycle.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

template <class DataT, class PanelT, bool (DataT::*Ready)() const>
class RangePaneCycle : public PaneCycleOf<DataT, PanelT, PanelLife::kMadeOnce> {
  using Base = PaneCycleOf<DataT, PanelT, PanelLife::kMadeOnce>;

 public:
  static OSStatus MyGetTicket(PMPrintSession session, CFStringRef key, PMTicketRef* ticket) {
    return ::MyGetTicket(session, key, ticket);
  }

 protected:
  using Step = PaneCycle::Step;
  using PaneSetup = PaneCycle::PaneSetup;
  using Base::fData;

  explicit RangePaneCycle(PaneSetup const& setup) : Base(KeepingContent(setup)) {}

  // The data object on the model, with the pane settings restored before
  // the panel takes it, so that it shows the restored values; the restore's
  // result is what the entry answers.
  DataT* MakeData(Step& step) override {
    DataT* data = Base::Usable(new (std::nothrow) DataT(*this->Model()), Ready);
    if (data) step.status = data->RestoreNonPSSettings(&step.settings);
    return data;
  }
  PanelT* MakePanel() override {
    return new (std::nothrow) PanelT(this->fNib, this->fParent, fData, this->fBundle);
  }
  OSStatus WriteJob(Step& step) override {
    OSStatus status = fData->OutPostscriptData(step.jobTicket);
    if (status == noErr) status = fData->SaveNonPSSettings(&step.settings, step.bundleID);
    return status;
  }
  OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) override {
    if (!fData) return noErr;
    CFIndex lines = 0;
    OSStatus status = this->AppendDataSummaryLines(titles, values, lines);
    handOut = lines > 0;
    return status;
  }

 private:
  // The data object holds its own reference of the model.
  static PaneSetup KeepingContent(PaneSetup setup) {
    setup.afterFailedSync = PaneCycle::kContentKept;
    return setup;
  }
};
