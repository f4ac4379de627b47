#include "sdk/drovane/DVMethodProfiler.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "sdk/drovane/DVMethodReplacement.h"

#include <cstdint>
#include <mutex>

namespace {

// The method's answer in the width its return type has, as the wrapper hands it back.
Foundation::Value narrowed(const Foundation::Value& answer, int typeClass, const std::string& encoding)
{
    switch (typeClass) {
    case 1:
        return Foundation::Value::number(int8_t(answer.integerValue()), 'c');
    case 2:
        return Foundation::Value::number(int16_t(answer.integerValue()), 's');
    case 4:
        if (encoding == "f")
            return Foundation::Value(double(float(answer.doubleValue())));
        // Objects and pointers ("@", "#", "*", "^...") fill the same 32-bit slot on the devices
        // the classes were made for; here they are values of their own and pass unchanged.
        if (encoding == "i" || encoding == "I" || encoding == "l" || encoding == "L")
            return Foundation::Value::number(int32_t(answer.integerValue()), 'i');
        return answer;
    case 8:
        if (encoding == "d")
            return Foundation::Value(answer.doubleValue());
        return Foundation::Value::number(answer.integerValue(), 'q');
    default:
        return encoding == "v" ? Foundation::Value() : answer;
    }
}

} // namespace

std::shared_ptr<DVMethodProfiler> DVMethodProfiler::sharedInstance()
{
    static std::once_flag s_once;
    static std::shared_ptr<DVMethodProfiler> s_instance;
    std::call_once(s_once, [] { s_instance = std::make_shared<DVMethodProfiler>(); });
    return s_instance;
}

DVMethodProfiler::DVMethodProfiler() : m_collectedMetrics(std::make_shared<DVMetricSet>())
{
    initializeProfilers();
}

std::optional<std::string> DVMethodProfiler::configurationFilePath() const
{
    auto bundle = Foundation::Bundle::mainBundle();
    return bundle ? bundle->pathForResource("drovane_profiler", "plist") : std::nullopt;
}

Foundation::Array DVMethodProfiler::parseConfigurationFile() const
{
    auto path = configurationFilePath();
    if (!path)
        return {};
    auto list = Foundation::PropertyList::fromFile(*path);
    if (!list || !list->isArray())
        return {};
    return list->array();
}

void DVMethodProfiler::initializeProfilers()
{
    for (const Foundation::Value& entry : parseConfigurationFile())
        if (entry.isDictionary())
            profileMethodNamed(entry["method"].stringValue(), entry["class"].stringValue());
}

int DVMethodProfiler::returnTypeClass(const std::string& encoding)
{
    if (encoding.empty())
        return 0;
    if (encoding.size() == 1) {
        switch (encoding[0]) {
        case 'B':
        case 'C':
        case 'c':
            return 1;
        case 'S':
        case 's':
            return 2;
        case 'Q':
        case 'd':
        case 'q':
            return 8;
        case 'v':
            return 0;
        default:
            return 4;
        }
    }
    if (encoding[0] == '^')
        return 4;
    Foundation::Exception::raise(InvalidReturnTypeException, "Unsupported return type.",
                                 {{"type", encoding}});
}

void DVMethodProfiler::profileMethodNamed(const std::string& methodName, const std::string& className)
{
    if (!Runtime::classNamed(className))
        return;
    auto types = Runtime::methodTypeEncoding(className, methodName);
    if (!types)
        return;
    std::string encoding = types->empty() ? std::string() : types->front();
    int typeClass;
    try {
        typeClass = returnTypeClass(encoding);
    } catch (const Foundation::Exception& exception) {
        Foundation::Dictionary userInfo = exception.userInfo();
        userInfo.set("class", className);
        userInfo.set("method", methodName);
        Foundation::Exception::raise(exception.name(), exception.reason(), std::move(userInfo));
    }
    std::string wrapped = Foundation::format("swizzle_%@", methodName);
    Runtime::Method wrapper = [wrapped, typeClass, encoding](Foundation::Object& target,
                                                             const Foundation::Array& arguments) {
        auto answer = Runtime::perform(target, wrapped, arguments);
        return narrowed(answer.value_or(Foundation::Value()), typeClass, encoding);
    };
    if (!Runtime::addMethod(className, wrapped, std::move(wrapper), *types))
        return; // wrapped already
    DV_exchangeMethodImplementations(className, methodName, wrapped);
}

std::string DVMethodProfiler::metricNameForClassNamed(const std::string& className,
                                                      const std::string& methodName) const
{
    return Foundation::format("%@%@/%@/Time", "Mobile/iOS/Profiler/", className, methodName);
}
