#include "platform/uikit/SavedPhotosAlbum.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Sandbox.h"

#include <filesystem>

namespace UIKit {

namespace {

// One writer, so two pictures saved at once never pick the same number.
Dispatch::Queue& writerQueue()
{
    static Foundation::NoDestructor<std::shared_ptr<Dispatch::Queue>> s_queue(
        Dispatch::Queue::createSerial("com.kelmora.SavedPhotosAlbum"));
    return **s_queue;
}

Foundation::ErrorPtr albumError(int code, std::string description)
{
    return Foundation::Error::create(AssetsLibraryErrorDomain, code,
                                     {{Foundation::LocalizedDescriptionKey, std::move(description)}});
}

// On the writer queue.
Foundation::ErrorPtr store(const Foundation::Data& png)
{
    namespace fs = std::filesystem;
    const fs::path folder = savedPhotosDirectory();
    std::error_code error;
    fs::create_directories(folder, error);
    for (int number = 1; number < 100000; ++number) {
        auto path = folder / Foundation::format("IMG_%04d.PNG", number);
        if (fs::exists(path, error))
            continue;
        if (error || !png.writeToFile(path.string(), true))
            break;
        return nullptr;
    }
    return albumError(AssetsLibraryWriteFailedError, "Write failed");
}

} // namespace

std::string savedPhotosDirectory()
{
    return Foundation::Sandbox::deviceDirectory("photos");
}

void ImageWriteToSavedPhotosAlbum(std::shared_ptr<Image> image, SavedPhotoCompletion completion)
{
    std::optional<CoreGraphics::Image> pixels;
    if (image)
        pixels = image->CGImage();
    writerQueue().async(
        [image = std::move(image), pixels = std::move(pixels), completion = std::move(completion)]() mutable {
            auto png = pixels ? pixels->pngData() : std::nullopt;
            auto error = png ? store(*png) : albumError(AssetsLibraryWriteInvalidDataError, "Invalid data");
            Dispatch::Queue::main().async(
                [image = std::move(image), error = std::move(error), completion = std::move(completion)] {
                    if (completion)
                        completion(image, error);
                });
        });
}

} // namespace UIKit
