#pragma once

namespace zarvo
{

// What every engine's editor shares, whatever its processor type.
class CommonSynthEditor
{
public:
    virtual ~CommonSynthEditor() = default;
};

} // namespace zarvo
