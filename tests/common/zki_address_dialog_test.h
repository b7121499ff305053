// The server-address dialog of the color and printer-information panes,
// answered in tests.
#pragma once

#include <string>

#include "HIToolbox/ZKITestDriver.h"
#include "UI_TwoWayCommDialog.h"
#include "zki_test_support.h"

namespace zki_test {

// Answers the next address dialog: puts the text into its address field,
// then presses the button; shown gets the address the dialog showed.
inline void AnswerAddressDialog(UInt32 button, const std::string& text, std::string* shown = nullptr) {
  ZKIModalAnswer answer;
  answer.window = "Two Way Communcations";
  answer.command = button;
  answer.steps = [text, shown](WindowRef dialog) {
    ControlRef field = ZKIFindControl(dialog, kTwoWayAddressField, 0);
    if (!field) return OSStatus(kZKIDriverNoControlErr);
    if (shown) *shown = ZKIControlText(field);
    Owned<CFStringRef> typed(Str(text.c_str()));
    CFStringRef value = typed;
    return SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof value, &value);
  };
  ZKIQueueModalAnswer(answer);
}

}  // namespace zki_test
