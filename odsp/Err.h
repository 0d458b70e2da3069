// Exception classes of the DSP framework.
#pragma once

#include <exception>
#include <string>

namespace ODSP {

class Processing;

// Base of the framework's errors: a heap copy of its message, or none.
class Err : public std::exception
{
public:
    Err() noexcept = default;
    explicit Err(const std::exception& other) noexcept;
    explicit Err(const char* message) noexcept;
    Err(const Err& other) noexcept;
    Err& operator=(const Err& other) noexcept;
    ~Err() override;
    // The message, or "Unknown Error" when there is none.
    const char* what() const noexcept override;

protected:
    void SetMessage(const char* text) noexcept;
    char* mMessage = nullptr;
};

// An error of a processing: Configure, Start and Stop turn it into status text.
class ErrProcessingObj : public Err
{
public:
    static constexpr int kMessageCapacity = 1024;
    // Formats "Error in processing object <class>: \n<message>" when a processing is given,
    // "Processing Error: <message>" otherwise; cut to 1023 characters.
    ErrProcessingObj(const char* message, const Processing* processing) noexcept;
    explicit ErrProcessingObj(const std::exception& other) noexcept : Err(other) { }
};

class ErrSoundFileIO : public ErrProcessingObj
{
public:
    using ErrProcessingObj::ErrProcessingObj;
    explicit ErrSoundFileIO(const std::exception& other) noexcept : ErrProcessingObj(other) { }
};

// The file cannot be opened.
class UnavailableSoundFile : public ErrSoundFileIO
{
public:
    using ErrSoundFileIO::ErrSoundFileIO;
};

// The container format is not supported.
class UnsupportedSoundFileFormat : public ErrSoundFileIO
{
public:
    using ErrSoundFileIO::ErrSoundFileIO;
};

// The sample encoding is not supported.
class UnsupportedSoundFileSampleEncoding : public ErrSoundFileIO
{
public:
    using ErrSoundFileIO::ErrSoundFileIO;
};

// Raised by literal and name lookups. The message lives in `msg`; what() answers the standard
// library's default text.
class IllegalValue : public std::exception
{
public:
    explicit IllegalValue(const std::string& message) : msg(message) { }
    std::string msg;
};

} // namespace ODSP
