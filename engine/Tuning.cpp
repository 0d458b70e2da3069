// Reading Scala scales and cents tables into the per-key pitch table.
#include "engine/Tuning.h"

#include <cmath>
#include <cstring>

namespace {
// One cent in the pitch unit (1/19200) and 900 cents (A4 above middle C), as the stored tables
// were made with: a cents table giving key k 100 * k cents reproduces equal temperament.
constexpr double kCent = 5.2083333333e-5;
constexpr double kNineHundredCents = 0.0468749999997;
constexpr double kOctave = 0.0625;
constexpr int kLineSize = 256;
constexpr int kMiddleC = 60;

// The next line without its line feed and a trailing carriage return. A line longer than the
// buffer arrives in pieces, each read as a line of its own.
bool ReadLine(std::FILE* file, char (&line)[kLineSize])
{
    if (std::fgets(line, kLineSize, file) == nullptr)
        return false;
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n')
        line[--n] = '\0';
    if (n > 0 && line[n - 1] == '\r')
        line[--n] = '\0';
    return true;
}

// The next line that does not begin with "!".
bool ReadUncommentedLine(std::FILE* file, char (&line)[kLineSize])
{
    while (ReadLine(file, line))
        if (line[0] != '!')
            return true;
    return false;
}

float EqualTempered(int key)
{
    return static_cast<float>((key - 69) / 192.0);
}

enum class EDegreeLine
{
    kSkipped,
    kValue,
    kRefused,
};

// One Scala degree line: a ratio "a/b", cents (a number with a period) or a whole-number ratio.
EDegreeLine ParseDegree(const char* line, double& degree)
{
    int numerator = 0;
    int denominator = 0;
    if (std::sscanf(line, " %d/%d", &numerator, &denominator) == 2) {
        if (denominator <= 0)
            return EDegreeLine::kSkipped;
        if (numerator <= 0)
            return EDegreeLine::kRefused; // no logarithm of a ratio that is not positive
        degree = std::log(static_cast<double>(numerator) / static_cast<double>(denominator)) /
                 (std::log(2.0) * 16.0);
        return EDegreeLine::kValue;
    }
    if (std::strchr(line, '.') != nullptr) {
        double cents = 0.0;
        if (std::sscanf(line, " %lf", &cents) != 1 || !std::isfinite(cents))
            return EDegreeLine::kSkipped;
        degree = cents * kCent;
        return EDegreeLine::kValue;
    }
    if (std::strchr(line, '/') == nullptr && std::sscanf(line, " %d", &numerator) == 1) {
        if (numerator <= 0)
            return EDegreeLine::kRefused;
        degree = std::log(static_cast<double>(numerator)) / (std::log(2.0) * 16.0);
        return EDegreeLine::kValue;
    }
    return EDegreeLine::kSkipped;
}
} // namespace

CTuning::CTuning()
{
    Reset();
}

void CTuning::Reset()
{
    mLoaded = false;
    for (int k = 0; k < kKeys; ++k)
        mPitch[k] = EqualTempered(k);
}

float CTuning::GetPitch(int key) const
{
    if (key < 0 || key >= kKeys)
        return EqualTempered(key);
    return mPitch[key];
}

bool CTuning::Read(std::FILE* file)
{
    if (file == nullptr)
        return false;
    char line[kLineSize];
    while (ReadLine(file, line)) {
        if (line[0] == ';')
            return ReadCentsTable(file);
        if (line[0] == '!')
            return ReadScala(file);
    }
    return false;
}

bool CTuning::ReadCentsTable(std::FILE* file)
{
    char line[kLineSize];
    bool any = false;
    while (ReadLine(file, line)) {
        int key = -1;
        float cents = 0.0f;
        if (std::sscanf(line, "note %d=%f", &key, &cents) != 2 || key < 0 || key >= kKeys ||
            !std::isfinite(cents))
            continue;
        const float pitch =
            static_cast<float>((static_cast<double>(cents) - 6000.0) * kCent - kNineHundredCents);
        if (!std::isfinite(pitch))
            continue;
        mPitch[key] = pitch;
        mLoaded = true;
        any = true;
    }
    return any;
}

bool CTuning::ReadScala(std::FILE* file)
{
    char line[kLineSize];
    if (!ReadUncommentedLine(file, line)) // the description
        return false;
    if (!ReadUncommentedLine(file, line)) // the note count
        return false;
    int count = 0;
    if (std::sscanf(line, " %d", &count) != 1 || count < 1 || count > kKeys)
        return false;

    // Degree 0 is the unison, which a scale file does not list; the count-th line is the period,
    // read but not used (every count keys the pitch rises by one octave).
    double degrees[kKeys] = {0.0};
    int given = 0;
    while (given < count && ReadLine(file, line)) {
        if (line[0] == '!')
            continue;
        double degree = 0.0;
        switch (ParseDegree(line, degree)) {
        case EDegreeLine::kSkipped: continue;
        case EDegreeLine::kRefused: return false;
        case EDegreeLine::kValue: break;
        }
        ++given;
        if (given < kKeys)
            degrees[given] = degree;
    }
    if (given < count)
        return false;

    float pitches[kKeys];
    for (int k = 0; k < kKeys; ++k) {
        const int offset = k - kMiddleC;
        // Floor division: keys below middle C fall into the octaves below.
        int octave = offset / count;
        if (offset % count != 0 && offset < 0)
            --octave;
        const int degree = offset - octave * count;
        const double pitch = octave * kOctave - kNineHundredCents + degrees[degree];
        pitches[k] = static_cast<float>(pitch);
        if (!std::isfinite(pitches[k]))
            return false;
    }
    std::memcpy(mPitch, pitches, sizeof(mPitch));
    mLoaded = true;
    return true;
}
