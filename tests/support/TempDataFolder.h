// Test fixture: a fresh temporary data folder and config folder for the process-wide settings.
//
// Creates a temporary directory, points XDG_DATA_HOME at <root>/data and XDG_CONFIG_HOME at
// <root>/config, and re-reads the global settings from there (creating the data sub-folders).
// On destruction it restores both variables as they were, re-reads the settings from the
// restored environment (without creating folders) and removes the temporary tree. Fixtures may
// nest; destroy them in reverse order.
#pragma once

#include <optional>
#include <string>

class TempDataFolder
{
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::string& Root() const { return mRoot; }            // the temporary directory
    std::string DataHome() const { return mRoot + "/data"; }     // XDG_DATA_HOME
    std::string ConfigHome() const { return mRoot + "/config"; } // XDG_CONFIG_HOME
    // The plug-in's data folder, with its trailing '/'.
    std::string DataFolder() const;
    // The file the settings are stored in.
    std::string SettingsFile() const;

    // Re-reads the global settings from the environment (for example after changing files).
    void Reload() const;

private:
    std::string mRoot;
    std::optional<std::string> mOldDataHome;
    std::optional<std::string> mOldConfigHome;
};

// Removes a file or a folder with everything in it; false when something stayed.
bool RemoveTree(const std::string& path);
