#pragma once
// What the core asks of the user: the window answers with real message boxes
// and file dialogs, the command-line tool and the tests with scripted answers.
#include <string>

enum class TConfirmAnswer { Yes, No, Cancel };

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;
  // Plain message box: no icon, one OK button; returns when closed.
  virtual void ShowMessage(const std::string& text) = 0;
  // The save prompt's confirmation box: Yes, No, Cancel (Yes the default).
  virtual TConfirmAnswer Confirm(const std::string& text) = 0;
  // Open file dialog starting in initialFolder; false when cancelled.
  virtual bool OpenFileName(const std::string& initialFolder, std::string& fileName) = 0;
  // Save file dialog; false when cancelled.
  virtual bool SaveFileName(std::string& fileName) = 0;
  // The curve definition dialog's reset of its fields (New resets both series).
  virtual void ResetExpressionDialog() = 0;
};
