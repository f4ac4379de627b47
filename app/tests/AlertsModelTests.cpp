// The server alerts kept on the device: the merge (added, dropped, kept with their read marks
// and old texts), the first unread alert, read marks, the stored archive "app_alerts", and the
// hand-over to the catalogue screen on the main thread after each merge.
#include "app/Alert.h"
#include "app/AlertsModel.h"
#include "app/tests/ServerTestSupport.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;
using namespace ServerTesting;

namespace {

Value entry(int id, const std::string& text = "text", const std::string& link = "http://127.0.0.1/a")
{
    return Dictionary{{"id", id}, {"link", link}, {"text", text}};
}

std::vector<int> idsOf(const AlertsModel::AlertList& alerts)
{
    std::vector<int> ids;
    for (const auto& alert : alerts)
        ids.push_back(alert->backendId());
    return ids;
}

// The alerts as the user defaults file holds them.
AlertsModel::AlertList alertsOnDisk()
{
    Alert::registerForArchiving();
    Value stored = defaultsOnDisk()[kAppAlertsKey];
    if (!stored.isData())
        return {};
    std::optional<Value> root = Foundation::KeyedUnarchiver::unarchiveObjectWithData(stored.data());
    AlertsModel::AlertList alerts;
    if (root)
        for (const Value& element : root->array())
            alerts.push_back(element.objectAs<Alert>());
    return alerts;
}

class AlertsModelTest : public ::testing::Test {
protected:
    void SetUp() override { family = installRecordingFamily(); }

    // Merges and waits for the hand-over to the catalogue screen.
    void merge(const Array& list)
    {
        size_t before = revealed();
        model->updateAlerts(list);
        ASSERT_TRUE(runMainUntil([&] { return revealed() > before; }));
    }

    size_t revealed() const
    {
        auto calls = family->callList();
        return size_t(std::count(calls.begin(), calls.end(), "reveal"));
    }

    std::shared_ptr<RecordingFamily> family;
    std::shared_ptr<AlertsModel> model = std::make_shared<AlertsModel>();
};

TEST_F(AlertsModelTest, TheMergeAddsNewDropsMissingAndKeepsReadMarksAndOldTexts)
{
    merge({entry(1), entry(2, "old text")});
    model->markAlertAsReaded(std::make_shared<Alert>(1, "", ""));

    merge({entry(2, "new text"), entry(3)});

    AlertsModel::AlertList alerts = model->appAlerts();
    EXPECT_EQ(idsOf(alerts), (std::vector<int>{2, 3}));
    EXPECT_EQ(alerts[0]->text(), "old text");
    EXPECT_FALSE(alerts[0]->userRead());
    EXPECT_FALSE(alerts[1]->userRead());
    EXPECT_EQ(model->firtsAvailableAlert()->backendId(), 2);

    // A model made later (the next launch) finds the same list in the user defaults.
    auto reloaded = std::make_shared<AlertsModel>();
    EXPECT_EQ(idsOf(reloaded->appAlerts()), (std::vector<int>{2, 3}));
    EXPECT_EQ(reloaded->appAlerts()[0]->text(), "old text");
    EXPECT_EQ(idsOf(alertsOnDisk()), (std::vector<int>{2, 3}));
}

TEST_F(AlertsModelTest, ReadMarksSurviveInTheStoredArchive)
{
    merge({entry(4), entry(9)});
    model->markAlertAsReaded(model->appAlerts()[0]);
    AlertsModel::AlertList onDisk = alertsOnDisk();
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_TRUE(onDisk[0]->userRead());
    EXPECT_FALSE(onDisk[1]->userRead());
    EXPECT_EQ(std::make_shared<AlertsModel>()->firtsAvailableAlert()->backendId(), 9);
}

TEST_F(AlertsModelTest, AnEmptyDocumentRemovesEveryAlertUnreadOnesIncluded)
{
    merge({entry(1), entry(2)});
    merge({});
    EXPECT_TRUE(model->appAlerts().empty());
    EXPECT_EQ(model->firtsAvailableAlert(), nullptr);
    EXPECT_FALSE(model->storedAlerts().has_value());
    EXPECT_TRUE(std::make_shared<AlertsModel>()->appAlerts().empty());
}

TEST_F(AlertsModelTest, EntriesWithoutFieldsGiveEmptyTextsAndIdentifierZeroOnce)
{
    merge({Dictionary{{"text", "no id"}}, Dictionary{}, Dictionary{{"id", "12"}}, entry(12, "again")});
    AlertsModel::AlertList alerts = model->appAlerts();
    ASSERT_EQ(idsOf(alerts), (std::vector<int>{0, 12}));
    EXPECT_EQ(alerts[0]->text(), "no id");
    EXPECT_EQ(alerts[0]->link(), "");
    EXPECT_EQ(alerts[1]->text(), "");
}

TEST_F(AlertsModelTest, TheFirstUnreadAlertIsTheSmallestIdentifierWhateverTheOrder)
{
    merge({entry(30), entry(10), entry(20)});
    EXPECT_EQ(model->firtsAvailableAlert()->backendId(), 10);
    model->markAlertAsReaded(model->firtsAvailableAlert());
    EXPECT_EQ(model->firtsAvailableAlert()->backendId(), 20);
    model->markAlertAsReaded(std::make_shared<Alert>(20, "", ""));
    model->markAlertAsReaded(std::make_shared<Alert>(30, "", ""));
    EXPECT_EQ(model->firtsAvailableAlert(), nullptr);
}

TEST_F(AlertsModelTest, MarkingAnAlertThatIsNoLongerStoredChangesNothing)
{
    merge({entry(1)});
    Foundation::Data before = defaultsOnDisk()[kAppAlertsKey].data();
    model->markAlertAsReaded(std::make_shared<Alert>(5, "", ""));
    EXPECT_EQ(defaultsOnDisk()[kAppAlertsKey].data(), before);
    EXPECT_FALSE(model->appAlerts()[0]->userRead());
}

TEST_F(AlertsModelTest, TheScreenIsRevealedAfterEveryMergeAndAskedToShowOnlyWhenAnAlertIsUnread)
{
    merge({entry(1)});
    EXPECT_EQ(family->callList(), (std::vector<std::string>{"reveal", "showAlert"}));
    model->markAlertAsReaded(model->appAlerts()[0]);
    merge({entry(1)});
    EXPECT_EQ(family->callList(), (std::vector<std::string>{"reveal", "showAlert", "reveal"}));
    EXPECT_FALSE(family->offMainThread);
}

TEST_F(AlertsModelTest, AChangeMadeWhileAMergeRunsIsNotLost)
{
    // The alert the main thread adds before the merge's result arrives is the one that stays:
    // the merge's copy went stale, so it is merged again from the current list.
    model->updateAlerts({entry(5, "from the server")});
    // Gives the merge time to take its copy first (the outcome must be the same either way).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    model->addAlert(std::make_shared<Alert>(5, "", "kept", true));
    ASSERT_TRUE(runMainUntil([&] { return revealed() > 0; }));
    AlertsModel::AlertList alerts = model->appAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->text(), "kept");
    EXPECT_TRUE(alerts[0]->userRead());
}

TEST_F(AlertsModelTest, AddAndRemoveStoreTheList)
{
    auto alert = std::make_shared<Alert>(8, "l", "t");
    model->addAlert(alert);
    EXPECT_EQ(idsOf(alertsOnDisk()), std::vector<int>{8});
    model->removeAlert(std::make_shared<Alert>(8, "l", "t"));
    EXPECT_EQ(idsOf(alertsOnDisk()), std::vector<int>{8});
    model->removeAlert(alert);
    EXPECT_TRUE(alertsOnDisk().empty());
    EXPECT_FALSE(model->storedAlerts().has_value());
}

TEST_F(AlertsModelTest, AnUnreadableStoredValueStartsWithNoAlerts)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(Foundation::Data::fromString("not an archive"), kAppAlertsKey);
    EXPECT_TRUE(std::make_shared<AlertsModel>()->appAlerts().empty());
}

} // namespace
