// The agent's method profiler: at its first use it reads the resource "drovane_profiler.plist"
// of the main bundle (an array of {"class", "method"} entries; the application's bundle has
// none) and wraps each named method of a registered class: the wrapper is added under
// "swizzle_<method>" and exchanged with the method, so a call reaches the wrapper, which
// forwards it to the method's own implementation and answers its result in the width the
// method's return type has. It takes no measurement; nothing in the application asks for it.
//
// A method answering a structure cannot be wrapped: wrapping it raises
// "DVInvalidReturnTypeException" with the type, class and method in the user information.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/drovane/DVMetricSet.h"

#include <memory>
#include <optional>
#include <string>

class DVMethodProfiler : public Foundation::Named<DVMethodProfiler, "DVMethodProfiler"> {
public:
    static constexpr const char* InvalidReturnTypeException = "DVInvalidReturnTypeException";

    static std::shared_ptr<DVMethodProfiler> sharedInstance();

    // Makes its metric set and wraps the configured methods.
    DVMethodProfiler();

    std::shared_ptr<DVMetricSet> collectedMetrics() const { return m_collectedMetrics; }
    void setCollectedMetrics(std::shared_ptr<DVMetricSet> metrics)
    {
        m_collectedMetrics = std::move(metrics);
    }
    Foundation::Array methodsToTrackArray() const { return m_methodsToTrackArray; }
    void setMethodsToTrackArray(Foundation::Array methods) { m_methodsToTrackArray = std::move(methods); }

    std::optional<std::string> configurationFilePath() const;
    Foundation::Array parseConfigurationFile() const;
    void initializeProfilers();
    void profileMethodNamed(const std::string& methodName, const std::string& className);
    std::string metricNameForClassNamed(const std::string& className, const std::string& methodName) const;

    // The width class of a return-type encoding: 0 (none or pointer-sized), 1 (char), 2
    // (short), 4 (int or float), 8 (long long or double); raises for a structure.
    static int returnTypeClass(const std::string& encoding);

private:
    std::shared_ptr<DVMetricSet> m_collectedMetrics;
    Foundation::Array m_methodsToTrackArray;
};
