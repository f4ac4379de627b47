// For the library screens' tests of both families: a store with favourite shows and downloaded
// episode files (their voice-overs marked downloaded, their files on disk in the Artworks folder
// as MP4 headers of a duration), the removal notifications as they arrive, and PNG snapshots
// of the screen.
#pragma once

#include "app/Artwork.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/tests/DefaultStoreTestSupport.h"
#include "demo/VideoFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/tests/ShowPageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace LibraryTesting {

class LibraryScreensTest : public StoreTesting::DefaultStoreTest {
protected:
    void SetUp() override
    {
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        DefaultStoreTest::SetUp();
        ShowPageTesting::showPageLog().clear();
        for (const char* name : {kSuccessfulEpisodeRemoveNotification, kSuccessfulRemoveNotification})
            m_observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
                name, {}, [this, name](const Foundation::Notification& notification) {
                    posted.push_back(std::string(name) + " " + notification.object.description());
                }));
    }
    void TearDown() override
    {
        m_observers.clear();
        DefaultStoreTest::TearDown();
    }

    // A followed show; a later date is a later favourite.
    std::shared_ptr<Artwork> addFavourite(int32_t id, const std::string& title, double favouredAt,
                                          int32_t inFavoriteCount = 1)
    {
        auto show = addArtwork(id, 1, title);
        show->setInFavorite(true);
        show->setInFavoriteCount(inFavoriteCount);
        show->setFavoriteDate(Foundation::Date(favouredAt));
        return show;
    }
    // A downloaded voice-over "RU" of episode `number` titled `title` of the show, downloaded at
    // `downloadedAt`, with its file of `seconds` on disk.
    std::shared_ptr<Language> addDownloadedFile(const std::shared_ptr<Artwork>& show, int32_t languageId,
                                                const std::string& title, double downloadedAt,
                                                uint32_t seconds = 300)
    {
        auto language = addLanguage(show, languageId, true);
        language->setLanguageName("RU");
        language->setArtworkTitle(show->title() + " - Сезон 1");
        language->setDownloadedDate(Foundation::Date(downloadedAt));
        language->episode()->setTitle(title);
        writeFile(1, languageId, seconds);
        return language;
    }
    static std::string writeFile(int32_t type, int32_t languageId, uint32_t seconds = 300)
    {
        const std::string path = DownloadModel::downloadedFilePath(type, languageId);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        Demo::VideoFile file(16384, seconds);
        std::ofstream(path, std::ios::binary) << file.bytes(0, file.size());
        return path;
    }
    static bool fileExists(int32_t type, int32_t languageId)
    {
        return std::filesystem::exists(DownloadModel::downloadedFilePath(type, languageId));
    }
    // The payload a removal notification carries, as the test records it.
    static std::string episodeRemoved(int32_t parentId, int32_t episode, int32_t season)
    {
        return std::string(kSuccessfulEpisodeRemoveNotification) + " " +
               Foundation::Value(Foundation::Dictionary{{"parentId", parentId},
                                                        {"episodeNumber", episode},
                                                        {"seasonNumber", season}})
                   .description();
    }
    static std::string fileRemoved(int32_t type, int32_t id)
    {
        return std::string(kSuccessfulRemoveNotification) + " " +
               Foundation::Value(DownloadModel::downloadKey(type, id)).description();
    }

    // The window painted to "<temp>/<name>.png".
    static void snapshot(const std::shared_ptr<UIKit::Window>& window, const std::string& name)
    {
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        std::string path = Testing::TestEnvironment::makeTempDir("library-" + name) + "/" + name + ".png";
        ASSERT_TRUE(png->writeToFile(path, true));
        std::printf("picture: %s\n", path.c_str());
    }

    std::vector<std::string> posted;

private:
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};

} // namespace LibraryTesting
