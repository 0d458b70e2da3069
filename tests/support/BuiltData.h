// The data files this build generated (spectra, factory bank), installed into a data folder the
// way scripts/install-data does, so tests can run the plug-in with its real data.
#pragma once

#include <string>

// Copies everything the build generated into its data folder (without CMake's own files) into
// dataFolder, creating it. False with a message when the build has no data or a copy fails.
bool InstallBuiltData(const std::string& dataFolder, std::string& error);

// The plug-in's data folder below a given XDG_DATA_HOME, with its trailing '/'.
std::string PluginDataFolderBelow(const std::string& dataHome);
