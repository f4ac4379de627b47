// What a ZipWrapper tells its owner while it works: the text of each failure, and the
// question whether an existing file may be overwritten. Both methods are optional; the
// default bodies are what the wrapper does without a delegate (ignore the text, overwrite).
#pragma once

#include <string>

class ZipWrapperDelegate {
public:
    virtual ~ZipWrapperDelegate() = default;

    virtual void ErrorMessage(const std::string& message) {}
    // `path` is the full path of the file that already exists; YES overwrites it.
    virtual bool OverWriteOperation(const std::string& path) { return true; }
};
