#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <iostream>

#if JUCE_WINDOWS
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace zarvo::test
{

// Collects what is written to the process's standard error while it lives, JUCE's assertion
// log included (also from a loaded plug-in bundle, which has its own copy of JUCE and no
// logger of ours). finish() puts the stream back, writes the text through, so the test
// runner still sees it, and returns it.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::cerr.flush();
        std::fflush (stderr);
        file = std::tmpfile();
        if (file == nullptr)
            return;
        saved = duplicate (2);
        redirect (fileNumber (file), 2);
    }

    ~StderrCapture() { finish(); }

    juce::String finish()
    {
        if (file == nullptr)
            return captured;

        std::cerr.flush();
        std::fflush (stderr);
        redirect (saved, 2);
        closeDescriptor (saved);

        std::rewind (file);
        juce::MemoryBlock bytes;
        char chunk[4096];
        for (std::size_t n; (n = std::fread (chunk, 1, sizeof (chunk), file)) > 0;)
            bytes.append (chunk, n);
        std::fclose (file);
        file = nullptr;

        captured = bytes.toString();
        std::cerr << captured;
        return captured;
    }

    StderrCapture (const StderrCapture&) = delete;
    StderrCapture& operator= (const StderrCapture&) = delete;

private:
   #if JUCE_WINDOWS
    static int duplicate (int descriptor) { return _dup (descriptor); }
    static void redirect (int from, int to) { _dup2 (from, to); }
    static void closeDescriptor (int descriptor) { _close (descriptor); }
    static int fileNumber (std::FILE* f) { return _fileno (f); }
   #else
    static int duplicate (int descriptor) { return dup (descriptor); }
    static void redirect (int from, int to) { dup2 (from, to); }
    static void closeDescriptor (int descriptor) { close (descriptor); }
    static int fileNumber (std::FILE* f) { return fileno (f); }
   #endif

    std::FILE* file = nullptr;
    int saved = -1;
    juce::String captured;
};

} // namespace zarvo::test
