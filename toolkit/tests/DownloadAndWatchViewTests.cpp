#include "toolkit/DownloadAndWatchView.h"

#include "app/Episode.h"
#include "app/Language.h"
#include "app/PlayVideoModel.h"
#include "app/PlaybackHost.h"
#include "app/Quality.h"
#include "app/tests/CatalogueStackSupport.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "platform/foundation/Bundle.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/uikit/Label.h"
#include "toolkit/SGSegmentedControl.h"
#include "toolkit/ToolkitClasses.h"

#include <gtest/gtest.h>

namespace {

struct RecordingHost : PlaybackHost {
    void presentMoviePlayerViewController(
        const std::shared_ptr<MediaPlayer::MoviePlayerViewController>& controller,
        DeviceFamily::Kind) override
    {
        presented.push_back(controller);
    }
    std::vector<std::shared_ptr<MediaPlayer::MoviePlayerViewController>> presented;
};

class DownloadAndWatchViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Toolkit::registerClasses();
        ASSERT_FALSE(StoreTesting::openCatalogueStack().empty());
        context = DataStackContext::DS_defaultContext();
        episode = context->insertNewObject<Episode>(Episode::EntityName);
        episode->setParentId(5);
        episode->setSeasonNumber(1);
        episode->setEpisodeNumber(3);
        episode->setLanguagesWasStored(true);
        view = std::make_shared<DownloadAndWatchView>(CoreGraphics::Rect{0, 0, 600, 200});
        view->initWithCoder();
        status = std::make_shared<UIKit::Label>();
        view->alredyLabel = status;
        view->setArtworkType(1);
        view->setViewedEpisode(episode);
    }
    void TearDown() override
    {
        view.reset();
        context.reset();
        DataStack::cleanUp();
    }

    // A voice-over with one quality at "http://127.0.0.1/<id>.mp4"; an empty name makes a
    // nameless one.
    std::shared_ptr<Language> language(int32_t id, const std::string& name, bool downloaded = false)
    {
        auto made = context->insertNewObject<Language>(Language::EntityName);
        made->setBackendId(id);
        made->setArtworkType(1);
        made->setIsActive(true);
        if (!name.empty())
            made->setLanguageName(name);
        made->setAlreadyDownloaded(downloaded);
        made->setEpisode(episode);
        auto quality = context->insertNewObject<Quality>(Quality::EntityName);
        quality->setQualityName("(1)HD");
        quality->setDirectURL("http://127.0.0.1/" + std::to_string(id) + ".mp4");
        made->addQualitiesObject(quality);
        return made;
    }

    std::vector<std::string> languageSegments() const
    {
        std::vector<std::string> titles;
        for (const auto& item : view->languagesSC()->items())
            titles.push_back(std::get<std::string>(item));
        return titles;
    }

    std::shared_ptr<CoreData::ManagedObjectContext> context;
    std::shared_ptr<Episode> episode;
    std::shared_ptr<DownloadAndWatchView> view;
    std::shared_ptr<UIKit::Label> status;
};

TEST_F(DownloadAndWatchViewTest, ANamelessVoiceOverNeverShiftsTheSelection)
{
    // The nameless voice-over comes first: the picker's segment 1 is "EN", and so is the file.
    auto languages = std::vector{language(1, ""), language(2, "RU"), language(3, "EN")};
    view->buildControlsForLanguages(languages, -1, 0, {});
    EXPECT_EQ(languageSegments(), (std::vector<std::string>{"Рус", "Англ"}));
    EXPECT_EQ(view->getDirectURLForCurrentState(), "http://127.0.0.1/2.mp4");

    view->languagesSC()->setSelectedSegmentIndex(1);
    EXPECT_EQ(view->selectedLanguageIndex(), 1);
    EXPECT_EQ(view->getDirectURLForCurrentState(), "http://127.0.0.1/3.mp4");
}

TEST_F(DownloadAndWatchViewTest, TheFirstDownloadedVoiceOverIsPickedAmongTheNamedOnes)
{
    auto languages = std::vector{language(1, ""), language(2, "RU"), language(3, "EN", true)};
    view->buildControlsForLanguages(languages, -1, 0, {});
    EXPECT_EQ(view->languagesSC()->selectedSegmentIndex(), 1);
    EXPECT_EQ(view->inputLangs().at(size_t(view->selectedLanguageIndex()))->backendId(), 3);
    EXPECT_EQ(status->text(), Foundation::localizedString("Already downloaded."));
    EXPECT_TRUE(view->qualitiesSC()->isHidden());
}

TEST_F(DownloadAndWatchViewTest, WithoutAnActiveVoiceOverOnlyTheStatusShows)
{
    auto quiet = language(1, "RU");
    quiet->setIsActive(false);
    episode->setLanguagesWasStored(false);
    view->buildControlsForLanguages({quiet}, -1, 0, {});
    EXPECT_EQ(status->text(), "Пожалуйста подождите...");
    EXPECT_FALSE(view->languagesSC());
    EXPECT_FALSE(view->qualitiesSC());

    episode->setLanguagesWasStored(true);
    view->buildControlsForLanguages({quiet}, -1, 0, {});
    EXPECT_EQ(status->text(), Foundation::localizedString("Sorry not avaibale now"));
}

TEST_F(DownloadAndWatchViewTest, QualitiesShowTheirSizeUnderTheCleanedName)
{
    auto ru = language(2, "RU");
    auto sd = context->insertNewObject<Quality>(Quality::EntityName);
    sd->setQualityName("(0)SD");
    sd->setFileSize("350 Мб");
    ru->addQualitiesObject(sd);
    view->buildControlsForLanguages({ru}, -1, 0, {});
    const auto& picker = *view->qualitiesSC();
    ASSERT_EQ(picker.numberOfSegments(), 2);
    EXPECT_EQ(std::get<std::string>(picker.items()[0]), "SD");
    EXPECT_EQ(picker.descriptions()->at(0), "350 Мб");
    EXPECT_EQ(picker.descriptions()->at(1), "");
}

TEST_F(DownloadAndWatchViewTest, WatchingPlaysThroughThePlayerHelperFromTheSavedPosition)
{
    auto host = std::make_shared<RecordingHost>();
    PlaybackHost::setSharedHost(host);
    episode->setInitialPlaybackTime(42);
    view->buildControlsForLanguages({language(2, "RU")}, -1, 0, {});
    view->watchButtonClicked();
    ASSERT_EQ(host->presented.size(), 1u);
    ASSERT_TRUE(view->player());
    EXPECT_EQ(view->player()->viewedEpisode(), episode);
    EXPECT_DOUBLE_EQ(host->presented[0]->moviePlayer()->initialPlaybackTime(), 42);
    PlaybackHost::setSharedHost(nullptr);
}

} // namespace
