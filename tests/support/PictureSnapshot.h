// Pictures as test evidence: the editor rendered through our host under the tests' Xvfb server
// (or any window read back in-process), compared with a committed .bmp within a stated tolerance.
//
//   Picture picture;
//   std::string error;
//   ASSERT_TRUE(SnapshotEditorUnderX({"--program", "3"}, picture, error)) << error;  // skips without Xvfb: see below
//   EXPECT_TRUE(MatchesGolden(picture.Crop({10, 20, 110, 120}), "tests/editor/golden/knob.bmp", {8, 0.001}));
//
// Call TESSARAN_REQUIRE_XVFB() (support/XvfbServer.h) first in tests that use X. Crop to the part
// a test is about: small goldens review well and do not change with the rest of the page. When a
// picture changes on purpose, run the test with TESSARAN_WRITE_GOLDEN=1 to rewrite its golden
// and review the new file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIRect.h"

class CBaseWnd;

// A picture of blue, green, red bytes, top row first, no padding.
struct Picture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgr;

    bool Empty() const { return width <= 0 || height <= 0; }
    // The pixel (x, y); null outside.
    const uint8_t* At(int32_t x, int32_t y) const;
    uint8_t* At(int32_t x, int32_t y);
    // The part of the picture inside r (clipped to the picture).
    Picture Crop(const GUIRect& r) const;
};

// Uncompressed 24- and 32-bit .bmp files, bottom-up or top-down.
bool ReadBmpPicture(const std::string& path, Picture& picture, std::string& error);
// A 24-bit bottom-up .bmp.
bool WriteBmpPicture(const std::string& path, const Picture& picture, std::string& error);

// How far two pictures may differ and still match: a pixel differs when one of its channels
// differs by more than `channel`; at most `fraction` of the pixels may differ.
struct PictureTolerance
{
    int channel = 0;
    double fraction = 0.0;
};

// Compares picture with the golden .bmp (a path relative to the source tree). With
// TESSARAN_WRITE_GOLDEN=1 in the environment the golden is written from the picture instead and
// the check passes. On a mismatch the picture and a difference image (differing pixels red
// over a dimmed copy of the golden) are written under the build folder's test-output/ and the
// message names them, with the size and the count of differing pixels.
::testing::AssertionResult MatchesGolden(const Picture& picture, const std::string& goldenPath,
                                         PictureTolerance tolerance = {});

// The same comparison between two pictures in memory (no files).
::testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                         PictureTolerance tolerance = {});

// Runs build/vsthost with the plug-in of this build, --editor and --editor-snapshot under the
// tests' Xvfb server (started when needed), with extraArgs added (--program N, --load-chunk FILE,
// --editor-events FILE, ...), and reads the snapshot back. False with the reason (no Xvfb, the
// host failed and what it said). The host runs with home and settings folders of its own;
// dataHome, when given, is its XDG_DATA_HOME (to share a data folder with the test).
bool SnapshotEditorUnderX(const std::vector<std::string>& extraArgs, Picture& picture,
                          std::string& error, const std::string& dataHome = {});

// What a window shows (headless or X11), read back through the window back end.
Picture CaptureWindow(const CBaseWnd& window);
