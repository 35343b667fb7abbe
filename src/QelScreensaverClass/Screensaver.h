#pragma once
// The program-wide state of one saver run and the start-up that fills it:
// run mode from the command line, the paths, the settings file, the
// settings record and its media lists. One instance exists per process.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QelScreensaverClass/IniFile.h"
#include "QelScreensaverClass/PictureFolders.h"
#include "QelScreensaverClass/SaverSettings.h"
#include "host/Collation.h"
#include "host/FileSystem.h"
#include "host/Registry.h"
#include "host/SaverSystem.h"

namespace imagesaver {

enum TRunMode { rmDefault = 1, rmConfigure = 2, rmFullScreen = 3, rmPreview = 4, rmChangePassword = 5 };

struct TSaverHost {
  IFileSystem& FileSystem;
  IRegistry& Registry;
  ICollation& Collation;
  ISaverSystem& System;
};

class TScreensaver {
 public:
  // programFileName: the program's own full file name; arguments: the
  // command line after the program name, split the platform's usual way.
  TScreensaver(TSaverHost host, std::string programFileName, std::vector<std::string> arguments);

  // Run modes.
  void ParseCommandLine();
  void ParseParentWindow();
  void PrepareSaver();
  void SetSaverRunning(bool stop, bool changeCursor);

  // Settings file.
  void ResolvePaths();
  void LoadSettings();
  // Writes the options back and replaces the file; false when that failed
  // (the old file is then intact). Never throws.
  bool SaveSettings();

  // Media lists.
  void LoadMediaList(const std::string& section, TStringList& list);
  bool ResolveMediaEntry(std::string& entry);
  void AddPictureFolder(const std::string& folder, TStringList& list);
  void AddFolderFiles(const std::string& folder, const std::string& mask, TStringList& list);
  void AddShortcutFolder(const std::string& folder, TStringList& list);

  // A show without a settings file, from a native command line: the
  // pictures named and every picture in the folders named and their
  // subfolders (none named: the user's pictures folder), every option at
  // its default. When it finds no picture, EmptyShowMessage says where it
  // looked.
  void PrepareFolderShow(const std::vector<std::string>& names, const TUserFolders& user);
  // Music named on a command line, files and folders (with their
  // subfolders), in place of the music list.
  void SetMusicFiles(const std::vector<std::string>& names, const TUserFolders& user);

  // Helpers that need the host.
  std::string ProgramDir() const;
  std::string LongDisplayName(const std::string& path);
  void ListFiles(const std::string& folder, const std::string& mask, TStringList& list);
  char PathDelimiter() const { return host_.FileSystem.PathDelimiter(); }

  TRunMode RunMode = rmDefault;
  TWindowHandle ParentWindow = 0;
  TWindowHandle PreviousForegroundWindow = 0;

  std::string ProgramDirectory;
  std::string BaseName;
  std::string SettingsFileName;
  std::string BuilderDirectory;
  std::unique_ptr<TIniFile> SettingsFile;
  TStringList TransitionKeys;
  TSaverSetting Settings;

  // Shown on the screen of a show that has no picture; empty: the screen
  // stays plain, as a saver's does.
  std::string EmptyShowMessage;

  // Receives MediaPlayerMp3 when the settings are read (the playlist's flag).
  std::function<void(bool)> OnMediaPlayerMp3;

  const std::string& ProgramFileName() const { return programFileName_; }
  const std::vector<std::string>& Arguments() const { return arguments_; }

 private:
  // The names a list holds, without regard to case, kept up with the list as
  // it grows: a folder's files are each looked up in it at once.
  class TListNames;
  TListNames& NamesOf(TStringList& list);
  // Appends folder + each name that matches the mask and that the list
  // does not hold yet, in the locale's order of the names.
  void AddMatchingFiles(const std::string& folder, const TStringList& names, std::string_view mask, TStringList& list);
  std::shared_ptr<TListNames> listNames_;

  TSaverHost host_;
  std::string programFileName_;
  std::vector<std::string> arguments_;
};

}  // namespace imagesaver
