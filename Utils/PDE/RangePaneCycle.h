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
//   void SetData(Data*);        // null: the panel lets go of every option
//   OSStatus ResetUI(Data*);    // rebinds to a new data object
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
class RangePaneCycle : public PaneCycleOf<DataT, PanelT> {
  using Base = PaneCycleOf<DataT, PanelT>;
  using Step = PaneCycle::Step;

 public:
  ~RangePaneCycle() override { SetData(nullptr); }

  static OSStatus MyGetTicket(PMPrintSession session, CFStringRef key, PMTicketRef* ticket) {
    return ::MyGetTicket(session, key, ticket);
  }

 protected:
  using Base::fData;
  using Base::fPanel;

  explicit RangePaneCycle(PaneCycle::PaneSetup const& setup) : Base(setup) {}

  bool BuildContent(Step& step) override {
    DataT* data = new (std::nothrow) DataT(*this->Model());
    if (!data || !(data->*Ready)()) {
      delete data;
      return false;
    }
    // The restore comes before the panel takes the new data, so that it
    // shows the restored values; its result is what the entry answers.
    step.status = data->RestoreNonPSSettings(&step.settings);
    SetData(data);
    if (fPanel) {
      fPanel->ResetUI(fData);
    } else if (step.initializing) {
      fPanel = new (std::nothrow) PanelT(this->fNib, this->fParent, fData, this->fBundle);
      if (!fPanel) return false;
    }
    return true;
  }
  void DropContent() override { SetData(nullptr); }
  bool ContentHoldsModel() const override { return true; }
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
  // Replaces the data object; the panel never keeps pointing at a data
  // object that is gone.
  void SetData(DataT* data) {
    if (data == fData) return;
    if (fPanel) fPanel->SetData(data);
    delete fData;
    fData = data;
  }
};
