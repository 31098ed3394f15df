// The copying window of install mode (dialog 103): installs the staged files over
// the installation. Ends with IDOK when the editor is to be started.
#pragma once

#include "framework/Dialog.h"

class CopyDialog : public Dialog {
protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
};
