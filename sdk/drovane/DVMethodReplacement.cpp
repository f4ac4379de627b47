#include "sdk/drovane/DVMethodReplacement.h"

Runtime::Method DV_replaceMethodImplementation(std::string_view className, std::string_view selector,
                                               Runtime::Method implementation)
{
    auto types = Runtime::methodTypeEncoding(className, selector).value_or(std::vector<std::string>{});
    return Runtime::replaceMethod(className, selector, std::move(implementation), std::move(types));
}

void DV_exchangeMethodImplementations(std::string_view className, std::string_view a, std::string_view b)
{
    Runtime::Method aImplementation = Runtime::methodImplementation(className, a);
    Runtime::Method bImplementation = Runtime::methodImplementation(className, b);
    auto aTypes = Runtime::methodTypeEncoding(className, a).value_or(std::vector<std::string>{});
    auto bTypes = Runtime::methodTypeEncoding(className, b).value_or(std::vector<std::string>{});
    if (!bImplementation)
        return;
    if (Runtime::addMethod(className, a, bImplementation, bTypes)) {
        if (aImplementation)
            Runtime::replaceMethod(className, b, aImplementation, aTypes);
        return;
    }
    Runtime::exchangeMethodImplementations(className, a, b);
}
