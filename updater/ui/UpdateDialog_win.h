// The main window (dialog 102).
#pragma once

#include "framework/Dialog.h"

class UpdateDialog : public Dialog {
public:
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool IsQuiet() const { return quiet_; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnDestroy() override;

private:
  bool quiet_ = false;
};
