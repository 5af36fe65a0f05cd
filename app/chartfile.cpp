// Chart files: both curve definitions in one INI file, a section each.
#include "app/mainstate.h"

#include <cassert>

#include "app/inifile.h"
#include "app/numtext.h"

namespace {

constexpr const char* kSavePromptMessage = "Save %s first?";

struct TIniScope {
  TIniScope(TIniFile*& slot, TIniFile& ini) : Slot(slot) { Slot = &ini; }
  ~TIniScope() { Slot = nullptr; }
  TIniFile*& Slot;
};

// Up to and including the last path separator; empty for a bare name.
std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

}  // namespace

void TMainState::LoadChart(const std::string& fileName) {
  if (!QuerySave()) return;
  ChartFolder = FolderOf(fileName);
  TIniFile ini(fileName);  // a missing file reads as all defaults
  TIniScope scope(FIni, ini);
  FileName = fileName;
  Modified = false;
  ReadSeries(*Definition1);
  ReadSeries(*Definition2);
  UpdateCaption();
  RecomputeChart();
}

void TMainState::ReadSeries(TExpression& definition) {
  assert(FIni != nullptr && "ReadSeries runs inside LoadChart");
  const TIniFile& ini = *FIni;
  const std::string& section = definition.Name;
  definition.ExpressionText = ini.ReadString(section, "ExpressionText", "x^2");
  definition.ConstantText = ini.ReadString(section, "ConstantText", "");
  definition.MinV = ini.ReadFloat(section, "MinV", -10);
  definition.MaxV = ini.ReadFloat(section, "MaxV", 10);
  definition.AutoScale = ini.ReadBool(section, "AutoScale", true);
  definition.LeftScaleMin = ini.ReadFloat(section, "LeftScaleMin", -10);
  definition.LeftScaleMax = ini.ReadFloat(section, "LeftScaleMax", 10);
  definition.NbrPoints = ini.ReadInteger(section, "NbrPoints", 100);
  definition.AnglesInDegrees = ini.ReadBool(section, "AnglesInDegrees", true);
  definition.ParseConstants(definition.ConstantText);
  definition.ParseExpression(definition.ExpressionText);
  definition.Title = ini.ReadString(section, "Title", "");
  definition.Adaptive = ini.ReadBool(section, "Adaptive", false);
  definition.Defined = !definition.ExpressionText.empty();
}

void TMainState::SaveChart(const std::string& fileName) {
  FileName = fileName;
  UpdateCaption();
  // All 20 keys go into the image and the file is replaced once: the same
  // result as writing key by key, and a failed save leaves the old file whole.
  TIniFile ini(fileName, /*autoUpdate=*/false);
  TIniScope scope(FIni, ini);
  WriteSeries(*Definition1);
  WriteSeries(*Definition2);
  ini.UpdateFile();
  Modified = false;
}

void TMainState::WriteSeries(TExpression& definition) {
  assert(FIni != nullptr && "WriteSeries runs inside SaveChart");
  TIniFile& ini = *FIni;
  const std::string& section = definition.Name;
  ini.WriteString(section, "ExpressionText", definition.ExpressionText);
  ini.WriteString(section, "ConstantText", definition.ConstantText);
  ini.WriteFloat(section, "MinV", definition.MinV);
  ini.WriteFloat(section, "MaxV", definition.MaxV);
  ini.WriteBool(section, "AutoScale", definition.AutoScale);
  ini.WriteFloat(section, "LeftScaleMin", definition.LeftScaleMin);
  ini.WriteFloat(section, "LeftScaleMax", definition.LeftScaleMax);
  ini.WriteInteger(section, "NbrPoints", definition.NbrPoints);
  ini.WriteBool(section, "AnglesInDegrees", definition.AnglesInDegrees);
  ini.WriteString(section, "Title", definition.Title);
  // Only when on or already there, so the files of before keep their bytes.
  if (definition.Adaptive || ini.ValueExists(section, "Adaptive")) ini.WriteBool(section, "Adaptive", definition.Adaptive);
}

bool TMainState::QuerySave() {
  if (!Modified) return true;
  switch (Dialogs.Confirm(FormatText(kSavePromptMessage, FileName))) {
    case TConfirmAnswer::Cancel:
      return false;  // Modified stays, so the next close or Open asks again
    case TConfirmAnswer::No:
      Modified = false;
      return true;
    case TConfirmAnswer::Yes:
      break;
  }
  if (Unnamed()) {
    // Never under a made-up name: ask for one; cancelling it cancels the prompt.
    std::string name;
    if (!Dialogs.SaveFileName(name)) return false;
    SaveChart(name);
  } else {
    SaveChart(FileName);
  }
  Modified = false;
  return true;
}
