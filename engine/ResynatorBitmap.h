// Bitmap import into a data set: any .bmp read as a spectrogram.
//
// User-interface thread only. Owned by the data set it rebuilds.
#pragma once

class CResynator;
class OSFile;

class CResynatorBitmap
{
public:
    explicit CResynatorBitmap(CResynator& set);
    CResynatorBitmap(const CResynatorBitmap&) = delete;
    CResynatorBitmap& operator=(const CResynatorBitmap&) = delete;

    // The bitmap open dialog, then ImportBitmap of the chosen file under its title. True when a
    // bitmap was imported; a cancelled dialog or an unreadable file leaves the data set as it was.
    bool OpenBitmap();
    // Rebuilds the data set from a .bmp read as a spectrogram (columns are frames, rows 0 Hz at
    // the bottom to half the sample rate at the top, brightness is level) on a 40 Hz harmonic grid
    // of 511 slots; the name becomes "User\<title>.ord". False, and nothing changed, when the file
    // is not a readable bitmap.
    bool ImportBitmap(const char* title, OSFile& file);

private:
    CResynator& mSet;
};
