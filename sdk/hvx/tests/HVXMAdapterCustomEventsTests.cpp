#include "MediationFixtures.h"

#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXCustomEventExtras.h"
#include "sdk/hvx/HVXCustomEventRequest.h"
#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/HVXMediationClasses.h"
#include "sdk/hvx/mediation/detail/HVXMAdapterCustomEvents.h"
#include "sdk/hvx/support/HVXMacros.h"

#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace MediationFixtures;

namespace {

int g_created = 0;

// A banner custom event that records what it was asked and delivers a view at once.
class TestBannerEvent : public Named<TestBannerEvent, "TestBannerEvent">, public HVXCustomEventBanner {
public:
    TestBannerEvent() { ++g_created; }
    static inline std::weak_ptr<TestBannerEvent> last;
    void requestBannerAd(HVXAdSize size, const std::optional<std::string>& parameter,
                         const std::optional<std::string>& label,
                         const std::shared_ptr<HVXCustomEventRequest>& request) override
    {
        last = self<TestBannerEvent>();
        askedSize = size;
        askedParameter = parameter;
        askedLabel = label;
        askedRequest = request;
        if (auto delegate = m_delegate.lock())
            delegate->customEventBannerDidReceiveAd(*this, view);
    }
    std::shared_ptr<HVXCustomEventBannerDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HVXCustomEventBannerDelegate> delegate) override { m_delegate = delegate; }

    std::shared_ptr<UIKit::View> view = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 50});
    HVXAdSize askedSize{};
    std::optional<std::string> askedParameter, askedLabel;
    std::shared_ptr<HVXCustomEventRequest> askedRequest;

private:
    std::weak_ptr<HVXCustomEventBannerDelegate> m_delegate;
};

// An interstitial custom event; it only records that it was made.
class TestInterstitialEvent : public Named<TestInterstitialEvent, "TestInterstitialEvent">,
                              public HVXCustomEventInterstitial {
public:
    TestInterstitialEvent() { ++g_created; }
    void requestInterstitialAdWithParameter(const std::optional<std::string>&,
                                            const std::optional<std::string>&,
                                            const std::shared_ptr<HVXCustomEventRequest>&) override
    {
    }
    void presentFromRootViewController(const std::shared_ptr<UIKit::ViewController>&) override {}
    std::shared_ptr<HVXCustomEventInterstitialDelegate> delegate() const override { return nullptr; }
    void setDelegate(std::weak_ptr<HVXCustomEventInterstitialDelegate>) override {}
};

class WithExtras : public RecordingDelegate {
public:
    std::shared_ptr<HVXCustomEventExtras> extras = std::make_shared<HVXCustomEventExtras>();
    std::shared_ptr<HVXAdNetworkExtras> networkExtrasFor(const std::string& className) override
    {
        return className == HVXCustomEventExtras::staticClassName() ? extras : nullptr;
    }
};

class HVXMAdapterCustomEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HVX::registerClasses();
        Runtime::registerClass<TestBannerEvent>({.protocols = {HVXCustomEventBanner::ProtocolName},
                                                 .factory = Runtime::factoryOf<TestBannerEvent>()});
        Runtime::registerClass<TestInterstitialEvent>(
            {.protocols = {HVXCustomEventInterstitial::ProtocolName},
             .factory = Runtime::factoryOf<TestInterstitialEvent>()});
        // A creatable class of the process that is no custom event (as a view class is).
        Runtime::registerClass({.name = "CreatableView", .factory = [] {
                                    ++g_created;
                                    return std::make_shared<UIKit::View>();
                                }});
        g_created = 0;
        delegate->extras->setExtras(Dictionary{{"k", "v"}}, std::string("lbl"));
        manager->setDelegate(delegate);
    }

    void mediate(const std::string& data, const std::shared_ptr<HVXAdType>& type)
    {
        auto body = R"({"ad_networks": [{"id": "ce", "adapters": ["HVXMAdapterCustomEvents"], "data": )" +
                    data + "}]}";
        auto config = HVXMConfig::create("unit", HVXMacros::readJsonIntoDictionary(body).value());
        ASSERT_TRUE(config);
        ASSERT_EQ(config->adNetworkConfigs().at(0)->adapterClass(), "HVXMAdapterCustomEvents");
        manager->mediateForAdType(type, config);
        // What follows a failure (the no-fill report) comes on a later turn.
        Testing::ManualClock::runMainPending();
    }

    Testing::ManualClock clock;
    std::shared_ptr<WithExtras> delegate = std::make_shared<WithExtras>();
    std::shared_ptr<HVXMAdManager> manager = std::make_shared<HVXMAdManager>();
};

TEST_F(HVXMAdapterCustomEventsTest, AFailingCustomEventIsExitCodeTwoAndCreatesNothingItShouldNot)
{
    struct Case {
        const char* data;
        bool interstitial;
        std::string failure;
        bool logged;
    } cases[] = {
        {R"({})", false, "No class name for the Custom Event.", false},
        {R"({"class_name": "NoSuchEvent"})", false, "Cannot find Custom Event class named NoSuchEvent.",
         true},
        {R"({"class_name": "TestInterstitialEvent"})", false,
         "Custom Event class TestInterstitialEvent does not conform to the HVXCustomEventBanner protocol.",
         true},
        {R"({"class_name": "TestBannerEvent"})", true,
         "Custom Event class TestBannerEvent does not conform to the HVXCustomEventInterstitial protocol.",
         true},
        {R"({"class_name": "CreatableView"})", false,
         "Custom Event class CreatableView does not conform to the HVXCustomEventBanner protocol.", true},
        {R"({"class_name": "HVXBannerView"})", false,
         "Custom Event class HVXBannerView does not conform to the HVXCustomEventBanner protocol.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        delegate->exitCodes.clear();
        delegate->events.clear();
        g_created = 0;
        Testing::LogCapture log;
        mediate(c.data, c.interstitial ? HVXAdType::interstitialAdType()
                                       : HVXAdType::bannerAdTypeForSize(kHVXAdSizeBanner));
        EXPECT_EQ(delegate->exitCodes, std::vector<int32_t>{2});
        EXPECT_EQ(delegate->events, std::vector<std::string>{"didFail 9"});
        EXPECT_EQ(g_created, 0) << "nothing of the named class is made";
        EXPECT_EQ(log.contains("<Harlund> " + c.failure), c.logged);
        manager->reset();
    }
}

TEST_F(HVXMAdapterCustomEventsTest, ABannerEventGetsItsParameterLabelAndExtrasAndDelivers)
{
    mediate(R"({"class_name": "TestBannerEvent", "parameter": "p", "label": "lbl"})",
            HVXAdType::bannerAdTypeForSize(kHVXAdSizeLeaderboard));
    auto event = TestBannerEvent::last.lock();
    ASSERT_TRUE(event);
    EXPECT_TRUE(HVXAdSizeEqualToSize(event->askedSize, kHVXAdSizeLeaderboard));
    EXPECT_EQ(event->askedParameter, "p");
    EXPECT_EQ(event->askedLabel, "lbl");
    EXPECT_EQ(event->askedRequest->additionalParameters(), Value(Dictionary{{"k", "v"}}));
    EXPECT_EQ(event->askedRequest->userGender(), 2);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didReceiveAd"});
    EXPECT_EQ(delegate->receivedView.get(), event->view.get());
    EXPECT_EQ(delegate->exitCodes, std::vector<int32_t>{0});
}

TEST_F(HVXMAdapterCustomEventsTest, WithoutALabelThereIsNoLabelAndNoExtras)
{
    mediate(R"({"class_name": "TestBannerEvent"})", HVXAdType::bannerAdTypeForSize(kHVXAdSizeBanner));
    auto event = TestBannerEvent::last.lock();
    ASSERT_TRUE(event);
    EXPECT_FALSE(event->askedLabel);
    EXPECT_FALSE(event->askedParameter);
    EXPECT_TRUE(event->askedRequest->additionalParameters().isNull());
}

} // namespace
