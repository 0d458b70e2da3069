// Exception classes of the DSP framework.
#include "odsp/Err.h"

#include "odsp/Processing.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace ODSP {

// mMessage starts as null. If the copy of other.what() cannot be allocated, what() answers
// "Unknown Error".
Err::Err(const std::exception& other) noexcept
{
    SetMessage(other.what());
}

Err::Err(const char* message) noexcept
{
    SetMessage(message);
}

// Each object gets its own buffer, so each destructor frees only its own copy.
Err::Err(const Err& other) noexcept : std::exception(other)
{
    SetMessage(other.mMessage);
}

Err& Err::operator=(const Err& other) noexcept
{
    // Without this check, self-assignment would free the message before copying from it.
    if (this != &other) {
        delete[] mMessage;
        // Resetting here means a failed or null copy leaves no dangling pointer behind.
        mMessage = nullptr;
        SetMessage(other.mMessage);
    }
    return *this;
}

Err::~Err()
{
    delete[] mMessage;
}

const char* Err::what() const noexcept
{
    return mMessage ? mMessage : "Unknown Error";
}

// This function only assigns mMessage and never frees it, so any earlier buffer must be released
// first, as operator= does.
void Err::SetMessage(const char* text) noexcept
{
    if (!text)
        return;
    const std::size_t n = std::strlen(text);
    // Without memory for the copy the error simply carries no message.
    char* copy = new (std::nothrow) char[n + 1];
    if (!copy)
        return;
    // n + 1 bytes include the terminator.
    std::memcpy(copy, text, n + 1);
    mMessage = copy;
}

ErrProcessingObj::ErrProcessingObj(const char* message, const Processing* processing) noexcept
{
    char* buffer = new (std::nothrow) char[kMessageCapacity];
    if (!buffer)
        return;
    if (!message)
        message = "";
    // snprintf cuts the text at 1023 characters plus the terminator. A class name that is null is
    // formatted as empty.
    if (processing) {
        const char* name = processing->GetClassName();
        std::snprintf(buffer, kMessageCapacity, "Error in processing object %s: \n%s",
                      name ? name : "", message);
    } else {
        std::snprintf(buffer, kMessageCapacity, "Processing Error: %s", message);
    }
    mMessage = buffer;
}

} // namespace ODSP
