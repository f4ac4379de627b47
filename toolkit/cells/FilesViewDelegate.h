// What a downloaded-file tile (FilesView) tells the screen that shows it: the tile's main button
// chose its voice-over to play, or its mark button (shown in edit mode) toggled the voice-over's
// mark. Both are optional: the defaults do nothing.
#pragma once

#include <cstdint>
#include <memory>

class Language;

class FilesViewDelegate {
public:
    virtual ~FilesViewDelegate() = default;
    virtual void languageSelected(const std::shared_ptr<Language>& language) {}
    // The voice-over's backendId.
    virtual void editButtonPressed(int32_t backendId) {}
};
