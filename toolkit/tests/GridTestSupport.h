// Shared by the grid's tests: the catalogue store on a fresh file with this build's bundle (its
// nibs and images), shows and episodes made in the main context, a screen whose orientation
// the test sets, tables shown in a window, and what the view-tree dump says of the tiles.
#pragma once

#include "app/Artwork.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/tests/DefaultStoreTestSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dictionary.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/cells/EpisodeSection.h"
#include "toolkit/controllers/ViewControllerExtended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GridTesting {

inline constexpr UIKit::InterfaceOrientation Portrait = 1;
inline constexpr UIKit::InterfaceOrientation Landscape = 3;

// Every entry of the dump below `entry` (itself included) whose class is `className`, in the
// dump's order.
inline void collect(const Foundation::Dictionary& entry, const std::string& className,
                    std::vector<Foundation::Dictionary>& found)
{
    if (entry["class"].stringValue() == className)
        found.push_back(entry);
    if (const Foundation::Value* subviews = entry.find("subviews"))
        for (const Foundation::Value& subview : subviews->array())
            collect(subview.dictionary(), className, found);
}

inline std::vector<Foundation::Dictionary> entriesOf(const Foundation::Dictionary& root,
                                                     const std::string& className)
{
    std::vector<Foundation::Dictionary> found;
    collect(root, className, found);
    return found;
}

// The texts of the labels in an entry, in order.
inline std::vector<std::string> texts(const Foundation::Dictionary& entry)
{
    std::vector<std::string> out;
    for (const auto& label : entriesOf(entry, "UILabel"))
        out.push_back(label["text"].stringValue());
    return out;
}

// The rows of a grid as the dump of its window shows them after layout, top to bottom: for
// each row cell of the class, the first label's text (the title) of each tile that is not
// hidden.
inline std::vector<std::vector<std::string>> shownRows(const std::shared_ptr<UIKit::Window>& window,
                                                       const std::string& cellClass,
                                                       const std::string& tileClass)
{
    window->layoutIfNeeded();
    auto cells = entriesOf(UIKit::TreeDump::describeView(*window), cellClass);
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return a["frame"].at(1).doubleValue() < b["frame"].at(1).doubleValue();
    });
    std::vector<std::vector<std::string>> rows;
    for (const auto& cell : cells) {
        std::vector<std::string> titles;
        for (const auto& tile : entriesOf(cell, tileClass))
            if (!tile["hidden"].boolValue())
                titles.push_back(texts(tile).front());
        rows.push_back(titles);
    }
    return rows;
}

// The show page's part in an episode grid: it is the table's data source and delegate and
// forwards the rows to the section as section 0.
struct EpisodeShowPage : UIKit::TableViewDataSource, UIKit::TableViewDelegate {
    int numberOfRowsInSection(UIKit::TableView& table, int) override
    {
        return section->numberOfRowsInSection(table, 0);
    }
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& table,
                                                                const UIKit::IndexPath& path) override
    {
        return section->cellForRowAtIndexPath(table, {0, path.row});
    }
    std::optional<CoreGraphics::Float> heightForRowAtIndexPath(UIKit::TableView& table,
                                                               const UIKit::IndexPath& path) override
    {
        return section->heightForRowAtIndexPath(table, {0, path.row});
    }
    std::shared_ptr<EpisodeSection> section;
};

class GridTest : public StoreTesting::DefaultStoreTest {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Toolkit::registerClasses();
        DefaultStoreTest::SetUp();
        screen = std::make_shared<ViewControllerExtended>();
        screen->setOrientation(Portrait);
    }

    // An active TV show with a poster address (none when empty).
    std::shared_ptr<Artwork> addShow(int32_t backendId, const std::string& title,
                                     const std::string& poster = "")
    {
        auto show = addArtwork(backendId, 1, title);
        show->setPoster(poster);
        show->setYear("2012");
        show->setRating(backendId);
        return show;
    }
    std::shared_ptr<Episode> addEpisode(int32_t parentId, int32_t season, int32_t number,
                                        const std::string& title)
    {
        auto episode = context->insertNewObject<Episode>(Episode::EntityName);
        episode->setParentId(parentId);
        episode->setSeasonNumber(season);
        episode->setEpisodeNumber(number);
        episode->setTitle(title);
        return episode;
    }
    // A voice-over of the episode.
    std::shared_ptr<Language> addVoiceOver(const std::shared_ptr<Episode>& episode, int32_t backendId,
                                           bool active, bool downloaded)
    {
        auto language = context->insertNewObject<Language>(Language::EntityName);
        language->setBackendId(backendId);
        language->setArtworkType(1);
        language->setIsActive(active);
        language->setAlreadyDownloaded(downloaded);
        language->setEpisode(episode);
        return language;
    }

    // The table in a window of its size, as a person would see it.
    std::shared_ptr<UIKit::Window> show(const std::shared_ptr<UIKit::TableView>& table)
    {
        auto window = std::make_shared<UIKit::Window>(table->frame());
        window->addSubview(table);
        window->makeKeyAndVisible();
        return window;
    }

    std::shared_ptr<ViewControllerExtended> screen;
};

} // namespace GridTesting
