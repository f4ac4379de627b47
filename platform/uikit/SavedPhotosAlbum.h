// The device's saved photos album, as far as applications write to it
// (UIImageWriteToSavedPhotosAlbum): a picture handed over is stored as a PNG file in the
// device's photo folder (Foundation::Sandbox::deviceDirectory("photos"), shared by every app
// home in one folder, as the album is the device's) and the completion, standing in for the
// platform's target and selector, hears on the main thread that it was saved or why not.
// Encoding and writing happen off the main thread, one picture after another, so a large
// picture never stalls the interface.
//
//     UIKit::ImageWriteToSavedPhotosAlbum(image, [weak](const auto& image, const auto& error) {
//         if (auto self = weak.lock()) self->imageDidFinishSaving(image, error);
//     });
#pragma once

#include "platform/foundation/Error.h"
#include "platform/uikit/Image.h"

#include <functional>
#include <memory>
#include <string>

namespace UIKit {

// The errors the album reports: the picture could not be encoded (no image) or not be written.
inline constexpr const char* AssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
inline constexpr int AssetsLibraryWriteFailedError = -3301;
inline constexpr int AssetsLibraryWriteInvalidDataError = -3303;

using SavedPhotoCompletion =
    std::function<void(const std::shared_ptr<Image>& image, const Foundation::ErrorPtr& error)>;

// Saves the picture as the album's next file ("IMG_0001.PNG", "IMG_0002.PNG", ...); the
// completion (which may be empty) runs on the main thread once it is done, never inside the call.
void ImageWriteToSavedPhotosAlbum(std::shared_ptr<Image> image, SavedPhotoCompletion completion);

// Where the album's files are.
std::string savedPhotosDirectory();

} // namespace UIKit
