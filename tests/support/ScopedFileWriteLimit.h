#pragma once

#include "presets/FileReplacement.h"

namespace zarvo::test
{

// A disk that fills up after this many bytes of every file written, for the life of the
// object: what a write must survive without touching the file it would replace.
class ScopedFileWriteLimit
{
public:
    explicit ScopedFileWriteLimit (juce::int64 bytes) { setFileWriteLimitOverride (bytes); }
    ~ScopedFileWriteLimit() { setFileWriteLimitOverride (std::nullopt); }

    ScopedFileWriteLimit (const ScopedFileWriteLimit&) = delete;
    ScopedFileWriteLimit& operator= (const ScopedFileWriteLimit&) = delete;
};

} // namespace zarvo::test
