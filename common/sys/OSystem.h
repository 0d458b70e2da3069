// File names under the data folder, opening documents and web pages, and the folder test.
//
// Every user builds its own short-lived COSystem; MakePath's result lives in the object and is
// overwritten by the next MakePath. User-interface thread only.
#pragma once

#include <cstddef>

class COSystem
{
public:
    static constexpr size_t kPathSize = 512;
    // What OpenDocument and OpenWebPage return when the program was started (a success is any
    // value above 32).
    static constexpr int kOpenSucceeded = 33;
    // The maker's home page, opened from the editor's help menu.
    static constexpr const char* kHomePageAddress = "https://www.ombrel-software.example/tessaran";
    // The manual in the data folder, opened from the editor's help menu: MakePath(kManualName).
    static constexpr const char* kManualName = "Manual.pdf";

    COSystem() = default;
    virtual ~COSystem() = default;

    // The data folder followed by the stored name ("Tuning\Scale.scl" -> ".../Tuning/Scale.scl").
    // "" when the name would leave the data folder (absolute, drive letter, ".."), when there is
    // no data folder, or when the path does not fit 512 bytes; opening "" fails.
    const char* MakePath(const char* name);

    // Starts the associated program for the document. A document that does not exist or a
    // program that does not start shows "Document >%s< not found" (caption "Error") and returns
    // the message's answer; otherwise kOpenSucceeded.
    int OpenDocument(const char* path);

    // The same for a web address, with "Web page >%s< not found".
    int OpenWebPage(const char* address);

private:
    char mPath[kPathSize] = {};
};

// True when the path exists and is a folder (following symbolic links).
bool IsDirectory(const char* path);
