#pragma once
// Where the program's files are: the program folder of start-up (the current
// directory, the first folder of Open, the home of "default.grf" and of
// "graphpic.bmp"), and the chart opened at start. An installed program cannot
// write beside itself, so the user's data folder for Zephal takes that role.
#include <string>

// The chart a start-up loads from the program folder.
inline constexpr const char* kStartupChartName = "default.grf";

// The platform's side, behind an interface so that tests decide what is
// writable and which variables are set.
class TFolderSystem {
 public:
  virtual ~TFolderSystem() = default;
  // An environment variable; empty when unset.
  virtual std::string Variable(const std::string& name) const;
  virtual bool Writable(const std::string& folder) const;
  virtual bool IsFile(const std::string& path) const;
  // Creates folder and its missing parents; true when it exists afterwards.
  virtual bool MakeFolders(const std::string& folder) const;
  // The current directory, empty when it cannot be read.
  virtual std::string CurrentFolder() const;
};

// The process's own environment and file system.
const TFolderSystem& SystemFolders();

struct TStartFolders {
  std::string ProgramFolder;  // with a trailing separator
  std::string StartupChart;   // the chart LoadChart reads at start; empty for none
  // The FileName that chart then takes, when it is not its own path: the
  // installed "default.grf" is saved into the user's data folder.
  std::string StartupFileName;
};

// $XDG_DATA_HOME/zephal/, or ~/.local/share/zephal/ when that is unset or not absolute.
std::string UserDataFolder(const TFolderSystem& system);

// The installed sample "default.grf": in zephal/ of each folder of
// XDG_DATA_DIRS (default /usr/local/share:/usr/share), else in
// ../share/zephal/ beside the program; empty when there is none.
std::string InstalledStartupChart(const std::string& executableFolder, const TFolderSystem& system);

// The folders of a start from executableFolder; chartArgument is the chart
// named on the command line (absolute, see AbsolutePath) or empty. When the
// executable's folder is writable nothing changes: it is the program folder.
// Otherwise the user's data folder is, created here; when it cannot be
// created the executable's folder stays.
TStartFolders ChooseStartFolders(const std::string& executableFolder, const std::string& chartArgument,
                                 const TFolderSystem& system);

// path against currentFolder when it is relative, without "." parts and
// doubled separators. ".." stays: behind a symbolic link only the file system
// knows where it leads.
std::string AbsolutePath(const std::string& path, const std::string& currentFolder);
