// Runs a fuzz target once over each input file it is given (a folder: every file in it, in name
// order), without libFuzzer, so that the corpora and the regression inputs replay in any build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool RunFile(const std::filesystem::path& path)
{
    // Read in one call into a buffer of exactly the input's size, so that a read past its end is
    // caught by the sanitizer. (Reading through stream iterators byte by byte, with the buffer
    // growing as it goes, cost more than most targets' own work on a bank-sized input.)
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::vector<uint8_t> input(error ? 0 : static_cast<size_t>(size));
    const bool read = !error && std::fread(input.data(), 1, input.size(), in) == input.size();
    std::fclose(in);
    if (!read) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (!arg.empty() && argv[i][0] == '-')
            continue; // libFuzzer options mean nothing here
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                ok = RunFile(file) && ok;
                ++runs;
            }
        } else if (std::filesystem::exists(arg, error)) {
            ok = RunFile(arg) && ok;
            ++runs;
        } else {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            ok = false;
        }
    }
    std::printf("replay: %d inputs\n", runs);
    return ok ? 0 : 1;
}
