#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace zarvo::test
{

// Files and folders whose names are not valid UTF-8, as an older system or a copied disk
// leaves them. They are made and read through std::filesystem, which takes a name as the
// bytes it is; JUCE 7's File cannot hold such a name.

inline std::filesystem::path pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

inline void writeBytes (const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << bytes;
}

// Every file and folder below the folder by the bytes of its path from there, with its
// content ("<folder>" for a folder).
inline std::map<std::string, std::string> exactContents (const std::filesystem::path& folder)
{
    std::map<std::string, std::string> contents;
    const auto prefixLength = folder.native().size() + 1;

    for (const auto& item : std::filesystem::recursive_directory_iterator (folder))
    {
        std::string content = "<folder>";

        if (item.is_regular_file())
        {
            std::ifstream input (item.path(), std::ios::binary);
            content.assign (std::istreambuf_iterator<char> (input), {});
        }

        contents[item.path().native().substr (prefixLength)] = content;
    }

    return contents;
}

// Removes the folder with everything in it when the test ends, before a fixture's own clean-up
// through JUCE meets names it cannot read.
struct ExactFolderRemover
{
    std::filesystem::path folder;

    ~ExactFolderRemover()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
};

} // namespace zarvo::test
