// The episode popup against the in-process demo server (details, then the video site's files)
// and against a server that cannot be reached: what it shows, read from the view-tree dump and
// the store file, how popups replace and close each other, and what a details answer or a
// resolution does once its popup has closed.
#include "toolkit/popups/EpisodePopupVC.h"

#include "app/Episode.h"
#include "app/Helper.h"
#include "app/Language.h"
#include "app/Quality.h"
#include "app/SettingsManager.h"
#include "app/tests/DataModelTestSupport.h"
#include "demo/DemoServer.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackSaves.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/network/TrustSettings.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/ads/AdsView.h"
#include "toolkit/controls/SGSegmentedControl.h"
#include "toolkit/popups/DownloadAndWatchView.h"
#include "toolkit/popups/EpisodePopupPresenter.h"
#include "toolkit/popups/UpdateView.h"
#include "toolkit/tests/DemoTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using Demo::Catalogue;
using namespace std::chrono_literals;

namespace {

// Texts of the dump's entries of one class under a view, in tree order.
void collectPopupTexts(const Foundation::Dictionary& entry, const std::string& className,
                       std::vector<std::string>& out)
{
    if (entry["class"].stringValue() == className && entry["text"].isString())
        out.push_back(entry["text"].string());
    if (entry["subviews"].isArray())
        for (const Foundation::Value& child : entry["subviews"].array())
            if (child.isDictionary())
                collectPopupTexts(child.dictionary(), className, out);
}

class EpisodePopupTest : public DataModelTesting::DataModelTest {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Toolkit::registerClasses();
        DataModelTest::SetUp();
    }
    void TearDown() override
    {
        EpisodePopupVC::hide();
        if (window)
            window->setHidden(true);
        window.reset();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
        DataModelTest::TearDown();
    }

    // A key window of the family's screen whose root controller hosts popups.
    void openWindow(double width, double height)
    {
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, width, height});
        root = std::make_shared<UIKit::ViewController>();
        window->setRootViewController(root);
        // A light screen under the popup, as the catalogue's is.
        root->view()->setBackgroundColor(UIKit::Color::whiteColor());
        window->makeKeyAndVisible();
    }

    void startDemo()
    {
        DemoTesting::startDemoSite(demo);
        ASSERT_FALSE(HasFatalFailure());
        place = demoEpisode();
        ASSERT_TRUE(place.episode);
    }

    // The n-th demo episode with an active voice-over that has usable files.
    Catalogue::Place demoEpisode(size_t n = 0) const
    {
        auto unusable = demo.catalogue().unusableEpisode();
        for (const Catalogue::Show& show : demo.catalogue().shows())
            for (const Catalogue::Season& season : show.seasons)
                for (const Catalogue::Episode& episode : season.episodes) {
                    bool active = false;
                    for (const auto& voice : episode.voiceOvers)
                        active = active || voice.active;
                    if (active && season.number > 0 && (!unusable || unusable->episode != &episode) &&
                        n-- == 0)
                        return {&show, &season, &episode, nullptr};
                }
        return {};
    }

    // The episode in the store, as the show page's season import leaves it (no voice-overs).
    std::shared_ptr<Episode> storeEpisode(int64_t showId, int season, int number, const std::string& title)
    {
        auto context = DataStackContext::DS_defaultContext();
        auto episode = context->insertNewObject<Episode>(Episode::EntityName);
        episode->setParentId(int32_t(showId));
        episode->setSeasonNumber(season);
        episode->setEpisodeNumber(number);
        episode->setTitle(title.empty() ? std::nullopt : std::optional(title));
        DataStackSaves::DS_saveToPersistentStoreAndWait(context);
        return episode;
    }
    std::shared_ptr<Episode> storeDemoEpisode()
    {
        return storeEpisode(place.show->id, place.season->number, place.episode->number,
                            place.episode->title);
    }

    Foundation::Dictionary popupDump(const std::shared_ptr<EpisodePopupVC>& popup) const
    {
        return UIKit::TreeDump::describeView(*popup->view());
    }
    std::vector<std::string> texts(const std::shared_ptr<EpisodePopupVC>& popup,
                                   const std::string& className) const
    {
        std::vector<std::string> out;
        collectPopupTexts(popupDump(popup), className, out);
        return out;
    }
    static bool loading(const std::shared_ptr<EpisodePopupVC>& popup)
    {
        return !popup->updateView()->isHidden();
    }
    // The views the host shows: nothing but popups.
    size_t popupsInHost() const { return root->view()->subviews().size(); }
    // The rows of the store's Quality table that repeat a (language, name) pair.
    int duplicateQualities() const
    {
        return count("SELECT count(*) FROM (SELECT langId, qualityName FROM Quality GROUP BY 1, 2 "
                     "HAVING count(*) > 1)");
    }

    void snapshot(const std::string& name)
    {
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        ASSERT_TRUE(
            png->writeToFile(Testing::TestEnvironment::makeTempDir("popup") + "/" + name + ".png", true));
    }

    Demo::DemoServer demo;
    Catalogue::Place place;
    // What the close handlers said (they may run as late as the tear-down).
    std::vector<std::string> heard;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> root;
};

TEST_F(EpisodePopupTest, AnEpisodeOpensOverTheHostAndOffersTheDemoSitesVoiceOversAndQualities)
{
    startDemo();
    openWindow(768, 1024);
    auto episode = storeDemoEpisode();

    ASSERT_TRUE(EpisodePopupPresenter::shared());
    EpisodePopupPresenter::shared()->showForEpisode(episode, [this] { heard.push_back("closed"); });
    auto popup = EpisodePopupVC::currentPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->view()->superview(), root->view());
    EXPECT_EQ(popup->view()->frame(), root->view()->bounds());
    EXPECT_TRUE(popup->adsView());
    EXPECT_EQ(popup->titleLabel()->text(),
              std::to_string(place.episode->number) + ". " + place.episode->title);
    EXPECT_TRUE(loading(popup));

    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return !loading(popup); }, 60s));
    // The pickers show the demo's active voice-overs and the first one's usable sizes.
    auto controls = popup->downloadAndWatchView();
    ASSERT_TRUE(controls->languagesSC());
    size_t active = 0;
    for (const auto& voice : place.episode->voiceOvers)
        active += voice.active;
    EXPECT_EQ(size_t(controls->languagesSC()->numberOfSegments()), active);
    ASSERT_TRUE(controls->qualitiesSC());
    EXPECT_GT(controls->qualitiesSC()->numberOfSegments(), 0);
    EXPECT_TRUE(controls->qualitiesSC()->isEnabled());
    EXPECT_EQ(duplicateQualities(), 0);
    snapshot("tablet");

    ASSERT_TRUE(UIKit::TouchDriver().tapLabel("Close").ok);
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return heard.size() == 1; }, 5s));
    EXPECT_FALSE(EpisodePopupVC::currentPopup());
    EXPECT_EQ(popupsInHost(), 0u);
}

TEST_F(EpisodePopupTest, ThePhoneLaysThePanelOutOverItsWholeScreen)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    startDemo();
    openWindow(320, 480);
    auto popup = EpisodePopupVC::showForEpisode(storeDemoEpisode(), [] {});
    EXPECT_EQ(popup->nibName(), "EpisodePopupVC_iPhone");
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return !loading(popup); }, 60s));
    EXPECT_TRUE(popup->downloadAndWatchView()->languagesSC());
    auto panel = popup->mainContainerView()->frame();
    EXPECT_GE(panel.origin.y, 0);
    EXPECT_LE(panel.origin.y + panel.size.height, root->view()->bounds().size.height);
    EXPECT_EQ(popup->vignetteImageView()->frame(), root->view()->bounds());
    snapshot("phone");
}

// Without a window to host it (no root screen yet) the popup still works, unseen.
TEST_F(EpisodePopupTest, TheTitleIsTheNumberAndTheTitleOrTheWordEpisode)
{
    SettingsManager::storeSettings(Foundation::Dictionary{{"srv", "http://127.0.0.1:9"}});
    struct Case {
        int number;
        std::string title;
        std::string shown;
    };
    for (const Case& c :
         {Case{3, "Пилот", "3. Пилот"}, Case{5, "", "5. " + ServerTesting::localized("Episode")}}) {
        auto popup = EpisodePopupVC::showForEpisode(storeEpisode(77, 1, c.number, c.title), [] {});
        EXPECT_EQ(texts(popup, "UILabel").front(), c.shown);
        EXPECT_FALSE(popup->view()->superview());
    }
}

TEST_F(EpisodePopupTest, AnotherEpisodeClosesTheFirstPopupAtOnce)
{
    openWindow(768, 1024);
    SettingsManager::storeSettings(Foundation::Dictionary{{"srv", "http://127.0.0.1:9"}});
    auto first =
        EpisodePopupVC::showForEpisode(storeEpisode(77, 1, 1, "Один"), [&] { heard.push_back("first"); });
    auto second =
        EpisodePopupVC::showForEpisode(storeEpisode(77, 1, 2, "Два"), [&] { heard.push_back("second"); });
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    EXPECT_FALSE(first->view()->superview());
    EXPECT_EQ(EpisodePopupVC::currentPopup(), second);
    EXPECT_EQ(popupsInHost(), 1u);
    // Nothing of the first popup comes back later.
    ServerTesting::settleMain(500ms);
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    EXPECT_EQ(second->view()->superview(), root->view());
}

TEST_F(EpisodePopupTest, QueuingADownloadClosesThePopupWithTheFade)
{
    openWindow(768, 1024);
    SettingsManager::storeSettings(Foundation::Dictionary{{"srv", "http://127.0.0.1:9"}});
    auto popup =
        EpisodePopupVC::showForEpisode(storeEpisode(77, 1, 1, "Один"), [this] { heard.push_back("closed"); });
    ServerTesting::settleMain(400ms); // faded in
    popup->downloadDidStarted();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(popup->view()->superview(), root->view());
    EXPECT_EQ(popup->view()->alpha(), 0);
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return heard.size() == 1; }, 5s));
    EXPECT_FALSE(popup->view()->superview());
    EXPECT_FALSE(EpisodePopupVC::currentPopup());
    // A second popup opened during a fade is not taken away when the fade ends.
    auto next = EpisodePopupVC::showForEpisode(storeEpisode(77, 1, 2, "Два"), [] {});
    next->downloadDidStarted();
    auto third = EpisodePopupVC::showForEpisode(storeEpisode(77, 1, 3, "Три"), [] {});
    ServerTesting::settleMain(500ms);
    EXPECT_EQ(EpisodePopupVC::currentPopup(), third);
    EXPECT_EQ(third->view()->superview(), root->view());
}

TEST_F(EpisodePopupTest, AFailedDetailsRequestShowsWhatWasStoredOrTheErrorText)
{
    openWindow(768, 1024);
    SettingsManager::storeSettings(Foundation::Dictionary{{"srv", "http://127.0.0.1:9"}});
    auto context = DataStackContext::DS_defaultContext();
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "with stored voice-overs" : "without");
        auto episode = storeEpisode(77, 1, stored ? 1 : 2, "Серия");
        if (stored) {
            auto language = context->insertNewObject<Language>(Language::EntityName);
            language->setBackendId(501);
            language->setArtworkType(1);
            language->setIsActive(true);
            language->setLanguageName("RU");
            language->setEpisode(episode);
            auto quality = context->insertNewObject<Quality>(Quality::EntityName);
            quality->setQualityName("(2)Среднее");
            quality->setDirectURL("http://127.0.0.1:9/file.mp4");
            language->addQualitiesObject(quality);
            episode->setLanguagesWasStored(true);
        }
        auto popup = EpisodePopupVC::showForEpisode(episode, [] {});
        ASSERT_TRUE(ServerTesting::runMainUntil([&] { return !loading(popup); }, 30s));
        auto controls = popup->downloadAndWatchView();
        if (stored) {
            ASSERT_TRUE(controls->languagesSC());
            EXPECT_EQ(std::get<std::string>(controls->languagesSC()->items().at(0)), "Рус");
            EXPECT_TRUE(controls->languagesSC()->isEnabled());
            EXPECT_TRUE(controls->downloadButton()->isEnabled());
        } else {
            EXPECT_EQ(controls->alredyLabel()->text(), "Ошибка обновления...");
            EXPECT_FALSE(controls->downloadButton()->isEnabled());
        }
        // No resolution follows a failed request.
        EXPECT_EQ(popup->operationQueue()->operationCount(), 0u);
    }
}

TEST_F(EpisodePopupTest, ClosingWhileAResolutionWaitsCancelsIt)
{
    startDemo();
    openWindow(768, 1024);
    auto popup = EpisodePopupVC::showForEpisode(storeDemoEpisode(), [] {});
    auto queue = popup->operationQueue();
    queue->setSuspended(true);
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return queue->operationCount() == 1; }, 30s));
    auto waiting = queue->operations().front();
    popup->hidePopup(false);
    EXPECT_TRUE(waiting->isCancelled());
    queue->setSuspended(false);
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return waiting->isFinished(); }, 30s));
    EXPECT_EQ(count("SELECT count(*) FROM Quality"), 0);
}

// The details answer of a closed popup still reaches the store, but starts no resolution and
// leaves the closed popup as it was, whether the popup is still held somewhere or gone.
TEST_F(EpisodePopupTest, ADetailsAnswerAfterTheCloseIsImportedWithoutTouchingThePopup)
{
    startDemo();
    openWindow(768, 1024);
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "popup held" : "popup gone");
        place = demoEpisode(held ? 0 : 1);
        ASSERT_TRUE(place.episode);
        const std::string voiceOvers =
            "SELECT count(*) FROM Language l JOIN Episode e ON e._pk = l.episode WHERE e.parentId = " +
            std::to_string(place.show->id) + " AND e.seasonNumber = " + std::to_string(place.season->number) +
            " AND e.episodeNumber = " + std::to_string(place.episode->number);
        auto popup = EpisodePopupVC::showForEpisode(storeDemoEpisode(), [] {});
        auto queue = popup->operationQueue();
        std::weak_ptr<EpisodePopupVC> weak = popup;
        popup->hidePopup(false);
        if (!held)
            popup.reset();
        EXPECT_EQ(weak.expired(), !held);
        ASSERT_TRUE(ServerTesting::runMainUntil([&] { return count(voiceOvers) > 0; }, 30s));
        ServerTesting::settleMain(1s);
        EXPECT_EQ(queue->operationCount(), 0u);
        EXPECT_EQ(count("SELECT count(*) FROM Quality"), 0);
        if (held) {
            EXPECT_TRUE(loading(popup));
        }
    }
}

TEST_F(EpisodePopupTest, ASecondPopupForTheSameEpisodeLeavesOneRowPerQuality)
{
    startDemo();
    openWindow(768, 1024);
    auto episode = storeDemoEpisode();
    auto first = EpisodePopupVC::showForEpisode(episode, [] {});
    auto firstQueue = first->operationQueue();
    // The first popup closes while its resolution runs.
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return firstQueue->operationCount() == 1; }, 30s));
    auto running = firstQueue->operations().front();
    first->hidePopup(false);
    auto second = EpisodePopupVC::showForEpisode(episode, [] {});
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return !loading(second) && running->isFinished(); }, 60s));
    EXPECT_GT(count("SELECT count(*) FROM Quality"), 0);
    EXPECT_EQ(duplicateQualities(), 0);
    EXPECT_FALSE(second->downloadAndWatchView()->getDirectURLForCurrentState().empty());
}

} // namespace
